#pragma once
// The sheet in which a user creates one internal task or edits it: title,
// description, priority, status, due time, assignee, related record kind,
// reminder time and the three reminder channels.

#include "models/task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Chip;
class DateTimeField;
class FormSave;
class TaskArea;

namespace task_form {

using TaskDraft = ::TaskDraft;

// Opens the sheet in a modal over the window of `context`. True once the
// server has saved the task; false when the sheet was closed without saving.
QCoro::Task<bool> open(QWidget *context, std::optional<TaskItem> task = std::nullopt);

} // namespace task_form

class TaskFormSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit TaskFormSheet(std::optional<TaskItem> task, QWidget *parent = nullptr);

    const task_form::TaskDraft &draft() const { return draft_; }
    bool isSaving() const;

private:
    QWidget *buildFields();
    QWidget *buildChannels();
    QWidget *buildButtons();
    QComboBox *optionBox(const char *name, const QString &label, const QStringList &values, const char *keyPrefix,
                         const QString &current);
    Chip *channelChip(const char *name, const char *labelKey, bool *flag);
    bool readyToSave();
    void submit();

    task_form::TaskDraft draft_;
    TaskArea *area_;
    FormSave *saveStep_;

    QLineEdit *title_ = nullptr;
    QPlainTextEdit *description_ = nullptr;
    DateTimeField *due_ = nullptr;
    DateTimeField *reminder_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
};
