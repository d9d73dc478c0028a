#pragma once
// Files a test puts on disk for a picker or an upload to read.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace test {

// Writes `bytes` to the file `name` in `dir`: its path, or an empty one when
// it could not be written.
inline QString writtenFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// What a picker may be handed that is not a regular file: a named pipe with no
// writer (opening it waits for one), a device that never ends, a folder.
enum class NotAFile { pipe, device, folder };
inline const QList<std::pair<const char *, NotAFile>> kNotAFiles{
    {"named pipe", NotAFile::pipe}, {"device", NotAFile::device}, {"folder", NotAFile::folder}};

// A row per such thing, in a column "kind".
inline void notAFileRows();

// Such a thing, made in `dir` where it must be made: its path, or an empty one
// where the platform has none.
inline QString notAFile(const QTemporaryDir &dir, NotAFile kind)
{
    switch (kind) {
    case NotAFile::pipe: {
#ifdef Q_OS_UNIX
        const QString path = dir.filePath(QStringLiteral("pipe.csv"));
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 || QFileInfo::exists(path) ? path : QString();
#else
        return QString();
#endif
    }
    case NotAFile::device:
#ifdef Q_OS_UNIX
        return QStringLiteral("/dev/zero");
#else
        return QString();
#endif
    case NotAFile::folder:
        break;
    }
    const QString path = dir.filePath(QStringLiteral("folder.csv"));
    return QDir().mkpath(path) ? path : QString();
}

} // namespace test

Q_DECLARE_METATYPE(test::NotAFile)

inline void test::notAFileRows()
{
    QTest::addColumn<NotAFile>("kind");
    for (const auto &[name, kind] : kNotAFiles)
        QTest::newRow(name) << kind;
}
