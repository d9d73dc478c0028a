/*
 * Loads one thread's messages and derives from them whom an answer goes to. The functions in
 * email_thread keep no state and work on the list they are given; the area applies them to
 * messages_, so sendReply() and reprocessAi() depend on the last load that succeeded. Changes go
 * through email_requests, and only reprocessAi() starts a reload afterwards. Coroutines that use
 * the area after a wait hold a QPointer to it and test that first.
 */
#include "areas/email/email_thread_area.h"

#include "api/api_client.h"
#include "areas/email/email_requests.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>
#include <QUrl>

namespace {

QString messagePath(qint64 id) { return QStringLiteral("/email/message/") + QString::number(id); }

} // namespace

namespace email_thread {

std::optional<EmailMessage> lastInbound(const QList<EmailMessage> &messages)
{
    // Walks from the back, so the last one is judged by its place in the list, not by date.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->direction == u"inbound")
            return *it;
    }
    return std::nullopt;
}

// A later outgoing message does not change whom the answer goes to: after one in from A and then
// one out to B, it still goes to A.
std::optional<InlineReply> inlineReply(const QList<EmailMessage> &messages)
{
    if (messages.isEmpty())
        return std::nullopt;
    const std::optional<EmailMessage> inbound = lastInbound(messages);
    const EmailMessage &target = inbound ? *inbound : messages.last();
    QString to = target.fromAddress;
    if (!inbound && !target.toAddresses.isEmpty())
        to = target.toAddresses.first();
    to = to.trimmed();
    if (to.isEmpty())
        return std::nullopt;
    std::optional<QString> inReplyTo;
    if (models::isSet(target.messageId))
        inReplyTo = target.messageId;
    return InlineReply{to, inlineSubject(target.subject), inReplyTo};
}

QString inlineSubject(const QString &subject)
{
    const QString trimmed = subject.trimmed();
    if (trimmed.toLower().startsWith(u"re:"))
        return trimmed;
    // "Roof" becomes "Re: Roof", and an empty subject becomes "Re:", since the outer trim takes
    // the blank left at the end.
    return QString(QStringLiteral("Re: ") + trimmed).trimmed();
}

QString threadPath(const QString &threadId)
{
    // Encoding turns a slash into %2F, so an id such as a/b stays one segment and cannot split the
    // path.
    return QStringLiteral("/email/thread/") + QString::fromLatin1(QUrl::toPercentEncoding(threadId));
}

} // namespace email_thread

EmailThreadArea::EmailThreadArea(EmailThread thread, QObject *parent)
    : QObject(parent), thread_(std::move(thread)), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "e-mail thread");
}

void EmailThreadArea::setThread(EmailThread thread)
{
    thread_ = std::move(thread);
    Q_EMIT changed();
}

void EmailThreadArea::reload() { loads_.start(); }

QCoro::Task<> EmailThreadArea::load() { return loads_.run(); }

QCoro::Task<> EmailThreadArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // The old error is cleared and announced before the wait, so views can drop it while the load
    // runs; the messages stay until new ones replace them.
    error_.reset();
    Q_EMIT changed();
    const QString path = email_thread::threadPath(thread_.threadId);
    const Fetched<Json> data = co_await email_requests::get(path);
    if (!self || !ticket.current())
        co_return;
    // A failed load ends just below, with the former messages kept and no messagesLoaded().
    error_ = data.failure;
    if (error_)
        co_return;
    messages_ = models::parseObjects(data.value, &EmailMessage::fromJson, models::NonObjects::Skip);
    // changed() follows as the load ends.
    Q_EMIT messagesLoaded();
}

QCoro::Task<std::optional<QString>> EmailThreadArea::sendReply(QString text)
{
    const std::optional<email_thread::InlineReply> target = email_thread::inlineReply(messages_);
    if (!target)
        co_return i18n::tr("email.emptyThread");
    Json body = Json::object();
    body["email_account_id"] = thread_.emailAccountId;
    body["to"] = target->to;
    body["subject"] = target->subject;
    body["body_text"] = text.trimmed();
    if (target->inReplyTo)
        body["in_reply_to"] = *target->inReplyTo;
    body["thread_id"] = thread_.threadId;
    // What the request needs was read from the area before this wait and nothing of it is used
    // after, so no QPointer is held.
    co_return co_await email_requests::sendMail(std::move(body));
}

QCoro::Task<std::optional<QString>> EmailThreadArea::linkContact(qint64 contactId)
{
    std::optional<Json> body = Json::object();
    (*body)["contact_id"] = contactId;
    const QString path = email_thread::threadPath(thread_.threadId) + QStringLiteral("/link-contact");
    const Fetched<Json> linked = co_await email_requests::send(QStringLiteral("POST"), path, std::move(body));
    co_return linked.failure;
}

QCoro::Task<std::optional<QString>> EmailThreadArea::reprocessAi()
{
    const std::optional<EmailMessage> target = lastInbound();
    // No inbound message means no request, and the caller gets the same empty result as after a
    // success.
    if (!target)
        co_return std::nullopt;
    QPointer self(this);
    const QString path = messagePath(target->id) + QStringLiteral("/reprocess-ai");
    std::optional<Json> empty = Json::object();
    const Fetched<Json> done = co_await email_requests::send(QStringLiteral("POST"), path, std::move(empty));
    if (!done.failure && self)
        reload();
    co_return done.failure;
}

QCoro::Task<Fetched<RawDownload>> EmailThreadArea::attachment(qint64 messageId, int position)
{
    return api::downloaded(messagePath(messageId) + QStringLiteral("/attachment/") + QString::number(position));
}
