#pragma once
// The sheet in which a user creates one internal task or edits it: title,
// description, priority, status, due time, assignee, related record kind,
// reminder time and the three reminder channels.

#include "models/models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Chip;

namespace task_form {

// What the sheet edits, taken from the task (or the defaults of a new one).
struct TaskDraft {
    std::optional<qint64> id;                  // none: a new task
    QString title;
    QString description;
    QString priority = QStringLiteral("medium");
    QString status = QStringLiteral("pending");
    std::optional<qint64> assignedTo;
    std::optional<QDateTime> dueDate;          // local time
    std::optional<QDateTime> reminderAt;       // local time
    QString relatedType = QStringLiteral("none");
    bool notifyBell = true;
    bool notifySms = true;
    bool notifyEmail = true;

    static TaskDraft from(const std::optional<TaskItem> &task);
};

// The create or update body of a draft whose title is not blank.
Json body(const TaskDraft &draft);

// A date, then a time of that day, picked over the window of `context`: the
// local date-time with seconds 0, or none when the date picker was cancelled.
// A cancelled time picker gives the picked day at 00:00.
QCoro::Task<std::optional<QDateTime>> pickDateTime(QWidget *context, std::optional<QDateTime> current);

// Opens the sheet in a modal over the window of `context`. True once the
// server has saved the task; false when the sheet was closed without saving.
QCoro::Task<bool> open(QWidget *context, std::optional<TaskItem> task = std::nullopt);

} // namespace task_form

// A date-time field drawn as an outlined box: the value or a hint, a calendar
// icon while empty and a clear button once set. A click picks a new value.
class TaskDateField final : public QWidget
{
    Q_OBJECT
public:
    TaskDateField(const QString &objectName, const QString &label, std::optional<QDateTime> value,
                  QWidget *parent = nullptr);

    std::optional<QDateTime> value() const { return value_; }
    void setValue(std::optional<QDateTime> value);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> pick();
    void present();

    std::optional<QDateTime> value_;
    QPushButton *box_;
    QPushButton *clear_;
};

class TaskFormSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit TaskFormSheet(std::optional<TaskItem> task, QWidget *parent = nullptr);

    const task_form::TaskDraft &draft() const { return draft_; }
    bool isSaving() const { return saving_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildFields();
    QWidget *buildChannels();
    QWidget *buildButtons();
    QComboBox *optionBox(const char *name, const QString &label, const QStringList &values, const char *keyPrefix,
                         const QString &current);
    Chip *channelChip(const char *name, const char *labelKey, bool *flag);
    void submit();
    QCoro::Task<> save(Json body);
    void setSaving(bool saving);

    task_form::TaskDraft draft_;
    bool saving_ = false;
    bool focusedOnce_ = false;

    QLineEdit *title_ = nullptr;
    QPlainTextEdit *description_ = nullptr;
    TaskDateField *due_ = nullptr;
    TaskDateField *reminder_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
};
