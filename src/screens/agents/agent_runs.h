#pragma once
// Runs of the AI agents: the sheet that waits for one run (a test, a real run
// or a past run) and shows it, and the history page of the runs of all agents
// or of one, filtered by agent and status, 20 to a page.

#include "api/request_types.h"
#include "models/agent.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AgentRunsArea;
class EndlessList;
class QComboBox;
class QStackedWidget;
class StatusView;

namespace agent_runs {

// The request a sheet waits for: the run, or the failure text.
using RunRequest = std::function<QCoro::Task<Fetched<AgentRun>>()>;

// Opens the run result sheet over the window of `context`; the request is sent
// once, when it opens. Completes when the sheet closes (the request may still run).
QCoro::Task<> showRunResult(QWidget *context, QString title, RunRequest request, QString waitingText = QString());

} // namespace agent_runs

// The record of one run, section by section.
class RunResultView final : public QWidget
{
    Q_OBJECT
public:
    explicit RunResultView(const AgentRun &run, QWidget *parent = nullptr);
};

// Waits for the run, then shows it or the failure; its request starts once, when it is made.
class RunResultSheet final : public QWidget
{
    Q_OBJECT
public:
    RunResultSheet(QString title, agent_runs::RunRequest request, QString waitingText, QWidget *parent = nullptr);

private:
    QCoro::Task<> wait(agent_runs::RunRequest request);
    QStackedWidget *body_;
};

class AgentRunHistoryScreen final : public QWidget
{
    Q_OBJECT
public:
    // `pushed`: shown as a page of its own, with a back button.
    explicit AgentRunHistoryScreen(std::optional<qint64> agentId = std::nullopt, bool pushed = false,
                                   QWidget *parent = nullptr);

    AgentRunsArea *area() const { return area_; }
    EndlessList *list() const { return list_; }
    const QList<AgentRun> &runs() const;
    bool isLoading() const;
    int page() const;
    int pages() const;

private:
    void fillAgents();
    QCoro::Task<> openRun(qint64 id);
    void present();
    QWidget *buildFilters();
    QWidget *runRow(int index);

    AgentRunsArea *area_;
    QComboBox *agentBox_ = nullptr;
    StatusView *status_ = nullptr;
    EndlessList *list_ = nullptr;
};
