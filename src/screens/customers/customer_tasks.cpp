/*
 * Shows the scheduled customer actions as stat cards, a calendar and a filtered list, which is a
 * table on a wide page and tiles on a narrow one. ScheduledActionsArea holds the actions; its
 * changed signal runs refresh(), which builds the cards, calendar events and list again from the
 * area, the two filters, the width and the clock, and then showState(). Changes of filter, width
 * or clock call refresh() directly, without a new load. Clicks start coroutines through start():
 * they open the detail sheet or the form, or ask the area to complete, delete or mark an action
 * read. bucketOf() sorts actions by day for the cards, the date filter and the table.
 */
#include "screens/customers/customer_tasks.h"

#include "areas/customers/scheduled_actions_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/customers/scheduled_action_form.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/detail_rows.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/scroll_body.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/scheduled_action_view.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the table's header and its rows, so that the actions column lines up.
constexpr int kActionsWidth = 118;
constexpr int kDetailLabelWidth = 150;
// Counted from today, which is day one and has its own bucket, so "upcoming" covers the six days
// after it.
constexpr int kUpcomingDays = 7;

QString colorRule(const QColor &color) { return QStringLiteral("color: %1;").arg(theme::css(color)); }

QString shortTime(const std::optional<QDateTime> &at) { return at ? i18n::fmtShortDateTime(*at) : i18n::kDash; }

// For text that has to stay on one line: it is elided when the cell or tile is too narrow, so it
// can't widen the row.
ElidedLabel *lineLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal)
{
    auto *label = new ElidedLabel(text);
    label->setFont(theme::font(pixels, weight));
    return label;
}

// A tinted pill with an icon and a one-line text in one colour.
QWidget *badge(const char *name, const QString &icon, const QString &text, const QColor &color, bool bordered = false)
{
    auto *pill = new QFrame;
    pill->setObjectName(QString::fromLatin1(name));
    pill->setAccessibleName(text);
    // A bordered badge uses the neutral field colour with an outline; the others are filled with
    // their own text colour at 14 percent.
    const QColor fill = bordered ? T::field : theme::withOpacity(color, 0.14);
    // The selector names the pill, so fill and border don't spread to the icon and the label
    // inside. The object name therefore has to be usable as a style sheet id.
    pill->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; %3 }")
                            .arg(pill->objectName(), theme::css(fill),
                                 bordered ? QStringLiteral("border: 1px solid %1;").arg(theme::css(T::border)) : QString()));
    auto *row = ui::paddedRow(pill, {7, 2, 8, 2}, 4);
    row->addWidget(iconLabel(icon, color, 13));
    QLabel *label = plainLabel(text, 11.5, QFont::DemiBold);
    label->setObjectName(QStringLiteral("badgeText"));
    label->setStyleSheet(colorRule(color));
    row->addWidget(label);
    // Table cells are stretched to their share of the width. The holder takes up that stretch and
    // keeps the pill at its natural size on the left. Callers get the holder; the object name sits
    // on the pill inside it.
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(pill);
    line->addStretch(1);
    return holder;
}

QWidget *dateStatusBadge(customer_tasks::Bucket bucket)
{
    using customer_tasks::Bucket;
    if (bucket == Bucket::overdue)
        return badge("dateBadge", QStringLiteral("warning_amber"), i18n::tr("ct.overdue"), palette::red);
    if (bucket == Bucket::today)
        return badge("dateBadge", QStringLiteral("schedule"), i18n::tr("ct.today"), palette::amber);
    return badge("dateBadge", QStringLiteral("event"), i18n::tr("ct.upcoming"), palette::green);
}

QWidget *channelBadge(const QString &channel)
{
    return badge("channelBadge", schedule_calendar::channelIcon(channel), schedule_calendar::channelLabel(channel),
                 T::muted, true);
}

// None when nobody in particular is notified.
QWidget *notifyBadge(const ScheduledAction &action)
{
    // The flag for all workers wins over a list of ids, which is then not counted.
    if (action.notifyAllWorkers)
        return badge("notifyBadge", QStringLiteral("group"), i18n::tr("common.all"), T::accent);
    // The caller has to handle the null; tableRow() puts a dash in the cell instead.
    if (action.notifyWorkerIds.isEmpty())
        return nullptr;
    return badge("notifyBadge", QStringLiteral("how_to_reg"), QString::number(action.notifyWorkerIds.size()),
                 T::accent);
}

