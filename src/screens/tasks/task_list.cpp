/*
 * Displays tasks as a table or, when narrow, as tiles, and passes the user's actions to the
 * callbacks in TaskRowActions. present() stores a whole TaskListBody, configures the one table
 * again and remakes the loader row; columns() and the tile builders take rights and the current
 * time from that body. Paging is a loop with the owner: a loader row in view makes checkLoader()
 * emit moreWanted, and a new body passed to present() leads to another check. The functions in
 * task_list work out texts, channels and colours from a task alone, without touching a widget.
 */
#include "screens/tasks/task_list.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "widgets/entity_list.h"
#include "widgets/priority_chip.h"
#include "widgets/responsive_table.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

const QColor kTeal = QColor::fromRgb(0x14B8A6);
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

QString statusText(const QString &status) { return i18n::codeLabel(QStringLiteral("status."), status); }

// Starts from the font the label has at this moment, so size and weight have to be set before the
// call.
void strike(QWidget *label)
{
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
}

// A tile that opens its task when clicked anywhere but on its controls.
class TaskTile final : public QFrame
{
public:
    // The tile keeps its own copy of the task, because a click can come long after the list it was
    // built from has been replaced.
    TaskTile(const TaskItem &task, std::function<void(const TaskItem &)> open) : task_(task), open_(std::move(open))
    {
        setObjectName(QStringLiteral("taskTile"));
        setAccessibleName(task.title);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on the release of the button, and only inside the tile, so a press can still be called
    // off by dragging away. The check box and the menu button handle their own clicks, which
    // therefore do not open the task.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_)
            open_(task_);
    }

private:
    TaskItem task_;
    std::function<void(const TaskItem &)> open_;
};

} // namespace

namespace task_list {

// Adds a part only when there is something to say, so the separator never stands at an end or
// twice in a row. A task with an assignee, no due date and showStatus false gives just the name.
QString subtitle(const TaskItem &task, const QDateTime &now, bool showStatus)
{
    QStringList parts;
    if (!task.assignedName.isEmpty())
        parts.append(task.assignedName);
    if (task.dueDate)
        parts.append(i18n::tr(QStringLiteral("tasks.due")) + QLatin1Char(' ') + i18n::fmtDate(*task.dueDate));
    if (task.isOverdue(now)) {
        // Counts full spans of 24 hours, not calendar days: 47 hours late gives 1, and 23 hours
        // gives 0, which adds no part. The due date is read without a test, so isOverdue() may be
        // true only for a task that has one.
        const qint64 days = task.dueDate->msecsTo(now) / kDayMs;
        if (days >= 1)
            parts.append(QString::number(days) + QLatin1Char(' ') + i18n::tr(QStringLiteral("tasks.daysOverdue")));
    }
    if (showStatus)
        parts.append(statusText(task.status));
    return parts.join(QStringLiteral(" · "));
}

QStringList channels(const TaskItem &task)
{
    QStringList on;
    // Without a reminder time there is nothing to send, so no channel is reported, whatever the
    // flags say.
    if (!task.reminderAt)
        return on;
    // A missing flag counts as switched on: no value and 1 both give true, and only a stored 0
    // gives false.
    const auto flagOn = [](const std::optional<qint64> &flag) { return !flag || *flag != 0; };
    if (flagOn(task.notifyBell))
        on.append(QStringLiteral("bell"));
    if (flagOn(task.notifySms))
        on.append(QStringLiteral("sms"));
    if (flagOn(task.notifyEmail))
        on.append(QStringLiteral("email"));
    return on;
}

QColor statusColor(const QString &status)
{
    if (status == u"pending")
        return palette::amber;
    if (status == u"in_progress")
        return T::accent;
    if (status == u"completed")
        return palette::green;
    if (status == u"rejected")
        return palette::red;
    // Reached by "cancelled" and by any status not named above.
    return T::muted;
}

} // namespace task_list

TaskList::TaskList(TaskRowActions actions, QWidget *parent) : QScrollArea(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("taskList"));
    // Lets the content follow the width of the viewport. The table thus gets the width by which it
    // chooses its layout, and no horizontal scroll bar is needed.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("taskRows"));
    column_ = ui::bareColumn(rows);
    // Built once; a new body re-configures it. It takes the height of its rows
    // and the list scrolls them with the loader row below.
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("taskTable"));
    column_->addWidget(table_);
    none_ = new QLabel(i18n::tr(QStringLiteral("tasks.none")));
    none_->setObjectName(QStringLiteral("tasksNone"));
    none_->setTextFormat(Qt::PlainText);
    none_->setAlignment(Qt::AlignCenter);
    none_->setProperty("kind", QStringLiteral("muted"));
    none_->setContentsMargins(0, 40, 0, 0);
    column_->addWidget(none_);
    // Keeps short content at the top. The loader row is later inserted in front of this stretch.
    column_->addStretch(1);
    setWidget(rows);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TaskList::checkLoader);
    // Runs the normal path once with an empty body, so table and label are set up before the owner
    // presents any data.
    present({});
}

