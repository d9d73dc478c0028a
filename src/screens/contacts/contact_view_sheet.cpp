/*
 * Lays out one contact as a scrolling page, built once in the constructor. Each JSON field passes
 * through text(), date() or yesNo() to become a display string, and section() turns a group of
 * these into a titled block of label and value rows. The sheet keeps no copy of the data, so a
 * changed contact needs a new sheet.
 */
#include "screens/contacts/contact_view_sheet.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/detail_rows.h"
#include "ui/plain_label.h"
#include "ui/scroll_body.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 150;

QString yesNo(const Json &data, const char *key)
{
    return i18n::tr(models::asBool(models::member(data, key)) ? "common.yes" : "common.no");
}

using Rows = QList<std::pair<const char *, QString>>;

// The translation key doubles as the value's object name, such as "viewValue_contacts.email", so a
// key used in two rows would make that name ambiguous. The box has no parent until the caller adds
// it to a layout.
QWidget *section(const char *heading, const Rows &rows)
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 6);
    QLabel *title = plainLabel(i18n::tr(heading), 13, QFont::Bold);
    title->setProperty("kind", QStringLiteral("muted"));
    column->addWidget(title);
    for (const auto &[key, value] : rows) {
        ui::addDetailRow(column, i18n::tr(key), value, kLabelWidth)
            ->setObjectName(QStringLiteral("viewValue_") + QString::fromLatin1(key));
    }
    return box;
}

} // namespace

QString ContactViewSheet::text(const Json &data, const char *key)
{
    const Json &value = models::member(data, key);
    const QString shown = value.is_null() ? QString() : models::asString(value);
    return shown.isEmpty() ? i18n::kDash : shown;
}

QString ContactViewSheet::date(const Json &data, const char *key, const QString &fallback)
{
    // The fallback covers a field that yields no date; the last contact passes the word for
    // "never" here instead of the dash.
    const std::optional<QDateTime> at = models::asDate(models::member(data, key));
    return at ? i18n::fmtDate(*at) : fallback;
}

ContactViewSheet::ContactViewSheet(const QString &title, const Json &data, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactViewSheet"));
    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {22, 20, 40, 22}, 16);
    QLabel *heading = plainLabel(title, 18, QFont::Bold);
    heading->setObjectName(QStringLiteral("viewTitle"));
    heading->setWordWrap(true);
    column->addWidget(heading);

    // Only the exact text "customer" counts; with another type the sheet says lead.
    const bool customer = models::asString(models::member(data, "contact_type")) == u"customer";
    column->addWidget(section("c2.personalInfo", {{"contacts.email", text(data, "email")},
                                                  {"contacts.phone", text(data, "phone")},
                                                  {"contacts.mobile", text(data, "mobile")}}));
    column->addWidget(section("c2.companyInfo",
                              {{"contacts.company", text(data, "contact_company_name")},
                               {"contacts.jobTitle", text(data, "job_title")},
                               {"contacts.type", i18n::tr(customer ? "contacts.customer" : "contacts.lead")},
                               {"contacts.status", text(data, "status_name")}}));
    column->addWidget(section(
        "c2.additionalInfo",
        {{"contacts.leadSource", text(data, "source_name")},
         {"c2.leadScore", QString::number(models::asInt(models::member(data, "lead_score")))},
         {"c2.created", date(data, "created_at")},
         {"c2.lastContacted", date(data, "last_contacted_at", i18n::tr("customers.never"))}}));
    column->addWidget(section("contacts.consents", {{"contacts.emailConsent", yesNo(data, "email_consent")},
                                                    {"contacts.smsConsent", yesNo(data, "sms_consent")},
                                                    {"contacts.phoneConsent", yesNo(data, "phone_consent")}}));
    // Checked on the raw text, because text() would turn empty notes into a dash and leave a
    // section with nothing to read.
    if (!models::asString(models::member(data, "notes")).isEmpty())
        column->addWidget(section("contacts.notes", {{"contacts.notes", text(data, "notes")}}));
    // Takes up the spare height, so that the sections stay together at the top of a tall sheet.
    column->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ScrollBody(content));
}
