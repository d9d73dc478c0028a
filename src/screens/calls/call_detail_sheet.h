#pragma once
// The detail sheet of one call of the call log: its fields, the recording
// (played from the client's recordings folder or saved), the transcript (read
// or edited), the AI analysis with its proposed tasks, and the actions the
// user may take: link a contact, have the call processed again, create a
// task, delete. The sheet shows the data it was opened with; after a change
// the server accepted it tells its owner, which reloads the log behind it.

#include "models/call.h"
#include "utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class QAbstractButton;
class QPlainTextEdit;

namespace call_detail {

// The analysis object of a detail: `ai_analysis` as an object, or a text
// holding one; every other form gives an empty object.
Json analysisOf(const Json &detail);
// "wav" for a content type naming wav, else "mp3".
QString recordingExtension(const std::optional<QString> &contentType);
// Writes a recording into the client's one recordings folder (made on first
// use, removed when the client ends) and gives the file's path; empty when
// it cannot be written.
QString writeRecording(const QString &fileName, const QByteArray &bytes);
// Removes the recordings folders that no running client holds.
void removeStaleRecordings();

// Opens the sheet over `context` and completes when it closes.
QCoro::Task<> open(QWidget *context, CallItem call, Json detail, std::function<void()> onChanged);

} // namespace call_detail

class CallDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    CallDetailSheet(CallItem call, Json detail, std::function<void()> onChanged, QWidget *parent = nullptr);

    const CallItem &call() const { return call_; }

private:
    QCoro::Task<> saveTranscript();
    QCoro::Task<> downloadRecording();
    QCoro::Task<> playRecording();
    QCoro::Task<> reprocess(QStringList steps, QAbstractButton *button);
    QCoro::Task<> createTask(std::optional<QString> title, std::optional<QString> description,
                             std::optional<QString> priority, QAbstractButton *button);
    QCoro::Task<> linkContact(QAbstractButton *button);
    QCoro::Task<> deleteCall(QAbstractButton *button);
    // Sends a change of the call; tells `done` (and the owner, when it `changes`) once accepted.
    QCoro::Task<> send(QString method, QString path, Json body, QString done, bool changes);
    bool hasRecording() const;
    QString callPath() const;

    QWidget *buildFields();
    QWidget *buildRecordingRow();
    QWidget *buildTranscript();
    QWidget *buildAnalysis();
    QWidget *buildActions();

    CallItem call_;
    Json detail_;
    Json ai_;
    std::function<void()> onChanged_;
    QPlainTextEdit *transcript_ = nullptr;
    BusyButton *saveTranscript_ = nullptr;
    BusyButton *play_ = nullptr;
    QAbstractButton *download_ = nullptr;
};

// The task a call proposes, as the create-task dialog edits it.
struct CallTaskDraft {
    QString title;
    QString description;
    QString priority;
    std::optional<QDate> dueDate;
};

namespace call_detail {
// The create-task dialog; none when it was cancelled.
QCoro::Task<std::optional<CallTaskDraft>> askTask(QWidget *context, CallTaskDraft draft);
// The request body of a task.
Json taskBody(const CallTaskDraft &draft);
} // namespace call_detail
