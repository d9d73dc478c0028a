/*
 * Builds the CSV bytes, asks for a path and writes the file, reporting the outcome in a snack bar.
 */
#include "screens/contacts/csv_export.h"

#include "i18n/i18n.h"
#include "ui/file_dialogs.h"
#include "ui/snack_bar.h"
#include "utils/contacts_csv.h"

#include <QPointer>

namespace {

const QString kFileName = QStringLiteral("contacts_export.csv");

} // namespace

namespace csv_export {

QCoro::Task<> exportContacts(QWidget *context, QList<Contact> contacts)
{
    if (contacts.isEmpty()) {
        SnackBar::enqueue(context, i18n::tr("contacts.nothingToExport"));
        co_return;
    }
    const QByteArray bytes = csv::contactsCsv(contacts);
    // The dialog suspends this coroutine, and the screen may be destroyed meanwhile; the guard
    // then turns null and `context` must not be used.
    QPointer<QWidget> guard(context);
    QString path = co_await file_dialogs::askSavePath(context, i18n::tr("common.export"), kFileName,
                                                      QStringLiteral("CSV (*.csv)"));
    if (!guard || path.isEmpty())
        co_return;
    // "list" becomes "list.csv", while "list.CSV" stays as typed.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    SnackBar::enqueue(context, i18n::tr(file_dialogs::writeAll(path, bytes) ? "contacts.exported" : "common.error"));
}

} // namespace csv_export
