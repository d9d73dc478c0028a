/*
 * Loads the ticket list and single threads, and posts new tickets and replies. The list and the
 * thread have separate latest-load guards, so opening a thread does not overtake a list load. Both
 * kinds of send go through post() and share its flag, so a running reply also blocks a new ticket.
 * A successful send reloads nothing here; the caller asks for that.
 */
#include "areas/billing/support_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "i18n/i18n.h"

#include <QPointer>

namespace {

const QString kTickets = QStringLiteral("/billing/support/tickets");

} // namespace

SupportArea::SupportArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    // The kept fetch is what the argument-free start() and run() use. threadLoads_ keeps none,
    // because each thread load needs its own id.
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "support tickets");
}

const QStringList &SupportArea::categories()
{
    // The first entry equals the default category of TicketInput; the priorities below follow the
    // same rule.
    static const QStringList values = {QStringLiteral("billing"), QStringLiteral("payment"), QStringLiteral("refund"),
                                       QStringLiteral("technical"), QStringLiteral("general")};
    return values;
}

const QStringList &SupportArea::priorities()
{
    static const QStringList values = {QStringLiteral("normal"), QStringLiteral("high"), QStringLiteral("urgent"),
                                       QStringLiteral("low")};
    return values;
}

// Ticket 42 gives "/billing/support/tickets/42", and sendReply() appends "/messages" to it.
QString SupportArea::ticketPath(qint64 id) { return kTickets + u'/' + QString::number(id); }

void SupportArea::reload() { loads_.start(); }

QCoro::Task<> SupportArea::load() { return loads_.run(); }

QCoro::Task<> SupportArea::fetch(utils::LatestLoad::Ticket ticket)
{
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    const auto read = [](const Json &reply) {
        QList<billing::Ticket> tickets;
        for (const Json &row : billing::objectsAt(reply, "tickets"))
            tickets.append(billing::Ticket::fromJson(row));
        return tickets;
    };
    // A failure empties the list.
    return api::latestFetch<QList<billing::Ticket>>(std::move(ticket), ApiClient::instance().get(kTickets), read,
                                                    [this](Fetched<QList<billing::Ticket>> tickets) {
                                                        // No signal is emitted in this step: the callback
                                                        // given to loads_ in the constructor emits
                                                        // changed(). threadLoads_ has no such callback, so
                                                        // fetchThread() emits its own signal.
                                                        loading_ = false;
                                                        error_ = tickets.failure;
                                                        tickets_ = std::move(tickets.value);
                                                    });
}

QCoro::Task<> SupportArea::loadThread(qint64 id)
{
    // Raised before the load starts and within the call itself: a caller that reads 3 right after
    // calling and 4 once its load ends knows a newer one was asked for.
    ++threadAsks_;
    return threadLoads_.run([this, id](utils::LatestLoad::Ticket ticket) { return fetchThread(std::move(ticket), id); });
}

QCoro::Task<> SupportArea::fetchThread(utils::LatestLoad::Ticket ticket, qint64 id)
{
    return api::latestFetch<billing::TicketThread>(std::move(ticket), ApiClient::instance().get(ticketPath(id)),
                                                   &billing::TicketThread::fromJson,
                                                   [this, id](Fetched<billing::TicketThread> thread) {
                                                       // Assigned on success too, which clears the text of
                                                       // an earlier failure.
                                                       threadError_ = thread.failure;
                                                       // A failed load keeps the previous thread with its
                                                       // id: if thread 7 is held and loading 9 fails,
                                                       // threadId() stays 7 beside the new error.
                                                       if (thread.ok()) {
                                                           thread_ = std::move(thread.value);
                                                           threadId_ = id;
                                                       }
                                                       Q_EMIT threadChanged();
                                                   });
}

Json SupportArea::ticketBody(const TicketInput &input)
{
    Json body = Json::object();
    body["subject"] = input.subject.trimmed();
    body["body"] = input.body.trimmed();
    body["category"] = input.category;
    body["priority"] = input.priority;
    return body;
}

// Nothing returned means the server took it. An empty text means it was not sent because another
// send was running, and any other text is the refusal to show.
QCoro::Task<std::optional<QString>> SupportArea::post(QString path, Json body)
{
    // One send at a time, whatever the buttons show: a double click makes one ticket or reply.
    if (sending_)
        co_return QString();
    QPointer self(this);
    sending_ = true;
    Q_EMIT changed();
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().post(path, std::move(body)));
    // The refusal is a local, so it still reaches the caller when the area is gone; only the flag
    // and the signal need the object.
    if (self) {
        sending_ = false;
        Q_EMIT changed();
    }
    co_return refusal;
}

QCoro::Task<std::optional<QString>> SupportArea::createTicket(TicketInput input)
{
    // Tests the trimmed texts, the same form ticketBody() sends, so a subject of spaces alone is
    // refused before any request.
    if (input.subject.trimmed().isEmpty() || input.body.trimmed().isEmpty())
        co_return i18n::tr(QStringLiteral("support.subjectBodyRequired"));
    Json body = ticketBody(input);
    co_return co_await post(kTickets, std::move(body));
}

QCoro::Task<std::optional<QString>> SupportArea::sendReply(qint64 ticketId, QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return QString();
    Json body = Json::object();
    body["body"] = trimmed;
    const QString path = ticketPath(ticketId) + QStringLiteral("/messages");
    co_return co_await post(path, std::move(body));
}