// Returns the value's label so that a caller can name it or style it further. The default colour
// is invalid, which leaves the label's normal style alone.
QLabel *detailRow(QVBoxLayout *column, const QString &label, const QString &value, const QColor &valueColor = {})
{
    QLabel *shown = ui::addDetailRow(column, label, value, kDetailLabelWidth);
    if (valueColor.isValid())
        shown->setStyleSheet(colorRule(valueColor));
    return shown;
}

// Cells share the row's width by their weights, whatever their content asks for.
void addCell(QHBoxLayout *row, QWidget *cell, int flex)
{
    // With the Ignored policy the layout disregards the width the content would like, so a long
    // title can't push its column out of line with the header.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cell->setMinimumWidth(0);
    row->addWidget(cell, flex);
}

// Header and rows take their margins and spacing from here; setting them apart would shift the
// columns against each other.
QHBoxLayout *rowLayout(QWidget *row)
{
    auto *line = ui::paddedRow(row, {14, 8, 14, 8}, 10);
    return line;
}

// The sheet of one action; its buttons close it with "complete", "edit" or "delete".
QWidget *buildDetailSheet(QWidget *parent, const ScheduledAction &action, const QDateTime &now, bool canEdit,
                          bool canDelete)
{
    // Builds the sheet from a copy of the action and the permissions given, and changes nothing
    // itself. A button only closes the sheet with its word, and detailSheet(), which waits for
    // that word, carries out the action.
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("ctDetail"));
    auto *column = ui::paddedColumn(sheet, {22, 20, 40, 22}, 8);
    auto *head = ui::rowIn(column, 10);
    head->addWidget(iconLabel(schedule_calendar::channelIcon(action.channel), palette::amber, 24));
    QLabel *title = plainLabel(scheduled_action_view::title(action), 17, QFont::Bold);
    title->setObjectName(QStringLiteral("ctDetailTitle"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    head->addWidget(entity_list::makePill(entity_list::statusPill(action.status)));
    column->addSpacing(6);

    detailRow(column, i18n::tr("ct.customer"), action.contactName.isEmpty() ? i18n::kDash : action.contactName);
    detailRow(column, i18n::tr("contacts.channel"), schedule_calendar::channelLabel(action.channel));
    // The returned label gets its own name here, since the value labels are otherwise made alike
    // by detailRow().
    detailRow(column, i18n::tr("ct.scheduledAt"), action.scheduledAt ? i18n::fmtDateTime(*action.scheduledAt) : i18n::kDash,
              action.isOverdue(now) ? palette::red : QColor())
        ->setObjectName(QStringLiteral("ctDetailScheduled"));
    detailRow(column, i18n::tr(QStringLiteral("a2.createdAt")),
              action.createdAt ? i18n::fmtDateTime(*action.createdAt) : i18n::kDash);
    // The same precedence as in notifyBadge(): everyone, then nobody as a dash, then the number of
    // workers chosen.
    const QString notify = action.notifyAllWorkers        ? i18n::tr("ct.notifyAll")
                           : action.notifyWorkerIds.isEmpty() ? i18n::kDash
                                                              : QString::number(action.notifyWorkerIds.size());
    detailRow(column, i18n::tr("ct.notify"), notify);
    if (!action.userName.isEmpty())
        detailRow(column, i18n::tr("ct.createdBy"), action.userName);
    if (!action.body.isEmpty()) {
        column->addSpacing(4);
        QLabel *bodyLabel = plainLabel(i18n::tr("ct.body"), 13);
        bodyLabel->setProperty("kind", QStringLiteral("muted"));
        column->addWidget(bodyLabel);
        QLabel *body = plainLabel(action.body, 13.5);
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(body);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Captures the two pointers by value, as the click handler outlives this function. With the
    // sheet as context, the connection ends when the sheet is destroyed.
    const auto addButton = [sheet, buttons](const char *name, const QString &label, const QString &icon,
                                            const QString &value, bool outlined, const QColor &color) {
        auto *button = new QPushButton(label);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(label);
        if (!icon.isEmpty())
            button->setIcon(icons::icon(icon, outlined ? color : QColor(Qt::white)));
        if (outlined) {
            button->setProperty("variant", QStringLiteral("outlined"));
            if (color.isValid())
                button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(theme::css(color)));
        }
        // The value has to match one of the words compared in detailSheet(); any other word would
        // close the sheet and do nothing.
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, value] { responsive::closeRoute(sheet, value); });
        buttons->addWidget(button);
    };
    // Completing depends only on the action not being done yet; canEdit and canDelete govern their
    // own buttons.
    if (!action.isDone())
        addButton("ctDetailComplete", i18n::tr("ct.markComplete"), QStringLiteral("check"), QStringLiteral("complete"),
                  false, QColor());
    if (canEdit)
        addButton("ctDetailEdit", i18n::tr("common.edit"), QString(), QStringLiteral("edit"), true, QColor());
    if (canDelete)
        addButton("ctDetailDelete", i18n::tr("common.delete"), QString(), QStringLiteral("delete"), true, palette::red);
    buttons->addStretch(1);
    column->addSpacing(8);
    column->addLayout(buttons);
    return sheet;
}

} // namespace

