// Reading a file the user picked, bounded: what is not a regular file is
// refused without being waited on, and no more than the cap is ever read,
// whatever the file claims.
#include "file_fixtures.h"
#include "test_main.h"

#include "utils/local_file.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using local_file::Refusal;

namespace {

// A source of `size` bytes (endless: the most a qint64 holds) that counts
// what was taken from it.
class CountingSource final : public QIODevice
{
public:
    explicit CountingSource(qint64 size) : size_(size) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 taken() const { return taken_; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 n = std::min(most, size_ - taken_);
        std::fill_n(data, n, 'x');
        taken_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 size_;
    qint64 taken_ = 0;
};

constexpr qint64 kEndless = std::numeric_limits<qint64>::max();

} // namespace

Q_DECLARE_METATYPE(Refusal)
class TestLocalFile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // A pipe with no writer is refused as promptly as a folder: were it
    // opened, the read would wait for a writer that never comes.
    void onlyARegularFileIsOpened_data() { test::notAFileRows(); }
    void onlyARegularFileIsOpened()
    {
        QFETCH(test::NotAFile, kind);
        const QString path = test::notAFile(dir_, kind);
        if (path.isEmpty())
            QSKIP("the platform has none");
        QVERIFY(!local_file::isRegularFile(path));
        QFile file(path);
        QCOMPARE(local_file::openRegular(file), Refusal::notAFile);
        QVERIFY(!file.isOpen());
        const local_file::Read read = local_file::readCapped(path, 1024);
        QCOMPARE(read.refusal, Refusal::notAFile);
        QVERIFY(read.bytes.isEmpty());
    }

    void aRegularFileIsReadWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("throughALink");
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("under the cap") << QByteArray("a,b\n1,2\n") << false << Refusal::none;
        QTest::newRow("at the cap") << QByteArray(16, 'x') << false << Refusal::none;
        QTest::newRow("past the cap") << QByteArray(17, 'x') << false << Refusal::tooLarge;
        QTest::newRow("empty") << QByteArray() << false << Refusal::none;
        QTest::newRow("through a link") << QByteArray("a\n") << true << Refusal::none;
    }
    void aRegularFileIsReadWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, throughALink);
        QFETCH(Refusal, refusal);
        QString path = test::writtenFile(dir_, QString::fromLatin1(QTest::currentDataTag()), content);
        QVERIFY(!path.isEmpty());
        if (throughALink) {
            const QString link = path + u".link"_s;
            QVERIFY(QFile::link(path, link));
            path = link;
        }
        const local_file::Read read = local_file::readCapped(path, 16);
        QCOMPARE(read.refusal, refusal);
        QCOMPARE(read.bytes, refusal == Refusal::none ? content : QByteArray());
    }

    // The cap holds while reading, whatever the size said: a source that
    // never ends gives up no more than one byte past it.
    void theCapHoldsWhileReading_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("endless") << kEndless << qint64(40) * 1024 * 1024 << Refusal::tooLarge;
        QTest::newRow("one past the cap") << qint64(100001) << qint64(100000) << Refusal::tooLarge;
        QTest::newRow("at the cap") << qint64(100000) << qint64(100000) << Refusal::none;
        QTest::newRow("nothing") << qint64(0) << qint64(100000) << Refusal::none;
    }
    void theCapHoldsWhileReading()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, cap);
        QFETCH(Refusal, refusal);
        CountingSource source(size);
        const local_file::Read read = local_file::readCapped(source, cap);
        QCOMPARE(read.refusal, refusal);
        QVERIFY2(source.taken() <= cap + 1, qPrintable(QString::number(source.taken())));
        QCOMPARE(read.bytes.size(), refusal == Refusal::none ? size : 0);
    }
};

KELO_TEST_MAIN(TestLocalFile)
#include "test_local_file.moc"
