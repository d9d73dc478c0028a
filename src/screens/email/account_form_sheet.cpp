#include "screens/email/account_form_sheet.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/email/email_accounts_screen.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/field_icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int kImapPort = 993;
constexpr int kSmtpPort = 465;
const QString kInbox = QStringLiteral("INBOX");

struct ProviderRow {
    const char *domain;
    const char *imapHost;
    const char *smtpHost;
    int smtpPort;
};

// Well-known mail services by the domains of their addresses.
const ProviderRow kProviders[] = {
    {"gmail.com", "imap.gmail.com", "smtp.gmail.com", 465},
    {"googlemail.com", "imap.gmail.com", "smtp.gmail.com", 465},
    {"yandex.ru", "imap.yandex.ru", "smtp.yandex.ru", 465},
    {"yandex.com", "imap.yandex.ru", "smtp.yandex.ru", 465},
    {"mail.ru", "imap.mail.ru", "smtp.mail.ru", 465},
    {"inbox.ru", "imap.mail.ru", "smtp.mail.ru", 465},
    {"bk.ru", "imap.mail.ru", "smtp.mail.ru", 465},
    {"yahoo.com", "imap.mail.yahoo.com", "smtp.mail.yahoo.com", 465},
    {"outlook.com", "outlook.office365.com", "smtp.office365.com", 587},
    {"hotmail.com", "outlook.office365.com", "smtp.office365.com", 587},
    {"icloud.com", "imap.mail.me.com", "smtp.mail.me.com", 587},
    {"zoho.com", "imap.zoho.com", "smtp.zoho.com", 587},
    {"gmx.com", "imap.gmx.com", "mail.gmx.com", 587},
};

QString text(const std::optional<Json> &account, const char *key)
{
    return account ? models::textAt(*account, key) : QString();
}

bool flag(const std::optional<Json> &account, const char *key, bool whenNew)
{
    return account ? models::asBool(models::member(*account, key)) : whenNew;
}

QString portText(const std::optional<Json> &account, const char *key, int fallback)
{
    return QString::number(account ? models::asInt(models::member(*account, key), fallback) : fallback);
}

int parsePort(const QLineEdit *edit, int fallback)
{
    bool ok = false;
    const int port = edit->text().trimmed().toInt(&ok);
    return ok ? port : fallback;
}

Json textOrNull(const QString &text)
{
    return text.isEmpty() ? Json() : Json(text);
}

// Two fields side by side in equal columns, top-aligned.
QHBoxLayout *row2(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

void makePassword(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                              | Qt::ImhNoAutoUppercase);
}

} // namespace

namespace account_form {

ProviderPreset presetFor(const QString &domain)
{
    for (const ProviderRow &row : kProviders) {
        if (domain == QLatin1String(row.domain))
            return {QString::fromLatin1(row.imapHost), QString::fromLatin1(row.smtpHost), kImapPort, row.smtpPort};
    }
    const QString host = QStringLiteral("mail.") + domain;
    return {host, host, kImapPort, kSmtpPort};
}

QString domainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1).toLower();
}

QCoro::Task<std::optional<QString>> open(QWidget *context, std::optional<Json> account)
{
    const responsive::ContentBuilder build = [account](QWidget *parent) -> QWidget * {
        return new AccountFormSheet(account, parent);
    };
    co_return co_await responsive::showAppModal<QString>(context, build);
}

} // namespace account_form

