/*
 * Draws counters, a calendar and two upcoming cards from the task and action lists held by the
 * area object. Whenever the area signals a change, rebuild() replaces the counters and, if the
 * user may view tasks or actions, refills the calendar and the cards. A tap on a tile or calendar
 * event opens a sheet made from a copy of the item, and a status button closes that sheet with a
 * status code. The code is passed on to the area, and a refusal comes back as a snack bar message.
 * The day bounds come from now(), so a clock handed to the constructor moves the whole screen.
 */
#include "screens/dashboard/dashboard.h"

#include "areas/dashboard/dashboard_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "widgets/entity_list.h"
#include "widgets/page_head.h"
#include "widgets/pill.h"
#include "widgets/priority_chip.h"
#include "widgets/scheduled_action_view.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <algorithm>
#include <QBoxLayout>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <array>

namespace {

// Either of these two permissions is enough to show the calendar and both upcoming cards.
const QString kTasksView = QStringLiteral("tasks.view");
const QString kActionsView = QStringLiteral("customer_tasks.view");
const QString kCompleted = QStringLiteral("completed");

// The limit holds for each card separately, after sorting.
constexpr int kUpcomingLimit = 10;
// Today counts as the first of these days, so the window is today and the six days after it.
constexpr int kUpcomingDays = 7;
constexpr int kWideUpcoming = 860;
constexpr int kSheetLabelWidth = 140;
constexpr int kSheetSidePadding = 22;


QString colorRule(const QColor &c) { return QStringLiteral("color: %1;").arg(c.name(QColor::HexArgb)); }

ElidedLabel *lineLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal)
{
    auto *label = new ElidedLabel(text);
    label->setFont(theme::font(pixels, weight));
    // The width hint is ignored, so a long text is cut to the space available and does not force
    // the tile wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

// Midnight in local time, which is why now() must also deliver local time.
QDateTime midnight(QDate day) { return QDateTime(day, QTime(0, 0)); }

// The bounds of the lists and counters: calendar days, so a change of
// daylight-saving time moves no item across a day.
struct Span {
    QDateTime today;      // today 00:00
    QDateTime tomorrow;   // the end of today
    QDateTime horizon;    // the end of the seventh day

    // With now at 10 March 15:30 the bounds are 10, 11 and 17 March, each at 00:00, so 16 March is
    // the last day inside the horizon. Days are added to the date before midnight is formed, not
    // as 24-hour steps.
    explicit Span(const QDateTime &now)
        : today(midnight(now.date())), tomorrow(midnight(now.date().addDays(1))),
          horizon(midnight(now.date().addDays(kUpcomingDays)))
    {
    }

    // The upper bound is excluded: an item at exactly 00:00 tomorrow belongs to tomorrow.
    bool isToday(const QDateTime &t) const { return t >= today && t < tomorrow; }
    // Starts at midnight and not at the present moment, so an item from earlier today is still
    // inside.
    bool isUpcoming(const QDateTime &t) const { return t >= today && t < horizon; }
};

// ---- Sheets -----------------------------------------------------------------------

QWidget *sheetRow(const QString &labelKey, const QString &value, const QColor &valueColor = QColor())
{
    auto *row = new QWidget;
    auto *layout = ui::paddedRow(row, {0, 3, 0, 3}, 8);
    QLabel *label = plainLabel(i18n::tr(labelKey), 13);
    label->setFixedWidth(kSheetLabelWidth);
    label->setStyleSheet(colorRule(T::muted));
    layout->addWidget(label, 0, Qt::AlignTop);
    QLabel *text = plainLabel(value, 13.5);
    text->setObjectName(QStringLiteral("sheetValue"));
    text->setWordWrap(true);
    // The default QColor is invalid and means that the label keeps its usual colour.
    if (valueColor.isValid())
        text->setStyleSheet(colorRule(valueColor));
    layout->addWidget(text, 1);
    return row;
}

QHBoxLayout *sheetHead(QWidget *icon, const QString &title, QWidget *end)
{
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(icon);
    QLabel *name = plainLabel(title, 16, QFont::Medium);
    name->setObjectName(QStringLiteral("sheetTitle"));
    name->setWordWrap(true);
    head->addWidget(name, 1);
    head->addWidget(end);
    // Takes the same side padding as sheetColumn(), so the room left for the close button is
    // reckoned from the sheet's real edge.
    ModalRoute::clearCloseCorner(head, kSheetSidePadding);
    return head;
}

// One outlined button per status the item can move to; a press closes the sheet with it.
QWidget *statusButtons(const QString &current)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("sheetStatusButtons"));
    FlowLayout *flow = ui::paddedFlow(box, {0, 8, 0, 0}, 8, 8);
    for (const char *key : {"in_progress", "completed", "cancelled", "rejected"}) {
        const QString status = QLatin1String(key);
        // The present status is not offered: an item in progress gets three buttons, and one whose
        // status is outside this list gets all four.
        if (status == current)
            continue;
        auto *button = new QPushButton(i18n::tr(QStringLiteral("status.") + status), box);
        button->setObjectName(QStringLiteral("sheetStatus-") + status);
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setAccessibleName(button->text());
        // The status is captured by copy because the loop variable is gone when the press comes.
        // The code travels as the result of the route and is picked up by showTask() or
        // showAction().
        QObject::connect(button, &QPushButton::clicked, button,
                         [button, status] { responsive::closeRoute(button, status); });
        flow->addWidget(button);
    }
    return box;
}

