// The transfers page against the fake server: the warehouse and status
// filters, the detail with its ship and receive steps by permission, and the
// new transfer's form with its lines.
#include "await.h"
#include "test_main.h"
#include "warehouse_fixtures.h"

#include "i18n/i18n.h"
#include "screens/warehouses/warehouse_transfers_screen.h"
#include "theme.h"
#include "utils/detached.h"
#include "areas/warehouses/stock_areas.h"
#include "widgets/responsive_table.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

using namespace test::warehouses;
using test::quoted;
using test::products::kProducts;

class TestWarehouseTransfers : public QObject, StockPageBench
{
    Q_OBJECT
    QPointer<WarehouseTransfersScreen> screen;
    // Put into the reply at each request, so a case can add a status after init() and before it
    // opens the detail.
    Json detail;
    // The status answered to the ship and receive steps alike; creating a transfer is not affected
    // by it.
    int stepStatus = 200;

    // The id 12 is the one in the detail and step paths below. No destination and no status are
    // given.
    const Json row = quoted("{'id': 12, 'from_warehouse_name': 'Main', 'transfer_number': 'TR-12', 'items_count': 2}");

    void scriptServer()
    {
        server->respond(GET, kTransfers, [this](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf({row}, r));
        });
        serveWarehousesAndProducts();
        server->respond(GET, kTransfers + u"/12"_s, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(detail));
        });
        // Both steps get the same handler, so a case tells them apart by the path of the request,
        // not by the reply.
        for (const QString &step : {u"ship"_s, u"receive"_s}) {
            server->respond(POST, kTransfers + u"/12/"_s + step, [this](const test::RecordedRequest &) {
                return replyOr(stepStatus, Json::object(), "Not enough stock");
            });
        }
        server->onJson(POST, kTransfers, test::envelope(Json::object()));
    }

    void openScreen() { openStockPage(screen, kTransfers); }

    QStringList lastQuery() const { return test::queryItemsOf(*lastRequest(GET, kTransfers)); }

    // Returns once the detail is on screen; what the server sends for it may still be on its way,
    // so callers wait for the lines.
    void openDetail()
    {
        utils::detached(screen->open(StockTransfer::fromJson(row)), "test detail");
        QTRY_VERIFY(inRoute<QWidget>(u"transferDetail"_s));
    }

    void openForm()
    {
        utils::detached(screen->create(), "test create");
        QTRY_VERIFY(inRoute<QComboBox>(u"transferFrom"_s));
    }

    // The product is an index in the combo box, not an id. The dialog is not waited for at the
    // end, because a refused quantity keeps it open; the caller checks which of the two happened.
    void addLine(int product, const QString &quantity)
    {
        QPushButton *add = nullptr;
        // The single equals sign is meant: the pointer is stored and is also the condition.
        QVERIFY(add = inRoute<QPushButton>(u"transferAddItem"_s));
        QTest::mouseClick(add, Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY(dialog = shown<QWidget>(u"transferLineDialog"_s));
        choose(dialog->findChild<QComboBox *>(u"lineProduct"_s), product);
        dialog->findChild<QLineEdit *>(u"lineQuantityField"_s)->setText(quantity);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"lineAdd"_s), Qt::LeftButton);
    }

    // Serves the detail and the new transfer's form, as both label their lines with the same
    // object name.
    QStringList lineTexts() const { return textsOf(shownAll<QLabel>(u"lineQuantity"_s)); }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        warehouses = quoted("[{'id': 7, 'warehouse_name': 'Main'}, {'id': 8, 'warehouse_name': 'Masis'},"
                            " {'id': 9, 'warehouse_name': 'Gyumri'}]");
        products = stockProducts();
        // The items are mixed on purpose: a quantity as a string, an entry that is no object, and
        // a missing name with a fraction. There is no destination either.
        detail = quoted("{'transfer_number': 'TR-12', 'from_warehouse_name': 'Main', 'notes': 'Fragile',"
                        " 'items': [{'product_name': 'Lavash', 'quantity': '4'}, 'junk', {'product_name': null, 'quantity': 2.7}]}");
        stepStatus = 200;
        QVERIFY(startStockCase([this] { scriptServer(); }));
    }

    void cleanup() { endClient(); }

    void filtersShapeTheQuery()
    {
        openScreen();
        QCOMPARE(lastQuery(), kFirstPage);
        auto *warehouse = shown<QComboBox>(u"transferWarehouse"_s);
        // "All warehouses" and the three from init(); index 2 is therefore Masis, id 8.
        QTRY_COMPARE(warehouse->count(), 4);
        choose(warehouse, 2);
        QTRY_COMPARE(lastQuery(), (QStringList{u"warehouse_id=8"_s, u"page=1"_s, u"limit=25"_s}));
        QAbstractButton *inTransit = nullptr;
        // The chip is found by its translated text, so the test does not depend on the order of
        // the statuses.
        for (QAbstractButton *chip : screen->findChild<QButtonGroup *>()->buttons()) {
            if (chip->text() == i18n::tr("rec.in_transit"))
                inTransit = chip;
        }
        // Stops the case when no chip has that text, before the pointer is used.
        QVERIFY(inTransit);
        inTransit->click();
        QTRY_VERIFY(lastQuery().contains(u"status=in_transit"_s));
        // The status joins the warehouse filter and does not replace it.
        QVERIFY(lastQuery().contains(u"warehouse_id=8"_s));
    }

    void detailSteps_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("status");   // empty: none sent
        QTest::addColumn<QString>("button");   // empty: none offered
        QTest::newRow("no status is a draft") << u"author"_s << QString() << u"transferShip"_s;
        QTest::newRow("in transit") << u"author"_s << u"in_transit"_s << u"transferReceive"_s;
        QTest::newRow("completed") << u"author"_s << u"completed"_s << QString();
        QTest::newRow("canceled") << u"author"_s << u"canceled"_s << QString();
        QTest::newRow("draft without the right") << u"viewer"_s << u"draft"_s << QString();
    }

    void detailSteps()
    {
        QFETCH(QString, role);
        QFETCH(QString, status);
        QFETCH(QString, button);
        // With an empty status the key is not added at all, which is the case of the first row.
        if (!status.isEmpty())
            detail["status"] = status;
        // Comes before the page is built, as the role decides which buttons it offers.
        QVERIFY(signIn(role, {u"warehouse_transfers.view"_s}));
        openScreen();
        // The same role decides here: an author gets the button for a new transfer, a viewer does
        // not.
        QCOMPARE(shown<QPushButton>(u"transferCreate"_s) != nullptr, role == u"author");
        openDetail();
        // The detail names no destination, so a question mark stands in its place.
        QCOMPARE(inRoute<QLabel>(u"transferRoute"_s)->text(), u"Main → ?"_s);
        // The "4" is read as a number, the entry that is no object is skipped, and 2.7 is cut to
        // 2, not rounded to 3.
        QTRY_COMPARE(lineTexts(), (QStringList{u"4 ×"_s, u"2 ×"_s}));
        // The lines have arrived by now, so a missing button means it is not offered. Each check
        // reads: either the button is absent, or it is the expected one.
        QVERIFY(!inRoute<QPushButton>(u"transferShip"_s) || button == u"transferShip");
        QVERIFY(!inRoute<QPushButton>(u"transferReceive"_s) || button == u"transferReceive");
        if (button.isEmpty())
            return;
        QTest::mouseClick(inRoute<QPushButton>(button), Qt::LeftButton);
        const QString path = kTransfers + (button == u"transferShip" ? u"/12/ship"_s : u"/12/receive"_s);
        QTRY_VERIFY(lastRequest(POST, path));
        // A step sends an empty object; the path alone names the transfer and the step.
        QCOMPARE(test::dumped(lastBody(POST, path)), u"{}"_s);
        // The list is loaded again after the step, since the transfer's status has changed there
        // too.
        QTRY_COMPARE(requests(GET, kTransfers).size(), 2);
    }

    void refusedStepKeepsTheList()
    {
        stepStatus = 409;
        openScreen();
        openDetail();
        QTest::mouseClick(inRoute<QPushButton>(u"transferShip"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), u"Not enough stock"_s);
        // Still only the request of the opening page: a refused step changes nothing, so nothing
        // is reloaded.
        QCOMPARE(requests(GET, kTransfers).size(), 1);
    }

    void formNeedsTwoWarehousesAndAProduct_data()
    {
        QTest::addColumn<Json>("warehouseRows");
        QTest::addColumn<Json>("productRows");
        QTest::newRow("one warehouse") << quoted("[{'id': 7}]") << products;
        QTest::newRow("no product") << warehouses << Json::array();
    }

    void formNeedsTwoWarehousesAndAProduct()
    {
        QFETCH(Json, warehouseRows);
        QFETCH(Json, productRows);
        openScreen();
        // Both lists are swapped after the page has opened and before create() runs.
        warehouses = warehouseRows;
        products = productRows;
        utils::detached(screen->create(), "test create");
        QTRY_COMPARE(snack(), i18n::tr("common.noData"));
        QVERIFY(!route());
        // The products are asked for in both rows, in one page of up to 200.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kProducts)), (QStringList{u"page=1"_s, u"limit=200"_s}));
    }

    void formChecksThenSends()
    {
        openScreen();
        openForm();
        auto *from = inRoute<QComboBox>(u"transferFrom"_s);
        auto *to = inRoute<QComboBox>(u"transferTo"_s);
        // These boxes have no entry for all warehouses, so index 0 is Main. The form starts with
        // the first two, which differ from each other.
        QCOMPARE(from->currentText(), u"Main"_s);
        QCOMPARE(to->currentText(), u"Masis"_s);
        save();   // no line
        QTRY_COMPARE(snack(), i18n::tr("common.noData"));
        // A transfer without lines is refused before any request.
        QVERIFY(requests(POST, kTransfers).isEmpty());

        // Index 1 is the product with the id 102, as the body at the end shows.
        addLine(1, u"2.5"_s);
        QTRY_VERIFY(!shown<QWidget>(u"transferLineDialog"_s));
        addLine(1, u"0"_s);   // not above 0: the line dialog stays
        QWidget *lineDialog = nullptr;
        // Asked for without a wait: the dialog must still be there right after the click.
        QVERIFY(lineDialog = shown<QWidget>(u"transferLineDialog"_s));
        QCOMPARE(faultShown(lineDialog->findChild<QLineEdit *>(u"lineQuantityField"_s)), i18n::tr("wh.quantityPositive"));
        // Text that is no number gets a different message from a number that is not above 0.
        lineDialog->findChild<QLineEdit *>(u"lineQuantityField"_s)->setText(u"x"_s);
        QTest::mouseClick(lineDialog->findChild<QPushButton *>(u"lineAdd"_s), Qt::LeftButton);
        QCOMPARE(faultShown(lineDialog->findChild<QLineEdit *>(u"lineQuantityField"_s)), i18n::tr("validate.number"));
        // The same dialog accepts the corrected quantity, so a fault does not block the next try.
        lineDialog->findChild<QLineEdit *>(u"lineQuantityField"_s)->setText(u"3"_s);
        QTest::mouseClick(lineDialog->findChild<QPushButton *>(u"lineAdd"_s), Qt::LeftButton);
        QTRY_VERIFY(!shown<QWidget>(u"transferLineDialog"_s));
        // The label cuts 2.5 to 2, but the body below still sends 2.5. Two lines with the same
        // product stay two lines.
        QTRY_COMPARE(lineTexts(), (QStringList{u"2 ×"_s, u"3 ×"_s}));

        choose(to, 0);   // the same warehouse on both sides
        save();
        // No message is looked for here, so the test waits until nothing is running. Checked at
        // once, the list of requests could be empty only because the POST had not gone out yet.
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(POST, kTransfers).isEmpty());
        QVERIFY(route());
        // Index 2 is Gyumri, id 9, which makes the two sides differ again.
        choose(to, 2);
        inRoute<QPlainTextEdit>(u"transferNotes"_s)->setPlainText(u"  Fragile  "_s);
        save();
        QTRY_VERIFY(!route());
        // The notes lose their outer blanks, and the lines go in the order they were added, with
        // ids as numbers and quantities with their fraction.
        QCOMPARE(test::dumped(lastBody(POST, kTransfers)),
                 uR"({"from_warehouse_id":7,"to_warehouse_id":9,"notes":"Fragile","items":[{"product_id":102,"quantity":2.5},{"product_id":102,"quantity":3.0}]})"_s);
        // The first load and one more after the transfer is created, so that the new one appears
        // in the list.
        QTRY_COMPARE(requests(GET, kTransfers).size(), 2);
    }
};

KELO_TEST_MAIN(TestWarehouseTransfers)
#include "test_warehouse_transfers.moc"
