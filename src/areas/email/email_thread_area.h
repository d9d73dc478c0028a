#pragma once
// One e-mail thread: its messages, loaded from "/email/thread/" and the thread
// id as one encoded segment (the latest load wins; a reload asked for while
// one runs follows it), and what the user may do in it: answer the last
// message, link a contact, have the AI read the last inbound message again,
// and download an attachment. Each change ends with the server's refusal text
// or nothing.

#include "api/request_types.h"
#include "models/email.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace email_thread {

// What a quick answer sends besides its text: to whom, the subject, and the
// Message-ID it answers.
struct InlineReply {
    QString to;
    QString subject;
    std::optional<QString> inReplyTo;
};

// The answer to the last inbound message (or, with none, to the last message:
// its first recipient, else its sender); none when there is nobody to answer.
std::optional<InlineReply> inlineReply(const QList<EmailMessage> &messages);
// "Re: " before a subject that does not begin with "re:" in any case, trimmed.
QString inlineSubject(const QString &subject);
// The last message that came in; none when all went out.
std::optional<EmailMessage> lastInbound(const QList<EmailMessage> &messages);
// "/email/thread/" and the thread id as one encoded segment.
QString threadPath(const QString &threadId);

} // namespace email_thread

class EmailThreadArea final : public QObject
{
    Q_OBJECT
public:
    explicit EmailThreadArea(EmailThread thread, QObject *parent = nullptr);

    const EmailThread &thread() const { return thread_; }
    // A fresher row of the same thread: the messages are not reloaded.
    void setThread(EmailThread thread);

    const QList<EmailMessage> &messages() const { return messages_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }
    std::optional<EmailMessage> lastInbound() const { return email_thread::lastInbound(messages_); }

    void reload();
    QCoro::Task<> load();

    // Answers the thread with `text` (trimmed); "email.emptyThread" when there is nobody to answer.
    QCoro::Task<std::optional<QString>> sendReply(QString text);
    QCoro::Task<std::optional<QString>> linkContact(qint64 contactId);
    // The last inbound message read again by the AI; once taken the thread reloads.
    QCoro::Task<std::optional<QString>> reprocessAi();
    // The bytes of the attachment at `position` of a message.
    QCoro::Task<Fetched<RawDownload>> attachment(qint64 messageId, int position);

Q_SIGNALS:
    void changed();
    // After each load whose messages were taken in.
    void messagesLoaded();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    EmailThread thread_;
    QList<EmailMessage> messages_;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
