/*
 * Builds and runs the form that adds or edits one mailbox account. open() shows the sheet in a
 * modal and hands back the text it closes with. A save runs from save(), which checks the fields
 * and may ask for consent, through FormSave to storeThenTest(), which stores the account and then
 * tests it; FormSave's signals lock the buttons, close the sheet or show the failure. saving_ and
 * busyLabel_ are shared by the save and the stand-alone test, so one holds off the other.
 * Coroutines that touch the sheet after a wait check a QPointer to it first, since it may be
 * closed meanwhile.
 */
#include "screens/email/account_form_sheet.h"

#include "areas/email/email_accounts_area.h"
#include "i18n/i18n.h"
#include "screens/email/connection_test_report.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/field_icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_save.h"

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

// The standard ports serve twice: as the value a new account or an unreadable port field falls
// back to, and as the sign for autofillHosts() that a port was not chosen by hand and may be
// replaced.
constexpr int kImapPort = EmailAccountRecord::kImapPort;
constexpr int kSmtpPort = EmailAccountRecord::kSmtpPort;
const QString kInbox = QStringLiteral("INBOX");

// A row holds no IMAP port because presetFor() gives kImapPort for each provider; only the SMTP
// port differs between them.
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

using Record = std::optional<EmailAccountRecord>;

// Takes a pointer to member, so one helper reads whichever text field is named and a new account
// yields an empty string instead of a read through an empty optional.
QString text(const Record &account, QString EmailAccountRecord::*field)
{
    return account ? (*account).*field : QString();
}

// A stored account's flag, or the one a new account starts with.
bool flag(const Record &account, bool EmailAccountRecord::*field, bool whenNew)
{
    return account ? (*account).*field : whenNew;
}

// The fallback is shown as real text, not as a placeholder, so a new account starts with a usable
// port in the field.
QString portText(const Record &account, qint64 EmailAccountRecord::*field, int fallback)
{
    return QString::number(account ? (*account).*field : fallback);
}

// Text that is empty or not a whole number, such as "" or "99x", gives the fallback; spaces around
// the digits are ignored.
int parsePort(const QLineEdit *edit, int fallback)
{
    bool ok = false;
    const int port = edit->text().trimmed().toInt(&ok);
    return ok ? port : fallback;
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

// Besides masking the text, the hints ask on-screen keyboards not to predict, learn from or
// capitalise what is typed.
void makePassword(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                              | Qt::ImhNoAutoUppercase);
}

} // namespace

