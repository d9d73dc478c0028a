/*
 * Puts a layout into a new parentless frame, with the margins and style property of a card.
 */
#include "screens/company_db/cdb_ui.h"

#include <QFrame>
#include <QLayout>

namespace cdb_ui {

QFrame *card(QLayout *content)
{
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    content->setContentsMargins(16, 14, 16, 14);
    frame->setLayout(content);
    return frame;
}

} // namespace cdb_ui
