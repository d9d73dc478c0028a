/*
 * Feeds the run history from two sources: pages of runs through a RowList, and one list of agents
 * for the filter. The query lambda reads the filters when it is called, so a setter stores its
 * filter before it starts a load. Results reach the view through signals, as the fetches run
 * detached.
 */
#include "areas/agents/agent_runs_area.h"

#include "api/api_client.h"
#include "areas/agents/agents_area.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

const QString kRuns = QStringLiteral("/agents/runs");

} // namespace

AgentRunsArea::AgentRunsArea(std::optional<qint64> agentId, QObject *parent)
    : QObject(parent), agentFilter_(agentId),
      list_(kRuns,
            [this](int page) {
                Query query{{QStringLiteral("page"), QString::number(page)},
                            {QStringLiteral("limit"), QString::number(kPageSize)}};
                // An unset filter is left out of the query, not sent empty.
                if (agentFilter_)
                    query.append({QStringLiteral("agent_id"), QString::number(*agentFilter_)});
                if (!statusFilter_.isEmpty())
                    query.append({QStringLiteral("status"), statusFilter_});
                return query;
            },
            &AgentRun::fromJson, ListLoader::Paging::append)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void AgentRunsArea::start()
{
    utils::detached(loadAgents(), "agents for the run filter");
    utils::detached(fetchPage(1), "agent runs");
}

void AgentRunsArea::fetch(bool reset)
{
    const ListLoader &loader = list_.loader();
    // Only the next-page case is held back; a reset goes ahead even while a page loads. With
    // page() at 2, fetch(false) asks for page 3.
    if (!reset && (loader.isLoading() || !loader.hasMore()))
        return;
    utils::detached(fetchPage(reset ? 1 : loader.page() + 1), "agent runs");
}

QCoro::Task<> AgentRunsArea::fetchPage(int page)
{
    // Nobody waits for a detached load, so the area may be gone when it ends; the pointer is
    // checked before the loader is read again.
    QPointer self(this);
    co_await list_.load(page);
    if (self && list_.loader().error())
        Q_EMIT failed(*list_.loader().error());
}

void AgentRunsArea::setAgent(std::optional<qint64> agentId)
{
    agentFilter_ = agentId;
    fetch(true);
}

void AgentRunsArea::setStatus(const QString &status)
{
    statusFilter_ = status;
    fetch(true);
}

QCoro::Task<Fetched<AgentRun>> AgentRunsArea::run(qint64 id) const
{
    QCoro::Task<Json> request = ApiClient::instance().get(kRuns + QLatin1Char('/') + QString::number(id));
    co_return co_await agents_area::runOf(std::move(request));
}

QCoro::Task<> AgentRunsArea::loadAgents()
{
    QPointer self(this);
    QList<Agent> agents;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/agents"));
        agents = models::dataRows(reply, &Agent::fromJson);
    } catch (const ApiException &) {
        // A refused request leaves the filter's agents as they were and sends no signal.
        co_return;
    }
    if (!self)
        co_return;
    agents_ = agents;
    Q_EMIT agentsChanged();
}