bool TaskList::isTable() const { return !table_->isNarrow(); }

// Replaces the whole state and merges nothing: after a further page has loaded, the body has to
// hold the earlier tasks as well as the new ones.
void TaskList::present(TaskListBody body)
{
    // Stored first, because columns() and the tile builder read their rights and the current time
    // from body_.
    body_ = std::move(body);
    // The "none" text appears only when no task is there and none is to come. While loading, or
    // with more pages open, an empty list is not yet a result.
    const bool none = body_.tasks.isEmpty() && !body_.loading && !body_.hasMore;
    none_->setVisible(none);
    table_->setVisible(!none);

    TableSetup<TaskItem> setup;
    setup.breakpoint = task_list::kTableWidth;
    setup.fitRows = true;
    setup.rows = body_.tasks;
    setup.columns = columns();
    // Called for the narrow layout; the columns above serve the wide one. Both show the same rows,
    // so an action offered in one usually needs its counterpart in the other.
    setup.cardBuilder = [this](const TaskItem &task) { return tile(task); };
    setup.onRowTap = actions_.open;
    table_->configure(std::move(setup));
    placeLoader();
}

void TaskList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A taller window can uncover the loader row without moving the scroll bar, so the scroll
    // signal alone would miss it.
    checkLoader();
}

void TaskList::placeLoader()
{
    // The old row may hold the retry button whose click led here.
    if (loader_) {
        // Hidden at once but deleted later from the event loop; deleting it here could destroy the
        // retry button while its own click is still being handled.
        loader_->hide();
        loader_->deleteLater();
        loader_ = nullptr;
    }
    // The row exists only while there are more pages, with a retry button after a failure and a
    // spinner otherwise.
    if (body_.hasMore) {
        loader_ = new QWidget;
        loader_->setObjectName(QStringLiteral("taskLoader"));
        auto *row = new QHBoxLayout(loader_);
        row->setContentsMargins(0, 12, 0, 12);
        if (body_.failed) {
            auto *retry = new QPushButton(i18n::tr(QStringLiteral("common.retry")));
            retry->setObjectName(QStringLiteral("taskLoaderRetry"));
            retry->setAccessibleName(retry->text());
            retry->setProperty("variant", QStringLiteral("outlined"));
            // The click only forwards the wish as a signal. The button stays until the owner
            // presents a new body.
            connect(retry, &QPushButton::clicked, this, &TaskList::moreWanted);
            row->addWidget(retry, 0, Qt::AlignCenter);
        } else {
            row->addWidget(new ProgressSpinner(24), 0, Qt::AlignCenter);
        }
        // Index 2 lies behind the table at 0 and the "none" label at 1, and before the stretch. A
        // widget added to the column ahead of these has to move this number.
        column_->insertWidget(2, loader_);
    }
    // If the rows do not fill the view, the new loader is visible straight away and no scrolling
    // will ever report it.
    checkLoader();
}

// The loader row asks for the next page once it is in view, checked after the
// layout has settled; after a failure it waits for its retry button instead.
void TaskList::checkLoader()
{
    // Scrolling and resizing call this many times in a row; the flag folds those calls into a
    // single waiting check.
    if (checkQueued_)
        return;
    checkQueued_ = true;
    // The zero timer runs once control is back in the event loop. With the list as its context, it
    // does not fire after the list has been destroyed.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal goes out, because a handler may call present() directly, and
        // that has to be able to queue the next check.
        checkQueued_ = false;
        if (!loader_ || body_.failed || !loader_->isVisible())
            return;
        // The loader's rectangle in viewport coordinates. In a viewport 600 pixels high, a loader
        // starting at 580 overlaps and asks for more, while one starting at 640 waits.
        const QRect shown(loader_->mapTo(viewport(), QPoint(0, 0)), loader_->size());
        if (shown.intersects(viewport()->rect()))
            Q_EMIT moreWanted();
    });
}

