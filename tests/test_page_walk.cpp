// Every page of the shell against the seeded demo, at the default width and
// at 800 px, in English and Armenian, as a new user walks them: a table's row
// buttons stand in view without a sideways scroll, and a PNG of each page is
// written under the build folder (tests/screenshots/pages/) for a reviewer.
#include "await.h"
#include "listening_demo.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/shell/shell.h"
#include "theme.h"
#include "widgets/responsive_table.h"

#include <QDir>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

QString shotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/pages"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u".png"_s;
}

// The part of a wide table that shows its last column; none when it is hidden.
QTableView *partWithLastColumn(ResponsiveTable *table)
{
    for (QTableView *part : {table->rightPart(), table->middlePart(), table->leftPart()}) {
        const int last = part->model()->columnCount() - 1;
        if (part->isVisible() && last >= 0 && !part->isColumnHidden(last))
            return part;
    }
    return nullptr;
}

} // namespace

class TestPageWalk : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<test::ListeningDemo> demo_;
    AppShell *shell_ = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        new L10n(this);
        app::registerScreens();
        demo_ = std::make_unique<test::ListeningDemo>();
        QVERIFY(demo_->listening());
    }

    void cleanupTestCase() { demo_.reset(); }

    void init()
    {
        startClient();
        QVERIFY(demo_->signIn(&services, state));
    }

    void cleanup()
    {
        shell_ = nullptr;
        window.reset();
        L10n::instance()->setLanguage(u"en"_s);
        endClient();
    }

    void pages_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        for (const QString &id : app_nav::pageIds()) {
            for (const int width : {1440, 800}) {
                for (const char *language : {"en", "hy"})
                    QTest::addRow("%s %d %s", qPrintable(id), width, language) << id << width << QString::fromLatin1(language);
            }
        }
    }

    void pages()
    {
        QFETCH(QString, pageId);
        QFETCH(int, width);
        QFETCH(QString, language);
        L10n::instance()->setLanguage(language);
        QVERIFY(showWindow(QSize(width, 880)));
        shell_ = place(new AppShell);
        shell_->openPage(pageId);
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.save(shotPath(pageId + u'-' + QString::number(width) + u'-' + language)));

        // Every wide table's last column of row buttons is in view sideways as it stands;
        // tables further down a long page are reached by scrolling down, which is fine.
        const QRect inside = window->rect();
        for (ResponsiveTable *table : shell_->page()->findChildren<ResponsiveTable *>()) {
            if (!table->isVisible() || table->isNarrow() || !table->hasActionsColumn())
                continue;
            QTableView *part = partWithLastColumn(table);
            QVERIFY(part);
            const int last = part->model()->columnCount() - 1;
            const QRect cell = part->visualRect(part->model()->index(0, last));
            const QRect onWindow(part->viewport()->mapTo(window.get(), cell.topLeft()), cell.size());
            const int middle = onWindow.center().x();
            const int inPart = cell.center().x();
            QVERIFY2(middle >= inside.left() && middle <= inside.right() && inPart >= 0 && inPart < part->viewport()->width(),
                     qPrintable(table->objectName() + u" last column out of view"_s));
        }
    }
};

KELO_TEST_MAIN(TestPageWalk)
#include "test_page_walk.moc"
