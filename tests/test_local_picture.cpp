// Pictures from files on this computer: decoded off the UI thread to cover
// the box they are shown in, once per file and size, and anew when the file
// changes; a file that is no picture shows the icon.
#include "test_main.h"

#include "ui/local_picture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 300 x 100: a red, a green and a blue band, each 100 wide.
QImage bands()
{
    QImage image(300, 100, QImage::Format_RGB32);
    QPainter paint(&image);
    paint.fillRect(QRect(0, 0, 100, 100), Qt::red);
    paint.fillRect(QRect(100, 0, 100, 100), Qt::green);
    paint.fillRect(QRect(200, 0, 100, 100), Qt::blue);
    return image;
}

std::unique_ptr<LocalPicture> shownWhenReady(const QString &path, QSize size)
{
    auto picture = std::make_unique<LocalPicture>(path, size);
    if (!picture->isReady())
        QSignalSpy(picture.get(), &LocalPicture::ready).wait(5000);
    return picture;
}

} // namespace

class TestLocalPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    void coversItsBoxFromTheMiddle_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QColor>("middle");
        QTest::addColumn<QColor>("left");
        QTest::newRow("square: the middle band") << QSize(40, 40) << QColor(Qt::green) << QColor(Qt::green);
        QTest::newRow("as wide: all three") << QSize(60, 20) << QColor(Qt::green) << QColor(Qt::red);
    }
    void coversItsBoxFromTheMiddle()
    {
        QFETCH(QSize, box);
        QFETCH(QColor, middle);
        QFETCH(QColor, left);
        const QString path = dir_.filePath(u"bands.png"_s);
        QVERIFY(bands().save(path));
        const auto picture = shownWhenReady(path, box);
        QVERIFY(picture->isReady());
        QCOMPARE(picture->image().size(), box);
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
        };
        QVERIFY(near(picture->image().pixelColor(box.width() / 2, box.height() / 2), middle));
        QVERIFY(near(picture->image().pixelColor(box.width() / 8, box.height() / 2), left));
    }

    // The second box of a file and size shows it at once; a changed file is read again.
    void decodedOncePerFileAndSize()
    {
        const QString path = dir_.filePath(u"once.png"_s);
        QVERIFY(bands().save(path));
        const auto first = shownWhenReady(path, QSize(30, 30));
        QVERIFY(first->isReady());
        const LocalPicture again(path, QSize(30, 30));
        QVERIFY(again.isReady());
        QCOMPARE(again.image(), first->image());
        const LocalPicture larger(path, QSize(32, 32));
        QVERIFY(!larger.isReady());
        QImage red(90, 90, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path, "BMP"));
        const auto changed = shownWhenReady(path, QSize(30, 30));
        QVERIFY(changed->isReady());
        QCOMPARE(changed->image().pixelColor(15, 15), QColor(Qt::red));
    }

    void aFileThatIsNoPictureShowsTheIcon()
    {
        const QString path = dir_.filePath(u"notes.png"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        const auto picture = shownWhenReady(path, QSize(20, 20));
        QVERIFY(picture->isReady());
        QVERIFY(picture->image().isNull());
        QCOMPARE(picture->grab().size(), QSize(20, 20));
    }
};

KELO_TEST_MAIN(TestLocalPicture)
#include "test_local_picture.moc"
