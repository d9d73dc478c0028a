/*
 * Runs two independent loads, the page of rows through list_ and the statistics through
 * statsLoads_, and reports both through the one changed signal. The search and status are kept as
 * members and read when a page's query is built, so a setter stores its value first and then
 * loads. A delete that succeeds starts both loads again; one that fails starts neither.
 */
#include "areas/estimates/estimates_area.h"

#include "api/api_exception.h"
#include "api/latest_fetch.h"
#include "api/request_types.h"
#include "areas/suppliers/supplier_requests.h"
#include "areas/suppliers/suppliers_area.h"
#include "models/suppliers.h"

#include <QPointer>

using namespace supplier_common;

namespace estimates {

// Id 42 gives "/company/estimates/42".
QString estimatePath(qint64 id) { return kRoot + u'/' + QString::number(id); }

} // namespace estimates

EstimatesArea::EstimatesArea(QObject *parent)
    : QObject(parent), list_(estimates::kRoot, [this](int page) { return queryOf(page); }, &EstimateRow::fromJson),
      statsLoads_([this] { Q_EMIT changed(); })
{
    // The loader gets its request and page reader here, before a caller can start the first load.
    ListLoader &loader = list_.loader();
    loader.request = &supGet;
    loader.pageShape = &estimates::listPage;
    loader.wrongShapeIsError = true;
    list_.changed = [this] { Q_EMIT changed(); };
}

void EstimatesArea::setSearch(const QString &search)
{
    // Stored before the load, because queryOf reads it. Page 1 is asked for since the old page
    // number may lie past the end of the new result.
    search_ = search;
    load(1);
}

void EstimatesArea::setStatus(const QString &status)
{
    status_ = status;
    load(1);
}

void EstimatesArea::start()
{
    load(1);
    loadStats();
}

void EstimatesArea::reload()
{
    // Stays on the page shown, unlike start, which goes back to page 1.
    load(page());
    loadStats();
}

void EstimatesArea::load(int page) { list_.start(page); }

QCoro::Task<> EstimatesArea::loadNow(int page) { return list_.load(page); }

void EstimatesArea::loadStats()
{
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); },
                      "estimate statistics");
}

QCoro::Task<> EstimatesArea::loadStatsNow()
{
    return statsLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); });
}

// Builds the whole query anew for each page from the current filters, so no filter of an earlier
// load lingers in it.
Query EstimatesArea::queryOf(int page) const
{
    Query query;
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("limit"), QString::number(estimates::kPageSize)});
    query.append({QStringLiteral("sort"), QStringLiteral("created_at")});
    query.append({QStringLiteral("order"), QStringLiteral("desc")});
    suppliers::appendFilters(query, search_, status_);
    return query;
}

QCoro::Task<> EstimatesArea::fetchStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // A data part of another kind than an object leaves the statistics shown; a null one is empty.
    const std::function<std::optional<EstimateStats>(const Json &)> read = [](const Json &reply) -> std::optional<EstimateStats> {
        const Json &data = supData(reply);
        if (data.is_null())
            return EstimateStats();
        if (data.is_object())
            return EstimateStats::fromData(data);
        return std::nullopt;
    };
    const std::function<void(Fetched<std::optional<EstimateStats>>)> apply = [self](Fetched<std::optional<EstimateStats>> outcome) {
        // A failure leaves the statistics shown.
        if (self && outcome.ok() && outcome.value)
            self->stats_ = *outcome.value;
    };
    co_await api::latestFetch<std::optional<EstimateStats>>(std::move(ticket), supGet(estimates::kRoot + QStringLiteral("/stats")),
                                                            read, apply);
}

QCoro::Task<std::optional<QString>> EstimatesArea::remove(qint64 id)
{
    QPointer self(this);
    try {
        co_await supDelete(estimates::estimatePath(id));
    } catch (const std::exception &e) {
        // The refused delete returns here, before the reload below.
        co_return suppliers::withError("est.deleteFailedX", api::failureText(e));
    }
    // The loads are started, not awaited, so the caller has its answer before the new rows arrive.
    if (self)
        reload();
    co_return std::nullopt;
}
