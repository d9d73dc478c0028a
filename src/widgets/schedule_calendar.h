#pragma once
// A calendar of dated items in a card: a week view and, on request, a month
// view. It knows nothing about what the items are: the caller turns them into
// CalEvent values and gets the tapped one back through a callback.

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>
#include <any>
#include <functional>

class ElidedLabel;
class QVBoxLayout;
class SegmentedControl;

struct CalEvent {
    QDateTime when{};          // shown on the local calendar day of this instant
    QString title{};
    bool isCustomer = false;   // a customer task (amber), else an internal task (violet)
    QString icon{};            // a Material icon name
    bool done = false;         // muted and struck through
    bool overdue = false;      // red
    bool unread = false;       // marked with a dot
    std::any source{};         // the caller's own item, handed back untouched
};

namespace schedule_calendar {

// The current local date and time; tests pin it.
using Clock = std::function<QDateTime()>;

// The icon and the label of a scheduled action's channel ("email", "whatsapp", ...).
QString channelIcon(const QString &channel);
QString channelLabel(const QString &channel);

// The colour of an event's chip: muted when done, else red when overdue, else
// amber for a customer task and violet for an internal one.
QColor chipColor(const CalEvent &event);

// What a chip `width` px wide shows: as much of the title as fits, cut with an
// ellipsis, and the time when the title still has room beside it.
struct ChipText {
    QString title;
    bool time = false;
};
ChipText chipText(const CalEvent &event, int width, bool tiny);

// The Monday of the week holding `today`, moved by whole weeks.
QDate weekStart(QDate today, int weekOffset);
// The first day of the month lying `monthOffset` months from today's.
QDate displayedMonth(QDate today, int monthOffset);
// The week rows of a month grid (Monday first).
int monthRows(QDate firstOfMonth);

} // namespace schedule_calendar

class ScheduleCalendar final : public QFrame
{
    Q_OBJECT
public:
    using TapHandler = std::function<void(const CalEvent &)>;

    // `monthToggle` offers the week/month switch; without it the calendar shows weeks only.
    ScheduleCalendar(QList<CalEvent> events, TapHandler onTap, bool monthToggle = false,
                     QWidget *parent = nullptr);

    // New events; the view and both positions stay as the user left them.
    void setEvents(QList<CalEvent> events);
    const QList<CalEvent> &events() const { return events_; }
    void setClock(schedule_calendar::Clock clock);

    bool monthView() const { return monthView_; }
    int weekOffset() const { return weekOffset_; }
    int monthOffset() const { return monthOffset_; }
    QDate today() const;
    // The events on one local calendar day, earliest first.
    QList<CalEvent> eventsOn(QDate day) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void step(int delta);
    void goToday();
    void setMonthView(bool month);
    void rebuild();
    QString headerText() const;
    QWidget *weekStrip();
    QWidget *weekDay(QDate day, bool wide);
    QWidget *monthGrid();
    QWidget *monthCell(QDate day);
    QWidget *eventChip(const CalEvent &event, bool tiny);
    void tap(const CalEvent &event) const;
    QCoro::Task<> showDaySheet(QDate day);
    bool isWide() const;

    QList<CalEvent> events_;
    TapHandler onTap_;
    bool monthToggle_;
    schedule_calendar::Clock clock_;
    bool monthView_ = false;
    int weekOffset_ = 0;
    int monthOffset_ = 0;
    bool wide_ = false;   // the layout the week view was built for

    ElidedLabel *headerLabel_ = nullptr;
    SegmentedControl *viewSwitch_ = nullptr;
    QVBoxLayout *bodySlot_ = nullptr;
    QWidget *body_ = nullptr;
};