// ---- Buckets and filters -------------------------------------------------------------

namespace customer_tasks {

// Compares calendar days in local time, not moments. With now at 10 March 15:00, an action at
// 09:00 that day is today; one on 9 March is overdue, or none once done; 11 to 16 March are
// upcoming, and 17 March is none. Being done matters only for past days, and an action without a
// time has no bucket.
Bucket bucketOf(const ScheduledAction &action, const QDateTime &now)
{
    if (!action.scheduledAt)
        return Bucket::none;
    const QDate today = now.toLocalTime().date();
    const QDate day = action.scheduledAt->toLocalTime().date();
    if (day < today)
        return action.isDone() ? Bucket::none : Bucket::overdue;
    if (day == today)
        return Bucket::today;
    return day < today.addDays(kUpcomingDays) ? Bucket::upcoming : Bucket::none;
}

// Both filters have to agree. An absent channel lets every channel through.
bool passes(const ScheduledAction &action, const std::optional<QString> &channel, const QString &dateFilter,
            const QDateTime &now)
{
    if (channel && action.channel != *channel)
        return false;
    const Bucket bucket = bucketOf(action, now);
    if (dateFilter == u"today")
        return bucket == Bucket::today;
    if (dateFilter == u"overdue")
        return bucket == Bucket::overdue;
    if (dateFilter == u"upcoming")
        return bucket == Bucket::upcoming;
    // Reached for "all" and for any word not listed above, so it also lets through actions without
    // a bucket, which none of the three date filters shows.
    return true;
}

} // namespace customer_tasks

using customer_tasks::Bucket;

// ---- The page ----------------------------------------------------------------------------

