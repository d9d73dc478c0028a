#pragma once
// The run history: the runs of all agents or of one, filtered by agent and
// status, 20 to a page, added page by page; the agents its filter offers; and
// one run in full. A filter starts the list over; a reply for the filters
// before it is dropped.

#include "api/request_types.h"
#include "models/agent.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class AgentRunsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit AgentRunsArea(std::optional<qint64> agentId = std::nullopt, QObject *parent = nullptr);

    // The first page and the agents of the filter.
    void start();

    const QList<AgentRun> &runs() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const QList<Agent> &agents() const { return agents_; }
    std::optional<qint64> agentFilter() const { return agentFilter_; }

    // The first page over again (reset), or the next one while none loads.
    void fetch(bool reset);
    void setAgent(std::optional<qint64> agentId);
    void setStatus(const QString &status);
    QCoro::Task<Fetched<AgentRun>> run(qint64 id) const;

Q_SIGNALS:
    void changed();
    void agentsChanged();
    // A page was refused: the server's text.
    void failed(const QString &text);

private:
    QCoro::Task<> loadAgents();
    QCoro::Task<> fetchPage(int page);

    std::optional<qint64> agentFilter_;
    QString statusFilter_;
    RowList<AgentRun> list_;
    QList<Agent> agents_;
};
