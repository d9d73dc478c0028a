#pragma once
// The sheet in which the user writes one e-mail, new or in reply to a thread,
// picks the mailbox that sends it and sends it with one POST. It closes with
// true once the server took the e-mail; a refusal leaves everything typed.
// Recipients and copies are split at "," and ";": a piece without "@" stops
// the send and is named in the message, an empty piece is ignored.

#include "models/email.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class FormSave;
struct EmailOutgoing;
class GrowingTextEdit;
class QComboBox;
class QLineEdit;

namespace compose_sheet {

// What the opener gives: the sending mailboxes (never empty) and, for a reply,
// the preset mailbox, recipient, subject, the Message-ID answered and the thread.
struct Draft {
    QList<EmailAccount> accounts;
    std::optional<qint64> accountId{};
    std::optional<QString> to{};
    std::optional<QString> subject{};
    std::optional<QString> inReplyTo{};
    std::optional<QString> threadId{};
};

// The pieces of a recipients text: those holding "@" in their order, and the
// other pieces that are not blank.
struct Addresses {
    QStringList valid;
    QStringList invalid;
};
Addresses splitAddresses(const QString &text);

// A mailbox as menus and drop-downs name it: "label (address)", or the address.
QString accountTitle(const EmailAccount &account);

// The mailbox the sheet starts on: the preset one when it can send, else the first.
qint64 startAccount(const Draft &draft);

// Opens the sheet over the window of `context`; true after a send.
QCoro::Task<bool> open(QWidget *context, Draft draft);

} // namespace compose_sheet

class ComposeSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit ComposeSheet(compose_sheet::Draft draft, QWidget *parent = nullptr);

    qint64 accountId() const { return accountId_; }
    bool isSending() const;

private:
    QWidget *buildFields();
    bool readyToSend();
    // What the send carries, from what the sheet holds now.
    EmailOutgoing outgoing() const;

    compose_sheet::Draft draft_;
    qint64 accountId_;
    FormSave *sendStep_;
    QComboBox *account_ = nullptr;
    QLineEdit *to_ = nullptr;
    QLineEdit *cc_ = nullptr;
    QLineEdit *subject_ = nullptr;
    GrowingTextEdit *body_ = nullptr;
};