AccountFormSheet::AccountFormSheet(std::optional<Json> account, QWidget *parent)
    : QWidget(parent), account_(std::move(account))
{
    setObjectName(QStringLiteral("emailAccForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    const QString heading = i18n::tr(isEdit() ? "common.edit" : "emailAcc.addAccount");
    QLabel *title = plainLabel(heading, 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emailAccFormTitle"));
    setRouteTitle(this, heading);
    column->addWidget(title);
    buildFields(this);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("emailAccFormCancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    buttons->addWidget(cancel_);
    if (isEdit()) {
        test_ = new QPushButton(i18n::tr("emailAcc.test"));
        test_->setObjectName(QStringLiteral("emailAccFormTest"));
        test_->setProperty("variant", QStringLiteral("outlined"));
        connect(test_, &QPushButton::clicked, this,
                [this] { utils::detached(testConnection(), "e-mail account test"); });
        buttons->addWidget(test_);
    }
    save_ = new BusyButton(QStringLiteral("emailAccFormSave"), 15);
    save_->setLeadingIcon(QStringLiteral("check"));
    save_->setLabel(i18n::tr("common.save"));
    save_->setAccessibleName(i18n::tr("common.save"));
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "e-mail account save"); });
    setRoutePrimary(save_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    updateWarning();
}

AccountFormSheet::~AccountFormSheet()
{
    // The typed passwords go with the sheet.
    imapPass_->clear();
    smtpPass_->clear();
}

QLineEdit *AccountFormSheet::field(const QString &objectName, const QString &text, const QString &hint)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    return edit;
}

QCheckBox *AccountFormSheet::check(const QString &objectName, const QString &label, bool on)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(objectName);
    box->setChecked(on);
    return box;
}

QWidget *AccountFormSheet::section(const QString &icon, const QString &title)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 18, 0, 10);
    row->setSpacing(8);
    row->addWidget(iconLabel(icon, T::accent, 16));
    row->addWidget(plainLabel(title, 13.5, QFont::Bold), 1);
    return box;
}

