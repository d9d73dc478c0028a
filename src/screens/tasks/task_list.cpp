#include "screens/tasks/task_list.h"

#include "i18n/i18n.h"
#include "screens/dashboard.h"
#include "screens/tasks/task_item.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "widgets/action_icon_btn.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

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

void strike(QWidget *label)
{
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
}

// A row or tile that opens its task when clicked anywhere but on its controls.
class TaskRow final : public QFrame
{
public:
    TaskRow(const QString &name, const TaskItem &task, int index, std::function<void(const TaskItem &)> open)
        : task_(task), open_(std::move(open))
    {
        setObjectName(name);
        setAccessibleName(task.title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        const QColor fill = index % 2 == 0 ? T::card : theme::withOpacity(T::field, 0.5);
        setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(name, theme::css(fill)));
    }

protected:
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

QString subtitle(const TaskItem &task, const QDateTime &now, bool showStatus)
{
    QStringList parts;
    if (!task.assignedName.isEmpty())
        parts.append(task.assignedName);
    if (task.dueDate)
        parts.append(i18n::tr(QStringLiteral("tasks.due")) + QLatin1Char(' ') + i18n::fmtDate(*task.dueDate));
    if (task.isOverdue(now)) {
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
    if (!task.reminderAt)
        return on;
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
    return T::muted;
}

} // namespace task_list

TaskList::TaskList(TaskRowActions actions, QWidget *parent) : QScrollArea(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("taskList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TaskList::checkLoader);
    rebuild();
}

void TaskList::present(TaskListBody body)
{
    body_ = std::move(body);
    rebuild();
}

void TaskList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if ((viewport()->width() >= task_list::kTableWidth) != table_)
        rebuild();
    checkLoader();
}

void TaskList::rebuild()
{
    table_ = viewport()->width() >= task_list::kTableWidth;
    const int scrolled = verticalScrollBar()->value();
    rows_ = new QWidget;
    rows_->setObjectName(QStringLiteral("taskRows"));
    rowLayout_ = new QVBoxLayout(rows_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    loader_ = nullptr;
    if (body_.tasks.isEmpty() && !body_.loading && !body_.hasMore) {
        auto *none = new QLabel(i18n::tr(QStringLiteral("tasks.none")));
        none->setObjectName(QStringLiteral("tasksNone"));
        none->setTextFormat(Qt::PlainText);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
        rowLayout_->addSpacing(40);
        rowLayout_->addWidget(none);
    } else {
        if (table_)
            rowLayout_->addWidget(header());
        for (qsizetype i = 0; i < body_.tasks.size(); ++i)
            rowLayout_->addWidget(table_ ? tableRow(body_.tasks.at(i), int(i)) : tile(body_.tasks.at(i), int(i)));
        if (body_.hasMore)
            rowLayout_->addWidget(loaderRow());
    }
    rowLayout_->addStretch(1);
    // The old rows may hold the control whose click led here.
    if (QWidget *old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(rows_);
    // Once the new rows are laid out: back where the reader was, then the loader check.
    QTimer::singleShot(0, this, [this, scrolled] {
        verticalScrollBar()->setValue(scrolled);
        checkLoader();
    });
}

// Building the loader row asks for the next page once it is in view; after a
// failure it waits for its retry button instead of asking again at once.
void TaskList::checkLoader()
{
    if (!loader_ || body_.failed || !loader_->isVisible())
        return;
    const QRect shown(loader_->mapTo(viewport(), QPoint(0, 0)), loader_->size());
    if (shown.intersects(viewport()->rect()))
        Q_EMIT moreWanted();
}

QWidget *TaskList::loaderRow()
{
    loader_ = new QWidget;
    loader_->setObjectName(QStringLiteral("taskLoader"));
    auto *row = new QHBoxLayout(loader_);
    row->setContentsMargins(0, 12, 0, 12);
    if (body_.failed) {
        auto *retry = new QPushButton(i18n::tr(QStringLiteral("common.retry")));
        retry->setObjectName(QStringLiteral("taskLoaderRetry"));
        retry->setAccessibleName(retry->text());
        retry->setProperty("variant", QStringLiteral("outlined"));
        connect(retry, &QPushButton::clicked, this, &TaskList::moreWanted);
        row->addWidget(retry, 0, Qt::AlignCenter);
    } else {
        row->addWidget(new ProgressSpinner(24), 0, Qt::AlignCenter);
    }
    return loader_;
}

QWidget *TaskList::header() const
{
    auto *head = new QFrame;
    head->setObjectName(QStringLiteral("taskHeader"));
    head->setAttribute(Qt::WA_StyledBackground);
    head->setStyleSheet(QStringLiteral("QFrame#taskHeader { background: %1; }").arg(theme::css(T::field)));
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addSpacing(28);
    const QList<std::pair<const char *, int>> columns = {
        {"tasks.title", 4},    {"tasks.priority", 2},   {"common.status", 2}, {"tasks.dueDate", 2},
        {"a2.createdAt", 2},   {"tasks.assignedTo", 2}, {"tasks.creator", 2}, {"common.actions", 2}};
    for (const auto &[key, flex] : columns) {
        ElidedLabel *label = elidedLine(i18n::tr(key).toUpper(), 11, T::muted, QFont::Bold);
        label->setObjectName(QStringLiteral("taskHeaderCell"));
        row->addWidget(label, flex);
    }
    return head;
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
    connect(box, &QCheckBox::clicked, box, [setStatus, task](bool on) {
        setStatus(task, on ? QStringLiteral("completed") : QStringLiteral("pending"));
    });
    return box;
}

QWidget *TaskList::channelIcons(const TaskItem &task) const
{
    const QStringList on = task_list::channels(task);
    if (on.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("taskChannels"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(3);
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
    button->setAccessibleName(i18n::tr(QStringLiteral("common.actions")));
    button->setAutoRaise(true);
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("taskMenuPopup"));
    const auto add = [menu](const char *name, const QString &text, std::function<void()> run) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, std::move(run));
    };
    const TaskRowActions a = actions_;
    if (opensForViewing(task))
        add("view", i18n::tr("a2.viewTask"), [a, task] { a.view(task); });
    if (body_.canEdit) {
        add("edit", i18n::tr("common.edit"), [a, task] { a.edit(task); });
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
            [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

QWidget *TaskList::actionButtons(const TaskItem &task) const
{
    auto *box = new QWidget;
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const TaskRowActions a = actions_;
    const auto add = [row](const char *name, const char *icon, const QColor &color, const QString &tip,
                           std::function<void()> run) {
        auto *button = new ActionIconBtn(QString::fromLatin1(icon), color, std::move(run), tip);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(tip);
        row->addWidget(button);
    };
    if (opensForViewing(task))
        add("taskActionView", "visibility", kTeal, i18n::tr("a2.viewTask"), [a, task] { a.view(task); });
    else
        add("taskActionComplete", "check_circle", palette::green, statusText(QStringLiteral("completed")),
            [a, task] { a.setStatus(task, QStringLiteral("completed")); });
    if (body_.canEdit)
        add("taskActionEdit", "edit", T::accent, i18n::tr("common.edit"), [a, task] { a.edit(task); });
    if (body_.canDelete)
        add("taskActionDelete", "delete", palette::red, i18n::tr("common.delete"), [a, task] { a.remove(task); });
    row->addStretch(1);
    return box;
}

// A finished task, or any task for a user who may not change it, opens read-only.
bool TaskList::opensForViewing(const TaskItem &task) const
{
    return task_item::isReadOnly(task) || !body_.canEdit;
}

QWidget *TaskList::tableRow(const TaskItem &task, int index) const
{
    auto *frame = new TaskRow(QStringLiteral("taskRow"), task, index, actions_.open);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(doneBox(task));

    const bool done = task.status == u"completed";
    const bool overdue = task.isOverdue(body_.now);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    ElidedLabel *title = elidedLine(task.title, 13.5, T::text, QFont::DemiBold);
    title->setObjectName(QStringLiteral("taskTitle"));
    if (done)
        strike(title);
    titles->addWidget(title);
    if (task.description && !task.description->isEmpty())
        titles->addWidget(elidedLine(*task.description, 12, T::muted));
    row->addLayout(titles, 4);

    const auto cell = [row](QWidget *content) {
        auto *box = new QWidget;
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *inside = new QHBoxLayout(box);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(content);
        inside->addStretch(1);
        row->addWidget(box, 2);
    };
    cell(new PriorityChip(task.priority));
    auto *pill = new Pill(statusText(task.status), task_list::statusColor(task.status), true);
    pill->setObjectName(QStringLiteral("taskStatus"));
    cell(pill);
    const QColor ink = overdue ? palette::red : T::text;
    const auto text = [&](const char *name, const QString &value) {
        ElidedLabel *label = elidedLine(value.isEmpty() ? entity_list::kDash : value, 12.5, ink);
        label->setObjectName(QString::fromLatin1(name));
        row->addWidget(label, 2);
    };
    text("taskDue", task.dueDate ? i18n::fmtDate(*task.dueDate) : QString());
    text("taskCreated", task.createdAt ? i18n::fmtDate(*task.createdAt) : QString());
    text("taskAssignee", task.assignedName);
    text("taskCreator", task.creatorName);
    row->addWidget(actionButtons(task), 2);
    return frame;
}

QWidget *TaskList::tile(const TaskItem &task, int index) const
{
    auto *frame = new TaskRow(QStringLiteral("taskTile"), task, index, actions_.open);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(doneBox(task));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(0);
    ElidedLabel *title = elidedLine(task.title, 14, T::text, QFont::Medium);
    title->setObjectName(QStringLiteral("taskTitle"));
    if (task.status == u"completed")
        strike(title);
    titleLine->addWidget(title, 1);
    if (QWidget *icons = channelIcons(task))
        titleLine->addWidget(icons);
    texts->addLayout(titleLine);
    const QColor subColor = task.isOverdue(body_.now) ? palette::red : T::muted;
    ElidedLabel *sub = elidedLine(task_list::subtitle(task, body_.now, body_.showStatus), 12, subColor);
    sub->setObjectName(QStringLiteral("taskSubtitle"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    row->addWidget(new PriorityChip(task.priority));
    row->addWidget(menuButton(task));
    return frame;
}
