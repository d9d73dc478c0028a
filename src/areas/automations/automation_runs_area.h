#pragma once
// The log of all runs: its pages of 25 runs, the automations it may be
// filtered by and the totals over the runs the filters pick (read after each
// page; the latest load wins). The filters and the day are members; a setter
// reloads. Construction loads nothing.

#include "api/request_types.h"
#include "models/automation.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>

class AutomationRunsArea final : public QObject
{
    Q_OBJECT
public:
    using FilterValues = QMap<QString, QString>;
    static constexpr int kPageSize = 25;

    explicit AutomationRunsArea(QObject *parent = nullptr);

    const QList<AutomationRun> &runs() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const FilterValues &filters() const { return filters_; }
    const std::optional<QString> &date() const { return date_; }
    // The filters and the chosen day, as the list and the totals send them.
    Query query() const;

    void load(int page);
    void setFilters(FilterValues filters);
    // A day as "yyyy-MM-dd", or none for every day.
    void setDate(std::optional<QString> date);

    const QList<AutomationChoice> &automations() const { return automations_; }
    const AutomationRunStats &stats() const { return stats_; }

    // The first hundred automations; a failed or unreadable reply keeps the choices.
    QCoro::Task<> loadAutomations();
    // The totals for `query` (the log's filters); a failure keeps the shown ones.
    QCoro::Task<> loadStats(Query query);

Q_SIGNALS:
    // The list: its rows, loading, failure or pages.
    void changed();
    void automationsChanged();
    void statsChanged();

private:
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket, Query query);

    RowList<AutomationRun> list_;
    FilterValues filters_;
    std::optional<QString> date_;
    QList<AutomationChoice> automations_;
    AutomationRunStats stats_;
    utils::LatestLoad statsLoad_;
};