void AccountFormSheet::buildFields(QWidget *content)
{
    auto *column = static_cast<QVBoxLayout *>(content->layout());
    const std::optional<Json> &a = account_;
    label_ = field(QStringLiteral("emailAccLabel"), text(a, "account_label"), QStringLiteral("Support Inbox"));
    email_ = field(QStringLiteral("emailAccEmail"), text(a, "email_address"), QStringLiteral("support@company.am"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email_->installEventFilter(this);
    QAction *autofill = ui::addFieldIcon(email_, QStringLiteral("auto_fix_high"), i18n::tr("emailAcc.autofill"),
                                         QLineEdit::TrailingPosition);
    connect(autofill, &QAction::triggered, this, &AccountFormSheet::autofillHosts);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.fieldName"), label_),
                           ui::labeled(i18n::tr("emailAcc.fieldEmail"), email_)));

    fromName_ = field(QStringLiteral("emailAccFromName"), text(a, "from_name"));
    ownerType_ = new QComboBox;
    ownerType_->setObjectName(QStringLiteral("emailAccOwnerType"));
    ownerType_->addItem(i18n::tr("emailAcc.ownerCompany"), QStringLiteral("company"));
    ownerType_->addItem(i18n::tr("emailAcc.ownerUser"), QStringLiteral("user"));
    ownerType_->setCurrentIndex(text(a, "owner_type") == u"user" ? 1 : 0);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.fromName"), fromName_),
                           ui::labeled(i18n::tr("emailAcc.fieldType"), ownerType_)));

    const QString keep = isEdit() ? i18n::tr("emailAcc.passwordKeep") : QString();
    column->addWidget(section(QStringLiteral("move_to_inbox"), i18n::tr("emailAcc.imapSection")));
    imapHost_ = field(QStringLiteral("emailAccImapHost"), text(a, "imap_host"), QStringLiteral("imap.gmail.com"));
    imapPort_ = field(QStringLiteral("emailAccImapPort"), portText(a, "imap_port", kImapPort));
    imapPort_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.imapHost"), imapHost_),
                           ui::labeled(i18n::tr("emailAcc.port"), imapPort_)));
    imapUser_ = field(QStringLiteral("emailAccImapUser"), text(a, "imap_user"));
    imapPass_ = field(QStringLiteral("emailAccImapPass"), QString(), keep);
    makePassword(imapPass_);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.user"), imapUser_),
                           ui::labeled(i18n::tr("emailAcc.password"), imapPass_)));
    const bool storedMailbox = a && !models::member(*a, "imap_mailbox").is_null();
    imapMailbox_ = field(QStringLiteral("emailAccMailbox"), storedMailbox ? text(a, "imap_mailbox") : kInbox);
    column->addWidget(ui::labeled(i18n::tr("emailAcc.mailbox"), imapMailbox_));
    imapSecure_ = check(QStringLiteral("emailAccImapSsl"), i18n::tr("emailAcc.ssl"), flag(a, "imap_secure", true));
    column->addWidget(imapSecure_);

    column->addWidget(section(QStringLiteral("outbox"), i18n::tr("emailAcc.smtpSection")));
    smtpHost_ = field(QStringLiteral("emailAccSmtpHost"), text(a, "smtp_host"), QStringLiteral("smtp.gmail.com"));
    smtpPort_ = field(QStringLiteral("emailAccSmtpPort"), portText(a, "smtp_port", kSmtpPort));
    smtpPort_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.smtpHost"), smtpHost_),
                           ui::labeled(i18n::tr("emailAcc.port"), smtpPort_)));
    smtpUser_ = field(QStringLiteral("emailAccSmtpUser"), text(a, "smtp_user"));
    smtpPass_ = field(QStringLiteral("emailAccSmtpPass"), QString(), keep);
    makePassword(smtpPass_);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.user"), smtpUser_),
                           ui::labeled(i18n::tr("emailAcc.password"), smtpPass_)));
    smtpSecure_ = check(QStringLiteral("emailAccSmtpSsl"), i18n::tr("emailAcc.ssl"), flag(a, "smtp_secure", true));
    column->addWidget(smtpSecure_);
    column->addWidget(buildWarning());
    connect(email_, &QLineEdit::textChanged, this, &AccountFormSheet::updateWarning);
    connect(smtpUser_, &QLineEdit::textChanged, this, &AccountFormSheet::updateWarning);

    column->addWidget(section(QStringLiteral("smart_toy"), i18n::tr("emailAcc.aiBadge")));
    aiEnabled_ = check(QStringLiteral("emailAccAi"), i18n::tr("emailAcc.aiEnable"), flag(a, "ai_enabled", false));
    column->addWidget(aiEnabled_);
    aiPrompt_ = new QPlainTextEdit(text(a, "ai_system_prompt"));
    aiPrompt_->setObjectName(QStringLiteral("emailAccAiPrompt"));
    aiPrompt_->setPlaceholderText(i18n::tr("emailAcc.aiPromptHint"));
    aiPrompt_->setTabChangesFocus(true);
    aiPrompt_->setFixedHeight(aiPrompt_->fontMetrics().lineSpacing() * 4 + 16);
    aiPromptBox_ = ui::labeled(i18n::tr("emailAcc.aiPrompt"), aiPrompt_);
    aiPromptBox_->setVisible(aiEnabled_->isChecked());
    connect(aiEnabled_, &QCheckBox::toggled, aiPromptBox_, &QWidget::setVisible);
    column->addWidget(aiPromptBox_);

    column->addWidget(section(QStringLiteral("people_outline"), i18n::tr("emailAcc.contactsSection")));
    autoLead_ = check(QStringLiteral("emailAccAutoLead"), i18n::tr("emailAcc.autoCreateLead"),
                      flag(a, "auto_create_lead", false));
    column->addWidget(autoLead_);
    isActive_ = check(QStringLiteral("emailAccActive"), i18n::tr("emailAcc.active"), flag(a, "is_active", true));
    column->addWidget(isActive_);
}

QWidget *AccountFormSheet::buildWarning()
{
    warning_ = new QFrame;
    warning_->setObjectName(QStringLiteral("emailAccWarning"));
    warning_->setStyleSheet(QStringLiteral("#emailAccWarning { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                .arg(theme::css(theme::withOpacity(palette::amber, 0.1)),
                                     theme::css(theme::withOpacity(palette::amber, 0.5))));
    auto *row = new QHBoxLayout(warning_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("warning_amber"), palette::amber, 18), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(wrappedLabel(i18n::tr("emailAcc.senderMismatchTitle"), 12.5, QFont::Bold));
    warningText_ = wrappedLabel(QString(), 11.5);
    warningText_->setObjectName(QStringLiteral("emailAccWarningText"));
    warningText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    texts->addWidget(warningText_);
    row->addLayout(texts, 1);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(warning_);
    return box;
}

