/*
 * Turns contacts into CSV text through the shared writer, which does the quoting; an empty list
 * gives the header line alone.
 */
#include "utils/contacts_csv.h"

#include "i18n/i18n.h"
#include "utils/csv_writer.h"

#include <QStringList>

namespace csv {

QByteArray contactsCsv(const QList<Contact> &contacts)
{
    QStringList lines;
    lines.append(line({i18n::tr("contacts.firstName"), i18n::tr("contacts.lastName"), i18n::tr("contacts.mobile"),
                       i18n::tr("contacts.phone"), i18n::tr("contacts.email"), i18n::tr("contacts.company"),
                       i18n::tr("contacts.type"), i18n::tr("contacts.status")}));
    // The cells must keep the order of the header above. A missing optional value becomes an empty
    // quoted cell, so the columns stay aligned.
    for (const Contact &c : contacts) {
        // A type other than "lead" is exported as a customer.
        lines.append(line({c.firstName, c.lastName, c.mobile.value_or(QString()), c.phone.value_or(QString()),
                           c.email.value_or(QString()), c.contactCompanyName.value_or(QString()),
                           i18n::tr(c.contactType == u"lead" ? "contacts.lead" : "contacts.customer"),
                           c.statusName.value_or(QString())}));
    }
    return document(lines).toUtf8();
}

} // namespace csv
