#pragma once
// The platform's open and save dialogs, awaited without a nested event loop,
// and the one place tests replace them.

#include "api/request_types.h"
#include "utils/local_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;
class QWidget;

namespace file_dialogs {

// A chosen path, or an empty text when the dialog was cancelled.
using SaveDialog = std::function<QString(QWidget *parent, const QString &title, const QString &fileName,
                                         const QString &filter)>;
using OpenDialog = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
// The chosen paths, or none when the dialog was cancelled.
using OpenFilesDialog = std::function<QStringList(QWidget *parent, const QString &title, const QString &filter)>;

// Replace the platform dialogs (tests); an empty function restores them.
void setSaveDialog(SaveDialog dialog);
void setOpenDialog(OpenDialog dialog);
void setOpenFilesDialog(OpenFilesDialog dialog);

// The last segment of a proposed name (a server path or URL never chooses the
// folder), "file" when nothing is left.
QString baseFileName(const QString &proposed);

// Asks where to save, proposing the base name of `proposedName`; a name typed
// without an extension gets the proposed one.
QCoro::Task<QString> askSavePath(QWidget *parent, QString title, QString proposedName, QString filter = {});
// A file to read: only a regular file is handed back; a named pipe, a device
// or a folder is refused at once with a message over `parent`.
QCoro::Task<QString> askOpenPath(QWidget *parent, QString title, QString filter = {});
// Several existing files at once, in the order the dialog gives them (the
// regular files among them, as askOpenPath).
QCoro::Task<QStringList> askOpenPaths(QWidget *parent, QString title, QString filter = {});
// A picked file read whole off the UI thread, at most `cap` bytes
// (local_file::readCapped).
QCoro::Task<local_file::Read> readPicked(QString path, qint64 cap);
// What the user is told of a picked file that was not read (for a file past
// its cap, the reader's own limit says more).
QString cannotReadText(const QString &path, local_file::Refusal why);

// The one save of every download and export: the whole file or nothing. The
// file at `path` is replaced only once the new one is complete (a failure
// midway leaves it as it was); a new file takes the user's usual mode (the
// umask), a replaced one keeps its own. False when it could not be written.
bool writeAll(const QString &path, const QByteArray &bytes);
// The same for everything `source` gives.
bool writeAllFrom(const QString &path, QIODevice &source);

// Whether the client wrote the file itself (writeAll) or the user chose it in
// one of these dialogs during this run: the only local files it hands to the
// system's handlers, never a path a server named.
bool isOwnFile(const QString &path);

// Asks where to save and writes the bytes there at once (all or nothing).
// False when cancelled; a file that cannot be written throws std::runtime_error.
QCoro::Task<bool> saveBytes(QWidget *parent, QString title, QString proposedName, QByteArray bytes,
                            QString filter = {});
// The same, giving the path written, or an empty text when cancelled.
QCoro::Task<QString> saveBytesAt(QWidget *parent, QString title, QString proposedName, QByteArray bytes,
                                 QString filter = {});
// A download saved the same way, whether held in memory or kept in a file
// (copied into place off the UI thread, a piece at a time, not read into memory).
QCoro::Task<QString> saveDownloadAt(QWidget *parent, QString title, QString proposedName, RawDownload download,
                                    QString filter = {});

} // namespace file_dialogs
