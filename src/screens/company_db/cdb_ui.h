#pragma once
// The card frame the company database views share.

#include <QString>

class QFrame;
class QLayout;
class QWidget;

namespace cdb_ui {

// The shared card frame around `content` (a layout is wrapped in a widget first).
QFrame *card(QLayout *content);

} // namespace cdb_ui
