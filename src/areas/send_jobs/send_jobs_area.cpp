/*
 * Holds one page of a channel's jobs together with counters that are fetched by separate requests.
 * List loads started here record in quiet_ whether views may show their loading state and error.
 * When the list settles, its callback looks at the loaded rows and arms a single-shot timer if one
 * of them still runs; the timeout reloads the counters, then the page, which leads back to the
 * same callback. The search works on rows already loaded and sends no request.
 */
#include "areas/send_jobs/send_jobs_area.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>
#include <algorithm>

namespace {

// The statuses of the counters after the total, in their order.
const QStringList kCountedStatuses = {QStringLiteral("pending"), QStringLiteral("processing"), QStringLiteral("completed"),
                                      QStringLiteral("failed")};

} // namespace

SendJobsArea::SendJobsArea(JobKind kind, QObject *parent, std::chrono::milliseconds refresh)
    : QObject(parent), kind_(kind),
      list_(send_jobs::jobsPath(kind),
            [this](int page) {
                Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
                if (statusFilter_)
                    query.append({QStringLiteral("status"), *statusFilter_});
                return query;
            },
            &SendJob::fromJson),
      counters_(kCountedStatuses.size() + 1, std::nullopt)
{
    // Without a fallback, a missing total stays missing in the shaped reply, unlike in count(),
    // which passes 0.
    list_.setPageShape([](const Json &reply) { return send_jobs::listShape(reply, "jobs", std::nullopt); });
    list_.changed = [this] {
        // The rows decide whether a refresh is due, so the timer is set again once loading has
        // ended, not when it begins.
        if (!list_.loader().isLoading())
            scheduleRefresh();
        Q_EMIT changed();
    };
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(refresh);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { utils::detached(tick(), "jobs auto-refresh"); });
}

SendJobsArea::~SendJobsArea() { refreshTimer_.stop(); }

void SendJobsArea::start()
{
    // The page request is started without waiting for the counters, so the two proceed
    // independently.
    reload(1, false);
    utils::detached(runCounters(), "job counters");
}

bool SendJobsArea::canManage() const { return AppState::userCan(send_jobs::managePermission(kind_)); }

QList<SendJob> SendJobsArea::visibleJobs() const
{
    QList<SendJob> shown;
    std::copy_if(jobs().cbegin(), jobs().cend(), std::back_inserter(shown),
                 [this](const SendJob &job) { return matchesSearch(kind_, job, search_); });
    return shown;
}

bool SendJobsArea::isLoading() const { return !quiet_ && list_.loader().isLoading(); }

std::optional<QString> SendJobsArea::error() const { return quiet_ ? std::nullopt : list_.loader().error(); }

bool SendJobsArea::matchesSearch(JobKind kind, const SendJob &job, const QString &query)
{
    if (query.isEmpty())
        return true;
    // An absent subject or message becomes an empty string, which cannot contain a non-empty
    // query, so it never matches.
    QStringList fields;
    if (kind == JobKind::email)
        fields = {job.subject.value_or(QString()), job.senderEmail, job.senderName};
    else if (kind == JobKind::sms)
        fields = {job.message.value_or(QString())};
    else
        fields = {job.message.value_or(QString()), job.sender, job.accountLabel};
    // Both sides are lower-cased: "ANNA" finds "Joanna". A match in one field is enough.
    const QString wanted = query.toLower();
    return std::any_of(fields.cbegin(), fields.cend(), [&wanted](const QString &field) { return field.toLower().contains(wanted); });
}

// ---- Loading ----------------------------------------------------------------------------------

void SendJobsArea::reload(int page, bool quiet)
{
    // Only the load asked for last applies its reply, so its kind is the one that counts.
    quiet_ = quiet;
    list_.start(page);
}

void SendJobsArea::chooseStatus(const std::optional<QString> &status)
{
    // With "failed" active, choosing "failed" gives no filter and choosing "pending" switches to
    // it. Passing no status also clears the filter.
    statusFilter_ = status && status == statusFilter_ ? std::nullopt : status;
    reload(1, false);
}

void SendJobsArea::goToPage(int page) { reload(std::clamp(page, 1, pages()), false); }

void SendJobsArea::setSearch(const QString &text)
{
    search_ = text.trimmed();
    Q_EMIT changed();
}

void SendJobsArea::reloadQuietly() { reload(page(), true); }

QCoro::Task<> SendJobsArea::runCounters()
{
    const utils::LatestLoad::Load load = [this](utils::LatestLoad::Ticket ticket) { return countAll(std::move(ticket)); };
    co_await counterLoads_.run(load);
}

QCoro::Task<> SendJobsArea::countAll(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // The leading empty entry counts jobs of any status and becomes the total; the order here must
    // match the order counters() promises.
    QList<std::optional<QString>> statuses{std::nullopt};
    for (const QString &status : kCountedStatuses)
        statuses.append(status);
    QList<std::optional<qint64>> counts;
    // One after another, in their order.
    for (const std::optional<QString> &status : statuses) {
        const std::optional<qint64> n = co_await count(status);
        // Checked after each count, so a superseded run stops sending its remaining requests and
        // publishes nothing.
        if (!self || !ticket.current())
            co_return;
        counts.append(n);
    }
    // Replaced in one step after the last count, so views never see numbers from two runs mixed.
    counters_ = counts;
    Q_EMIT countersChanged();
}

QCoro::Task<std::optional<qint64>> SendJobsArea::count(std::optional<QString> status)
{
    // One row is enough, because the number wanted is the pagination's total, not the rows.
    Query query{{QStringLiteral("limit"), QStringLiteral("1")}};
    if (status)
        query.append({QStringLiteral("status"), *status});
    try {
        const Json reply = co_await ApiClient::instance().get(send_jobs::jobsPath(kind_), query);
        const Json page = send_jobs::listShape(reply, "jobs", 0);
        const Json &pagination = models::member(page, "pagination");
        // A pagination object without a total counts as 0, while a reply with no pagination gives
        // an unknown count.
        if (pagination.is_object())
            co_return models::asInt(models::member(pagination, "total"));
    } catch (const std::exception &) {
        // The counter shows that it is not known.
    }
    co_return std::nullopt;
}

QCoro::Task<> SendJobsArea::refreshAll() { return reloadAll(false); }

void SendJobsArea::refreshAllLater() { utils::detached(refreshAll(), "jobs refresh"); }

QCoro::Task<> SendJobsArea::tick() { return reloadAll(true); }

QCoro::Task<> SendJobsArea::reloadAll(bool quiet)
{
    QPointer self(this);
    co_await runCounters();
    if (!self)
        co_return;
    // Set after the counters have finished, right before the list load it describes. Set earlier,
    // it would change how a list load already under way is shown.
    quiet_ = quiet;
    co_await list_.load(page());
}

void SendJobsArea::setAutoRefresh(bool on)
{
    autoRefresh_ = on;
    scheduleRefresh();
}

void SendJobsArea::scheduleRefresh()
{
    // Starting again from a stopped timer gives a full interval. Jobs hidden by the search still
    // count here, since the loaded rows are tested.
    refreshTimer_.stop();
    if (autoRefresh_ && std::any_of(jobs().cbegin(), jobs().cend(), [](const SendJob &job) { return job.isRunning(); }))
        refreshTimer_.start();
}
