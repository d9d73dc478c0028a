/*
 * Keeps the call log: a list that grows page by page, totals, and the PBX accounts for users who
 * manage integrations. One set of filter parameters feeds the list, the totals and the export, so
 * they work from the same choices. A change of filter restarts the list at page 1 and, where it
 * may matter, the totals; a live event about a call does both. start() sets off the first loads
 * and opens the stream.
 */
#include "areas/calls/calls_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "api/typed_query.h"
#include "areas/calls/pbx_area.h"
#include "models/readers.h"
#include "services/realtime.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

const QString kCalls = QStringLiteral("/calls");
const QString kStream = QStringLiteral("/sse/calls");

// Either right is enough.
bool mayViewCalls() { return AppState::userCan(QStringLiteral("calls.view_all")) || AppState::userCan(QStringLiteral("calls.view_own")); }

} // namespace

CallsArea::CallsArea(QObject *parent, CallsTimings timings)
    : QObject(parent), timings_(timings),
      list_(kCalls,
            [this](int page) {
                // Built anew for each page asked for, so it carries the filters in force at that
                // moment. Changing a filter must therefore restart at page 1, or pages of two
                // different selections would be appended to one another.
                Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
                query.append(filterParams());
                return query;
            },
            &CallItem::fromJson, ListLoader::Paging::append),
      live_(kStream, timings_.live, [](const SseEvent &event) { return event.event == u"call_new" || event.event == u"call_updated"; },
            [this] { refreshAll(); }, this)
{
    // Passes the loader's change callback on as the area's signal.
    list_.changed = [this] { Q_EMIT changed(); };
}

void CallsArea::start()
{
    fetch(true);
    loadStats();
    // Not awaited, so the list and the stream do not wait for the accounts.
    utils::detached(loadPbxAccounts(), "PBX accounts of the call log");
    connectSse();
}

Query CallsArea::filterParams() const
{
    Query query;
    api::appendTyped(query, "search", search_);
    // An unset direction adds no parameter, which leaves both directions in.
    if (direction_)
        query.append({QStringLiteral("direction"), *direction_});
    for (auto it = filterValues_.cbegin(); it != filterValues_.cend(); ++it)
        query.append({it.key(), it.value()});
    return query;
}

void CallsArea::refreshAll()
{
    fetch(true);
    loadStats();
}

void CallsArea::fetch(bool reset)
{
    // A first page always wins over the load that runs; the next one is
    // wanted only while nothing loads.
    if (reset)
        list_.start(1);
    else
        list_.startNext();
}

void CallsArea::setSearch(const QString &text)
{
    search_ = text;
    refreshAll();
}

void CallsArea::setDirection(std::optional<QString> direction)
{
    direction_ = std::move(direction);
    // The totals are not asked for again, because fetchStats() does not send the direction.
    fetch(true);
}

void CallsArea::applyFilters(const FilterValues &values)
{
    filterValues_ = values;
    refreshAll();
}

void CallsArea::loadStats()
{
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); }, "call totals");
}

QCoro::Task<> CallsArea::fetchStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Query query;
    for (const auto &[key, value] : filterParams()) {
        // The totals depend on the period and the user alone: of date_from, direction and search,
        // just date_from is passed on.
        if (key == u"date_from" || key == u"date_to" || key == u"user_id")
            query.append({key, value});
    }
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(QStringLiteral("/calls/stats"), query));
    if (!reply)
        co_return;   // the totals keep their values
    // A reply overtaken by a newer request must not overwrite its totals, and a destroyed area
    // must not be touched.
    if (!self || !ticket.current())
        co_return;
    stats_ = CallStats::fromJson(models::member(*reply, "data"));
    Q_EMIT statsChanged();
}

QCoro::Task<> CallsArea::loadPbxAccounts()
{
    // Checked before the request, so users without this right keep an empty account list and no
    // request is made.
    if (!AppState::userCan(QStringLiteral("integrations.manage")))
        co_return;
    QPointer self(this);
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(QStringLiteral("/pbx-accounts")));
    if (!reply)
        co_return;
    if (!self)
        co_return;
    pbxAccounts_ = models::dataRows(*reply, &PbxAccount::fromJson);
    // Done before the signal, so listeners read the accounts after maskSecrets() has gone over
    // them.
    pbx::maskSecrets(pbxAccounts_);
    Q_EMIT accountsChanged();
}

QCoro::Task<Fetched<RawDownload>> CallsArea::exportCsv() const
{
    // Sends the filters without page or limit, so the export is not tied to the pages loaded so
    // far.
    return api::downloaded(QStringLiteral("/calls/export"), filterParams());
}

void CallsArea::connectSse()
{
    // Without a right to view calls the stream stays closed, and no live event refreshes the log.
    if (mayViewCalls())
        live_.open();
}
