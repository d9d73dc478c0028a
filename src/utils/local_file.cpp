#include "utils/local_file.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace {

constexpr qint64 kChunk = 64 * 1024;

} // namespace

namespace local_file {

bool isRegularFile(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

Refusal openRegular(QFile &file)
{
    if (!isRegularFile(file.fileName()))
        return Refusal::notAFile;
#ifdef Q_OS_UNIX
    // The file may have been swapped for a pipe since it was looked at: opened
    // without waiting, and looked at again through the descriptor.
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Refusal::unreadable;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Refusal::notAFile;
    }
    // A regular file's reads never wait; the flag was only for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refusal::unreadable;
    }
    return Refusal::none;
#else
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? Refusal::none : Refusal::unreadable;
#endif
}

Read readCapped(QIODevice &source, qint64 cap)
{
    QByteArray bytes;
    for (;;) {
        // One byte past the cap is enough to know the file is too large.
        const qsizetype at = bytes.size();
        const qint64 room = std::min(kChunk, cap + 1 - at);
        bytes.resize(at + room);
        const qint64 got = source.read(bytes.data() + at, room);
        if (got < 0)
            return Read{Refusal::unreadable, {}};
        bytes.resize(at + got);
        if (bytes.size() > cap)
            return Read{Refusal::tooLarge, {}};
        if (got == 0)
            return Read{Refusal::none, bytes};
    }
}

Read readCapped(const QString &path, qint64 cap)
{
    QFile file(path);
    if (const Refusal refused = openRegular(file); refused != Refusal::none)
        return Read{refused, {}};
    // A file that is larger already is refused unread; one that grows meanwhile, at the cap.
    if (file.size() > cap)
        return Read{Refusal::tooLarge, {}};
    return readCapped(file, cap);
}

} // namespace local_file
