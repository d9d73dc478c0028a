#pragma once
// The card frame the company database views share.

#include <QString>

class QFrame;
class QLayout;
class QWidget;

namespace company_db_ui {

// The shared card frame around `content` (a layout is wrapped in a widget first).
QFrame *card(QLayout *content);

} // namespace company_db_ui