CustomerTasksScreen::CustomerTasksScreen(QWidget *parent)
    : QWidget(parent), area_(new ScheduledActionsArea(this)), clock_([] { return QDateTime::currentDateTime(); })
{
    // clock_ is already set in the initialiser list, because buildContent() passes it on to the
    // calendar.
    setObjectName(QStringLiteral("customerTasksScreen"));
    setProperty("kind", QStringLiteral("page"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    buildAppBar(column);

    // The callback lets the status view ask for a fresh load, by the same way as the refresh
    // button.
    stack_ = new StatusView(QStringLiteral("ct"), new ScrollBody(buildContent()), [this] { requestLoad(); });
    stack_->setObjectName(QStringLiteral("ctStack"));
    column->addWidget(stack_, 1);

    // Connected before the first load, so that its changes are seen. The content is rebuilt before
    // the state is shown, so the view doesn't switch to old content.
    connect(area_, &ScheduledActionsArea::changed, this, [this] {
        refresh();
        showState();
    });
    requestLoad();
}

// The calendar keeps a clock of its own, so both have to be set or the page and the calendar could
// differ on which day is today. The buckets depend on the time, hence the refresh.
void CustomerTasksScreen::setClock(schedule_calendar::Clock clock)
{
    clock_ = std::move(clock);
    calendar_->setClock(clock_);
    refresh();
}

QDateTime CustomerTasksScreen::now() const { return clock_(); }

// Without an app state the answer is no, so the buttons that need a permission stay away.
bool CustomerTasksScreen::can(const char *permission) const
{
    const AppState *state = AppState::instance();
    return state && state->can(QString::fromLatin1(permission));
}

// Click handlers and callbacks are plain functions and can't await, so they hand their coroutine
// over here; the text names the task.
void CustomerTasksScreen::start(QCoro::Task<> task, const char *what) { utils::detached(std::move(task), what); }

void CustomerTasksScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list area is the page less its margins.
    const bool wide = event->size().width() - 40 >= kWideWidth;
    // Builds the list again only when the width crosses the limit, not on each step of a resize.
    // The 40 taken off above is the left and right margin of 20 each set in the constructor, so
    // the two have to change together.
    if (wide != wide_) {
        wide_ = wide;
        refresh();
    }
}

// ---- Building ------------------------------------------------------------------------

void CustomerTasksScreen::buildAppBar(QVBoxLayout *column)
{
    auto *row = ui::rowIn(column, 8);
    QLabel *title = plainLabel(i18n::tr("nav.tasks.customer"), 19, QFont::Bold);
    title->setObjectName(QStringLiteral("ctTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    row->addWidget(title, 1);

    addButton_ = new QPushButton(i18n::tr(QStringLiteral("c2.addTask")));
    addButton_->setObjectName(QStringLiteral("ctAdd"));
    addButton_->setAccessibleName(addButton_->text());
    addButton_->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
    addButton_->setStyleSheet(QStringLiteral("QPushButton { padding: 9px 16px; }"));
    connect(addButton_, &QPushButton::clicked, this, [this] { start(openForm(std::nullopt), "new customer task"); });
    row->addWidget(addButton_);
    // The button follows later permission changes through the signal below. The row buttons read
    // their permissions when refresh() builds them.
    addButton_->setVisible(can("customer_tasks.create"));
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, [this] { addButton_->setVisible(can("customer_tasks.create")); });

    QToolButton *refreshButton =
        ui::iconButton(QStringLiteral("ctRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &CustomerTasksScreen::requestLoad);
    row->addWidget(refreshButton);
}

// Lays out the fixed frame once: stats, calendar, filters, list. The two slots start as empty
// layouts that refresh() fills, so a replaced part returns to its own place.
QWidget *CustomerTasksScreen::buildContent()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 14);
    statsSlot_ = new QVBoxLayout;
    column->addLayout(statsSlot_);
    calendar_ = new ScheduleCalendar({}, [this](const CalEvent &event) {
        // The pointer form of any_cast gives null instead of throwing when the event's source
        // holds another type, so such an event is ignored. The type has to match ActionPtr
        // exactly.
        if (const auto *action = std::any_cast<ActionPtr>(&event.source))
            showDetail(*action);
    });
    calendar_->setObjectName(QStringLiteral("ctCalendar"));
    calendar_->setClock(clock_);
    column->addWidget(calendar_);
    column->addWidget(buildFilters());
    listSlot_ = new QVBoxLayout;
    column->addLayout(listSlot_);
    column->addSpacing(40);
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // page.
    column->addStretch(1);
    return content;
}

QWidget *CustomerTasksScreen::buildFilters()
{
    auto *row = new QWidget;
    auto *line = ui::bareRow(row, 10);
    QList<ChipOption> options;
    // The filter words double as translation keys: "today" becomes "ct.today", while "all" uses
    // the common label. A new word needs a label under "ct." and a branch in passes().
    for (const char *value : customer_tasks::kDateFilters) {
        const QString v = QString::fromLatin1(value);
        options.append({v, v == u"all" ? i18n::tr("common.all") : i18n::tr(QStringLiteral("ct.") + v)});
    }
    dateChips_ = new ChipGroup(options, ChipGroup::Mode::choice);
    dateChips_->setObjectName(QStringLiteral("ctDateFilter"));
    for (const ChipOption &option : options) {
        Chip *chip = dateChips_->chip(option.value);
        chip->setObjectName(QStringLiteral("ctDate_") + option.value);
        chip->setAccessibleName(option.label);
    }
    // Selected before the signal is connected, so it can't run refresh() yet: that needs
    // listSlot_, which buildContent() makes only after this row.
    dateChips_->setSelected({dateFilter_});
    connect(dateChips_, &ChipGroup::selectionChanged, this, [this] {
        const QStringList selected = dateChips_->selected();
        // Neither an empty selection nor the filter already in force changes anything, so the list
        // isn't rebuilt for them.
        if (selected.isEmpty() || selected.front() == dateFilter_)
            return;
        dateFilter_ = selected.front();
        refresh();
    });
    line->addWidget(dateChips_);

    channelButton_ = new QToolButton;
    channelButton_->setObjectName(QStringLiteral("ctChannelFilter"));
    channelButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click anywhere on the button opens the menu; the button has no action of its own.
    channelButton_->setPopupMode(QToolButton::InstantPopup);
    channelButton_->setToolTip(ui::plainToolTip(i18n::tr("contacts.channel")));
    channelButton_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 15px; "
                                                 "padding: 4px 12px; }")
                                      .arg(theme::css(T::border)));
    // QToolButton::setMenu() doesn't take ownership, so the button is made the menu's parent and
    // deletes it.
    auto *menu = new QMenu(channelButton_);
    menu->setObjectName(QStringLiteral("ctChannelMenu"));
    const auto addChoice = [this, menu](const QString &label, const QString &value) {
        QAction *choice = menu->addAction(label);
        choice->setData(value);
        connect(choice, &QAction::triggered, this, [this, value] {
            // The entry for all channels carries an empty value, which becomes no filter here;
            // passes() would otherwise look for actions whose channel is empty.
            channelFilter_ = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
            updateChannelButton();
            refresh();
        });
    };
    addChoice(i18n::tr("common.all"), QString());
    for (const QString &channel : ScheduledActionFormSheet::channels())
        addChoice(schedule_calendar::channelLabel(channel), channel);
    channelButton_->setMenu(menu);
    updateChannelButton();
    line->addWidget(channelButton_);
    line->addStretch(1);
    return row;
}

