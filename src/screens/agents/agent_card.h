#pragma once
// One agent on the agents page: avatar, title, name and status; schedule,
// delivery, last and next run; the action buttons the user's rights allow.

#include "utils/json.h"

#include <QFrame>
#include <functional>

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
    AgentCard(const Json &agent, AgentCardRights rights, AgentCardActions actions, QWidget *parent = nullptr);

private:
    QWidget *buildTop(const Json &agent);
    QWidget *buildInfo(const Json &agent);
    QWidget *buildActions(const Json &agent, AgentCardRights rights, const AgentCardActions &actions);
};
