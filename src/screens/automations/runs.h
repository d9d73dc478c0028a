#pragma once
// The runs of automations: the recent-runs card of the detail sheet, where a
// run opens into its contacts and one chip per action outcome, and the log of
// all runs with its statistics and filters.

#include "api/request_types.h"
#include "utils/json.h"
#include "widgets/filter_bar.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class EntityListView;
class FilterBar;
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
AutActionChip actionChip(const Json &outcome);

} // namespace automation_screens

class AutRunHistory final : public QWidget
{
    Q_OBJECT
public:
    AutRunHistory(const QList<Json> &runs, const Json &contacts, QWidget *parent = nullptr);

private:
    QWidget *runBlock(const Json &run);
    QWidget *contactRow(const Json &entry);

    Json contacts_;
};

class AutomationRunsArea;

class AutomationRunsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationRunsScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }
    FilterBar *filterBar() const { return filterBar_; }
    QList<ListFilter> automationOptions() const;
    std::optional<QString> date() const { return date_; }
    QCoro::Task<> pickDate();
    void clearDate();
    // The filters and the chosen day, as the list and the statistics send them.
    Query query() const;

private:
    QWidget *header();
    QWidget *card(const Json &row);
    void showStats();
    void showDate();
    QList<FilterFieldDef> filterFields() const;

    FilterValues filters_;
    std::optional<QString> date_;
    AutomationRunsArea *area_;

    EntityListView *list_ = nullptr;
    FilterBar *filterBar_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QPushButton *dateButton_ = nullptr;
    QToolButton *clearDate_ = nullptr;
};
