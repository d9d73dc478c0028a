/*
 * Reads the log of automation runs page by page, together with its totals and the automations to
 * filter by. query() turns the filters and the day into parameters, and both the page request and
 * the totals use it, so they describe the same selection. A setter stores its value and starts
 * page 1; after a page load the list calls loadStats(). Failed reads of the totals or the choices
 * leave the shown values in place.
 */
#include "areas/automations/automation_runs_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"

#include <QPointer>

AutomationRunsArea::AutomationRunsArea(QObject *parent)
    : QObject(parent),
      list_(QStringLiteral("/automations/runs"),
            [this](int page) {
                // Built from the members when the list asks for it, so a request carries the
                // current filters. Page 3 asks for page=3 and limit=25, followed by the filters
                // and the day.
                Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
                query.append(this->query());
                return query;
            },
            &AutomationRun::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
    // query() is evaluated when the hook runs, not at construction.
    list_.setAfterLoad([this] { return loadStats(query()); });
}

Query AutomationRunsArea::query() const
{
    Query query;
    // QMap iterates in key order, so equal filters give the same parameter order however they were
    // set.
    for (auto it = filters_.cbegin(); it != filters_.cend(); ++it)
        query.append({it.key(), it.value()});
    if (date_)
        query.append({QStringLiteral("date"), *date_});
    return query;
}

void AutomationRunsArea::load(int page) { list_.start(page); }

void AutomationRunsArea::setFilters(FilterValues filters)
{
    // Stored before the start, because the list's query reads filters_. The page returns to 1,
    // since the old page number may not exist in the new selection.
    filters_ = std::move(filters);
    list_.start(1);
}

void AutomationRunsArea::setDate(std::optional<QString> date)
{
    date_ = std::move(date);
    list_.start(1);
}

QCoro::Task<> AutomationRunsArea::loadAutomations()
{
    QPointer self(this);
    const Query limit = {{QStringLiteral("limit"), QStringLiteral("100")}};
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(QStringLiteral("/automations"), limit));
    if (!reply)
        co_return;
    std::optional<QList<AutomationChoice>> choices = automationChoices(models::member(*reply, "data"));
    // Choices that could not be read leave the current list as it is, just as a failed request
    // does.
    if (!self || !choices)
        co_return;
    automations_ = std::move(*choices);
    Q_EMIT automationsChanged();
}

QCoro::Task<> AutomationRunsArea::loadStats(Query query)
{
    // The query is captured by copy, so a filter changed later does not alter this load.
    const utils::LatestLoad::Load one = [this, query](utils::LatestLoad::Ticket ticket) {
        return fetchStats(std::move(ticket), query);
    };
    co_await statsLoad_.run(one);
}

QCoro::Task<> AutomationRunsArea::fetchStats(utils::LatestLoad::Ticket ticket, Query query)
{
    QPointer self(this);
    const std::optional<Json> reply =
        co_await api::quietReply(ApiClient::instance().get(QStringLiteral("/automations/runs/stats"), query));
    if (!reply)
        co_return;
    // self comes first, because the area may be gone. A ticket that is no longer current means a
    // newer load took over, and this reply is dropped.
    if (!self || !ticket.current())
        co_return;
    stats_ = AutomationRunStats::fromJson(models::member(*reply, "data"));
    Q_EMIT statsChanged();
}