namespace account_form {

// The match is exact and case-sensitive, so the caller must pass a lower-cased domain, and a
// subdomain of a listed one does not match. "hotmail.com" gives outlook.office365.com,
// smtp.office365.com and SMTP port 587; the unlisted "example.org" gives "mail.example.org" for
// both hosts with the standard ports.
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

// The builder captures the area through a QPointer and the account by value, so it holds no
// dangling pointer or reference if it runs after the area is gone; the sheet then receives null.
QCoro::Task<std::optional<QString>> open(QWidget *context, EmailAccountsArea *area,
                                         std::optional<EmailAccountRecord> account)
{
    const QPointer<EmailAccountsArea> lent(area);
    const responsive::ContentBuilder build = [lent, account](QWidget *parent) -> QWidget * {
        return new AccountFormSheet(lent, account, parent);
    };
    responsive::AppModalOptions options;
    options.scrollsItself = true;      // the shell scrolls the fields under its title
    options.showCloseButton = false;   // the shell's header has one
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

} // namespace account_form

// FormSave is given storeThenTest() as its work and is told whether this is an edit. That is read
// from account_, not from the parameter, which has already been moved from; account_ must
// therefore stay declared before saveStep_ in the class.
AccountFormSheet::AccountFormSheet(EmailAccountsArea *area, std::optional<EmailAccountRecord> account, QWidget *parent)
    : QWidget(parent), area_(area), account_(std::move(account)),
      saveStep_(new FormSave([this] { return storeThenTest(); }, account_.has_value(), this))
{
    setObjectName(QStringLiteral("emailAccForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The column layout must already be installed on `fields`, because buildFields() fetches it
    // back from the widget.
    buildFields(fields);

    auto *footer = new QWidget;
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("emailAccFormCancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    buttons->addWidget(cancel_);
    // The test runs by the id of a stored account, so a new one gets no button and test_ stays
    // null; setSaving() checks for that.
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
    // A slot cannot await, so the coroutine is started detached, with a name that tells which task
    // it was.
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "e-mail account save"); });
    setRoutePrimary(save_);
    buttons->addWidget(save_);
    const QString heading = i18n::tr(isEdit() ? "common.edit" : "emailAcc.addAccount");
    outer->addWidget(new DialogShell(heading, fields, {}, footer));
    setRouteTitle(this, heading);
    // The texts were put in before textChanged was connected, so the warning's first state has to
    // be worked out here; it also hides the box for a new account.
    updateWarning();

    // The sheet closing says it is stored; what a test found comes with the close.
    saveStep_->setQuietWhenSaved();
    // The label comes from busyLabel_, so whoever submits must set it beforehand, as save() does.
    connect(saveStep_, &FormSave::busyChanged, this, [this](bool busy) { setSaving(busy, busyLabel_); });
    // storeThenTest() fills result_ before it returns, so the report is ready when this closes the
    // sheet with it.
    connect(saveStep_, &FormSave::saved, this, [this] { responsive::closeRoute(this, result_); });
    // A refused save only shows the message; the sheet stays open with what was typed, ready for
    // another try.
    connect(saveStep_, &FormSave::failed, this,
            [this](const QString &text) { utils::detached(showError(text), "e-mail account refusal"); });
}

AccountFormSheet::~AccountFormSheet()
{
    // The typed passwords go with the sheet.
    imapPass_->clear();
    smtpPass_->clear();
}

// The edit is created without a parent; the layout it is later placed in gives it one, and with
// that an owner.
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
    QHBoxLayout *row = ui::paddedRow(box, {0, 18, 0, 10}, 8);
    row->addWidget(iconLabel(icon, T::accent, 16));
    row->addWidget(plainLabel(title, 13.5, QFont::Bold), 1);
    return box;
}

