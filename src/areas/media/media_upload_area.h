#pragma once
// One batch of files sent to the media library: the files in the order given
// (a path already in the batch is not added again), each with its status, and
// the run that sends them one after the other with the same category, alt
// text and description. A failed file keeps its error text and the run goes on
// with the next one; once the run ends the batch is finished, and a file that
// failed is not sent again.

#include "models/media.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The status of one file of a batch.
enum class UpState { pending, uploading, done, error };

struct UploadEntry {
    QString path;
    UpState state = UpState::pending;
    std::optional<QString> error;   // none until a send of it failed

    // What a row shows: the file's own name, without its folders.
    QString name() const;
};

class MediaUploadArea final : public QObject
{
    Q_OBJECT
public:
    explicit MediaUploadArea(const QStringList &paths, QObject *parent = nullptr);

    const QList<UploadEntry> &entries() const { return entries_; }
    bool isUploading() const { return uploading_; }
    bool isFinished() const { return finished_; }
    int doneCount() const;

    // Adds the paths not in the batch yet, in order; nothing while a run goes or after it.
    void addPaths(const QStringList &paths);
    // Takes a file that waits out of the batch; nothing while a run goes or after it.
    void removeAt(int index);
    // Sends every file that is not sent yet, one after the other, each with
    // `fields`; ends early, touching nothing more, once the area is gone.
    QCoro::Task<> start(UploadFields fields);

Q_SIGNALS:
    void changed();

private:
    QList<UploadEntry> entries_;
    bool uploading_ = false;
    bool finished_ = false;
};
