#include "screens/contacts/contact_view_sheet.h"

#include "i18n/i18n.h"
#include "i18n/strings_contacts2.h"
#include "models/models.h"
#include "theme.h"
#include "ui/plain_label.h"
#include "ui/scroll_body.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 150;

// "c2." keys come from the contacts area.
QString label(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return k.startsWith(u"c2.") ? strings_contacts2::tr2(k) : i18n::tr(k);
}

QString yesNo(const Json &data, const char *key)
{
    return i18n::tr(models::asBool(models::member(data, key)) ? "common.yes" : "common.no");
}

using Rows = QList<std::pair<const char *, QString>>;

QWidget *section(const char *heading, const Rows &rows)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *title = plainLabel(label(heading), 13, QFont::Bold);
    title->setProperty("kind", QStringLiteral("muted"));
    column->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, kLabelWidth);
    grid->setColumnStretch(1, 1);
    int r = 0;
    for (const auto &[key, value] : rows) {
        QLabel *name = plainLabel(label(key), 13.5);
        name->setProperty("kind", QStringLiteral("muted"));
        name->setFixedWidth(kLabelWidth);
        name->setWordWrap(true);
        QLabel *shown = plainLabel(value, 13.5);
        shown->setObjectName(QStringLiteral("viewValue_") + QString::fromLatin1(key));
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, r, 0, Qt::AlignTop);
        grid->addWidget(shown, r, 1, Qt::AlignTop);
        ++r;
    }
    column->addLayout(grid);
    return box;
}

} // namespace

QString ContactViewSheet::text(const Json &data, const char *key)
{
    const Json &value = models::member(data, key);
    const QString shown = value.is_null() ? QString() : models::asString(value);
    return shown.isEmpty() ? QStringLiteral("—") : shown;
}

QString ContactViewSheet::date(const Json &data, const char *key, const QString &fallback)
{
    const std::optional<QDateTime> at = models::asDate(models::member(data, key));
    return at ? i18n::fmtDate(*at) : fallback;
}

ContactViewSheet::ContactViewSheet(const QString &title, const Json &data, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactViewSheet"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 20, 40, 22);
    column->setSpacing(16);
    QLabel *heading = plainLabel(title, 18, QFont::Bold);
    heading->setObjectName(QStringLiteral("viewTitle"));
    heading->setWordWrap(true);
    column->addWidget(heading);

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
    if (!models::asString(models::member(data, "notes")).isEmpty())
        column->addWidget(section("contacts.notes", {{"contacts.notes", text(data, "notes")}}));
    column->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ScrollBody(content));
}
