// The stock items page against the fake server: the list query and its
// filters, the low-stock rule, the reorder settings and the stock movement.
#include "await.h"
#include "test_main.h"
#include "warehouse_fixtures.h"

#include "i18n/i18n.h"
#include "screens/warehouses/warehouse_items_screen.h"
#include "theme.h"
#include "ui/chips.h"
#include "utils/detached.h"
#include "areas/warehouses/stock_areas.h"
#include "widgets/responsive_table.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

using namespace test::warehouses;
using test::quoted;
using test::products::kProducts;

// QObject has to be the first base for moc. The server's handlers capture this and read the
// members when a request arrives, so a test can still change a reply after init() has installed
// them.
class TestWarehouseItems : public QObject, StockPageBench
{
    Q_OBJECT
    QPointer<WarehouseItemsScreen> screen;
    // The status answered to both writes, the reorder PUT and the movement POST; init() puts it
    // back to 200.
    int saveStatus = 200;

    // The reorder quantity and the cost are strings on purpose, while the level is a number: the
    // page has to read both. The id 31 is also the end of the PUT path below.
    const Json item = quoted("{'id': 31, 'product_name': 'Lavash', 'reorder_level': 10, 'reorder_quantity': '50',"
                             " 'bin_location': 'A-1', 'cost_price': '200', 'notes': 'Fresh', 'available_quantity': 4}");