// The cell functions are kept by the table and run after this call, so they capture copies of the
// actions, rights and time instead of the list itself. Changed rights therefore reach the cells
// with the next present().
QList<TableColumnDef<TaskItem>> TaskList::columns() const
{
    const TaskRowActions a = actions_;
    const bool canEdit = body_.canEdit;
    const bool canDelete = body_.canDelete;
    const QDateTime now = body_.now;
    const auto readOnly = [canEdit](const TaskItem &task) { return task.isReadOnly() || !canEdit; };
    const auto ink = [now](const TaskItem &task) { return task.isOverdue(now) ? palette::red : T::text; };
    // Used by the date and name columns: an empty value becomes a dash, and an overdue task is
    // written in red in each of them.
    const auto text = [ink](const TaskItem &task, const QString &value) {
        TableCell cell = TableCell::of(value.isEmpty() ? i18n::kDash : value);
        cell.color = ink(task);
        return cell;
    };
    const auto date = [text](const TaskItem &task, const std::optional<QDateTime> &when) {
        return text(task, when ? i18n::fmtDate(*when) : QString());
    };
    // Turns a callback that takes a task into one without arguments by storing copies of both,
    // which is the form a cell action needs.
    const auto bind = [](std::function<void(const TaskItem &)> run, const TaskItem &task) -> std::function<void()> {
        return [run, task] { run(task); };
    };

    QList<TableColumnDef<TaskItem>> cols;
    // The tick that finishes a task or opens it again.
    cols.append({QString(), [a, canEdit](const TaskItem &task) {
                     const bool done = task.status == u"completed";
                     CellAction tick;
                     tick.icon = done ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank");
                     tick.color = done ? T::accent : T::muted;
                     tick.tooltip = done ? i18n::tr(QStringLiteral("tasks.reopen")) : statusText(QStringLiteral("completed"));
                     // Without the right to edit, the tick still shows the state but has no
                     // action. With it, a finished task goes back to pending and any other becomes
                     // completed.
                     if (canEdit)
                         tick.onTap = [a, task, done] { a.setStatus(task, done ? QStringLiteral("pending") : QStringLiteral("completed")); };
                     return TableCell::ofActions({tick});
                 }, false, 44});
    cols.append({i18n::tr("tasks.title").toUpper(), [](const TaskItem &task) {
                     TableCell cell = TableCell::of(task.title);
                     cell.bold = true;
                     cell.struck = task.status == u"completed";
                     cell.detail = task.description.value_or(QString());
                     return cell;
                 }});
    cols.append({i18n::tr("tasks.priority").toUpper(), [](const TaskItem &task) {
                     return TableCell::ofPill({i18n::codeLabel(QStringLiteral("priority."), task.priority),
                                               PriorityChip::colorOf(task.priority), false});
                 }});
    cols.append({i18n::tr("common.status").toUpper(), [](const TaskItem &task) {
                     return TableCell::ofPill({statusText(task.status), task_list::statusColor(task.status), true});
                 }});
    cols.append({i18n::tr("tasks.dueDate").toUpper(), [date](const TaskItem &task) { return date(task, task.dueDate); }});
    cols.append({i18n::tr("a2.createdAt").toUpper(), [date](const TaskItem &task) { return date(task, task.createdAt); }});
    cols.append({i18n::tr("tasks.assignedTo").toUpper(), [text](const TaskItem &task) { return text(task, task.assignedName); }});
    cols.append({i18n::tr("tasks.creator").toUpper(), [text](const TaskItem &task) { return text(task, task.creatorName); }});
    cols.append({i18n::tr("common.actions").toUpper(), [a, canEdit, canDelete, readOnly, bind](const TaskItem &task) {
                     QList<CellAction> actions;
                     // Read-only does not exclude editing. A completed task for a user who may
                     // edit gets view and edit, a pending one gets mark-completed and edit, and a
                     // user without that right gets view in both cases.
                     if (readOnly(task))
                         actions.append({QStringLiteral("visibility"), kTeal, i18n::tr("a2.viewTask"), bind(a.view, task)});
                     else
                         actions.append({QStringLiteral("check_circle"), palette::green, i18n::tr(QStringLiteral("tasks.markCompleted")),
                                         [a, task] { a.setStatus(task, QStringLiteral("completed")); }});
                     if (canEdit)
                         actions.append({QStringLiteral("edit"), T::accent, i18n::tr("common.edit"), bind(a.edit, task)});
                     if (canDelete)
                         actions.append({QStringLiteral("delete"), palette::red, i18n::tr("common.delete"), bind(a.remove, task)});
                     return TableCell::ofActions(actions);
                 }});
    return cols;
}

QWidget *TaskList::doneBox(const TaskItem &task) const
{
    auto *box = new QCheckBox;
    box->setObjectName(QStringLiteral("taskDone"));
    box->setAccessibleName(task.title);
    box->setChecked(task.status == u"completed");
    box->setEnabled(body_.canEdit);
    box->setFixedWidth(28);
    const auto setStatus = actions_.setStatus;
    // clicked comes from the user and not from setChecked() above, so building the box reports
    // nothing. Clearing the tick asks for pending, whatever status the task had before it was
    // completed.
    connect(box, &QCheckBox::clicked, box, [setStatus, task](bool on) {
        setStatus(task, on ? QStringLiteral("completed") : QStringLiteral("pending"));
    });
    return box;
}

