/*
 * Builds the read-only sheet for one task and shows it as a modal. rows() first turns the
 * TaskDetail into pairs of label key and text, with a dash for an empty value; show() then hands
 * these and the title to a builder, which lays them out through sheet(). The task is not read
 * again while the sheet is open, so it keeps showing the state it was opened with.
 */
#include "screens/tasks/task_view_sheet.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/detail_rows.h"
#include "ui/plain_label.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kLabelWidth = 150;
constexpr int kSidePadding = 22;


// An unset time becomes an empty string, which rows() then turns into the dash.
QString timeText(const std::optional<QDateTime> &value) { return value ? i18n::fmtDateTime(*value) : QString(); }

QWidget *sheet(QWidget *parent, const QString &title, const QList<task_view_sheet::Row> &rows)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("taskViewSheet"));
    auto *column = ui::paddedColumn(box, {kSidePadding, 20, kSidePadding, 18}, 8);
    auto *head = ui::rowIn(column);
    QLabel *name = wrappedLabel(title, 16, QFont::Bold);
    name->setObjectName(QStringLiteral("taskViewTitle"));
    head->addWidget(name, 1);
    auto *close = new QPushButton(i18n::tr(QStringLiteral("common.close")));
    close->setObjectName(QStringLiteral("taskViewClose"));
    close->setAccessibleName(close->text());
    close->setProperty("variant", QStringLiteral("outlined"));
    // The box is the context object as well as the capture, so the connection ends with the sheet
    // and the lambda cannot run on a deleted box.
    QObject::connect(close, &QPushButton::clicked, box, [box] { responsive::maybePop(box); });
    head->addWidget(close);
    ModalRoute::clearCloseCorner(head, kSidePadding);
    column->addWidget(makeDivider());
    for (const task_view_sheet::Row &row : rows) {
        QLabel *value = ui::addDetailRow(column, i18n::tr(row.labelKey), row.value, kLabelWidth);
        value->setObjectName(QStringLiteral("taskViewValue"));
        value->setAccessibleName(row.labelKey);
    }
    return box;
}

} // namespace

namespace task_view_sheet {

QString channelLabels(bool bell, bool sms, bool email)
{
    // Labels are appended in a fixed order, so bell and e-mail without SMS give the bell label, a
    // comma and the e-mail label.
    QStringList on;
    if (bell)
        on.append(i18n::tr(QStringLiteral("a2.notifyBell")));
    if (sms)
        on.append(i18n::tr(QStringLiteral("a2.notifySms")));
    if (email)
        on.append(i18n::tr(QStringLiteral("a2.notifyEmail")));
    return on.isEmpty() ? i18n::tr(QStringLiteral("a2.notifyOff")) : on.join(QStringLiteral(", "));
}

QList<Row> rows(const TaskDetail &task)
{
    QList<Row> shown;
    const auto add = [&shown](const char *key, const QString &value) {
        shown.append({QString::fromLatin1(key), value.isEmpty() ? i18n::kDash : value});
    };
    // An empty description gets no row at all, whereas an empty assignee or an unset due date
    // keeps its row with a dash.
    if (!task.description.isEmpty())
        add("tasks.description", task.description);
    add("tasks.priority", i18n::codeLabel(QStringLiteral("priority."), task.priority));
    add("common.status", i18n::codeLabel(QStringLiteral("status."), task.status));
    add("tasks.dueDate", timeText(task.dueDate));
    add("contacts.assignedTo", task.assignedName);
    add("a2.creator", task.creatorName);
    add("a2.createdAt", timeText(task.createdAt));
    // The two reminder rows appear together or not at all; a reminder with every channel off still
    // gets a channel row, reading "a2.notifyOff".
    if (task.reminderAt) {
        add("tasks.reminder", timeText(task.reminderAt));
        add("a2.notifyChannels", channelLabels(task.notifyBell, task.notifySms, task.notifyEmail));
    }
    if (task.completedAt)
        add("a2.completedAt", timeText(task.completedAt));
    return shown;
}

QCoro::Task<> show(QWidget *context, TaskDetail task)
{
    const QString title = task.title;
    const QList<Row> shown = rows(task);
    const responsive::ContentBuilder build = [title, shown](QWidget *parent) { return sheet(parent, title, shown); };
    const responsive::AppModalOptions options;
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace task_view_sheet
