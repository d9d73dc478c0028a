#pragma once
// E-mail inbox: threads, messages and mailboxes.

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
    QList<Json> attachments;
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