// Fills the fields from account_, or with the defaults of a new account. `content` must carry a
// QVBoxLayout, since the cast does not check it. The members set here are read without null checks
// by input(), updateWarning() and autofillHosts(), so none of those may run before this is done.
void AccountFormSheet::buildFields(QWidget *content)
{
    auto *column = static_cast<QVBoxLayout *>(content->layout());
    const Record &a = account_;
    using R = EmailAccountRecord;
    label_ = field(QStringLiteral("emailAccLabel"), a ? a->accountLabel.value_or(QString()) : QString(),
                   QStringLiteral("Support Inbox"));
    email_ = field(QStringLiteral("emailAccEmail"), text(a, &R::emailAddress), QStringLiteral("support@company.am"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // The filter lets eventFilter() see the field lose focus, which starts the autofill for a new
    // account.
    email_->installEventFilter(this);
    QAction *autofill = ui::addFieldIcon(email_, QStringLiteral("auto_fix_high"), i18n::tr("emailAcc.autofill"),
                                         QLineEdit::TrailingPosition);
    // The icon fills the hosts on demand for a stored account too, where leaving the field does
    // not.
    connect(autofill, &QAction::triggered, this, &AccountFormSheet::autofillHosts);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.fieldName"), label_),
                           ui::labeled(i18n::tr("emailAcc.fieldEmail"), email_)));

    fromName_ = field(QStringLiteral("emailAccFromName"), text(a, &R::fromName));
    ownerType_ = new QComboBox;
    ownerType_->setObjectName(QStringLiteral("emailAccOwnerType"));
    // The item order matters, as the line that picks the current item uses index 1 for a
    // user-owned account. The data strings, not the translated labels, are what input() sends as
    // ownerType.
    ownerType_->addItem(i18n::tr("emailAcc.ownerCompany"), QStringLiteral("company"));
    ownerType_->addItem(i18n::tr("emailAcc.ownerUser"), QStringLiteral("user"));
    ownerType_->setCurrentIndex(a && a->isUserOwned() ? 1 : 0);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.fromName"), fromName_),
                           ui::labeled(i18n::tr("emailAcc.fieldType"), ownerType_)));

    // In an edit the empty password fields carry this placeholder, which tells that leaving them
    // empty keeps the stored password; for a new account it is blank.
    const QString keep = isEdit() ? i18n::tr("emailAcc.passwordKeep") : QString();
    column->addWidget(section(QStringLiteral("move_to_inbox"), i18n::tr("emailAcc.imapSection")));
    imapHost_ = field(QStringLiteral("emailAccImapHost"), text(a, &R::imapHost), QStringLiteral("imap.gmail.com"));
    imapPort_ = field(QStringLiteral("emailAccImapPort"), portText(a, &R::imapPort, kImapPort));
    imapPort_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.imapHost"), imapHost_),
                           ui::labeled(i18n::tr("emailAcc.port"), imapPort_)));
    imapUser_ = field(QStringLiteral("emailAccImapUser"), text(a, &R::imapUser));
    // Starts empty even in an edit: the stored password is not shown, only the hint in its place.
    imapPass_ = field(QStringLiteral("emailAccImapPass"), QString(), keep);
    makePassword(imapPass_);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.user"), imapUser_),
                           ui::labeled(i18n::tr("emailAcc.password"), imapPass_)));
    // INBOX stands in only when the account has no mailbox value at all; a stored empty string is
    // shown as it is.
    imapMailbox_ = field(QStringLiteral("emailAccMailbox"), a && a->imapMailbox ? *a->imapMailbox : kInbox);
    column->addWidget(ui::labeled(i18n::tr("emailAcc.mailbox"), imapMailbox_));
    // The last argument is what a new account starts with: encryption and the active switch on,
    // the AI reply and automatic leads off. A stored account shows its own flags.
    imapSecure_ = check(QStringLiteral("emailAccImapSsl"), i18n::tr("emailAcc.ssl"), flag(a, &R::imapSecure, true));
    column->addWidget(imapSecure_);

    column->addWidget(section(QStringLiteral("outbox"), i18n::tr("emailAcc.smtpSection")));
    smtpHost_ = field(QStringLiteral("emailAccSmtpHost"), text(a, &R::smtpHost), QStringLiteral("smtp.gmail.com"));
    smtpPort_ = field(QStringLiteral("emailAccSmtpPort"), portText(a, &R::smtpPort, kSmtpPort));
    smtpPort_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.smtpHost"), smtpHost_),
                           ui::labeled(i18n::tr("emailAcc.port"), smtpPort_)));
    smtpUser_ = field(QStringLiteral("emailAccSmtpUser"), text(a, &R::smtpUser));
    smtpPass_ = field(QStringLiteral("emailAccSmtpPass"), QString(), keep);
    makePassword(smtpPass_);
    column->addLayout(row2(ui::labeled(i18n::tr("emailAcc.user"), smtpUser_),
                           ui::labeled(i18n::tr("emailAcc.password"), smtpPass_)));
    smtpSecure_ = check(QStringLiteral("emailAccSmtpSsl"), i18n::tr("emailAcc.ssl"), flag(a, &R::smtpSecure, true));
    column->addWidget(smtpSecure_);
    // The warning compares email_ and smtpUser_, so its box is built once both exist and before
    // their signals are connected to updateWarning().
    column->addWidget(buildWarning());
    connect(email_, &QLineEdit::textChanged, this, &AccountFormSheet::updateWarning);
    connect(smtpUser_, &QLineEdit::textChanged, this, &AccountFormSheet::updateWarning);

    column->addWidget(section(QStringLiteral("smart_toy"), i18n::tr("emailAcc.aiBadge")));
    aiEnabled_ = check(QStringLiteral("emailAccAi"), i18n::tr("emailAcc.aiEnable"), flag(a, &R::aiEnabled, false));
    column->addWidget(aiEnabled_);
    aiPrompt_ = new QPlainTextEdit(text(a, &R::aiSystemPrompt));
    aiPrompt_->setObjectName(QStringLiteral("emailAccAiPrompt"));
    aiPrompt_->setPlaceholderText(i18n::tr("emailAcc.aiPromptHint"));
    // Tab moves on to the next field as in the single-line fields, instead of putting a tab
    // character into the prompt.
    aiPrompt_->setTabChangesFocus(true);
    // Room for four lines of text plus 16 pixels; longer prompts scroll inside.
    aiPrompt_->setFixedHeight(aiPrompt_->fontMetrics().lineSpacing() * 4 + 16);
    aiPromptBox_ = ui::labeled(i18n::tr("emailAcc.aiPrompt"), aiPrompt_);
    aiPromptBox_->setVisible(aiEnabled_->isChecked());
    // Hides the caption together with the editor. The typed prompt survives being hidden, and
    // input() sends it even while the switch is off.
    connect(aiEnabled_, &QCheckBox::toggled, aiPromptBox_, &QWidget::setVisible);
    column->addWidget(aiPromptBox_);

    column->addWidget(section(QStringLiteral("people_outline"), i18n::tr("emailAcc.contactsSection")));
    autoLead_ = check(QStringLiteral("emailAccAutoLead"), i18n::tr("emailAcc.autoCreateLead"),
                      flag(a, &R::autoCreateLead, false));
    column->addWidget(autoLead_);
    isActive_ = check(QStringLiteral("emailAccActive"), i18n::tr("emailAcc.active"), flag(a, &R::isActive, true));
    column->addWidget(isActive_);
}