QVBoxLayout *sheetColumn(QWidget *sheet)
{
    auto *column = ui::paddedColumn(sheet, {kSheetSidePadding, 20, kSheetSidePadding, 18}, 6);
    return column;
}

void addText(QVBoxLayout *column, const QString &text)
{
    QLabel *label = plainLabel(text, 13.5);
    label->setObjectName(QStringLiteral("sheetText"));
    label->setWordWrap(true);
    column->addSpacing(6);
    column->addWidget(label);
}

// The caller passes wasOpen and now, so the sheet shows the state at the moment of opening and
// reads no clock itself.
QWidget *taskSheet(QWidget *parent, const TaskItem &task, bool wasOpen, const QDateTime &now)
{
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("taskSheet"));
    QVBoxLayout *column = sheetColumn(sheet);
    column->addLayout(sheetHead(iconLabel(QStringLiteral("task_alt"), palette::violet, 24), task.title,
                                new PriorityChip(task.priority)));
    column->addSpacing(6);
    column->addWidget(sheetRow(QStringLiteral("act.changeStatus"), i18n::codeLabel(QStringLiteral("status."), task.status)));
    if (task.dueDate) {
        // An invalid colour leaves the date in its normal colour when the task is not late.
        column->addWidget(sheetRow(QStringLiteral("tasks.dueDate"), i18n::fmtDateTime(*task.dueDate),
                                   task.isOverdue(now) ? palette::red : QColor()));
    }
    if (!task.assignedName.isEmpty())
        column->addWidget(sheetRow(QStringLiteral("contacts.assignedTo"), task.assignedName));
    // The description may be absent or present but empty, and neither adds a text block.
    if (task.description && !task.description->isEmpty())
        addText(column, *task.description);
    // A task that was closed at opening gets no buttons, so its status cannot be changed from this
    // sheet.
    if (wasOpen)
        column->addWidget(statusButtons(task.status));
    return sheet;
}

QWidget *actionSheet(QWidget *parent, const ScheduledAction &action, const QDateTime &now)
{
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("actionSheet"));
    QVBoxLayout *column = sheetColumn(sheet);
    column->addLayout(sheetHead(iconLabel(schedule_calendar::channelIcon(action.channel), palette::amber, 24),
                                scheduled_action_view::title(action), entity_list::makePill(entity_list::statusPill(action.status))));
    column->addSpacing(6);
    if (!action.contactName.isEmpty())
        column->addWidget(sheetRow(QStringLiteral("ct.customer"), action.contactName));
    column->addWidget(sheetRow(QStringLiteral("contacts.channel"), schedule_calendar::channelLabel(action.channel)));
    if (action.scheduledAt) {
        column->addWidget(sheetRow(QStringLiteral("ct.scheduledAt"), i18n::fmtDateTime(*action.scheduledAt),
                                   action.isOverdue(now) ? palette::red : QColor()));
    }
    if (!action.body.isEmpty())
        addText(column, action.body);
    // As with tasks, a finished action is shown without status buttons.
    if (!action.isDone())
        column->addWidget(statusButtons(action.status));
    return sheet;
}

