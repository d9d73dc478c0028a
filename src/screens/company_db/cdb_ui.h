#pragma once
// Small pieces the company database views share: their texts and the card frame.

#include <QString>

class QFrame;
class QLayout;
class QWidget;

namespace cdb_ui {

// "cdb2." and "c2." keys come from the contacts area, every other key from the catalogue.
QString text(const char *key);

// The shared card frame around `content` (a layout is wrapped in a widget first).
QFrame *card(QLayout *content);

} // namespace cdb_ui
