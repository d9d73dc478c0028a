#pragma once
// What the log of all runs shows beside its list: the automations it may be
// filtered by and the totals over the runs the filters pick (the latest load
// wins). Construction loads nothing.

#include "api/request_types.h"
#include "models/automation.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class AutomationRunsArea final : public QObject
{
    Q_OBJECT
public:
    explicit AutomationRunsArea(QObject *parent = nullptr);

    const QList<AutomationChoice> &automations() const { return automations_; }
    const AutomationRunStats &stats() const { return stats_; }

    // The first hundred automations; a failed or unreadable reply keeps the choices.
    QCoro::Task<> loadAutomations();
    // The totals for `query` (the log's filters); a failure keeps the shown ones.
    QCoro::Task<> loadStats(Query query);

Q_SIGNALS:
    void automationsChanged();
    void statsChanged();

private:
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket, Query query);

    QList<AutomationChoice> automations_;
    AutomationRunStats stats_;
    utils::LatestLoad statsLoad_;
};
