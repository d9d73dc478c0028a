#include "screens/contacts/csv_export.h"

#include "i18n/i18n.h"
#include "ui/snack_bar.h"

#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QStringList>

namespace {

const QString kFileName = QStringLiteral("contacts_export.csv");

QString platformSaveDialog(QWidget *parent, const QString &title, const QString &fileName, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, fileName, filter);
}

csv_export::SaveDialog &saveDialog()
{
    static csv_export::SaveDialog dialog = platformSaveDialog;
    return dialog;
}

QString trKey(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

QString line(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &f : fields)
        quoted.append(csv_export::field(f));
    return quoted.join(QLatin1Char(','));
}

bool write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

namespace csv_export {

QString field(const QString &text)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@");
    QString value = text;
    if (!value.isEmpty() && kFormulaStarts.contains(value.front()))
        value.prepend(QLatin1Char('\''));
    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray contactsCsv(const QList<Contact> &contacts)
{
    QStringList lines;
    lines.append(line({trKey("contacts.firstName"), trKey("contacts.lastName"), trKey("contacts.mobile"),
                       trKey("contacts.phone"), trKey("contacts.email"), trKey("contacts.company"),
                       trKey("contacts.type"), trKey("contacts.status")}));
    for (const Contact &c : contacts) {
        lines.append(line({c.firstName, c.lastName, c.mobile.value_or(QString()), c.phone.value_or(QString()),
                           c.email.value_or(QString()), c.contactCompanyName.value_or(QString()),
                           trKey(c.contactType == u"lead" ? "contacts.lead" : "contacts.customer"),
                           c.statusName.value_or(QString())}));
    }
    return QString(QChar(0xFEFF) + lines.join(QLatin1Char('\n'))).toUtf8();
}

void setSaveDialog(SaveDialog dialog) { saveDialog() = dialog ? std::move(dialog) : SaveDialog(platformSaveDialog); }

void exportContacts(QWidget *context, const QList<Contact> &contacts)
{
    if (contacts.isEmpty()) {
        SnackBar::enqueue(context, trKey("contacts.nothingToExport"));
        return;
    }
    const QByteArray bytes = contactsCsv(contacts);
    QPointer<QWidget> guard(context);
    // The platform dialog runs its own loop: the screen may be gone when it returns.
    QString path = saveDialog()(context, trKey("common.export"), kFileName, QStringLiteral("CSV (*.csv)"));
    if (!guard || path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    SnackBar::enqueue(context, trKey(write(path, bytes) ? "contacts.exported" : "common.error"));
}

} // namespace csv_export
