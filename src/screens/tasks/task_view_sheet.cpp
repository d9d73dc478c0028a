#include "screens/tasks/task_view_sheet.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/detail_rows.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace models;

namespace {

constexpr int kLabelWidth = 150;


// A text of the server's copy, else the list's value.
QString textOr(const Json &detail, const char *key, const QString &fallback)
{
    const Json &value = member(detail, key);
    return value.is_null() ? fallback : asString(value);
}

std::optional<QDateTime> dateOr(const Json &detail, const char *key, const std::optional<QDateTime> &fallback)
{
    const Json &value = member(detail, key);
    return value.is_null() ? fallback : asDate(value);
}

QString timeText(const std::optional<QDateTime> &value) { return value ? i18n::fmtDateTime(*value) : QString(); }

// A channel is on unless the server's copy says 0.
bool channelOn(const Json &detail, const char *key)
{
    const Json &value = member(detail, key);
    return value.is_null() || asInt(value, 1) != 0;
}

QString creatorOf(const TaskItem &task, const Json &detail)
{
    QString name = personName(detail, "creator_first_name", "creator_last_name");
    if (name.isEmpty())
        name = personName(detail, "created_first_name", "created_last_name");
    return name.isEmpty() ? task.creatorName : name;
}

QWidget *sheet(QWidget *parent, const QString &title, const QList<task_view_sheet::Row> &rows)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("taskViewSheet"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    QLabel *name = wrappedLabel(title, 16, QFont::Bold);
    name->setObjectName(QStringLiteral("taskViewTitle"));
    head->addWidget(name, 1);
    auto *close = new QPushButton(i18n::tr(QStringLiteral("common.close")));
    close->setObjectName(QStringLiteral("taskViewClose"));
    close->setAccessibleName(close->text());
    close->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(close, &QPushButton::clicked, box, [box] { responsive::maybePop(box); });
    head->addWidget(close);
    head->addSpacing(24);   // clear of the modal's own close button
    column->addLayout(head);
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
    QStringList on;
    if (bell)
        on.append(i18n::tr(QStringLiteral("a2.notifyBell")));
    if (sms)
        on.append(i18n::tr(QStringLiteral("a2.notifySms")));
    if (email)
        on.append(i18n::tr(QStringLiteral("a2.notifyEmail")));
    return on.isEmpty() ? i18n::tr(QStringLiteral("a2.notifyOff")) : on.join(QStringLiteral(", "));
}

QList<Row> rows(const TaskItem &task, const Json &detail)
{
    const bool read = detail.is_object() && !detail.empty();
    const QString description = textOr(detail, "description", task.description.value_or(QString()));
    const QString assigned =
        read ? personName(detail, "assigned_first_name", "assigned_last_name") : task.assignedName;
    const std::optional<QDateTime> reminder = dateOr(detail, "reminder_at", task.reminderAt);
    const std::optional<QDateTime> completed = asDate(member(detail, "completed_at"));

    QList<Row> shown;
    const auto add = [&shown](const char *key, const QString &value) {
        shown.append({QString::fromLatin1(key), value.isEmpty() ? entity_list::kDash : value});
    };
    if (!description.isEmpty())
        add("tasks.description", description);
    add("tasks.priority", i18n::codeLabel(QStringLiteral("priority."), textOr(detail, "priority", task.priority)));
    add("common.status", i18n::codeLabel(QStringLiteral("status."), textOr(detail, "status", task.status)));
    add("tasks.dueDate", timeText(dateOr(detail, "due_date", task.dueDate)));
    add("contacts.assignedTo", assigned);
    add("a2.creator", creatorOf(task, detail));
    add("a2.createdAt", timeText(dateOr(detail, "created_at", task.createdAt)));
    if (reminder) {
        add("tasks.reminder", timeText(reminder));
        add("a2.notifyChannels", channelLabels(channelOn(detail, "notify_bell"), channelOn(detail, "notify_sms"),
                                               channelOn(detail, "notify_email")));
    }
    if (completed)
        add("a2.completedAt", timeText(completed));
    return shown;
}

QCoro::Task<> show(QWidget *context, TaskItem task, Json detail)
{
    const QString title = textOr(detail, "title", task.title);
    const QList<Row> shown = rows(task, detail);
    const responsive::ContentBuilder build = [title, shown](QWidget *parent) { return sheet(parent, title, shown); };
    const responsive::AppModalOptions options;
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace task_view_sheet
