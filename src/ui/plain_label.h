#pragma once
// The labels screens build for texts from the server or the user: always plain
// text, never markup, in the theme's font at a pixel size.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

QLabel *plainLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal);
// An empty plain label with an object name, for a text set later.
QLabel *namedLabel(const QString &objectName, double pixels, QFont::Weight weight, QWidget *parent);
// A plain label that wraps its words over as many lines as it needs.
QLabel *wrappedLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal);
// A plain label in the theme's muted colour, for captions and secondary lines.
QLabel *mutedLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal);
// A square of `size` pixels showing a Material icon in one colour; its "icon"
// property names the glyph.
QLabel *iconLabel(const QString &icon, const QColor &color, int size);
namespace ui {

// How much room a caption takes: a form's, or the small one of filter rows
// and table cells.
enum class Density { regular, compact };

// A form field: its muted caption above the input, and under it the line where
// the input's check says what is wrong (when given). The caption is the input's
// buddy, so screen readers name the input by it.
QWidget *labeled(const QString &label, QWidget *input, QWidget *error = nullptr,
                 Density density = Density::regular);
// The line under an input that says what is wrong with it: plain text in the
// error colour, wrapped, hidden until it has something to say.
QLabel *errorLine(const QString &objectName, double pixels = 11.5);

} // namespace ui
