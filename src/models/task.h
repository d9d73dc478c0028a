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
    bool isOpen() const;
    bool isOverdue(const QDateTime &now = QDateTime::currentDateTime()) const;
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
