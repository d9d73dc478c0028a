/*
 * Loads one job and its recipients, keeps them fresh while the job runs, and sends the changes a
 * user makes to it. A full load awaits the detail, then the recipients, and then decides whether
 * to arm a single-shot timer, whose timeout starts the same sequence again. The recipient query
 * reads the status filter when it is built, so the filter must be set before a load starts.
 * Changes go through send(), which emits jobChanged() on success. Coroutines that use members
 * after a wait guard them with a QPointer, because the area can be destroyed meanwhile.
 */
#include "areas/send_jobs/send_job_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>
#include <algorithm>

SendJobArea::SendJobArea(JobKind kind, qint64 id, QObject *parent, std::chrono::milliseconds refresh)
    : QObject(parent), kind_(kind), id_(id),
      recipients_(send_jobs::jobPath(kind, id) + QStringLiteral("/recipients"),
                  [this](int page) {
                      Query query{{QStringLiteral("page"), QString::number(page)},
                                  {QStringLiteral("limit"), QString::number(kRecipientsPageSize)}};
                      // No status parameter is sent without a filter, which asks for recipients of
                      // any status.
                      if (statusFilter_)
                          query.append({QStringLiteral("status"), *statusFilter_});
                      return query;
                  },
                  &SendJobRecipient::fromJson),
      detailLoads_([this] { Q_EMIT changed(); })
{
    recipients_.setPageShape([](const Json &reply) { return send_jobs::listShape(reply, "recipients", 0); });
    recipients_.changed = [this] { Q_EMIT recipientsChanged(); };
    // Single-shot, because schedule() arms the next tick after both loads have ended; a slow reply
    // delays the next tick instead of overlapping it.
    timer_.setSingleShot(true);
    timer_.setInterval(refresh);
    connect(&timer_, &QTimer::timeout, this, [this] { utils::detached(tick(), "job sheet refresh"); });
}

// With job_ already set, a failed first detail load leaves error_ empty and the listed values stay
// on view.
SendJobArea::SendJobArea(JobKind kind, SendJob listed, QObject *parent) : SendJobArea(kind, listed.id, parent)
{
    job_ = std::move(listed);
}

SendJobArea::~SendJobArea() { timer_.stop(); }

bool SendJobArea::recipientsLoading() const { return !recipientsQuiet_ && recipients_.loader().isLoading(); }

// ---- Loading ----------------------------------------------------------------------------------

void SendJobArea::start(bool autoRefresh)
{
    autoRefresh_ = autoRefresh;
    utils::detached(loadAll(), "job sheet");
}

void SendJobArea::reload() { utils::detached(loadAll(), "job sheet"); }

QCoro::Task<> SendJobArea::loadAll() { return loadBoth(false); }

QCoro::Task<> SendJobArea::tick() { return loadBoth(true); }

QCoro::Task<> SendJobArea::loadBoth(bool quietRecipients)
{
    // Tested after each wait: once the area is gone, neither the recipients nor the timer may be
    // touched.
    QPointer self(this);
    co_await loadDetail();
    if (!self)
        co_return;
    co_await loadRecipients(quietRecipients);
    if (self)
        schedule();
}

QCoro::Task<> SendJobArea::loadDetail()
{
    const utils::LatestLoad::Load load = [this](utils::LatestLoad::Ticket ticket) { return fetchDetail(std::move(ticket)); };
    co_await detailLoads_.run(load);
}

QCoro::Task<> SendJobArea::fetchDetail(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    if (!job_ && error_) {
        // Loading again: the failure no longer stands.
        error_.reset();
        Q_EMIT changed();
    }
    const QString path = send_jobs::jobPath(kind_, id_);
    std::optional<QString> failure;
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    // This comes before any member is written. A superseded load drops its failure as well as its
    // reply, so an old error cannot replace newer data.
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        // A reload that failed leaves a known job as it is.
        if (!job_)
            error_ = failure;
        co_return;
    }
    if (const Json &data = models::member(reply, "data"); data.is_object()) {
        // The job and its breakdown are replaced together from one reply, which keeps the counts
        // consistent with the job shown.
        SendJobDetail detail = SendJobDetail::fromJson(data);
        job_ = std::move(detail.job);
        breakdown_ = std::move(detail.breakdown);
    }
}

