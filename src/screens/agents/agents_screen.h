#pragma once
// The AI agents page: a header with the run history and the create button, and
// a grid of agent cards, each with its schedule, delivery, last and next run
// and its actions (test, run, pause or activate, edit, history, delete).
//
// Loads: the latest load wins, so a reply from before a change never shows a
// stale status. The catalogue the form needs is read once per visit.
//
// Rights: creating needs "agents.create", pause, activate and edit
// "agents.edit", test and run "agents.run", delete "agents.delete".

#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class LazyGrid;
class QLabel;
class QStackedWidget;

class AgentsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit AgentsScreen(QWidget *parent = nullptr);

    const QList<Json> &agents() const { return agents_; }
    bool isLoading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    // Loads the agents again (the refresh button).
    void reload();

private:
    QCoro::Task<> fetchAgents(utils::LatestLoad::Ticket ticket);
    QCoro::Task<std::optional<Json>> loadCatalog();
    QCoro::Task<> openForm(std::optional<Json> agent);
    void openHistory(std::optional<qint64> agentId);
    QCoro::Task<> testOrRun(Json agent, bool test);
    QCoro::Task<> toggle(Json agent);
    QCoro::Task<> remove(Json agent);
    // Awaits a change: its refusal in a snack bar, else `done` there and a reload.
    QCoro::Task<> applyChange(QCoro::Task<Json> request, QString done);
    void toast(const QString &text);
    void present();
    QWidget *buildHeader();
    QWidget *buildEmpty();
    QWidget *card(int index, QWidget *parent);

    QList<Json> agents_;
    std::optional<Json> catalog_;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
    QStackedWidget *stack_ = nullptr;
    QLabel *errorText_ = nullptr;
    LazyGrid *grid_ = nullptr;
};

// Registers "agents" and "agent-runs" with the page map.
void registerAgentScreens();
