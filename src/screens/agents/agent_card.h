#pragma once
// One agent on the agents page: avatar, title, name and status; schedule,
// delivery, last and next run; the action buttons the user's rights allow.

#include <QFrame>
#include <functional>

struct Agent;

struct AgentCardRights {
    bool edit = false;
    bool run = false;
    bool remove = false;
};

struct AgentCardActions {
    std::function<void()> test;
    std::function<void()> run;
    std::function<void()> toggle;   // pause or activate
    std::function<void()> edit;
    std::function<void()> history;
    std::function<void()> remove;
};

class AgentCard final : public QFrame
{
    Q_OBJECT
public:
    AgentCard(const Agent &agent, AgentCardRights rights, AgentCardActions actions, QWidget *parent = nullptr);

private:
    QWidget *buildTop(const Agent &agent);
    QWidget *buildInfo(const Agent &agent);
    QWidget *buildActions(const Agent &agent, AgentCardRights rights, const AgentCardActions &actions);
};