    void scriptServer()
    {
        server->respond(GET, kStockItems, [this](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf({item}, r));
        });
        serveWarehousesAndProducts();
        // One handler serves both writes. With a status such as 422 the reply carries the message
        // that the page is expected to show.
        const auto saved = [this](const test::RecordedRequest &) {
            return replyOr(saveStatus, Json::object(), "Not enough stock");
        };
        server->respond(PUT, kStockItems + u"/31"_s, saved);
        server->respond(POST, kMovements, saved);
    }

    void openScreen() { openStockPage(screen, kStockItems); }

    // Needs a list request to have been made, so it is called after openScreen().
    QStringList lastItemsQuery() const { return test::queryItemsOf(*lastRequest(GET, kStockItems)); }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        warehouses = quoted("[{'id': 7, 'warehouse_name': 'Main'}, {'id': 8, 'warehouse_name': 'Masis'}]");
        products = stockProducts();
        saveStatus = 200;
        // The lists above are filled first, so the page's first requests find them. When this
        // check fails, QtTest does not run the case.
        QVERIFY(startStockCase([this] { scriptServer(); }));
    }

    void cleanup() { endClient(); }

    void filtersShapeTheQuery()
    {
        openScreen();
        QCOMPARE(lastItemsQuery(), kFirstPage);
        auto *warehouse = shown<QComboBox>(u"itemWarehouse"_s);
        // "All warehouses" and the two from the server. They come with a reply of their own, so
        // the test waits before it picks by index; index 1 is then Main, id 7.
        QTRY_COMPARE(warehouse->count(), 3);
        choose(warehouse, 1);
        shown<Chip>(u"itemLowStock"_s)->click();
        // The list is compared as a whole, so the order of the keys counts too.
        QTRY_COMPARE(lastItemsQuery(), (QStringList{u"warehouse_id=7"_s, u"low_stock=1"_s, u"page=1"_s, u"limit=25"_s}));
        choose(warehouse, 0);   // "wh.allWarehouses"
        QTRY_COMPARE(lastItemsQuery(), (QStringList{u"low_stock=1"_s, u"page=1"_s, u"limit=25"_s}));
        shown<Chip>(u"itemLowStock"_s)->click();
        // A filter that is off leaves no key behind: low_stock is gone, not sent as 0.
        QTRY_COMPARE(lastItemsQuery(), kFirstPage);
    }

    void reorderSendsAllFiveKeys_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("body");   // empty: refused at the field
        // An empty level and a blank cost go as null instead of being left out, so the server gets
        // all five keys. The quantity is not touched by the test: the item's "50" comes back as
        // the number 50.0.
        QTest::newRow("empty numbers are null")
            << u""_s << u" "_s << uR"({"reorder_level":null,"reorder_quantity":50.0,"bin_location":"A-1","cost_price":null,"notes":"Fresh"})"_s;
        QTest::newRow("numbers") << u"12"_s << u"2.5"_s
                                 << uR"({"reorder_level":12.0,"reorder_quantity":50.0,"bin_location":"A-1","cost_price":2.5,"notes":"Fresh"})"_s;
        QTest::newRow("a level that is no number") << u"ten"_s << u""_s << QString();
        QTest::newRow("a cost that is no number") << u"1"_s << u"abc"_s << QString();
    }

    void reorderSendsAllFiveKeys()
    {
        QFETCH(QString, level);
        QFETCH(QString, cost);
        QFETCH(QString, body);
        openScreen();
        // The call goes on for as long as the form is open, so it runs detached while the test
        // fills in the form.
        utils::detached(screen->editReorder(StockItem::fromJson(item)), "test reorder");
        QTRY_VERIFY(inRoute<QLineEdit>(u"reorderLevel"_s));
        // The form starts from the item's own values, here the level 10.
        QCOMPARE(inRoute<QLineEdit>(u"reorderLevel"_s)->text(), u"10"_s);
        inRoute<QLineEdit>(u"reorderLevel"_s)->setText(level);
        inRoute<QLineEdit>(u"reorderCost"_s)->setText(cost);
        save();
        if (body.isEmpty()) {
            // The rows with a wrong number have it in one field only, so a level of "ten" names
            // the level and the other row the cost.
            QLineEdit *wrong = inRoute<QLineEdit>(level == u"ten" ? u"reorderLevel"_s : u"reorderCost"_s);
            QCOMPARE(faultShown(wrong), i18n::tr("validate.number"));
            // The refusal has to come before the request: no PUT may have left.
            QVERIFY(requests(PUT, kStockItems + u"/31"_s).isEmpty());
            return;
        }
        // The form closes once the save is accepted; only then is the body read.
        QTRY_VERIFY(!route());
        QCOMPARE(test::dumped(lastBody(PUT, kStockItems + u"/31"_s)), body);
        // One list request from opening the page and one after the save, so the table shows the
        // new settings.
        QTRY_COMPARE(requests(GET, kStockItems).size(), 2);
    }

    void adjustmentNeedsWarehousesAndProducts_data()
    {
        QTest::addColumn<bool>("noWarehouses");
        QTest::addColumn<bool>("noProducts");
        QTest::newRow("no warehouses") << true << false;
        QTest::newRow("no products") << false << true;
    }

    void adjustmentNeedsWarehousesAndProducts()
    {
        QFETCH(bool, noWarehouses);
        QFETCH(bool, noProducts);
        // init() has filled both lists again, so they are emptied here, before the page makes its
        // first request.
        if (noWarehouses)
            warehouses = Json::array();
        if (noProducts)
            products = Json::array();
        openScreen();
        utils::detached(screen->adjustStock(), "test adjust");
        QTRY_COMPARE(snack(), i18n::tr("common.noData"));
        QVERIFY(!route());
        // The page held no warehouses: the adjustment asked for them again.
        QCOMPARE(requests(GET, kWarehouses).size(), noWarehouses ? 2 : 1);
        // The products are asked for in both rows, even where a missing warehouse alone would stop
        // the form.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kProducts)), (QStringList{u"page=1"_s, u"limit=200"_s}));
    }

    void adjustmentBody_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("body");   // empty: refused at the named field
        // Here an empty cost and blank notes are left out of the body, unlike the reorder form,
        // which sends null. The untouched boxes give the first warehouse, the first product and
        // "receive".
        QTest::newRow("defaults") << u"1"_s << u""_s << u"  "_s
                                  << uR"({"warehouse_id":7,"product_id":101,"movement_type":"receive","quantity":1.0})"_s;
        QTest::newRow("cost and notes typed") << u"3"_s << u"150"_s << u" new batch "_s
                                              << uR"({"warehouse_id":7,"product_id":101,"movement_type":"receive","quantity":3.0,"cost_price":150.0,"notes":"new batch"})"_s;
        // In the refused rows the last column holds the object name of the field that must show
        // the fault. An empty quantity is refused, while an empty cost is fine.
        QTest::newRow("empty quantity") << u""_s << u""_s << u""_s << u"adjustQuantity"_s;
        QTest::newRow("quantity no number") << u"two"_s << u""_s << u""_s << u"adjustQuantity"_s;
        QTest::newRow("cost no number") << u"1"_s << u"cheap"_s << u""_s << u"adjustCost"_s;
    }

    void adjustmentBody()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, notes);
        QFETCH(QString, body);
        openScreen();
        // Forgets the requests of the opening page, so the counts below start from zero.
        server->clearRequests();
        utils::detached(screen->adjustStock(), "test adjust");
        QTRY_VERIFY(inRoute<QLineEdit>(u"adjustQuantity"_s));
        QVERIFY(requests(GET, kWarehouses).isEmpty());   // the page's options served
        inRoute<QLineEdit>(u"adjustQuantity"_s)->setText(quantity);
        inRoute<QLineEdit>(u"adjustCost"_s)->setText(cost);
        inRoute<QPlainTextEdit>(u"adjustNotes"_s)->setPlainText(notes);
        save();
        // A JSON body begins with a brace; anything else is a field name and means a refusal.
        if (!body.startsWith(u'{')) {
            QCOMPARE(faultShown(inRoute<QLineEdit>(body)), i18n::tr("validate.number"));
            QVERIFY(requests(POST, kMovements).isEmpty());
            return;
        }
        QTRY_VERIFY(!route());
        QCOMPARE(test::dumped(lastBody(POST, kMovements)), body);
        // Just one, the reload after the movement, as the first load was cleared above.
        QTRY_COMPARE(requests(GET, kStockItems).size(), 1);
    }

    void refusedMovementKeepsTheForm()
    {
        // Read when the POST is answered, so it only has to be set before save().
        saveStatus = 422;
        openScreen();
        utils::detached(screen->adjustStock(), "test adjust");
        QTRY_VERIFY(inRoute<QComboBox>(u"adjustKind"_s));
        // Index 1 is "issue", not the default, so the last check can tell a kept form from one
        // that was reset.
        choose(inRoute<QComboBox>(u"adjustKind"_s), 1);
        save();
        QTRY_COMPARE(snack(), u"Not enough stock"_s);
        // The form must still be open, so the person can correct the entry and send it again.
        QVERIFY(route());
        QCOMPARE(lastBody(POST, kMovements)["movement_type"], Json("issue"));
        QCOMPARE(inRoute<QComboBox>(u"adjustKind"_s)->currentData(), QVariant(u"issue"_s));
    }
};

KELO_TEST_MAIN(TestWarehouseItems)
#include "test_warehouse_items.moc"
