/*
 * Keeps the inbox's threads, counters and mailboxes in step with the server through three separate
 * loads, so one may fail or be overtaken without touching the others. Threads go through list_,
 * which asks threadQuery() for the current search and mailbox; the other two run as coroutines
 * under LatestLoad tickets. start() runs all three and then opens the stream, whose events lead
 * back to refreshAll().
 */
#include "areas/email/email_area.h"

#include "api/typed_query.h"
#include "areas/email/email_requests.h"
#include "models/readers.h"
#include "services/realtime.h"

#include <QPointer>

// timings_ is declared before live_, so timings_.live is already set when the stream object is
// built from it.
EmailArea::EmailArea(QObject *parent, EmailTimings timings)
    : QObject(parent), timings_(timings),
      list_(QStringLiteral("/email/threads"), [this](int) { return threadQuery(); }, &EmailThread::fromJson),
      live_(QStringLiteral("/email/stream"), timings_.live,
            [](const SseEvent &event) { return event.event == u"new_message" || event.event == u"email_processed"; },
            [this] { refreshAll(); }, this)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void EmailArea::start()
{
    loadThreads();
    loadAccounts();
    loadStats();
    live_.open();
}

QList<EmailAccount> EmailArea::senders() const
{
    QList<EmailAccount> out;
    for (const EmailAccount &account : accounts_) {
        if (account.canSend())
            out.append(account);
    }
    return out;
}

std::optional<EmailThread> EmailArea::thread(const QString &threadId) const
{
    for (const EmailThread &thread : threads()) {
        if (thread.threadId == threadId)
            return thread;
    }
    return std::nullopt;
}

Query EmailArea::threadQuery() const
{
    Query query;
    api::appendTyped(query, "search", search_);
    // With mailbox 7 chosen this adds account_id=7; with none the parameter is left out.
    if (accountFilter_)
        query.append({QStringLiteral("account_id"), QString::number(*accountFilter_)});
    return query;
}

void EmailArea::refreshAll()
{
    loadThreads();
    loadStats();
}

void EmailArea::loadThreads() { list_.start(1); }

void EmailArea::setSearch(const QString &text)
{
    // Stored before the load starts, because the load's query reads this member.
    search_ = text;
    loadThreads();
}

void EmailArea::setAccountFilter(std::optional<qint64> accountId)
{
    accountFilter_ = accountId;
    loadThreads();
}

void EmailArea::loadStats()
{
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); }, "e-mail counters");
}

QCoro::Task<> EmailArea::fetchStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const Fetched<Json> data = co_await email_requests::get(QStringLiteral("/email/stats"));
    // The area may be gone after the wait, so self is tested before anything of it is used; a
    // ticket that is no longer current belongs to a load that a newer one has replaced.
    if (!self || !ticket.current() || data.failure)
        co_return;   // a failure keeps the counters shown
    // Counters show only when the server sent some.
    if (data.value.is_object() && !data.value.empty())
        stats_ = EmailStats::fromJson(data.value);
    else
        stats_.reset();
    Q_EMIT statsChanged();
}

void EmailArea::loadAccounts()
{
    accountLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchAccounts(std::move(ticket)); },
                        "e-mail accounts");
}

QCoro::Task<> EmailArea::fetchAccounts(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const Fetched<Json> data = co_await email_requests::get(QStringLiteral("/email-accounts"));
    if (!self || !ticket.current() || data.failure)
        co_return;   // a failure keeps the mailboxes known
    accounts_ = models::objectRows(data.value, &EmailAccount::fromJson);
    Q_EMIT accountsChanged();
}