// Has to run after each change of channelFilter_, as the button's text, accessible name and icon
// are the only signs of the filter in force.
void CustomerTasksScreen::updateChannelButton()
{
    const QString label = channelFilter_ ? schedule_calendar::channelLabel(*channelFilter_) : i18n::tr("contacts.channel");
    channelButton_->setText(label);
    channelButton_->setAccessibleName(label);
    channelButton_->setIcon(icons::icon(
        channelFilter_ ? schedule_calendar::channelIcon(*channelFilter_) : QStringLiteral("filter_list"), &T::muted));
}

QWidget *CustomerTasksScreen::statsRow() const
{
    // Read once for the whole pass, so that midnight during the loop can't split the counts
    // between two days.
    const QDateTime at = now();
    int today = 0;
    int overdue = 0;
    int upcoming = 0;
    // Counts the area's whole list, whatever the filters say. Actions without a bucket count only
    // in the total: two today, one overdue, one upcoming and one finished last week give a total
    // of 5, while the other cards add up to 4.
    for (const ActionPtr &action : area_->actions()) {
        switch (customer_tasks::bucketOf(*action, at)) {
        case Bucket::today: ++today; break;
        case Bucket::overdue: ++overdue; break;
        case Bucket::upcoming: ++upcoming; break;
        case Bucket::none: break;
        }
    }
    auto *row = new StatCardsRow({
        {i18n::tr("ct.total"), QString::number(area_->actions().size()), QStringLiteral("event_note"), T::accent},
        {i18n::tr("ct.today"), QString::number(today), QStringLiteral("today"), palette::green},
        {i18n::tr("ct.overdue"), QString::number(overdue), QStringLiteral("warning_amber"), palette::red},
        {i18n::tr("ct.upcoming"), QString::number(upcoming), QStringLiteral("upcoming"), palette::amber},
    });
    row->setObjectName(QStringLiteral("ctStats"));
    return row;
}

// The calendar also takes all actions; the channel and date filters narrow only the list below it.
QList<CalEvent> CustomerTasksScreen::events() const
{
    QList<CalEvent> events;
    scheduled_action_view::appendCalendarEvents(events, area_->actions(), now());
    return events;
}

// Keeps the area's order and judges every action by the same moment.
QList<CustomerTasksScreen::ActionPtr> CustomerTasksScreen::filtered() const
{
    const QDateTime at = now();
    QList<ActionPtr> shown;
    for (const ActionPtr &action : area_->actions()) {
        if (customer_tasks::passes(*action, channelFilter_, dateFilter_, at))
            shown.append(action);
    }
    return shown;
}

