#include "screens/contacts/csv_export.h"

#include "i18n/i18n.h"
#include "ui/file_dialogs.h"
#include "ui/snack_bar.h"
#include "utils/csv_writer.h"

#include <QPointer>
#include <QStringList>

namespace {

const QString kFileName = QStringLiteral("contacts_export.csv");

} // namespace

namespace csv_export {

QByteArray contactsCsv(const QList<Contact> &contacts)
{
    QStringList lines;
    lines.append(csv::line({i18n::tr("contacts.firstName"), i18n::tr("contacts.lastName"),
                            i18n::tr("contacts.mobile"), i18n::tr("contacts.phone"), i18n::tr("contacts.email"),
                            i18n::tr("contacts.company"), i18n::tr("contacts.type"), i18n::tr("contacts.status")}));
    for (const Contact &c : contacts) {
        lines.append(csv::line({c.firstName, c.lastName, c.mobile.value_or(QString()), c.phone.value_or(QString()),
                                c.email.value_or(QString()), c.contactCompanyName.value_or(QString()),
                                i18n::tr(c.contactType == u"lead" ? "contacts.lead" : "contacts.customer"),
                                c.statusName.value_or(QString())}));
    }
    return csv::document(lines).toUtf8();
}

QCoro::Task<> exportContacts(QWidget *context, QList<Contact> contacts)
{
    if (contacts.isEmpty()) {
        SnackBar::enqueue(context, i18n::tr("contacts.nothingToExport"));
        co_return;
    }
    const QByteArray bytes = contactsCsv(contacts);
    QPointer<QWidget> guard(context);
    QString path = co_await file_dialogs::askSavePath(context, i18n::tr("common.export"), kFileName,
                                                      QStringLiteral("CSV (*.csv)"));
    if (!guard || path.isEmpty())
        co_return;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    SnackBar::enqueue(context, i18n::tr(file_dialogs::writeAll(path, bytes) ? "contacts.exported" : "common.error"));
}

} // namespace csv_export