// A tile of the upcoming lists: an icon, the title over a line of detail, an end widget.
QWidget *tile(const QString &objectName, QLabel *icon, const QString &title, const QString &detail,
              const QColor &detailColor, QWidget *end)
{
    // Has no parent yet and becomes a child of the card when upcomingCard() adds it to the layout.
    // Clicks are not handled here: taskTile() and actionTile() attach that to the result.
    auto *tile = new QWidget;
    tile->setObjectName(objectName);
    // Named by both lines: tiles of one title (for two contacts, on two days) stay told apart.
    tile->setAccessibleName(title + QStringLiteral(", ") + detail);
    auto *row = ui::paddedRow(tile, {8, 6, 8, 6}, 10);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    ElidedLabel *name = lineLabel(title, 13.5, QFont::Medium);
    name->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(name);
    ElidedLabel *sub = lineLabel(detail, 12);
    sub->setObjectName(QStringLiteral("tileDetail"));
    sub->setStyleSheet(colorRule(detailColor));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // A null end widget is allowed, and the texts then take the full remaining width.
    if (end)
        row->addWidget(end);
    return tile;
}

QWidget *upcomingCard(const QString &objectName, const QString &titleKey, const QList<QWidget *> &tiles)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(card, {14, 14, 14, 14}, 4);
    QLabel *title = plainLabel(i18n::tr(titleKey), 14.5, QFont::Bold);
    column->addWidget(title);
    column->addSpacing(4);
    // An empty list keeps the card and its title and shows a short message in place of the tiles.
    if (tiles.isEmpty()) {
        QLabel *none = plainLabel(i18n::tr(QStringLiteral("cal.noUpcoming")), 13);
        none->setObjectName(QStringLiteral("upcomingNone"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(colorRule(T::muted));
        column->addSpacing(12);
        column->addWidget(none);
        column->addSpacing(12);
    }
    // Adding the tiles to the card's layout also hands their ownership to the card.
    for (QWidget *t : tiles)
        column->addWidget(t);
    return card;
}

} // namespace

// ---- The two upcoming cards: side by side from 860 px, else one above the other ------

class DashboardScreen::UpcomingColumns final : public QWidget
{
public:
    explicit UpcomingColumns(QWidget *parent) : QWidget(parent), layout_(new QBoxLayout(QBoxLayout::TopToBottom, this))
    {
        setObjectName(QStringLiteral("dashUpcoming"));
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(14);
    }

