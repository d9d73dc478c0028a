#pragma once
// One call of the call log: its detail, its recording, and what the user may
// do to it (edit the transcript, have it processed again, create a task from
// it, link a contact, delete it). Each change ends with the server's refusal
// text or nothing; a change the server took is told by callChanged(), so the
// log behind the sheet reloads.

#include "api/request_types.h"
#include "models/call.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class CallArea final : public QObject
{
    Q_OBJECT
public:
    explicit CallArea(CallItem call, QObject *parent = nullptr);
    // A call whose detail is already known.
    CallArea(CallItem call, CallDetail detail, QObject *parent = nullptr);

    const CallItem &call() const { return call_; }
    const CallDetail &detail() const { return detail_; }
    bool hasRecording() const { return call_.hasRecording || detail_.hasRecording; }

    QCoro::Task<std::optional<QString>> loadDetail();
    // The recording's bytes, as a download to save (attachment) or to play.
    QCoro::Task<Fetched<RawDownload>> recording(bool attachment);
    QCoro::Task<std::optional<QString>> saveTranscript(QString text);
    QCoro::Task<std::optional<QString>> reprocess(QStringList steps);
    QCoro::Task<std::optional<QString>> createTask(CallTaskDraft draft);
    QCoro::Task<std::optional<QString>> linkContact(qint64 contactId);
    QCoro::Task<std::optional<QString>> remove();

    // The request body of a task.
    static Json taskBody(const CallTaskDraft &draft);

Q_SIGNALS:
    void callChanged();

private:
    QString callPath() const;
    // Sends a change of the call; tells callChanged() once taken when it `changes` the call.
    QCoro::Task<std::optional<QString>> send(QString method, QString path, std::optional<Json> body, bool changes);

    CallItem call_;
    CallDetail detail_;
};
