// The movements journal against the fake server: the query of its filters,
// the day buttons with their picker, and how a movement shows.
#include "await.h"
#include "test_main.h"
#include "warehouse_fixtures.h"

#include "i18n/i18n.h"
#include "screens/warehouses/warehouse_movements_screen.h"
#include "theme.h"
#include "areas/warehouses/stock_areas.h"
#include "widgets/responsive_table.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

using namespace test::warehouses;
using test::quoted;

class TestWarehouseMovements : public QObject, StockPageBench
{
    Q_OBJECT
    QPointer<WarehouseMovementsScreen> screen;
    // The answer to the warehouse request alone; the journal's own request does not depend on it.
    int warehousesStatus = 200;

    void scriptServer()
    {
        // The second movement leaves out the warehouse and all three quantities and has an empty
        // variant; rowsShowMissingKeysAsDashes depends on these gaps.
        server->respond(GET, kMovements, [](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf(
                {quoted("{'product_name': 'Chair', 'variant_name': 'Oak', 'movement_type': 'issue',"
                        " 'warehouse_name': 'Main', 'quantity_delta': -3, 'quantity_before': 10, 'quantity_after': 7}"),
                 quoted("{'product_name': 'Chair', 'variant_name': '', 'movement_type': 'transfer_in'}")},
                r));
        });
        server->respond(GET, kWarehouses, [this](const test::RecordedRequest &) {
            return replyOr(warehousesStatus, quoted("[{'id': 7, 'warehouse_name': 'Main'}]"), "down");
        });
    }

    void openScreen() { openStockPage(screen, kMovements); }

    QStringList lastQuery() const { return test::queryItemsOf(*lastRequest(GET, kMovements)); }

    // Goes the way a person does: the day button inside the named filter, a day in the calendar,
    // then OK.
    void pickDay(const char *button, QDate day)
    {
        QTest::mouseClick(shown<QWidget>(QLatin1String(button))->findChild<QPushButton *>(u"dayButton"_s), Qt::LeftButton);
        // The picker opens after the click, so the calendar is waited for before a day is set.
        QTRY_VERIFY(inRoute<QCalendarWidget>(u"datePickerCalendar"_s));
        inRoute<QCalendarWidget>(u"datePickerCalendar"_s)->setSelectedDate(day);
        QTest::mouseClick(inRoute<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        // The picker has to be gone before the next call, which would otherwise find the old
        // calendar still open.
        QTRY_VERIFY(!route());
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        warehousesStatus = 200;
        QVERIFY(startStockCase([this] { scriptServer(); }));
    }

    void cleanup() { endClient(); }

    void filtersShapeTheQuery()
    {
        openScreen();
        QCOMPARE(lastQuery(), kFirstPage);
        // "All warehouses" and the one warehouse the server lists.
        QTRY_COMPARE(shown<QComboBox>(u"movementWarehouse"_s)->count(), 2);
        choose(shown<QComboBox>(u"movementWarehouse"_s), 1);
        QTRY_COMPARE(lastQuery(), (QStringList{u"warehouse_id=7"_s, u"page=1"_s, u"limit=25"_s}));
        // Index 5 of the kinds is transfer_out; index 0 sends no type, as the end of this test
        // shows.
        choose(shown<QComboBox>(u"movementKind"_s), 5);
        QTRY_COMPARE(lastQuery(), (QStringList{u"warehouse_id=7"_s, u"type=transfer_out"_s, u"page=1"_s, u"limit=25"_s}));
        pickDay("movementFrom", QDate(2024, 3, 5));
        pickDay("movementTo", QDate(2024, 3, 1));   // a range the wrong way round goes as it is
        // The filters add up: the two chosen earlier stay in the query, and the days go as
        // year-month-day.
        QTRY_COMPARE(lastQuery(), (QStringList{u"warehouse_id=7"_s, u"type=transfer_out"_s, u"from=2024-03-05"_s,
                                               u"to=2024-03-01"_s, u"page=1"_s, u"limit=25"_s}));
        // The widget is kept for the checks after the reset, so clearing a day must not replace
        // it.
        auto *from = shown<QWidget>(u"movementFrom"_s);
        QCOMPARE(from->findChild<QPushButton *>(u"dayButton"_s)->text(), u"2024-03-05"_s);
        QTest::mouseClick(from->findChild<QToolButton *>(u"dayClear"_s), Qt::LeftButton);
        choose(shown<QComboBox>(u"movementWarehouse"_s), 0);
        choose(shown<QComboBox>(u"movementKind"_s), 0);
        // Three changes are made in a row and the wait ends on the last state: only the day that
        // was not cleared is left.
        QTRY_COMPARE(lastQuery(), (QStringList{u"to=2024-03-01"_s, u"page=1"_s, u"limit=25"_s}));
        // Without a day the button shows its label again, and the button for clearing is hidden.
        QCOMPARE(from->findChild<QPushButton *>(u"dayButton"_s)->text(), i18n::tr("wh.dateFrom"));
        QVERIFY(!from->findChild<QToolButton *>(u"dayClear"_s)->isVisible());
    }

    void signRule_data()
    {
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("icon");
        // QtTest matches a value's type with its column, and a bare -3 is an int, so the deltas
        // are cast to qint64.
        QTest::newRow("out") << qint64(-3) << u"-3"_s << palette::red << u"arrow_upward"_s;
        // Zero counts as incoming: it has the plus, the green and the down arrow.
        QTest::newRow("zero") << qint64(0) << u"+0"_s << palette::green << u"arrow_downward"_s;
        QTest::newRow("in") << qint64(12) << u"+12"_s << palette::green << u"arrow_downward"_s;
    }

    void signRule()
    {
        QFETCH(qint64, delta);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(QString, icon);
        // The rule is a plain function, so it is checked here without opening the page.
        const warehouse_movements::Sign sign = warehouse_movements::signOf(delta);
        QCOMPARE(sign.text, text);
        QCOMPARE(sign.color, color);
        QCOMPARE(sign.icon, icon);
    }

    void rowsShowMissingKeysAsDashes()
    {
        // Set after init() and before the page opens, so the page's own warehouse request fails.
        warehousesStatus = 500;   // the journal lists all the same
        openScreen();
        // Only "all warehouses" is left to choose, as no list came.
        QCOMPARE(shown<QComboBox>(u"movementWarehouse"_s)->count(), 1);
        const QAbstractItemModel *model = screen->table()->middlePart()->model();
        const QString dash = u"—"_s;
        // The variant follows the product behind a slash, and the quantities before and after show
        // as a pair. The three keys not sent show as dashes.
        QCOMPARE(test::rowTexts(model, 0),
                 (QStringList{u"Chair / Oak"_s, i18n::tr("wh.mv.issue"), u"Main"_s, dash, dash, dash, u"-3"_s, u"10 → 7"_s}));
        // An empty variant leaves no slash behind the product. Missing texts show as dashes, but
        // missing quantities count as 0, so the sign rule gives "+0".
        QCOMPARE(test::rowTexts(model, 1),
                 (QStringList{u"Chair"_s, i18n::tr("wh.mv.transfer_in"), dash, dash, dash, dash, u"+0"_s, u"0 → 0"_s}));
    }
};

KELO_TEST_MAIN(TestWarehouseMovements)
#include "test_warehouse_movements.moc"
