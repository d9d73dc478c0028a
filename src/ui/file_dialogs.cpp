#include "ui/file_dialogs.h"

#include "i18n/i18n.h"
#include "ui/snack_bar.h"
#include "ui/window_fit.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QtConcurrentRun>
#include <stdexcept>

namespace {

file_dialogs::SaveDialog &saveHook()
{
    static file_dialogs::SaveDialog hook;
    return hook;
}

file_dialogs::OpenDialog &openHook()
{
    static file_dialogs::OpenDialog hook;
    return hook;
}

file_dialogs::OpenFilesDialog &openFilesHook()
{
    static file_dialogs::OpenFilesDialog hook;
    return hook;
}

QSet<QString> &ownFiles()
{
    static QSet<QString> files;
    return files;
}

QString ownFileKey(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// The user's choice, which the client may open later.
QStringList owned(QStringList paths)
{
    for (const QString &path : std::as_const(paths)) {
        if (!path.isEmpty())
            ownFiles().insert(ownFileKey(path));
    }
    return paths;
}

// The regular files of what was picked to be read: a named pipe, a device or
// a folder typed into the dialog is left out at once, and the user told why.
QStringList readable(QWidget *parent, const QStringList &paths)
{
    QStringList kept;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        if (local_file::isRegularFile(path)) {
            kept.append(path);
            continue;
        }
        if (parent)
            SnackBar::enqueue(parent, file_dialogs::cannotReadText(path, local_file::Refusal::notAFile));
    }
    return owned(kept);
}

// Everything `source` gives, written through a file beside `path` that takes
// its place only once complete: QSaveFile keeps the mode of a file it
// replaces and gives a new one the user's usual mode (the umask).
bool saveFrom(const QString &path, QIODevice &source)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;   // the partial file goes with `file`; what was at `path` stays
        if (got == 0)
            break;
        if (file.write(chunk.constData(), got) != got)
            return false;
    }
    return file.commit();
}

// A body kept in a file, saved that way; run off the UI thread (it copies on the disk).
bool saveKept(const QString &path, const QString &kept)
{
    QFile source(kept);
    return source.open(QIODevice::ReadOnly) && saveFrom(path, source);
}

// One platform dialog, opened with open() and awaited: the chosen paths, none when cancelled.
// The dialog lives until its answer is read: the awaited signal arrives queued, and a dialog
// deleted on close would take that delivery with it, leaving the caller waiting for ever.
QCoro::Task<QStringList> runDialog(QWidget *parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
                                   QString title, QString fileName, QString filter)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, fileName, filter);
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    if (mode == QFileDialog::AcceptSave)
        dialog->setDefaultSuffix(QFileInfo(fileName).suffix());
    // A small screen gets the dialog whole, not running off its edges.
    window_fit::place(dialog, dialog->size());
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return QStringList();
    const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace

namespace file_dialogs {

void setSaveDialog(SaveDialog dialog) { saveHook() = std::move(dialog); }
void setOpenDialog(OpenDialog dialog) { openHook() = std::move(dialog); }
void setOpenFilesDialog(OpenFilesDialog dialog) { openFilesHook() = std::move(dialog); }

QString baseFileName(const QString &proposed)
{
    // An address names its file in its path, without query or fragment.
    QString name = proposed.contains(QStringLiteral("://")) ? QUrl(proposed).path() : proposed;
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("file");
    return name;
}

QCoro::Task<QString> askSavePath(QWidget *parent, QString title, QString proposedName, QString filter)
{
    const QString name = baseFileName(proposedName);
    if (saveHook()) {
        const QStringList chosen{saveHook()(parent, title, name, filter)};
        co_return owned(chosen).value(0);
    }
    const QStringList paths = co_await runDialog(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile, title, name, filter);
    co_return owned(paths).value(0);
}

QCoro::Task<QString> askOpenPath(QWidget *parent, QString title, QString filter)
{
    if (openHook()) {
        const QStringList chosen{openHook()(parent, title, filter)};
        co_return readable(parent, chosen).value(0);
    }
    QPointer<QWidget> guard(parent);
    const QStringList paths =
        co_await runDialog(parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, title, QString(), filter);
    co_return readable(guard, paths).value(0);
}

QCoro::Task<QStringList> askOpenPaths(QWidget *parent, QString title, QString filter)
{
    if (openFilesHook()) {
        const QStringList chosen = openFilesHook()(parent, title, filter);
        co_return readable(parent, chosen);
    }
    QPointer<QWidget> guard(parent);
    const QStringList paths =
        co_await runDialog(parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, title, QString(), filter);
    co_return readable(guard, paths);
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    return writeAllFrom(path, source);
}

bool writeAllFrom(const QString &path, QIODevice &source)
{
    if (!saveFrom(path, source))
        return false;
    ownFiles().insert(ownFileKey(path));
    return true;
}

QString cannotReadText(const QString &path, local_file::Refusal why)
{
    const QString name = QFileInfo(path).fileName();
    if (why == local_file::Refusal::notAFile)
        return i18n::trv(QStringLiteral("common.notAFile"), {{QStringLiteral("name"), name}});
    return i18n::tr("common.error") + QStringLiteral(": ") + name;
}

QCoro::Task<local_file::Read> readPicked(QString path, qint64 cap)
{
    const auto read = [](const QString &file, qint64 most) { return local_file::readCapped(file, most); };
    QFuture<local_file::Read> reading = QtConcurrent::run(read, path, cap);
    co_return co_await reading;
}

bool isOwnFile(const QString &path) { return !path.isEmpty() && ownFiles().contains(ownFileKey(path)); }

QCoro::Task<bool> saveBytes(QWidget *parent, QString title, QString proposedName, QByteArray bytes, QString filter)
{
    const QString path = co_await saveBytesAt(parent, title, proposedName, bytes, filter);
    co_return !path.isEmpty();
}

QCoro::Task<QString> saveBytesAt(QWidget *parent, QString title, QString proposedName, QByteArray bytes, QString filter)
{
    const QString path = co_await askSavePath(parent, title, proposedName, filter);
    if (!path.isEmpty() && !writeAll(path, bytes))
        throw std::runtime_error("cannot write " + path.toStdString());
    co_return path;
}

QCoro::Task<QString> saveDownloadAt(QWidget *parent, QString title, QString proposedName, RawDownload download,
                                    QString filter)
{
    if (!download.file)
        co_return co_await saveBytesAt(parent, title, proposedName, download.bytes, filter);
    const QString path = co_await askSavePath(parent, title, proposedName, filter);
    if (path.isEmpty())
        co_return path;
    // The dialog asked before replacing a file; the old one stays until the new one is whole.
    // The download holds the kept file until the copy is done; it goes with its last holder.
    QTemporaryFile &kept = *download.file;
    const QString spooled = kept.fileName();   // names a file the system made without one
    kept.close();
    QFuture<bool> copying = QtConcurrent::run(saveKept, path, spooled);
    const bool saved = co_await copying;
    if (!saved)
        throw std::runtime_error("cannot write " + path.toStdString());
    ownFiles().insert(ownFileKey(path));
    co_return path;
}

} // namespace file_dialogs
