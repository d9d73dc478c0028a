#pragma once
// E-mail: the inbox's threads, messages and counters, and the mailboxes with
// their connection tests and AI reply rules.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace models {
// An HTML body as readable text, in time linear in its length.
QString htmlToText(const QString &html);
} // namespace models

// A thread row of the e-mail inbox.
struct EmailThread {
    QString threadId;
    qint64 emailAccountId = 0;
    std::optional<QString> accountLabel;
    std::optional<QString> accountEmail;
    QString subject;
    std::optional<QString> lastFromAddress;
    std::optional<QString> lastFromName;
    std::optional<QDateTime> lastMessageAt;
    qint64 unreadCount = 0;
    std::optional<QString> preview;

    static EmailThread fromJson(const Json &object);
    QString senderLabel() const;
};

// A file sent with an e-mail.
struct EmailAttachment {
    std::optional<QString> filename;

    static EmailAttachment fromJson(const Json &object);
};

// One e-mail of a thread.
struct EmailMessage {
    qint64 id = 0;
    std::optional<QString> messageId;
    QString direction;
    QString fromAddress;
    std::optional<QString> fromName;
    QStringList toAddresses;
    QString subject;
    std::optional<QString> bodyText;
    std::optional<QString> bodyHtml;
    std::optional<QString> aiSummary;
    QList<EmailAttachment> attachments;   // sent as a list or as a text holding one
    std::optional<QDateTime> date;

    static EmailMessage fromJson(const Json &object);
    QString senderLabel() const;
    // The body as plain text: the text part, else the HTML part reduced to text.
    QString displayBody() const;
};

// A mailbox as the inbox sees it.
struct EmailAccount {
    qint64 id = 0;
    std::optional<QString> label;
    QString email;
    std::optional<QString> smtpHost;
    bool isActive = true;

    static EmailAccount fromJson(const Json &object);
    // Active and with an outgoing server.
    bool canSend() const;
};

// The inbox's four counters.
struct EmailStats {
    qint64 total = 0;
    qint64 unread = 0;
    qint64 inbound = 0;
    qint64 outbound = 0;

    static EmailStats fromJson(const Json &object);
};

// A mailbox as its page and its form see it: a row of the list, or the whole
// record (passwords are never sent back).
struct EmailAccountRecord {
    static constexpr int kImapPort = 993;
    static constexpr int kSmtpPort = 465;

    qint64 id = 0;
    std::optional<QString> accountLabel;   // none when null; an empty text stays
    QString emailAddress;
    QString fromName;
    QString ownerType;
    QString ownerUserName;
    QString imapHost;
    qint64 imapPort = kImapPort;           // the standard port when none is readable
    QString imapUser;
    std::optional<QString> imapMailbox;    // none when null
    bool imapSecure = false;
    QString smtpHost;
    qint64 smtpPort = kSmtpPort;
    QString smtpUser;
    bool smtpSecure = false;
    bool aiEnabled = false;
    QString aiSystemPrompt;
    bool autoCreateLead = false;
    bool isActive = false;                 // a missing flag reads false here
    QString connectionStatus;
    QString lastErrorMessage;

    static EmailAccountRecord fromJson(const Json &object);
    bool isUserOwned() const { return ownerType == u"user"; }
};

// What the mailbox form sends; texts as typed.
struct EmailAccountInput {
    QString accountLabel;
    QString emailAddress;
    QString fromName;
    QString ownerType;
    QString imapHost;
    int imapPort = EmailAccountRecord::kImapPort;
    QString imapUser;
    QString imapPassword;   // empty: the stored one stays
    QString imapMailbox;
    bool imapSecure = true;
    QString smtpHost;
    int smtpPort = EmailAccountRecord::kSmtpPort;
    QString smtpUser;
    QString smtpPassword;
    bool smtpSecure = true;
    bool aiEnabled = false;
    QString aiSystemPrompt;
    bool autoCreateLead = false;
    bool isActive = true;
};

// One leg of a connection test; a leg the server did not report is absent.
struct EmailTestLeg {
    bool present = false;
    bool passed = false;
    QString message;

    static EmailTestLeg fromJson(const Json &value);
};

// The server's connection test of a mailbox: receiving, sending, and (when it
// checked) whether the sender address may be used.
struct EmailConnectionTest {
    EmailTestLeg imap;
    EmailTestLeg smtp;
    EmailTestLeg sender;

    static EmailConnectionTest fromJson(const Json &object);
};

// An AI reply rule of a mailbox.
struct EmailRule {
    qint64 id = 0;
    QString name;
    QString description;                    // as shown
    std::optional<QString> storedDescription;   // kept only when the server sent a text
    QString instructions;
    bool isActive = false;

    static EmailRule fromJson(const Json &object);
};

// What the rule form sends.
struct EmailRuleInput {
    QString name;
    QString instructions;
    bool isActive = true;
    // The form has no description field: an edit sends the stored one back.
    std::optional<QString> description;
};
