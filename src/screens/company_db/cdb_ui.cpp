#include "screens/company_db/cdb_ui.h"

#include "i18n/i18n.h"
#include "i18n/strings_contacts2.h"

#include <QFrame>
#include <QLayout>

namespace cdb_ui {

QString text(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return k.startsWith(u"cdb2.") || k.startsWith(u"c2.") ? strings_contacts2::tr2(k) : i18n::tr(k);
}

QFrame *card(QLayout *content)
{
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    content->setContentsMargins(16, 14, 16, 14);
    frame->setLayout(content);
    return frame;
}

} // namespace cdb_ui
