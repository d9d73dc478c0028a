#pragma once
// The page of customer tasks: the follow-ups staff scheduled for customers,
// loaded in one request and then counted, put on a calendar, filtered by day
// and channel, and completed, read, edited or deleted from a table or tiles.

#include "models/task.h"
#include "widgets/schedule_calendar.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class ScheduledActionsArea;
class StatusView;
class QToolButton;
class QVBoxLayout;
class ChipGroup;

namespace customer_tasks {

// The day bucket of an action, by local calendar days. Done actions are never
// overdue (as ScheduledAction::isOverdue); the day after tomorrow up to the
// sixth day after today is upcoming.
enum class Bucket { none, overdue, today, upcoming };
Bucket bucketOf(const ScheduledAction &action, const QDateTime &now);

// The date filters, in the order the chips offer them.
inline constexpr const char *kDateFilters[] = {"all", "today", "overdue", "upcoming"};

// Whether an action passes a channel filter (none: every channel) and a date filter.
bool passes(const ScheduledAction &action, const std::optional<QString> &channel, const QString &dateFilter,
            const QDateTime &now);

} // namespace customer_tasks

class CustomerTasksScreen final : public QWidget
{
    Q_OBJECT
public:
    using ActionPtr = std::shared_ptr<ScheduledAction>;
    static constexpr int kWideWidth = 820;

    explicit CustomerTasksScreen(QWidget *parent = nullptr);

    // Pins "now" (tests); the view follows at once.
    void setClock(schedule_calendar::Clock clock);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- Loading and views
    void requestLoad();
    QCoro::Task<> load();
    void showState();
    void refresh();   // counters, calendar, filters and list from the items
    QList<ActionPtr> filtered() const;
    QDateTime now() const;
    bool can(const char *permission) const;

    // ---- Building
    void buildAppBar(QVBoxLayout *column);
    QWidget *buildContent();
    QWidget *buildFilters();
    QWidget *statsRow() const;
    QList<CalEvent> events() const;
    QWidget *table(const QList<ActionPtr> &items);
    QWidget *tableRow(const ActionPtr &action, bool shaded);
    QWidget *tile(const ActionPtr &action);
    void updateChannelButton();

    // ---- Actions
    void showDetail(const ActionPtr &action);
    QCoro::Task<> detailSheet(ActionPtr action);
    void markRead(const ActionPtr &action);
    QCoro::Task<> sendRead(ActionPtr action);
    QCoro::Task<> setStatus(ActionPtr action);
    QCoro::Task<> deleteAction(ActionPtr action);
    QCoro::Task<> openForm(std::optional<ScheduledAction> item);
    void start(QCoro::Task<> task, const char *what);

    ScheduledActionsArea *area_;
    std::optional<QString> channelFilter_;
    QString dateFilter_ = QStringLiteral("all");
    schedule_calendar::Clock clock_;
    bool wide_ = false;

    QPushButton *addButton_ = nullptr;
    StatusView *stack_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    ScheduleCalendar *calendar_ = nullptr;
    ChipGroup *dateChips_ = nullptr;
    QToolButton *channelButton_ = nullptr;
    QVBoxLayout *listSlot_ = nullptr;
    QWidget *list_ = nullptr;
};
