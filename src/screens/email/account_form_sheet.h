#pragma once
// The sheet in which an administrator adds or edits one mailbox: name and
// address, sender name, owner, the IMAP and SMTP servers with their
// passwords, an AI reply prompt, and the lead and active switches. It fills
// hosts, ports and logins from the address's domain, warns when the sender and
// the SMTP login lie in different domains, and after a save of an account with
// both hosts runs the server's connection test.
//
// Passwords are typed only: a stored one is never loaded, an empty field
// keeps it, and the typed text goes nowhere but the save's body. The sheet
// saves and tests through the EmailAccountsArea it is lent.

#include "models/email.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class BusyButton;
class EmailAccountsArea;
class FormSave;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace account_form {

// The hosts and ports of a mail domain: a known provider's, else "mail." + domain.
struct ProviderPreset {
    QString imapHost;
    QString smtpHost;
    int imapPort = 993;
    int smtpPort = 465;
};
ProviderPreset presetFor(const QString &domain);

// The lower-cased text after the last "@"; "" without one.
QString domainOf(const QString &address);

// Opens the sheet over the window of `context`. None when it was cancelled;
// "" after a save whose test passed or was not run; else the test's report.
QCoro::Task<std::optional<QString>> open(QWidget *context, EmailAccountsArea *area,
                                         std::optional<EmailAccountRecord> account);

} // namespace account_form

class AccountFormSheet final : public QWidget
{
    Q_OBJECT
public:
    AccountFormSheet(EmailAccountsArea *area, std::optional<EmailAccountRecord> account, QWidget *parent = nullptr);
    ~AccountFormSheet() override;

    bool isEdit() const { return account_.has_value(); }
    bool isSaving() const { return saving_; }
    QString busyLabel() const { return busyLabel_; }

    // Asks what is missing first, then saves.
    QCoro::Task<> save();
    QCoro::Task<> testConnection();
    void autofillHosts();
    // What a save sends, from what the sheet holds now.
    EmailAccountInput input() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field(const QString &objectName, const QString &text, const QString &hint = QString());
    QCheckBox *check(const QString &objectName, const QString &label, bool on);
    QWidget *section(const QString &icon, const QString &title);
    void buildFields(QWidget *content);
    QWidget *buildWarning();
    void updateWarning();
    void setSaving(bool saving, const QString &label = QString());
    qint64 accountId() const { return account_ ? account_->id : 0; }
    // The area's save, then the connection test of an account with both hosts.
    QCoro::Task<std::optional<QString>> storeThenTest();
    QCoro::Task<QString> testAfterSave(qint64 id);
    QCoro::Task<> showError(QString message);

    QPointer<EmailAccountsArea> area_;
    std::optional<EmailAccountRecord> account_;
    FormSave *saveStep_;
    bool saving_ = false;
    QString busyLabel_;
    // What the sheet closes with once saved: "" or the test's report.
    QString result_;

    QLineEdit *label_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *fromName_ = nullptr;
    QComboBox *ownerType_ = nullptr;
    QLineEdit *imapHost_ = nullptr;
    QLineEdit *imapPort_ = nullptr;
    QLineEdit *imapUser_ = nullptr;
    QLineEdit *imapPass_ = nullptr;
    QLineEdit *imapMailbox_ = nullptr;
    QCheckBox *imapSecure_ = nullptr;
    QLineEdit *smtpHost_ = nullptr;
    QLineEdit *smtpPort_ = nullptr;
    QLineEdit *smtpUser_ = nullptr;
    QLineEdit *smtpPass_ = nullptr;
    QCheckBox *smtpSecure_ = nullptr;
    QCheckBox *aiEnabled_ = nullptr;
    QPlainTextEdit *aiPrompt_ = nullptr;
    QWidget *aiPromptBox_ = nullptr;
    QCheckBox *autoLead_ = nullptr;
    QCheckBox *isActive_ = nullptr;
    QFrame *warning_ = nullptr;
    QLabel *warningText_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *test_ = nullptr;
    BusyButton *save_ = nullptr;
};