// The coloured frame sits in a plain outer widget that holds the 6 pixel gap above it.
// updateWarning() hides that outer widget through warning_->parentWidget(), so gap and frame
// vanish together; placing warning_ straight into the form's column would make it hide the whole
// form instead.
QWidget *AccountFormSheet::buildWarning()
{
    warning_ = ui::roundedBox(QStringLiteral("emailAccWarning"), theme::withOpacity(palette::amber, 0.1),
                              theme::withOpacity(palette::amber, 0.5), 8);
    auto *row = new QHBoxLayout(warning_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("warning_amber"), palette::amber, 18), 0, Qt::AlignTop);
    auto *texts = ui::columnIn(row, 4, 1);
    texts->addWidget(wrappedLabel(i18n::tr("emailAcc.senderMismatchTitle"), 12.5, QFont::Bold));
    warningText_ = wrappedLabel(QString(), 11.5);
    warningText_->setObjectName(QStringLiteral("emailAccWarningText"));
    warningText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    texts->addWidget(warningText_);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(warning_);
    return box;
}

// Warns only when both texts have a domain and the two differ: a sender in "example.org" with a
// login in "gmail.com" does, while a login that is a bare name without "@" has an empty domain and
// does not. Case makes no difference, since domainOf() lowers both. The text shows the addresses
// as typed, and is left alone while hidden.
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

// Fills in the servers when the address field of a new account loses focus; a stored account is
// spared, so passing through the field does not change its settings. The event goes on to the base
// class, so the edit still handles its own focus loss.
bool AccountFormSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == email_ && event->type() == QEvent::FocusOut && !isEdit())
        autofillHosts();
    return QWidget::eventFilter(watched, event);
}

// Fills only what is still open, so typed values survive. For an address in "outlook.com", empty
// hosts become the Office 365 ones and an SMTP port that is empty or standard becomes 587. What an
// earlier run filled into hosts and logins counts as typed and stays when the address changes.
void AccountFormSheet::autofillHosts()
{
    const QString address = email_->text().trimmed().toLower();
    const qsizetype at = address.lastIndexOf(u'@');
    // Without an "@", or with nothing after it, there is no domain to look up; going on would
    // produce the host "mail.".
    if (at < 0 || at + 1 >= address.size())
        return;
    const account_form::ProviderPreset preset = account_form::presetFor(address.mid(at + 1));
    if (imapHost_->text().trimmed().isEmpty())
        imapHost_->setText(preset.imapHost);
    if (smtpHost_->text().trimmed().isEmpty())
        smtpHost_->setText(preset.smtpHost);
    // A port field is seldom empty, as it starts with the standard port, so that value counts as
    // untouched too. The comparison is by text, after trimming.
    const auto fillPort = [](QLineEdit *port, int standard, int preset) {
        const QString typed = port->text().trimmed();
        if (typed.isEmpty() || typed == QString::number(standard))
            port->setText(QString::number(preset));
    };
    fillPort(imapPort_, kImapPort, preset.imapPort);
    fillPort(smtpPort_, kSmtpPort, preset.smtpPort);
    // Both logins get the full lower-cased address, not just the part before the "@".
    for (QLineEdit *user : {imapUser_, smtpUser_}) {
        if (user->text().trimmed().isEmpty())
            user->setText(address);
    }
}

