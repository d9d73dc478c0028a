#pragma once
// The detail sheet of one call of the call log, over its CallArea: its
// fields, the recording (played from the client's recordings folder or saved),
// the transcript (read or edited), the AI analysis with its proposed tasks,
// and the actions the user may take: link a contact, have the call processed
// again, create a task, delete. The sheet shows the data it was opened with;
// a change the server accepted reaches the log behind it through the area.

#include "models/call.h"
#include "widgets/form/form_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class BusyButton;
class CallArea;
class QAbstractButton;
class QPlainTextEdit;
class QPushButton;

namespace call_detail {

// "wav" for a content type naming wav, else "mp3".
QString recordingExtension(const std::optional<QString> &contentType);
// Writes a recording into the client's one recordings folder (made on first
// use, removed when the client ends) and gives the file's path; empty when
// it cannot be written.
QString writeRecording(const QString &fileName, const QByteArray &bytes);
// Has the clean-up after start-up remove the recordings folders that no
// running client holds.
void removeStaleRecordingsLater();

// Opens the sheet over `context` and completes when it closes; `call` outlives it.
QCoro::Task<> open(QWidget *context, QPointer<CallArea> call);

} // namespace call_detail

class CallDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    CallDetailSheet(CallArea *call, QWidget *parent = nullptr);

private:
    QCoro::Task<> saveTranscript();
    QCoro::Task<> downloadRecording();
    QCoro::Task<> playRecording();
    QCoro::Task<> reprocess(QStringList steps, QAbstractButton *button);
    QCoro::Task<> createTask(std::optional<QString> title, std::optional<QString> description,
                             std::optional<QString> priority, QAbstractButton *button);
    QCoro::Task<> linkContact(QAbstractButton *button);
    QCoro::Task<> deleteCall(QAbstractButton *button);
    // Shows the outcome of a change: `done` once accepted, else the refusal.
    void tell(const std::optional<QString> &refusal, const QString &done);

    QWidget *buildFields();
    QWidget *buildRecordingRow();
    QWidget *buildTranscript();
    QWidget *buildAnalysis();
    QWidget *buildActions();

    QPointer<CallArea> area_;
    CallItem call_;
    CallDetail detail_;
    QPlainTextEdit *transcript_ = nullptr;
    BusyButton *saveTranscript_ = nullptr;
    BusyButton *play_ = nullptr;
    QAbstractButton *download_ = nullptr;
};

// The task a call proposes, as a form: it stays open until the server took
// the task, with what was typed kept through a refusal.
class CallTaskForm final : public FormFrame
{
    Q_OBJECT
public:
    CallTaskForm(CallArea *call, CallTaskDraft draft, QWidget *parent = nullptr);

protected:
    bool readyToSave() override { return true; }

private:
    QCoro::Task<> pickDueDate();

    QPointer<CallArea> call_;
    CallTaskDraft draft_;
    QPushButton *due_ = nullptr;
};

namespace call_detail {
// Opens the create-task form over `context`; true once the task was created.
QCoro::Task<bool> createTask(QWidget *context, QPointer<CallArea> call, CallTaskDraft draft);
} // namespace call_detail
