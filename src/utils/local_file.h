#pragma once
// Reading a local file the user picked, bounded: only a regular file is
// opened (a named pipe would hold the reader until a writer came, a device
// may never end), and never more than a cap is read, whatever size the file
// claims or grows to.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;
class QIODevice;

namespace local_file {

// Why a picked file was not read.
enum class Refusal { none, notAFile, unreadable, tooLarge };

// Whether `path` names a regular file (a link to one counts); asks the file
// system only, opens nothing.
bool isRegularFile(const QString &path);

// Opens the named `file` for reading when it is a regular file, never waiting
// on a pipe or a device that took its place in the meantime. Unbuffered: no
// more is taken from the disk than the caller reads.
Refusal openRegular(QFile &file);

struct Read {
    Refusal refusal = Refusal::none;
    QByteArray bytes;   // the whole file; empty when refused
};
// Everything `source` gives when that is at most `cap` bytes; past it a
// refusal, having read at most cap + 1 bytes.
Read readCapped(QIODevice &source, qint64 cap);
// A regular file read that way. It waits on the disk: run it off the UI thread.
Read readCapped(const QString &path, qint64 cap);

} // namespace local_file
