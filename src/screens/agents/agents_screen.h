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

#include "models/agent.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class AgentsArea;
class LazyGrid;
class QStackedWidget;
class StatusView;

class AgentsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit AgentsScreen(QWidget *parent = nullptr);

    AgentsArea *area() const { return area_; }
    const QList<Agent> &agents() const;
    bool isLoading() const;
    std::optional<QString> error() const;
    // Loads the agents again (the refresh button).
    void reload();

private:
    QCoro::Task<> openForm(std::optional<Agent> agent);
    void openHistory(std::optional<qint64> agentId);
    QCoro::Task<> testOrRun(Agent agent, bool test);
    QCoro::Task<> toggle(Agent agent);
    QCoro::Task<> remove(Agent agent);
    void toast(const QString &text);
    void present();
    QWidget *buildHeader();
    QWidget *buildEmpty();
    QWidget *card(int index, QWidget *parent);

    AgentsArea *area_;
    StatusView *status_ = nullptr;
    QStackedWidget *content_ = nullptr;
    LazyGrid *grid_ = nullptr;
    QWidget *empty_ = nullptr;
};