// Returns null when no channel is on, so the caller can leave the space out. Otherwise the box has
// no parent until the caller puts it into a layout.
QWidget *TaskList::channelIcons(const TaskItem &task) const
{
    const QStringList on = task_list::channels(task);
    if (on.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("taskChannels"));
    auto *row = ui::paddedRow(box, {4, 0, 0, 0}, 3);
    // The keys must match the names that task_list::channels() returns; value() gives empty
    // strings for an unknown one, and its icon would have neither picture nor label.
    const QHash<QString, std::pair<QString, QString>> look = {
        {QStringLiteral("bell"), {QStringLiteral("notifications"), QStringLiteral("a2.notifyBell")}},
        {QStringLiteral("sms"), {QStringLiteral("sms"), QStringLiteral("a2.notifySms")}},
        {QStringLiteral("email"), {QStringLiteral("mail"), QStringLiteral("a2.notifyEmail")}}};
    for (const QString &channel : on) {
        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("channelIcon_") + channel);
        icon->setPixmap(icons::icon(look.value(channel).first, &T::accent).pixmap(14, 14));
        const QString label = i18n::tr(look.value(channel).second);
        icon->setToolTip(ui::plainToolTip(label));
        icon->setAccessibleName(label);
        row->addWidget(icon);
    }
    return box;
}

QWidget *TaskList::menuButton(const TaskItem &task) const
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("taskMenu"));
    button->setIcon(icons::icon(QStringLiteral("more_vert"), &T::muted));
    button->setAccessibleName(ui::rowActionName(i18n::tr(QStringLiteral("common.actions")), task.title));
    button->setAutoRaise(true);
    // The menu is a child of its button, so it is deleted with the tile.
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("taskMenuPopup"));
    const auto add = [menu](const char *name, const QString &text, std::function<void()> run) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, std::move(run));
    };
    // Each entry copies the callbacks and the task, so a choice does not depend on body_ being
    // unchanged since the menu was built.
    const TaskRowActions a = actions_;
    if (opensForViewing(task))
        add("view", i18n::tr("a2.viewTask"), [a, task] { a.view(task); });
    if (body_.canEdit) {
        add("edit", i18n::tr("common.edit"), [a, task] { a.edit(task); });
        // The status steps depend on the current status: for a user who may edit, a pending task
        // offers "in progress" and a completed one offers reopening, while a cancelled one offers
        // neither.
        if (task.status == u"pending")
            add("progress", i18n::tr("tasks.markInProgress"),
                [a, task] { a.setStatus(task, QStringLiteral("in_progress")); });
        if (task.status == u"completed")
            add("reopen", i18n::tr("tasks.reopen"), [a, task] { a.setStatus(task, QStringLiteral("pending")); });
    }
    if (body_.canDelete)
        add("delete", i18n::tr("common.delete"), [a, task] { a.remove(task); });
    // popup(), not exec(): no nested event loop.
    connect(button, &QToolButton::clicked, menu,
            [button, menu] { ui::popUpUnder(menu, button); });
    return button;
}

// A finished task, or any task for a user who may not change it, opens read-only.
bool TaskList::opensForViewing(const TaskItem &task) const
{
    return task.isReadOnly() || !body_.canEdit;
}

// Builds the narrow form of a row: tick, title with channel icons, subtitle, priority and menu. It
// takes the same task and rights as the table's columns, and the frame itself opens the task.
QWidget *TaskList::tile(const TaskItem &task) const
{
    auto *frame = new TaskTile(task, actions_.open);
    auto *row = ui::paddedRow(frame, {8, 8, 8, 8}, 8);
    row->addWidget(doneBox(task));

    auto *texts = ui::columnIn(row, 2, 1);
    auto *titleLine = ui::rowIn(texts, 0);
    ElidedLabel *title = elidedLine(task.title, 14, T::text, QFont::Medium);
    title->setObjectName(QStringLiteral("taskTitle"));
    if (task.status == u"completed")
        strike(title);
    titleLine->addWidget(title, 1);
    if (QWidget *icons = channelIcons(task))
        titleLine->addWidget(icons);
    // Uses the time from the body, as subtitle() does, so the red colour and the overdue text
    // agree.
    const QColor subColor = task.isOverdue(body_.now) ? palette::red : T::muted;
    ElidedLabel *sub = elidedLine(task_list::subtitle(task, body_.now, body_.showStatus), 12, subColor);
    sub->setObjectName(QStringLiteral("taskSubtitle"));
    texts->addWidget(sub);
    row->addWidget(new PriorityChip(task.priority));
    row->addWidget(menuButton(task));
    return frame;
}
