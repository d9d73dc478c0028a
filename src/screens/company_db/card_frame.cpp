#include "screens/company_db/card_frame.h"

#include <QFrame>
#include <QLayout>

namespace company_db_ui {

QFrame *card(QLayout *content)
{
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    content->setContentsMargins(16, 14, 16, 14);
    frame->setLayout(content);
    // As tall as its content: a page with room to spare gives it to the list below.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return frame;
}

} // namespace company_db_ui
