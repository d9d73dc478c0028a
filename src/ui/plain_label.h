#pragma once
// The labels screens build for texts from the server or the user: always plain
// text, never markup, in the theme's font at a pixel size.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

QLabel *plainLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal);
// A square of `size` pixels showing a Material icon in one colour.
QLabel *iconLabel(const QString &icon, const QColor &color, int size);
// A form field: its muted caption (the input's buddy) above the input.
QWidget *labeled(const QString &label, QWidget *input);