void CustomerTasksScreen::refresh()
{
    // The old parts may hold the control being clicked: hide them now, delete them later.
    for (QWidget *old : {stats_, list_}) {
        // Both are null on the first run. Hiding also takes the old part out of the layout's
        // space, so old and new don't appear together until the event loop deletes the old one.
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    stats_ = statsRow();
    statsSlot_->addWidget(stats_);
    calendar_->setEvents(events());

    const QList<ActionPtr> shown = filtered();
    // The same message serves an empty area and filters that nothing passes.
    if (shown.isEmpty()) {
        QLabel *none = plainLabel(i18n::tr("ct.none"), 14);
        none->setObjectName(QStringLiteral("ctNone"));
        none->setAlignment(Qt::AlignCenter);
        none->setProperty("kind", QStringLiteral("muted"));
        none->setContentsMargins(0, 24, 0, 24);
        list_ = none;
    } else if (wide_) {
        list_ = table(shown);
    } else {
        list_ = new QWidget;
        list_->setObjectName(QStringLiteral("ctTiles"));
        auto *column = ui::bareColumn(list_, 8);
        for (const ActionPtr &action : shown)
            column->addWidget(tile(action));
    }
    listSlot_->addWidget(list_);
}

// Header and rows are separate widgets with separate layouts; their columns line up only because
// both use rowLayout(), the same weights and kActionsWidth.
QWidget *CustomerTasksScreen::table(const QList<ActionPtr> &items)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("ctTable"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::bareColumn(card);

    auto *header = new QWidget;
    QHBoxLayout *line = rowLayout(header);
    // The weights have to match those in tableRow(), in the same order. They add up to 19, so with
    // 950 pixels left beside the actions column and the spacing, the title gets 200, the customer
    // 150 and the channel 100. The 0 marks the column of fixed width.
    const QList<std::pair<QString, int>> heads{
        {i18n::tr("tasks.title"), 4}, {i18n::tr("ct.customer"), 3}, {i18n::tr("contacts.channel"), 2},
        {i18n::tr("ct.scheduledAt"), 3}, {i18n::tr(QStringLiteral("a2.createdAt")), 3},
        {i18n::tr("ct.notify"), 2}, {i18n::tr("common.status"), 2}, {i18n::tr("common.actions"), 0}};
    for (const auto &[text, flex] : heads) {
        ElidedLabel *head = lineLabel(text.toUpper(), 11.5, QFont::Bold);
        head->setStyleSheet(colorRule(T::muted));
        if (flex == 0) {
            head->setFixedWidth(kActionsWidth);
            line->addWidget(head);
        } else {
            addCell(line, head, flex);
        }
    }
    column->addWidget(header);
    column->addWidget(makeDivider());
    // Every second row is shaded, starting with the one at index 1, so the first row stays plain
    // under the header.
    for (qsizetype i = 0; i < items.size(); ++i)
        column->addWidget(tableRow(items.at(i), i % 2 == 1));
    return card;
}

QWidget *CustomerTasksScreen::tableRow(const ActionPtr &action, bool shaded)
{
    // One moment is used for both the date badge and the red date, so the two can't disagree
    // within a row.
    const QDateTime at = now();
    const Bucket bucket = customer_tasks::bucketOf(*action, at);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("ctRow"));
    row->setAccessibleName(scheduled_action_view::rowName(*action));
    if (shaded) {
        // Asks Qt to paint the style sheet's background on this bare container; the selector by
        // name keeps the tint off the cells.
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("QWidget#ctRow { background: %1; }").arg(theme::css(theme::withOpacity(T::text, 0.03))));
    }
    QHBoxLayout *line = rowLayout(row);

    auto *titleCell = new QWidget;
    auto *titles = ui::bareColumn(titleCell, 1);
    ElidedLabel *title = lineLabel(scheduled_action_view::title(*action), 13.5, QFont::Medium);
    title->setObjectName(QStringLiteral("ctRowTitle"));
    titles->addWidget(title);
    if (!action->body.isEmpty()) {
        ElidedLabel *body = lineLabel(action->body, 12);
        body->setStyleSheet(colorRule(T::muted));
        titles->addWidget(body);
    }
    addCell(line, titleCell, 4);
    addCell(line, lineLabel(action->contactName.isEmpty() ? i18n::kDash : action->contactName, 13), 3);
    addCell(line, channelBadge(action->channel), 2);
    ElidedLabel *scheduled = lineLabel(shortTime(action->scheduledAt), 13);
    scheduled->setObjectName(QStringLiteral("ctRowScheduled"));
    if (bucket == Bucket::overdue)
        scheduled->setStyleSheet(colorRule(palette::red));
    addCell(line, scheduled, 3);
    addCell(line, lineLabel(shortTime(action->createdAt), 13), 3);
    QWidget *notify = notifyBadge(*action);
    // Every cell has to be filled, even without a badge, or the columns after it would move one
    // place to the left of their headings.
    addCell(line, notify ? notify : lineLabel(i18n::kDash, 13), 2);
    addCell(line, dateStatusBadge(bucket), 2);

    auto *actions = new QWidget;
    // Fixed to the header's width even when edit or delete is missing, so the other columns keep
    // their widths whatever the user may do.
    actions->setFixedWidth(kActionsWidth);
    auto *buttons = ui::bareRow(actions);
    const QString rowTitle = scheduled_action_view::rowName(*action);
    auto *view = new ActionIconBtn(QStringLiteral("visibility"), QColor::fromRgb(0x14B8A6),
                                   [this, action] { showDetail(action); }, i18n::tr("common.view"), rowTitle);
    view->setObjectName(QStringLiteral("ctRowView"));
    buttons->addWidget(view);
    if (can("customer_tasks.edit")) {
        // The form gets a copy of the action, so typing in it doesn't alter the action the list
        // shows.
        auto *edit = new ActionIconBtn(QStringLiteral("edit"), T::accent,
                                       [this, action] { start(openForm(*action), "edit customer task"); },
                                       i18n::tr("common.edit"), rowTitle);
        edit->setObjectName(QStringLiteral("ctRowEdit"));
        buttons->addWidget(edit);
    }
    if (can("customer_tasks.delete")) {
        auto *del = new ActionIconBtn(QStringLiteral("delete"), palette::red,
                                      [this, action] { start(deleteAction(action), "delete customer task"); },
                                      i18n::tr("common.delete"), rowTitle);
        del->setObjectName(QStringLiteral("ctRowDelete"));
        buttons->addWidget(del);
    }
    buttons->addStretch(1);
    line->addWidget(actions);
    // A click on the row opens the same sheet as the view button.
    connect(HoverFeedback::attach(row), &HoverFeedback::clicked, this, [this, action] { showDetail(action); });
    return row;
}

