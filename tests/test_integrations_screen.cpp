// The integrations hub: its columns by width, tiles of equal width in rows,
// the hover look, and each tile pushing its family's page, the social one
// under a bar of its own.
#include "await.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/company/integrations_screen.h"
#include "ui/modal_route.h"
#include "ui/width_grid.h"
#include "widgets/integration_pages.h"
#include "widgets/page_header.h"

#include <QEnterEvent>
#include <QLabel>

using namespace Qt::StringLiterals;
using integration_pages::Family;

// Checks the column limits as plain numbers, then the real layout, the hover state and the page
// behind each tile.
class TestIntegrationsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT

    IntegrationsScreen *screen_ = nullptr;

    // The tiles' rectangles as the layout placed them. The cast is unchecked, so integrationsGrid
    // must keep a WidthGridLayout, and screen_ must be set before the call.
    QList<QRect> tilePlaces() const
    {
        auto *grid = static_cast<WidthGridLayout *>(screen_->findChild<QWidget *>(u"integrationsGrid"_s)->layout());
        return grid->placed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishLight(this);
        // Plain labels replace the real pages, so a test can tell by object name which page a tile
        // opened without loading it.
        for (const auto &[family, name] : {std::pair{Family::email, "testEmailPage"}, std::pair{Family::social, "testSocialPage"},
                                           std::pair{Family::telephony, "testPhonePage"}}) {
            const QString objectName = QString::fromLatin1(name);
            // The name is captured by value because the function runs later, when a tile is
            // clicked and this loop is long over.
            integration_pages::setPage(family, [objectName](QWidget *parent) -> QWidget * {
                auto *page = new QLabel(objectName, parent);
                page->setObjectName(objectName);
                return page;
            });
        }
    }

    void init() { startClient(); }

    // The opened route is closed first, while the client still exists.
    void cleanup()
    {
        closeWhatIsOpen();
        screen_ = nullptr;
        endClient();
    }

    // Both limits belong to the wider layout: 980 already gives three columns and 640 two.
    void columnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("980") << 980 << 3;
        QTest::newRow("979") << 979 << 2;
        QTest::newRow("640") << 640 << 2;
        QTest::newRow("639") << 639 << 1;
    }
    void columnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(IntegrationsScreen::columnsFor(width), columns);
    }

    void tilesInRows_data()
    {
        QTest::addColumn<int>("windowWidth");   // the grid gets 40 px less
        QTest::addColumn<int>("tileWidth");
        QTest::addColumn<int>("rows");
        // 1040 less 40 leaves 1000: three tiles of 320 make 960, and two gaps of 20 fill the rest.
        QTest::newRow("three in a line") << 1040 << 320 << 1;
        // 720 less 40 leaves 680: two tiles of 330 and one gap of 20.
        QTest::newRow("two, then one") << 720 << 330 << 2;
        QTest::newRow("one below the other") << 560 << 520 << 3;
    }
    void tilesInRows()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, tileWidth);
        QFETCH(int, rows);
        QVERIFY(showWindow(QSize(windowWidth, 900)));
        // The window's own margins would narrow the grid and upset the widths in the table.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        screen_ = place(new IntegrationsScreen(window.get()));
        QTRY_COMPARE(tilePlaces().size(), 3);
        QTRY_COMPARE(tilePlaces().first().width(), tileWidth);
        // Tiles in one row share their top edge, so the number of different tops is the number of
        // rows.
        QSet<int> tops;
        for (const QRect &place : tilePlaces())
            tops.insert(place.top());
        QCOMPARE(tops.size(), rows);
    }

    void hoverRaisesATile()
    {
        QVERIFY(showWindow(QSize(1040, 900)));
        screen_ = place(new IntegrationsScreen(window.get()));
        auto *tile = shown<IntegrationTile>(u"integrationsEmail"_s);
        // The events are sent by hand, so the result does not depend on where the real pointer is.
        // sendEvent() returns after delivery, so the state can be checked at once.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(tile, &enter);
        QVERIFY(tile->isHovered());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tile, &leave);
        QVERIFY(!tile->isHovered());
    }

    void eachTileOpensItsPage_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("page");
        // True where the page is pushed under a header of its own, which is the social one only.
        QTest::addColumn<bool>("framed");
        QTest::newRow("e-mail") << u"integrationsEmail"_s << u"testEmailPage"_s << false;
        QTest::newRow("social") << u"integrationsSocial"_s << u"testSocialPage"_s << true;
        QTest::newRow("telephony") << u"integrationsPhone"_s << u"testPhonePage"_s << false;
    }
    void eachTileOpensItsPage()
    {
        QFETCH(QString, tile);
        QFETCH(QString, page);
        QFETCH(bool, framed);
        // No right is asked: the opened page decides.
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(showWindow(QSize(1040, 900)));
        screen_ = place(new IntegrationsScreen(window.get()));
        auto *target = shown<IntegrationTile>(tile);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QTRY_VERIFY(inRoute(page));
        // The route is searched for a header in the other rows too, where finding one would be
        // wrong.
        QCOMPARE(bool(route()->findChild<PageHeader *>()), framed);
        if (framed)
            QCOMPARE(route()->findChild<PageHeader *>()->title(), i18n::tr(u"integrations.socialTitle"_s));
    }
};

KELO_TEST_MAIN(TestIntegrationsScreen)
#include "test_integrations_screen.moc"
