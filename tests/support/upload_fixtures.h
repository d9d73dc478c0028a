#pragma once
// What the tests of a picture upload share: a small file to send, the
// columns of the cases with the refusal every upload says as it came, and
// the check of what the upload gave.

#include "await.h"
#include "session_fixtures.h"

#include "api/request_types.h"
#include "utils/json.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace test::uploads {

// A small picture file named `name` in `dir` to upload; its path, empty when it could not be written.
inline QString pictureFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\x89PNG\r\n") != 6)
        return QString();
    return path;
}

// The columns of an upload's cases: the server's reply and its status, the
// address the upload gives and the failure it says. With the first case, a
// refusal whose text is said as the server put it.
inline void uploadCases()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("failure");
    QTest::newRow("refused") << failure("File too large") << 413 << QString() << QStringLiteral("File too large");
}

// The upload ended with the address of the case, or with its failure and no address.
inline void expectUploaded(const Outcome<Fetched<QString>> &outcome)
{
    QFETCH(QString, url);
    QFETCH(QString, failure);
    QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
    QCOMPARE(outcome.value->failure.value_or(QString()), failure);
    QCOMPARE(outcome.value->value, url);
}

} // namespace test::uploads