    void setCards(QWidget *first, QWidget *second)
    {
        // Both pointers are null on the first call, so there is nothing to retire then.
        for (QWidget *old : std::array<QWidget *, 2>{first_, second_}) {
            if (old) {
                layout_->removeWidget(old);
                // Hidden at once because deleteLater() waits for the event loop. Otherwise the old
                // card could still be seen outside the layout, next to the new one.
                old->hide();
                old->deleteLater();   // a tap inside it may have asked for this
            }
        }
        first_ = first;
        second_ = second;
        layout_->addWidget(first_, 1, Qt::AlignTop);
        layout_->addWidget(second_, 1, Qt::AlignTop);
        // New cards need the size policy for the present width now, since swapping them need not
        // cause a resize.
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    void arrange()
    {
        // The width of this widget counts, not that of the window, and exactly 860 px already
        // places the cards side by side.
        const bool wide = width() >= kWideUpcoming;
        layout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        for (QWidget *card : {first_, second_}) {
            // Ignored width with equal stretch splits the row evenly whatever the cards contain:
            // at 900 px, less the 14 px gap, each gets 443 px. The null test is needed because a
            // resize can arrive before the first setCards().
            if (card)
                card->setSizePolicy(wide ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Maximum);
        }
    }

    QBoxLayout *layout_;
    QWidget *first_ = nullptr;
    QWidget *second_ = nullptr;
};

// ---- DashboardScreen -----------------------------------------------------------------

DashboardScreen::DashboardScreen(QWidget *parent, schedule_calendar::Clock clock)
    : QWidget(parent), clock_(std::move(clock)), area_(new DashboardArea(this))
{
    setObjectName(QStringLiteral("dashboard"));
    auto *column = ui::bareColumn(this);
    buildTitleBar(column);

    // Its loads fail quietly into empty lists: no failure page, only the spinner.
    body_ = new StatusView(QStringLiteral("dash"), buildContent(), [this] { area_->start(); });
    column->addWidget(body_, 1);

    // Connected before start(), so no change signalled by the first load is missed.
    connect(area_, &DashboardArea::changed, this, &DashboardScreen::rebuild);
    // Draws the screen once from the lists as they stand and sets the loading state. It must
    // follow buildContent(), which creates the slot, calendar and columns that rebuild() uses.
    rebuild();
    area_->start();
}

QDateTime DashboardScreen::now() const
{
    // A supplied clock may run in another time zone, so its value is converted before dates are
    // taken from it. At UTC+4, 22:00 UTC on 10 March is already 02:00 on 11 March, which shifts
    // "today" by one day.
    return clock_ ? clock_().toLocalTime() : QDateTime::currentDateTime();
}

void DashboardScreen::buildTitleBar(QVBoxLayout *column)
{
    auto *head = new PageHead(QStringLiteral("dash"), i18n::tr(QStringLiteral("nav.main")));
    head->setContentsMargins(20, 14, 14, 6);
    head->setSubtitle(i18n::tr(QStringLiteral("dash.subtitle")));
    QToolButton *refreshButton = ui::iconButton(QStringLiteral("dashRefresh"), QStringLiteral("refresh"),
                                                i18n::tr(QStringLiteral("common.refresh")));
    connect(refreshButton, &QToolButton::clicked, this, [this] { utils::detached(refresh(), "dashboard refresh"); });
    head->addButton(refreshButton);
    column->addWidget(head);
}

QWidget *DashboardScreen::buildContent()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashScroll"));
    // The content follows the width of the viewport, which lets the upcoming cards react to a
    // narrow window where no horizontal scrolling is offered.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {20, 4, 20, 20}, 14);
    // Keeps the place above the calendar, so that rebuild() can swap the counters without
    // disturbing the order of the column.
    statsSlot_ = ui::addSlot(column);
    calendar_ = new ScheduleCalendar({}, [this](const CalEvent &event) { onTapEvent(event); }, true, content);
    // The calendar gets the same clock, so its idea of today matches the counters and cards.
    if (clock_)
        calendar_->setClock(clock_);
    column->addWidget(calendar_);
    upcoming_ = new UpcomingColumns(content);
    column->addWidget(upcoming_);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// ---- Loading ------------------------------------------------------------------------

QCoro::Task<> DashboardScreen::load() { return area_->load(); }

QCoro::Task<> DashboardScreen::refresh()
{
    // The screen may be destroyed while the lists load, so this is tested before going on.
    QPointer self(this);
    co_await load();
    if (!self)
        co_return;
    // Starts only after the lists have loaded and runs detached, so refresh() ends without waiting
    // for it. Without an AppState instance this step is skipped.
    if (AppState *state = AppState::instance())
        utils::detached(state->refreshBootstrap(), "bootstrap refresh");
}

// ---- Building from the lists -----------------------------------------------------------

void DashboardScreen::rebuild()
{
    body_->present(area_->isLoading(), std::nullopt);
    // There are no counters on the first run. Later ones are taken out and hidden before the new
    // row goes in, since the deletion itself is deferred.
    if (stats_) {
        statsSlot_->removeWidget(stats_);
        stats_->hide();
        stats_->deleteLater();
    }
    stats_ = statCards();
    statsSlot_->addWidget(stats_);
    // The counters above are shown to everyone, while the planner parts depend on these rights.
    // They are asked again on each rebuild, so a change of rights shows at the next one.
    const bool planner = AppState::userCan(kTasksView) || AppState::userCan(kActionsView);
    calendar_->setVisible(planner);
    upcoming_->setVisible(planner);
    // Skips the work of filling widgets that are hidden.
    if (!planner)
        return;
    calendar_->setEvents(events());
    upcoming_->setCards(upcomingTasks(), upcomingActions());
}

QWidget *DashboardScreen::statCards() const
{
    // One set of bounds serves the whole count, so no item is judged against a different day if
    // midnight passes meanwhile.
    const Span span(now());
    qint64 internal = 0;
    qint64 overdue = 0;
    qint64 today = 0;
    for (const TaskPtr &task : area_->tasks()) {
        // Open as the tasks page counts it: a rejected task is closed too.
        const bool open = task->isOpen();
        // Counted before the due date is looked at, so open tasks without a date are included.
        if (open)
            ++internal;
        if (!task->dueDate)
            continue;
        // Overdue here means before today's midnight. With now at 10 March 15:30, an open task due
        // on 9 March at 18:00 adds to this count, and one due on 10 March at 09:00 adds to today's
        // instead.
        if (open && *task->dueDate < span.today)
            ++overdue;
        if (task->status != kCompleted && span.isToday(*task->dueDate))
            ++today;
    }
    for (const ActionPtr &action : area_->actions()) {
        // An action without a time stays out of both dated counts but is still in the customer
        // card, which shows the size of the list.
        if (!action->scheduledAt)
            continue;
        if (*action->scheduledAt < span.today)
            ++overdue;
        if (span.isToday(*action->scheduledAt))
            ++today;
    }
    auto *row = new StatCardsRow({
        {i18n::tr(QStringLiteral("cal.internal")), QString::number(internal), QStringLiteral("checklist"), T::accent},
        {i18n::tr(QStringLiteral("cal.customer")), QString::number(area_->actions().size()), QStringLiteral("event_available"), palette::amber},
        {i18n::tr(QStringLiteral("ct.overdue")), QString::number(overdue), QStringLiteral("warning_amber"), palette::red},
        {i18n::tr(QStringLiteral("ct.today")), QString::number(today), QStringLiteral("schedule"), palette::green},
    });
    row->setObjectName(QStringLiteral("dashStats"));
    return row;
}

QList<CalEvent> DashboardScreen::events() const
{
    // Read once, so every event is judged late or not against the same moment.
    const QDateTime at = now();
    QList<CalEvent> events;
    for (const TaskPtr &task : area_->tasks()) {
        // A task without a due date has no place in the calendar.
        if (!task->dueDate)
            continue;
        // The last value is the task pointer itself. onTapEvent() finds it again by its exact
        // type, so what is stored here and what is asked for there must stay the same.
        events.append({*task->dueDate, task->title, false, QStringLiteral("task_alt"), !task->isOpen(),
                       task->isOverdue(at), false, task});
    }
    scheduled_action_view::appendCalendarEvents(events, area_->actions(), at);
    return events;
}

QWidget *DashboardScreen::upcomingTasks()
{
    const Span span(now());
    QList<TaskPtr> late;
    QList<TaskPtr> soon;
    for (const TaskPtr &task : area_->tasks()) {
        // Tasks without a date are dropped here, which is what lets the sort and taskTile() read
        // dueDate without a test.
        if (!task->isOpen() || !task->dueDate)
            continue;
        // With today as 10 March, a task due on 9 March is late, one due on 16 March at 23:00 is
        // soon, and one due on 17 March at 00:00 is left out.
        if (*task->dueDate < span.today)
            late.append(task);
        else if (span.isUpcoming(*task->dueDate))
            soon.append(task);
    }
    // In date order: the server lists tasks in an order of its own.
    QList<TaskPtr> due = late + soon;
    // The sort is stable, so tasks due at the same moment keep the order in which the area lists
    // them.
    std::stable_sort(due.begin(), due.end(), [](const TaskPtr &a, const TaskPtr &b) { return *a->dueDate < *b->dueDate; });
    QList<QWidget *> tiles;
    // Cut after sorting, so the earliest ones stay. Twelve late tasks would fill all ten places
    // and leave none for the coming days.
    for (const TaskPtr &task : due.mid(0, kUpcomingLimit))
        tiles.append(taskTile(task));
    return upcomingCard(QStringLiteral("dashUpcomingInternal"), QStringLiteral("cal.upcomingInternal"), tiles);
}

QWidget *DashboardScreen::upcomingActions()
{
    const QDateTime at = now();
    const Span span(at);
    QList<ActionPtr> late;
    QList<ActionPtr> soon;
    for (const ActionPtr &action : area_->actions()) {
        // Lateness is asked of the action for the present moment, not measured from midnight as
        // for tasks. It is tested first, so an action that is late never lands in the second list
        // as well.
        if (action->isOverdue(at))
            late.append(action);
        else if (!action->isDone() && action->scheduledAt && span.isUpcoming(*action->scheduledAt))
            soon.append(action);
    }
    QList<ActionPtr> due = late + soon;
    std::stable_sort(due.begin(), due.end(), [](const ActionPtr &a, const ActionPtr &b) {
        // A missing time is compared as an invalid QDateTime, so the comparison never reads an
        // empty optional.
        return a->scheduledAt.value_or(QDateTime()) < b->scheduledAt.value_or(QDateTime());
    });
    QList<QWidget *> tiles;
    for (const ActionPtr &action : due.mid(0, kUpcomingLimit))
        tiles.append(actionTile(action));
    return upcomingCard(QStringLiteral("dashUpcomingCustomer"), QStringLiteral("cal.upcomingCustomer"), tiles);
}

// Needs a task with a due date, which upcomingTasks() ensures by its filter.
QWidget *DashboardScreen::taskTile(const TaskPtr &task)
{
    const bool late = task->isOverdue(now());
    QWidget *t = tile(QStringLiteral("taskTile"),
                      late ? iconLabel(QStringLiteral("warning_amber"), palette::red, 20)
                           : iconLabel(QStringLiteral("task_alt"), palette::violet, 20),
                      task->title, i18n::fmtShortDateTime(*task->dueDate), late ? palette::red : T::muted,
                      new PriorityChip(task->priority));
    // The handler keeps its own copy of the pointer, so it does not refer back to the list or to
    // this call's argument.
    connect(HoverFeedback::attach(t, 8), &HoverFeedback::clicked, this, [this, task] { openTask(task); });
    return t;
}

// Needs an action with a scheduled time, since the time is read without a test.
QWidget *DashboardScreen::actionTile(const ActionPtr &action)
{
    const bool late = action->isOverdue(now());
    QString detail = i18n::fmtShortDateTime(*action->scheduledAt);
    // The contact comes before the time, because a line that is too long is shortened and the name
    // tells similar actions apart.
    if (!action->contactName.isEmpty())
        detail = action->contactName + QStringLiteral(" · ") + detail;
    // Stays null for an action already read, and tile() then adds nothing at the end.
    QWidget *dot = nullptr;
    if (!action->isRead) {
        dot = new QWidget;
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(T::accent.name(QColor::HexArgb)));
    }
    QWidget *t = tile(QStringLiteral("actionTile"),
                      iconLabel(schedule_calendar::channelIcon(action->channel), late ? palette::red : palette::amber, 20),
                      scheduled_action_view::title(*action), detail, late ? palette::red : T::muted, dot);
    connect(HoverFeedback::attach(t, 8), &HoverFeedback::clicked, this, [this, action] { openAction(action); });
    return t;
}

