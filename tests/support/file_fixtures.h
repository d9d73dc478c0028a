#pragma once
// Files a test puts on disk for a picker or an upload to read.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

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

} // namespace test