// Takes a snapshot of the widgets; texts go out as typed, without trimming, and a port that cannot
// be read becomes the standard one. An empty password field gives an empty password here, which
// for a stored account means keep the old one. The named initialisers must follow the order in
// which EmailAccountInput declares its fields.
EmailAccountInput AccountFormSheet::input() const
{
    return EmailAccountInput{
        .accountLabel = label_->text(),
        .emailAddress = email_->text(),
        .fromName = fromName_->text(),
        .ownerType = ownerType_->currentData().toString(),
        .imapHost = imapHost_->text(),
        .imapPort = parsePort(imapPort_, kImapPort),
        .imapUser = imapUser_->text(),
        .imapPassword = imapPass_->text(),
        .imapMailbox = imapMailbox_->text(),
        .imapSecure = imapSecure_->isChecked(),
        .smtpHost = smtpHost_->text(),
        .smtpPort = parsePort(smtpPort_, kSmtpPort),
        .smtpUser = smtpUser_->text(),
        .smtpPassword = smtpPass_->text(),
        .smtpSecure = smtpSecure_->isChecked(),
        .aiEnabled = aiEnabled_->isChecked(),
        .aiSystemPrompt = aiPrompt_->toPlainText(),
        .autoCreateLead = autoLead_->isChecked(),
        .isActive = isActive_->isChecked(),
    };
}

// Locks or frees the buttons for both the save and the stand-alone test. `label` may refer to
// busyLabel_ itself, as it does when called from busyChanged: on a start the value is copied onto
// itself, and on an end the cleared label is not read again.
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

// Checks in two grades: an empty name or address stops the save, while missing hosts or new
// passwords only raise a question the user may answer with a save anyway. The saving itself is
// left to FormSave, whose signals report the outcome.
QCoro::Task<> AccountFormSheet::save()
{
    // Covers a running connection test as well, since testConnection() sets the same flag.
    if (saving_)
        co_return;
    QPointer self(this);
    // The missing name and address show at their fields, the focus on the first.
    form::FieldChecks checks;
    for (QLineEdit *field : {label_, email_}) {
        // The pointer is captured by value because the checks run after the loop, when the loop
        // variable is gone.
        checks.add(field, [field]() -> std::optional<QString> {
            return field->text().trimmed().isEmpty() ? std::optional<QString>(i18n::tr("common.required")) : std::nullopt;
        });
    }
    if (!checks.run())
        co_return;
    QStringList missing;
    if (imapHost_->text().trimmed().isEmpty())
        missing.append(QStringLiteral("IMAP Host"));
    if (smtpHost_->text().trimmed().isEmpty())
        missing.append(QStringLiteral("SMTP Host"));
    // Only a new account needs its passwords typed; in an edit an empty one keeps what is stored,
    // so it is not missing.
    if (!isEdit() && imapPass_->text().isEmpty())
        missing.append(QStringLiteral("IMAP Password"));
    if (!isEdit() && smtpPass_->text().isEmpty())
        missing.append(QStringLiteral("SMTP Password"));
    if (!missing.isEmpty()) {
        // The first bullet is written here and join() puts the others between the names, so two
        // missing entries give two bulleted lines and one gives a single line with no stray
        // bullet.
        const QString message = i18n::tr("emailAcc.missingIntro") + QStringLiteral("\n\n• ")
                                + missing.join(QStringLiteral("\n• ")) + QStringLiteral("\n\n")
                                + i18n::tr("emailAcc.missingWarn");
        const app_dialog::ConfirmOptions options{.title = i18n::tr("emailAcc.missingTitle")};
        const QString confirmLabel = i18n::tr("common.save");
        const bool go = co_await app_dialog::showAppConfirm(this, message, confirmLabel, options);
        // The sheet can be destroyed while the question is open, so `self` is tested before the
        // members below are touched.
        if (!self || !go)
            co_return;
    }
    // Must come before submit(), because the busyChanged handler reads the label from here.
    busyLabel_ = i18n::tr("emailAcc.saving");
    saveStep_->submit();
}

