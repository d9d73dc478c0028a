/*
 * Builds the small coloured label that shows a contact's type and reads numeric ids out of JSON
 * objects for the chat screens.
 */
#include "screens/team_chat/comms_screens.h"

#include "models/readers.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/plain_label.h"

#include <QLabel>

namespace comms_screens {

QWidget *contactTypePill(const QString &type)
{
    // The match is exact and case-sensitive, so an empty or unknown type gets the amber colours
    // and the leads caption too.
    const bool customer = type == u"customer";
    const QColor text = QColor::fromRgb(customer ? 0x166534 : 0x92400E);
    const QColor fill = QColor::fromRgb(customer ? 0xDCFCE7 : 0xFEF3C7);
    QLabel *pill = plainLabel(i18n::tr(customer ? "contacts.customers" : "contacts.leads"), 10.5, QFont::DemiBold);
    pill->setObjectName(QStringLiteral("contactTypePill"));
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 7px;")
                            .arg(theme::css(text), theme::css(fill)));
    return pill;
}

qint64 idOf(const Json &object, const char *key) { return models::asInt(models::member(object, key)); }


} // namespace comms_screens