QCoro::Task<> SendJobArea::loadRecipients(bool quiet)
{
    // Only the load asked for last applies its reply, so its kind is the one that counts.
    recipientsQuiet_ = quiet;
    co_await recipients_.load(recipients_.loader().page());
}

void SendJobArea::chooseStatus(const std::optional<QString> &status)
{
    // Set before the load starts, since the query lambda reads it. The load goes to page 1 because
    // the current page number may not exist under the new filter.
    statusFilter_ = status;
    recipientsQuiet_ = false;
    recipients_.start(1);
}

void SendJobArea::goToPage(int page)
{
    recipientsQuiet_ = false;
    // With 3 pages, 9 becomes 3 and 0 becomes 1. The upper bound must be at least 1 for
    // std::clamp, which is why listShape() never reports fewer pages.
    recipients_.start(std::clamp(page, 1, recipients_.loader().pages()));
}

void SendJobArea::schedule()
{
    // Stopping first leaves the timer off when the job has finished or auto-refresh is off. After
    // a failed reload the known job still counts, so a running one is tried again at the next
    // tick.
    timer_.stop();
    if (autoRefresh_ && job_ && job_->isRunning())
        timer_.start();
}

// ---- Changes ----------------------------------------------------------------------------------

ResendDraft SendJobArea::resendDraft(bool onlyFailed) const
{
    const SendJob job = job_.value_or(SendJob());
    ResendDraft draft;
    // The breakdown's failed count wins over the job's own: 3 in the breakdown and 5 in
    // failedCount gives 3. Before a detail has come, failedCount is used.
    draft.recipients = onlyFailed ? breakdown_.count(QStringLiteral("failed")).value_or(job.failedCount) : job.total();
    draft.subject = job.subjectTemplate;
    draft.text = kind_ == JobKind::email ? job.bodyTemplate : job.message.value_or(QString());
    return draft;
}

QCoro::Task<Fetched<Json>> SendJobArea::send(QString method, QString path, std::optional<Json> body)
{
    // The reply is returned even if the area was destroyed during the request; just the signal is
    // skipped, so callers still learn the outcome.
    QPointer self(this);
    const QString where = send_jobs::jobPath(kind_, id_) + path;
    const Fetched<Json> reply = co_await api::fetched(ApiClient::instance().request(method, where, {}, body));
    if (self && reply.ok())
        Q_EMIT jobChanged();
    co_return reply;
}

QCoro::Task<Fetched<QString>> SendJobArea::retry()
{
    const Fetched<Json> reply = co_await send(QStringLiteral("POST"), QStringLiteral("/retry"), std::nullopt);
    Fetched<QString> message;
    message.failure = reply.failure;
    if (reply.ok())
        message.value = models::asString(models::member(reply.value, "message"), i18n::tr("common.success"));
    co_return message;
}

QCoro::Task<std::optional<QString>> SendJobArea::cancel()
{
    const Fetched<Json> reply = co_await send(QStringLiteral("POST"), QStringLiteral("/cancel"), std::nullopt);
    co_return reply.failure;
}

QCoro::Task<std::optional<QString>> SendJobArea::remove()
{
    // No suffix is added, so the request addresses the job itself, such as /sms-jobs/7.
    const Fetched<Json> reply = co_await send(QStringLiteral("DELETE"), QString(), std::nullopt);
    co_return reply.failure;
}

Json SendJobArea::resendBody(JobKind kind, const ResendInput &input)
{
    Json body = Json::object();
    if (kind == JobKind::email) {
        body["subject"] = input.subject;
        body["body_html"] = input.text;
    } else {
        body["message"] = input.text;
    }
    return body;
}

QCoro::Task<std::optional<QString>> SendJobArea::resend(ResendInput input, bool onlyFailed)
{
    QPointer self(this);
    std::optional<Json> body = resendBody(kind_, input);
    const QString path = onlyFailed ? QStringLiteral("/resend-failed") : QStringLiteral("/resend");
    const Fetched<Json> reply = co_await send(QStringLiteral("POST"), path, std::move(body));
    // send() has emitted jobChanged() before this point, so read resendNote() once this task has
    // ended, not from a slot on that signal. A failed resend keeps the earlier note.
    if (self && reply.ok()) {
        const Json &data = models::member(reply.value, "data");
        const QString quota = data.is_object() ? models::textAt(data, "quota_message") : QString();
        resendNote_ = quota.isEmpty() ? i18n::tr("common.success") : quota;
    }
    co_return reply.failure;
}