QWidget *CustomerTasksScreen::tile(const ActionPtr &action)
{
    const bool late = action->isOverdue(now());
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("ctTile"));
    card->setProperty("kind", QStringLiteral("card"));
    card->setAccessibleName(scheduled_action_view::rowName(*action));
    auto *row = ui::paddedRow(card, {12, 10, 8, 10}, 12);

    auto *leading = new QWidget;
    leading->setFixedSize(40, 40);
    // Circle and dot are placed by hand, without a layout, so that the dot can lie over the
    // circle. A radius of 20 on a 40 pixel square makes the circle; the dot of 10 pixels at x 30
    // ends flush with its right edge.
    auto *circle = new QLabel(leading);
    circle->setGeometry(0, 0, 40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(icons::icon(schedule_calendar::channelIcon(action->channel), palette::amber).pixmap(20, 20));
    circle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 20px;").arg(theme::css(theme::withOpacity(palette::amber, 0.14))));
    if (!action->isRead) {
        auto *dot = new QWidget(leading);
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setGeometry(30, 0, 10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(theme::css(T::accent)));
    }
    row->addWidget(leading);

    // Collects only what is known, so the separator never stands beside an empty part. An action
    // without contact or time that notifies two workers shows the channel, the separator and the
    // notify label with ": 2".
    QStringList parts;
    if (!action->contactName.isEmpty())
        parts.append(action->contactName);
    parts.append(schedule_calendar::channelLabel(action->channel));
    if (action->scheduledAt)
        parts.append(i18n::fmtShortDateTime(*action->scheduledAt));
    if (action->notifyAllWorkers)
        parts.append(i18n::tr("ct.notifyAll"));
    else if (!action->notifyWorkerIds.isEmpty())
        parts.append(i18n::tr("ct.notify") + QStringLiteral(": ") + QString::number(action->notifyWorkerIds.size()));
    auto *texts = ui::columnIn(row, 2, 1);
    ElidedLabel *title = lineLabel(scheduled_action_view::title(*action), 14, QFont::Medium);
    title->setObjectName(QStringLiteral("ctTileTitle"));
    texts->addWidget(title);
    ElidedLabel *subtitle = lineLabel(parts.join(QStringLiteral(" · ")), 12);
    subtitle->setObjectName(QStringLiteral("ctTileSubtitle"));
    subtitle->setStyleSheet(colorRule(late ? palette::red : T::muted));
    texts->addWidget(subtitle);
    row->addWidget(entity_list::makePill(entity_list::statusPill(action->status)));

    const bool canEdit = can("customer_tasks.edit");
    const bool canDelete = can("customer_tasks.delete");
    // The menu button is made only when at least one of the three entries below will be in it, so
    // it never opens an empty menu.
    if (canEdit || canDelete || !action->isDone()) {
        auto *more = new QToolButton;
        more->setObjectName(QStringLiteral("ctTileMenu"));
        more->setIcon(icons::icon(QStringLiteral("more_vert"), &T::muted));
        more->setAccessibleName(ui::rowActionName(i18n::tr("common.actions"), scheduled_action_view::rowName(*action)));
        more->setPopupMode(QToolButton::InstantPopup);
        // The button is the parent, so the menu goes with the tile when refresh() replaces the
        // list.
        auto *menu = new QMenu(more);
        if (!action->isDone())
            connect(menu->addAction(i18n::tr("ct.markComplete")), &QAction::triggered, this,
                    [this, action] { start(setStatus(action), "complete customer task"); });
        if (canEdit)
            connect(menu->addAction(i18n::tr("common.edit")), &QAction::triggered, this,
                    [this, action] { start(openForm(*action), "edit customer task"); });
        if (canDelete)
            connect(menu->addAction(i18n::tr("common.delete")), &QAction::triggered, this,
                    [this, action] { start(deleteAction(action), "delete customer task"); });
        more->setMenu(menu);
        row->addWidget(more);
    }
    connect(HoverFeedback::attach(card, 12), &HoverFeedback::clicked, this, [this, action] { showDetail(action); });
    return card;
}

