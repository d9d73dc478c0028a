#pragma once
// Runs of the AI agents: the sheet that waits for one run (a test, a real run
// or a past run) and shows it, and the history page of the runs of all agents
// or of one, filtered by agent and status, 20 to a page.

#include "services/list_loader.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class LazyGrid;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace agent_runs {

// The request a sheet waits for: it yields the run object.
using RunRequest = std::function<QCoro::Task<Json>()>;

// The `data` of a reply when it is an object, else an empty object.
Json dataObject(const Json &reply);

// Opens the run result sheet over the window of `context`; the request is sent
// once, when it opens. Completes when the sheet closes (the request may still run).
QCoro::Task<> showRunResult(QWidget *context, QString title, RunRequest request, QString waitingText = QString());

// One line of the delivery results: "EMAIL: …", and whether it reports a failure.
struct DeliveryLine {
    QString text;
    bool failed = false;
};
QList<DeliveryLine> deliveryLines(const Json &sendResults);
// The note of a skipped run, else of a condition not met; empty when neither.
QString conditionNoteText(const Json &sendResults);

} // namespace agent_runs

// The record of one run, section by section.
class RunResultView final : public QWidget
{
    Q_OBJECT
public:
    explicit RunResultView(const Json &run, QWidget *parent = nullptr);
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

    const QList<Json> &runs() const { return loader_.rows(); }
    bool isLoading() const { return loader_.isLoading(); }
    int page() const { return loader_.page(); }
    int pages() const { return loader_.pages(); }

private:
    Query pageQuery(int page) const;
    void load(bool reset);
    QCoro::Task<> awaitPage(int page);
    QCoro::Task<> loadAgents();
    QCoro::Task<> openRun(qint64 id);
    void present();
    QWidget *buildFilters();
    QWidget *runRow(int index, QWidget *parent);

    std::optional<qint64> agentFilter_;
    QString statusFilter_;
    ListLoader loader_;
    int shownRows_ = 0;
    bool resetPending_ = false;
    QComboBox *agentBox_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    LazyGrid *list_ = nullptr;
    QPushButton *more_ = nullptr;
};