// The work FormSave runs: a returned text is a refusal, nullopt means saved. A failed connection
// test still returns nullopt, because the account is already stored by then; its report travels in
// result_ and is given to whoever opened the sheet.
QCoro::Task<std::optional<QString>> AccountFormSheet::storeThenTest()
{
    QPointer self(this);
    // Read before the first wait, so the choice to test fits the same field contents that input()
    // sends, and no widget is needed for it afterwards.
    const bool bothHosts = !imapHost_->text().trimmed().isEmpty() && !smtpHost_->text().trimmed().isEmpty();
    const std::optional<qint64> id = isEdit() ? std::optional<qint64>(accountId()) : std::nullopt;
    const Fetched<qint64> stored = co_await area_->saveAccount(input(), id);
    // If the sheet is gone after a good save, stored.failure is empty, so this still reports
    // success and merely skips the test.
    if (!self || stored.failure)
        co_return stored.failure;
    result_.clear();
    // An id of 0 names no account to test, and without both hosts a test would have nothing to
    // connect to on one side.
    if (stored.value != 0 && bothHosts) {
        busyLabel_ = i18n::tr("emailAcc.testingConn");
        // The save step is still busy, so no new busyChanged brings the second label to the
        // button; it is set directly.
        save_->setLabel(busyLabel_);
        const QString report = co_await testAfterSave(stored.value);
        if (self)
            result_ = report;
    }
    co_return std::nullopt;
}

// Turns the test's outcome into the text the sheet closes with, empty when there is nothing to
// report. It touches no member after the wait, so it needs no check that the sheet still exists;
// the caller makes that check before storing the text.
QCoro::Task<QString> AccountFormSheet::testAfterSave(qint64 id)
{
    const Fetched<EmailConnectionTest> tested = co_await area_->testAccount(id);
    // The account is saved, but whether it connects is unknown: say so.
    if (tested.failure)
        co_return i18n::tr("emailAcc.testFailed") + QStringLiteral(": ") + *tested.failure;
    co_return email_accounts_screen::emailTestFailureText(tested.value).value_or(QString());
}

// Tests the stored account by its id alone, so edits not yet saved have no part in the result.
// Does nothing for a new account, whose id is 0, or while a save or another test runs.
QCoro::Task<> AccountFormSheet::testConnection()
{
    const qint64 id = accountId();
    if (id == 0 || saving_)
        co_return;
    QPointer self(this);
    // Sets the flag by hand since FormSave is not involved here; save() returns at once while it
    // is on.
    setSaving(true, i18n::tr("emailAcc.testing"));
    const Fetched<EmailConnectionTest> tested = co_await area_->testAccount(id);
    if (!self)
        co_return;
    // Freed before the result is shown, so the buttons do not stay locked for as long as the
    // dialog is open.
    setSaving(false);
    if (tested.failure)
        co_await showError(*tested.failure);
    else
        co_await email_accounts_screen::showTestReport(this, tested.value);
}

// The message is taken by value: the coroutine can outlive the signal argument or local it was
// called with, and a reference would dangle across the wait.
QCoro::Task<> AccountFormSheet::showError(QString message)
{
    app_dialog::AlertOptions options{std::nullopt, i18n::tr("common.error"), ConfirmType::error};
    co_await app_dialog::showAppAlert(this, std::move(message), options);
}