// ---- Loading -----------------------------------------------------------------------------

void CustomerTasksScreen::requestLoad() { start(load(), "customer tasks"); }

void CustomerTasksScreen::showState()
{
    // The status view chooses between loading, error and content from these two values, so this
    // has to run after each change in the area.
    stack_->present(area_->isLoading(), area_->error());
}

// Hands back the area's own task instead of wrapping it; the results arrive through the changed
// signal.
QCoro::Task<> CustomerTasksScreen::load() { return area_->load(); }

// ---- Row actions --------------------------------------------------------------------------

void CustomerTasksScreen::showDetail(const ActionPtr &action) { start(detailSheet(action), "customer task sheet"); }

// Takes the action by value, since the coroutine goes on after the click handler's reference has
// ended.
QCoro::Task<> CustomerTasksScreen::detailSheet(ActionPtr action)
{
    QPointer self(this);
    // Started on its own and not awaited, so the sheet opens without waiting for the reply.
    markRead(action);
    // The sheet works on a copy, with permissions and time read once, so it stays consistent while
    // it is open even if the list is loaded again.
    const ScheduledAction shown = *action;
    const bool canEdit = can("customer_tasks.edit");
    const bool canDelete = can("customer_tasks.delete");
    const QDateTime at = now();
    const responsive::ContentBuilder build = [shown, at, canEdit, canDelete](QWidget *parent) {
        return buildDetailSheet(parent, shown, at, canEdit, canDelete);
    };
    const std::optional<QString> choice = co_await responsive::showAppModal<QString>(this, build);
    // No choice means that the sheet was closed without a button. If the page itself is gone, the
    // follow-up steps would use a destroyed screen.
    if (!self || !choice)
        co_return;
    if (*choice == u"complete")
        co_await setStatus(action);
    else if (*choice == u"edit")
        co_await openForm(*action);
    else if (*choice == u"delete")
        co_await deleteAction(action);
}

// An action already read causes no request, however often its sheet is opened.
void CustomerTasksScreen::markRead(const ActionPtr &action)
{
    if (action->isRead)
        return;
    start(sendRead(action), "mark customer task read");
}

QCoro::Task<> CustomerTasksScreen::sendRead(ActionPtr action)
{
    QPointer self(this);
    // The area answers with a text when the change was refused and with nothing when it went
    // through. The text is shown only if the page still exists, as the snack bar needs it as its
    // context.
    const std::optional<QString> refusal = co_await area_->markRead(std::move(action));
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

// Completing is the only status change made here. The list isn't reloaded from this method; it
// follows the area's changed signal.
QCoro::Task<> CustomerTasksScreen::setStatus(ActionPtr action)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->complete(std::move(action));
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> CustomerTasksScreen::deleteAction(ActionPtr action)
{
    QPointer self(this);
    // The action's own title is the message of the confirmation, so the user sees which one is
    // meant; the question itself is the dialog's title.
    const QString message = scheduled_action_view::title(*action);
    const std::optional<QString> title = i18n::tr("ct.deleteTitle");
    // The deletion goes by id, taken before the dialog opens, so it stays tied to this action
    // while the user decides.
    const qint64 id = action->id;
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &ScheduledActionsArea::remove, id);
    co_await app_dialog::confirmedDelete(this, message, remove, title);
}

// No item opens the form for a new action, a given one for editing that copy. The list is loaded
// again only when the form reports a save, so cancelling costs no request.
QCoro::Task<> CustomerTasksScreen::openForm(std::optional<ScheduledAction> item)
{
    QPointer self(this);
    const bool saved = co_await scheduled_action_form::open(this, std::move(item));
    if (self && saved)
        requestLoad();
}