// ---- Sheets and status changes ----------------------------------------------------------

void DashboardScreen::onTapEvent(const CalEvent &event)
{
    // The pointer form of any_cast gives null on a type mismatch and does not throw, so an event
    // from any other source is ignored.
    if (const auto *task = std::any_cast<TaskPtr>(&event.source))
        openTask(*task);
    else if (const auto *action = std::any_cast<ActionPtr>(&event.source))
        openAction(*action);
}

// A click handler cannot wait for a coroutine, so the sheet runs detached under a name of its own.
void DashboardScreen::openTask(const TaskPtr &task) { utils::detached(showTask(task), "task sheet"); }

void DashboardScreen::openAction(const ActionPtr &action) { utils::detached(showAction(action), "action sheet"); }

// The pointer is taken by value so that the coroutine owns it across the await. A reference could
// outlive the tile or event it came from.
QCoro::Task<> DashboardScreen::showTask(TaskPtr task)
{
    QPointer self(this);
    // The sheet works on a copy, together with wasOpen and the time fixed here, so a reload while
    // it is open cannot alter what it shows.
    const TaskItem shown = *task;
    const bool wasOpen = shown.isOpen();
    const QDateTime at = now();
    const responsive::ContentBuilder build = [shown, wasOpen, at](QWidget *parent) {
        return taskSheet(parent, shown, wasOpen, at);
    };
    const std::optional<QString> status = co_await responsive::showAppModal<QString>(this, build);
    // No status means that the sheet was closed without a status button, and nothing is sent.
    if (!self || !status)
        co_return;
    co_await setTaskStatus(shown.id, *status);
}