void AccountFormSheet::updateWarning()
{
    const QString from = email_->text().trimmed();
    const QString user = smtpUser_->text().trimmed();
    const QString fromDomain = account_form::domainOf(from);
    const QString userDomain = account_form::domainOf(user);
    const bool differs = !fromDomain.isEmpty() && !userDomain.isEmpty() && fromDomain != userDomain;
    if (differs)
        warningText_->setText(i18n::trv(QStringLiteral("emailAcc.senderMismatchBody"),
                                        {{QStringLiteral("from"), from}, {QStringLiteral("user"), user}}));
    warning_->parentWidget()->setVisible(differs);
}

bool AccountFormSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == email_ && event->type() == QEvent::FocusOut && !isEdit())
        autofillHosts();
    return QWidget::eventFilter(watched, event);
}

void AccountFormSheet::autofillHosts()
{
    const QString address = email_->text().trimmed().toLower();
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0 || at + 1 >= address.size())
        return;
    const account_form::ProviderPreset preset = account_form::presetFor(address.mid(at + 1));
    if (imapHost_->text().trimmed().isEmpty())
        imapHost_->setText(preset.imapHost);
    if (smtpHost_->text().trimmed().isEmpty())
        smtpHost_->setText(preset.smtpHost);
    const auto fillPort = [](QLineEdit *port, int standard, int preset) {
        const QString typed = port->text().trimmed();
        if (typed.isEmpty() || typed == QString::number(standard))
            port->setText(QString::number(preset));
    };
    fillPort(imapPort_, kImapPort, preset.imapPort);
    fillPort(smtpPort_, kSmtpPort, preset.smtpPort);
    for (QLineEdit *user : {imapUser_, smtpUser_}) {
        if (user->text().trimmed().isEmpty())
            user->setText(address);
    }
}

Json AccountFormSheet::body() const
{
    Json body = Json::object();
    body["account_label"] = label_->text().trimmed();
    body["email_address"] = email_->text().trimmed();
    body["from_name"] = textOrNull(fromName_->text().trimmed());
    body["owner_type"] = ownerType_->currentData().toString();
    body["imap_host"] = imapHost_->text().trimmed();
    body["imap_port"] = parsePort(imapPort_, kImapPort);
    body["imap_user"] = imapUser_->text().trimmed();
    if (!imapPass_->text().isEmpty())
        body["imap_password"] = imapPass_->text();
    const QString mailbox = imapMailbox_->text().trimmed();
    body["imap_mailbox"] = mailbox.isEmpty() ? kInbox : mailbox;
    body["imap_secure"] = imapSecure_->isChecked();
    body["smtp_host"] = smtpHost_->text().trimmed();
    body["smtp_port"] = parsePort(smtpPort_, kSmtpPort);
    body["smtp_user"] = smtpUser_->text().trimmed();
    if (!smtpPass_->text().isEmpty())
        body["smtp_password"] = smtpPass_->text();
    body["smtp_secure"] = smtpSecure_->isChecked();
    body["ai_enabled"] = aiEnabled_->isChecked();
    body["ai_system_prompt"] = textOrNull(aiPrompt_->toPlainText().trimmed());
    body["auto_create_lead"] = autoLead_->isChecked();
    body["is_active"] = isActive_->isChecked();
    return body;
}

void AccountFormSheet::setSaving(bool saving, const QString &label)
{
    saving_ = saving;
    busyLabel_ = saving ? label : QString();
    cancel_->setEnabled(!saving);
    if (test_)
        test_->setEnabled(!saving);
    save_->setLabel(saving ? label : i18n::tr("common.save"));
    save_->setBusy(saving);
}

qint64 AccountFormSheet::accountId() const
{
    return account_ ? models::asInt(models::member(*account_, "id")) : 0;
}

