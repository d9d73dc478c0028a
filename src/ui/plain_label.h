#pragma once
// The labels screens build for texts from the server or the user: always plain
// text, never markup, in the theme's font at a pixel size.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

QLabel *plainLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal);
// A plain label that wraps its words over as many lines as it needs.
QLabel *wrappedLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal);
// A plain label in the theme's muted colour, for captions and secondary lines.
QLabel *mutedLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal);
// A square of `size` pixels showing a Material icon in one colour; its "icon"
// property names the glyph.
QLabel *iconLabel(const QString &icon, const QColor &color, int size);
// A form field: its muted caption (the input's buddy) above the input.
QWidget *labeled(const QString &label, QWidget *input);
