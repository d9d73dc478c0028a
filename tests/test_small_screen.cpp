// Windows on a screen smaller than they ask for: the test platform is given one
// small screen before the application starts, so placement meets a real screen.
#include "await.h"

#include "ui/file_dialogs.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The screen config written in main() and the checks in the tests both read this size, so the
// screen and what is expected of it change together.
constexpr QSize kScreen(480, 320);

// The file_dialogs calls return a task and not the dialog, so the dialog is looked up among the
// top-level widgets. Null when none is visible.
QFileDialog *shownFileDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestSmallScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Guards the other tests: if the platform did not take the config, they would measure against
    // some other screen.
    void theScreenIsSmall() { QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kScreen); }

    void fileDialogsFitTheScreen_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void fileDialogsFitTheScreen()
    {
        QFETCH(bool, save);
        QCoro::Task<QString> task = save ? file_dialogs::askSavePath(nullptr, u"Export"_s, u"list.csv"_s, u"CSV (*.csv)"_s)
                                         : file_dialogs::askOpenPath(nullptr, u"Attach"_s, u"CSV (*.csv)"_s);
        QRect shown;
        // Runs on the first turn of the event loop, while await() below waits. Rejecting the
        // dialog is what lets the task finish within its 5000 ms. If no dialog is up by then,
        // `shown` stays null and the check after the wait fails.
        QTimer::singleShot(0, qApp, [&shown] {
            if (QFileDialog *dialog = shownFileDialog()) {
                shown = dialog->frameGeometry();
                dialog->reject();
            }
        });
        const auto answer = test::await(std::move(task), 5000);
        QVERIFY2(answer.ok(), qPrintable(answer.failure()));
        QVERIFY(!shown.isNull());
        // The whole frame must lie inside: one of 480x320 at 10,10 would fail, its last column
        // being 489 where the screen ends at 479.
        QVERIFY2(QRect(QPoint(0, 0), kScreen).contains(shown),
                 qPrintable(u"dialog at %1,%2 %3x%4"_s.arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    }

    void aLargeWindowIsPlacedOnTheScreen_data()
    {
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("no minimum") << QSize();
        // The main window's: taller than the screen, which wins.
        QTest::newRow("a minimum taller than the screen") << QSize(360, 600);
    }
    void aLargeWindowIsPlacedOnTheScreen()
    {
        QFETCH(QSize, minimum);
        QWidget window;
        // A default QSize is -1 by -1 and so not valid, which leaves the first row without a
        // minimum.
        if (minimum.isValid())
            window.setMinimumSize(minimum);
        window_fit::place(&window, QSize(1440, 880));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QRect(QPoint(0, 0), kScreen).contains(window.frameGeometry()));
    }
};

int main(int argc, char *argv[])
{
    // One screen of kScreen for the offscreen platform, written before it starts.
    QTemporaryDir dir;
    const QString config = dir.filePath(u"screens.json"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const QJsonObject screen{{u"name"_s, u"small"_s}, {u"x"_s, 0}, {u"y"_s, 0}, {u"width"_s, kScreen.width()},
                             {u"height"_s, kScreen.height()}, {u"logicalDpi"_s, 96}};
    file.write(QJsonDocument(QJsonObject{{u"screens"_s, QJsonArray{screen}}}).toJson());
    // Closing flushes what was written, as the platform plugin opens the file by its path. `dir`
    // removes the folder when main() returns, so it has to outlive the application.
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toUtf8());
    QApplication app(argc, argv);
    TestSmallScreen tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_small_screen.moc"