QCoro::Task<> AccountFormSheet::save()
{
    if (saving_)
        co_return;
    QPointer self(this);
    if (label_->text().trimmed().isEmpty() || email_->text().trimmed().isEmpty()) {
        const QString message = i18n::tr("emailAcc.requiredNameEmail");
        co_await showError(message);
        co_return;
    }
    QStringList missing;
    if (imapHost_->text().trimmed().isEmpty())
        missing.append(QStringLiteral("IMAP Host"));
    if (smtpHost_->text().trimmed().isEmpty())
        missing.append(QStringLiteral("SMTP Host"));
    if (!isEdit() && imapPass_->text().isEmpty())
        missing.append(QStringLiteral("IMAP Password"));
    if (!isEdit() && smtpPass_->text().isEmpty())
        missing.append(QStringLiteral("SMTP Password"));
    if (!missing.isEmpty()) {
        const QString message = i18n::tr("emailAcc.missingIntro") + QStringLiteral("\n\n• ")
                                + missing.join(QStringLiteral("\n• ")) + QStringLiteral("\n\n")
                                + i18n::tr("emailAcc.missingWarn");
        app_dialog::ConfirmOptions options{i18n::tr("emailAcc.missingTitle"), i18n::tr("common.cancel"),
                                           ConfirmType::warning};
        const QString confirmLabel = i18n::tr("common.save");
        const bool go = co_await app_dialog::showAppConfirm(this, message, confirmLabel, options);
        if (!self || !go)
            co_return;
    }
    const bool bothHosts = !imapHost_->text().trimmed().isEmpty() && !smtpHost_->text().trimmed().isEmpty();
    setSaving(true, i18n::tr("emailAcc.saving"));
    qint64 id = 0;
    std::optional<QString> refusal;
    Json payload = body();
    try {
        id = co_await store(std::move(payload));
    } catch (const ApiException &e) {
        refusal = e.error;
    }
    if (!self)
        co_return;
    if (refusal) {
        setSaving(false);
        co_await showError(*refusal);
        co_return;
    }
    QString result;
    if (id != 0 && bothHosts) {
        busyLabel_ = i18n::tr("emailAcc.testingConn");
        save_->setLabel(busyLabel_);
        result = co_await testAfterSave(id);
        if (!self)
            co_return;
    }
    responsive::closeRoute(this, result);
}

QCoro::Task<qint64> AccountFormSheet::store(Json body)
{
    if (isEdit()) {
        const QString path = QStringLiteral("/email-accounts/") + QString::number(accountId());
        co_await ApiClient::instance().put(path, std::move(body));
        co_return accountId();
    }
    const QString path = QStringLiteral("/email-accounts");
    const Json reply = co_await ApiClient::instance().post(path, std::move(body));
    const Json &data = models::member(reply, "data");
    co_return data.is_object() ? models::asInt(models::member(data, "id")) : 0;
}

QCoro::Task<QString> AccountFormSheet::testAfterSave(qint64 id)
{
    try {
        const QString path = QStringLiteral("/email-accounts/") + QString::number(id) + QStringLiteral("/test");
        const Json reply = co_await ApiClient::instance().post(path);
        const Json &data = models::member(reply, "data");
        co_return email_accounts_screen::emailTestFailureText(data.is_object() ? data : Json::object())
            .value_or(QString());
    } catch (const ApiException &e) {
        // The account is saved, but whether it connects is unknown: say so.
        co_return i18n::tr("emailAcc.testFailed") + QStringLiteral(": ") + e.error;
    }
}

QCoro::Task<> AccountFormSheet::testConnection()
{
    const qint64 id = accountId();
    if (id == 0 || saving_)
        co_return;
    QPointer self(this);
    setSaving(true, i18n::tr("emailAcc.testing"));
    Json data;
    std::optional<QString> refusal;
    try {
        const QString path = QStringLiteral("/email-accounts/") + QString::number(id) + QStringLiteral("/test");
        const Json reply = co_await ApiClient::instance().post(path);
        data = models::member(reply, "data");
    } catch (const ApiException &e) {
        refusal = e.error;
    }
    if (!self)
        co_return;
    setSaving(false);
    if (refusal)
        co_await showError(*refusal);
    else
        co_await email_accounts_screen::showTestReport(this, std::move(data));
}

QCoro::Task<> AccountFormSheet::showError(QString message)
{
    app_dialog::AlertOptions options{std::nullopt, i18n::tr("common.error"), ConfirmType::error};
    co_await app_dialog::showAppAlert(this, std::move(message), options);
}