QCoro::Task<> DashboardScreen::showAction(ActionPtr action)
{
    QPointer self(this);
    // Marked as soon as the sheet is asked for, whatever the user then does in it, and before the
    // copy below is taken.
    area_->markRead(action);
    const ScheduledAction shown = *action;
    const QDateTime at = now();
    const responsive::ContentBuilder build = [shown, at](QWidget *parent) { return actionSheet(parent, shown, at); };
    const std::optional<QString> status = co_await responsive::showAppModal<QString>(this, build);
    if (!self || !status)
        co_return;
    // Hands over the action pointer itself, where tasks are passed by id.
    co_await setActionStatus(action, *status);
}

QCoro::Task<> DashboardScreen::setTaskStatus(qint64 id, QString status)
{
    QPointer self(this);
    // An empty result means the change was accepted. Nothing is redrawn here, as the screen
    // redraws only on the area's changed signal.
    const std::optional<QString> refusal = co_await area_->setTaskStatus(id, std::move(status));
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> DashboardScreen::setActionStatus(ActionPtr action, QString status)
{
    QPointer self(this);
    // Both arguments are moved because they are not needed after the call. The message is shown
    // only if the screen still exists.
    const std::optional<QString> refusal = co_await area_->setActionStatus(std::move(action), std::move(status));
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}
