#pragma once
// Internal tasks and customer tasks (follow-ups scheduled for a contact).

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// An internal task.
struct TaskItem {
    qint64 id = 0;
    QString title;
    std::optional<QString> description;
    QString priority;
    QString status;
    std::optional<QDateTime> dueDate;
    std::optional<qint64> assignedTo;
    QString assignedName;
    QString creatorName;
    std::optional<QString> relatedEntityType;
    std::optional<QDateTime> reminderAt;
    std::optional<qint64> notifyBell;
    std::optional<qint64> notifySms;
    std::optional<qint64> notifyEmail;
    std::optional<QDateTime> createdAt;

    static TaskItem fromJson(const Json &object);
    // A task as the screens show and edit it: its times in local time.
    static TaskItem fromServer(const Json &object);
    bool isOpen() const;
    // After these statuses a task only opens for viewing.
    bool isReadOnly() const;
    bool isOverdue(const QDateTime &now = QDateTime::currentDateTime()) const;
};

// One task as its read-only view shows it: the server's copy of the task,
// the list row where that copy lacks a value.
struct TaskDetail {
    QString title;
    QString description;
    QString priority;
    QString status;
    std::optional<QDateTime> dueDate;
    QString assignedName;
    QString creatorName;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> reminderAt;
    // A channel is on unless the server's copy says 0.
    bool notifyBell = true;
    bool notifySms = true;
    bool notifyEmail = true;
    std::optional<QDateTime> completedAt;

    // `copy` is an empty object when it could not be read.
    static TaskDetail of(const TaskItem &row, const Json &copy);
};

// What the task form edits, taken from the task (or the defaults of a new one).
struct TaskDraft {
    std::optional<qint64> id;                  // none: a new task
    QString title;
    QString description;
    QString priority = QStringLiteral("medium");
    QString status = QStringLiteral("pending");
    std::optional<qint64> assignedTo;
    std::optional<QDateTime> dueDate;          // local time
    bool hadDueDate = false;                   // the stored task had one: clearing it is sent
    std::optional<QDateTime> reminderAt;       // local time
    QString relatedType = QStringLiteral("none");
    bool notifyBell = true;
    bool notifySms = true;
    bool notifyEmail = true;

    static TaskDraft from(const std::optional<TaskItem> &task);
    // The create or update body of a draft whose title is not blank.
    Json toJson() const;
};

// A customer task: a follow-up communication scheduled for a contact.
struct ScheduledAction {
    qint64 id = 0;
    QString channel;
    QString messageTitle;
    QString body;
    QString status;
    std::optional<QDateTime> scheduledAt;
    bool isRead = false;
    bool notifyAllWorkers = false;
    QList<qint64> notifyWorkerIds;
    QString contactName;
    QString userName;
    std::optional<QDateTime> createdAt;

    static ScheduledAction fromJson(const Json &object);
    bool isDone() const;
    // Overdue once the local day of its time has ended.
    bool isOverdue(const QDateTime &now = QDateTime::currentDateTime()) const;

private:
    static QList<qint64> parseIds(const Json &value);
};
