#pragma once
// Small pieces the company database views share: the card frame, plain-text
// labels and icon labels.

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QLayout;
class QWidget;

namespace cdb_ui {

// "cdb2." and "c2." keys come from the contacts area, every other key from the catalogue.
QString text(const char *key);

// The shared card frame around `content` (a layout is wrapped in a widget first).
QFrame *card(QLayout *content);
QLabel *label(const QString &text, double pixels = 14, QFont::Weight weight = QFont::Normal);
QLabel *mutedLabel(const QString &text, double pixels = 13);
QLabel *iconLabel(const QString &icon, const QColor &color, int pixels);

} // namespace cdb_ui
