#pragma once
// The runs of automations: the recent-runs card of the detail sheet, where a
// run opens into its contacts and one chip per action outcome, and the log of
// all runs with its statistics and filters.

#include "api/request_types.h"
#include "models/automation.h"
#include "widgets/filter_bar.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class FilterBar;
class PagingBar;
class ResponsiveTable;
class StatusView;
class QPushButton;
class QToolButton;
class QVBoxLayout;

struct AutActionChip {
    QString text;
    QString icon;
    QColor color;
};

namespace automation_screens {

// The chip of one action outcome: "label: outcome (reason)".
AutActionChip actionChip(const AutomationActionOutcome &outcome);

} // namespace automation_screens

class AutRunHistory final : public QWidget
{
    Q_OBJECT
public:
    explicit AutRunHistory(AutomationRuns runs, QWidget *parent = nullptr);

private:
    QWidget *runBlock(const AutomationRun &run);
    QWidget *contactRow(const AutomationRunEntry &entry);

    QHash<qint64, AutomationRunContact> contacts_;
};

class AutomationRunsArea;

class AutomationRunsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationRunsScreen(QWidget *parent = nullptr);

    AutomationRunsArea *area() const { return area_; }
    FilterBar *filterBar() const { return filterBar_; }
    QList<ListFilter> automationOptions() const;
    std::optional<QString> date() const;
    QCoro::Task<> pickDate();
    void clearDate();
    // The filters and the chosen day, as the list and the statistics send them.
    Query query() const;

private:
    QWidget *header();
    QWidget *card(const AutomationRun &row);
    void present();
    void showStats();
    void showDate();
    QList<FilterFieldDef> filterFields() const;

    AutomationRunsArea *area_;

    StatusView *body_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    PagingBar *pager_ = nullptr;
    FilterBar *filterBar_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QPushButton *dateButton_ = nullptr;
    QToolButton *clearDate_ = nullptr;
};
