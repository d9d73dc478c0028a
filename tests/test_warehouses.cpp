// The warehouses page against the fake server: the dashboard figures, the
// warehouse form with its option lists and body, the row menu by permission,
// the delete, and the seeding dialog with its filters, selection and reply.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/warehouses/warehouse_screens.h"
#include "screens/warehouses/warehouses_pages.h"
#include "screens/warehouses/warehouses_screen.h"
#include "theme.h"
#include "ui/chips.h"
#include "utils/detached.h"
#include "widgets/responsive_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kDashboard = u"/api/v1/warehouse/dashboard"_s;
const QString kWarehouses = u"/api/v1/warehouse/warehouses"_s;
const QString kLocations = u"/api/v1/locations"_s;
const QString kUsers = u"/api/v1/users"_s;
// The 3 in this path and the next is the id of the warehouse fixture below. openSeed hands that
// fixture to the screen, so a changed id there has to change here as well.
const QString kSeedable = u"/api/v1/warehouse/warehouses/3/seedable-products"_s;
const QString kSeed = u"/api/v1/warehouse/warehouses/3/seed-from-products"_s;

// Single quotes stand for double ones.
using test::quoted;

} // namespace

// One object serves all the tests, so the fields below carry over from one test to the next unless
// init sets them again. A new field that a test changes needs its reset there.
class TestWarehouses : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<WarehousesScreen> screen;
    // The server handlers read this and the fields below when a request arrives, not when the
    // routes are set up. A test may therefore change them at any point before the request it wants
    // to influence.
    Json dashboard;
    bool holdDashboard = false;   // the figures wait for the test to release them
    Json seedReply;
    int seedStatus = 200;
    int saveStatus = 200;

    // The location 44 is missing from the scripted locations while the manager 5 is among the
    // scripted users. The form tests need both cases: a stored choice the list cannot show, and
    // one it can.
    const Json warehouse = quoted(
        "{'id': 3, 'warehouse_name': 'Main', 'warehouse_code': 'WH1', 'is_default': true, 'is_active': true,"
        " 'location_id': 44, 'manager_user_id': 5, 'description': 'Ground floor', 'items_count': 12,"
        " 'total_quantity': 340}");

    // The handlers that capture this look up the reply fields on each request, so one call per
    // test is enough even when a test switches from a refusal to a success halfway.
    void scriptServer()
    {
        server->respond(GET, kDashboard, [this](const test::RecordedRequest &) {
            // A held reply stays at the server until the test calls release, which lets a test
            // look at the page while its figures are still on the way.
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(dashboard));
            return holdDashboard ? reply.held() : reply;
        });
        server->onJson(GET, kWarehouses, test::envelope(test::arrayOf({warehouse})));
        // The entry 'x' is no object. The form has to skip it, so its location box ends up with
        // two entries: the empty choice and the one location.
        server->onJson(GET, kLocations, test::envelope(quoted("[{'id': 1, 'location_name': 'Yerevan'}, 'x']")));
        // The second user has no first or last name, so the manager box has to fall back to the
        // email as the label.
        server->onJson(GET, kUsers, test::envelope(quoted("[{'id': 5, 'first_name': 'Ani', 'last_name': 'Sargsyan'},"
                                                           " {'id': 6, 'email': 'levon@kelo.am'}]")));
        // Creating and editing share this handler, so saveStatus decides the outcome of both. Any
        // value but 200 gives a refusal with that status and the text the snack is expected to
        // show.
        const auto saved = [this](const test::RecordedRequest &) {
            return saveStatus == 200 ? test::ScriptedReply::json(test::envelope(Json::object()))
                                     : test::ScriptedReply::json(test::failure("Name is taken"), saveStatus);
        };
        server->respond(POST, kWarehouses, saved);
        server->respond(PUT, kWarehouses + u"/3"_s, saved);
        server->onJson(DELETE, kWarehouses + u"/3"_s, test::envelope(Json::object()));
        // The stock quantities differ on purpose: '5' is a number in a string and is sent as 5.0,
        // 'many' is no number and becomes null, and 12 is a plain number. Product 3 is already in
        // the warehouse, so it is listed but cannot be selected.
        server->onJson(GET, kSeedable, test::envelope(quoted(
            "[{'id': 1, 'product_name': 'Lavash', 'sku': 'LAV', 'category_name': 'Bakery', 'is_active': true,"
            "  'stock_quantity': '5'},"
            " {'id': 2, 'product_name': 'Gata', 'sku': 'GAT', 'category_name': 'Bakery', 'is_active': false,"
            "  'stock_quantity': 'many'},"
            " {'id': 3, 'product_name': 'Honey', 'sku': 'HON', 'category_name': 'Sweets', 'is_active': true,"
            "  'already_in_warehouse': true, 'warehouse_quantity': '8', 'stock_quantity': '9'},"
            " {'id': 4, 'product_name': 'Cognac', 'sku': 'ARA', 'category_name': 'Beverages', 'is_active': true,"
            "  'stock_quantity': 12}]")));
        server->respond(POST, kSeed, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(seedReply, seedStatus);
        });
    }

    // Waits for the end of loading and for the one row, because an area that has not begun to load
    // could also report that it is not loading. A failed check leaves just this helper, and the
    // calling test runs on.
    void openScreen()
    {
        screen = place(new WarehousesScreen(window.get()));
        QTRY_VERIFY(!screen->area()->isLoading() && screen->area()->rows().size() == 1);
    }

    // Reads the accessible names of the figures rather than their visible text. The order is that
    // in which findChildren meets the widgets, and the expected lists rely on it.
    QStringList statValues() const
    {
        QStringList values;
        for (QWidget *value : screen->findChildren<QWidget *>(u"statValue"_s))
            values.append(value->accessibleName());
        return values;
    }

    // No row opens the form for a new warehouse, a row opens it for editing. The task is started
    // without waiting for its end, since it lasts as long as the form; the name field appearing is
    // the sign that the test can go on.
    void openForm(std::optional<Json> row)
    {
        const std::optional<Warehouse> stored = row ? std::optional<Warehouse>(Warehouse::fromJson(*row)) : std::nullopt;
        utils::detached(screen->form(stored), "test form");
        QTRY_VERIFY(inRoute<QLineEdit>(u"warehouseName"_s));
    }

    void save() { QTest::mouseClick(inRoute<QPushButton>(u"formSave"_s), Qt::LeftButton); }

    // The dialog exists before its products are in, so both are awaited. The pointer is tested
    // first, which keeps isLoading from being called on null while the dialog is not there yet.
    void openSeed()
    {
        utils::detached(screen->seed(Warehouse::fromJson(warehouse)), "test seed");
        QTRY_VERIFY(inRoute<SeedDialog>(u"seedDialog"_s) && !inRoute<SeedDialog>(u"seedDialog"_s)->isLoading());
    }

    QStringList filteredIds(const SeedDialog *dialog) const
    {
        QStringList ids;
        for (const SeedableProduct &p : dialog->filtered())
            ids.append(QString::number(p.id));
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // The reply fields get their defaults before anything can ask the server, and the sign-in
    // comes before the window. Tests that need other permissions sign in again before they open
    // the screen.
    void init()
    {
        startClient();
        dashboard = quoted("{'warehouses_count': 3, 'distinct_products': 14, 'total_quantity': 812,"
                           " 'low_stock': [{'id': 1}, {'id': 2}, {'id': 3}]}");
        holdDashboard = false;
        seedReply = test::envelope(quoted("{'seeded': 2, 'skipped': 1}"));
        seedStatus = 200;
        saveStatus = 200;
        scriptServer();
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1300, 900)));
    }

    void cleanup() { endClient(); }

    // Builds the page by its route name, which works only after the registration. The page has no
    // parent here, so the unique_ptr deletes it.
    void pagesAreRegistered()
    {
        registerWarehouseScreens();
        std::unique_ptr<QWidget> page(app_nav::buildPage(u"warehouse-list"_s, std::nullopt));
        QVERIFY(qobject_cast<WarehousesScreen *>(page.get()));
    }

    void dashboardFigures_data()
    {
        QTest::addColumn<Json>("figures");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("low stock counted") << dashboard << QStringList{u"3"_s, u"14"_s, u"812"_s, u"3"_s};
        // Missing keys have to read as 0, and so does a missing low_stock list, whose length is
        // the fourth figure.
        QTest::newRow("no low stock key") << quoted("{'warehouses_count': 1}")
                                          << QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s};
    }

    void dashboardFigures()
    {
        QFETCH(Json, figures);
        QFETCH(QStringList, shown);
        dashboard = figures;
        // With the reply held, the four placeholders can be checked without a race. The list
        // request is not held, so this flag delays the figures alone.
        holdDashboard = true;
        screen = place(new WarehousesScreen(window.get()));
        QCOMPARE(statValues(), QStringList(4, u"…"_s));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kDashboard));
        QTRY_COMPARE(statValues(), shown);
        QCOMPARE(requests(GET, kDashboard).size(), 1);
        QTRY_VERIFY(!requests(GET, kWarehouses).isEmpty());
        QVERIFY(requests(GET, kWarehouses).first().rawQuery.isEmpty());   // one unpaged load
    }

    // The body is compared as text, so the order of the keys counts, and so does the difference
    // between a key that is left out and one that is null.
    void formLoadsOptionsThenSendsBody_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("locationIndex");   // -1: untouched
        QTest::addColumn<int>("managerIndex");
        QTest::addColumn<QString>("body");
        QTest::newRow("new, nothing chosen")
            << false << -1 << -1
            << uR"({"warehouse_name":"North","warehouse_code":"","description":"","is_default":false,"is_active":true})"_s;
        QTest::newRow("new, location and manager chosen")
            << false << 1 << 2
            << uR"({"warehouse_name":"North","warehouse_code":"","location_id":1,"manager_user_id":6,"description":"","is_default":false,"is_active":true})"_s;
        QTest::newRow("edit keeps an unlisted location")
            << true << -1 << -1
            << uR"({"warehouse_name":"North","warehouse_code":"WH1","location_id":44,"manager_user_id":5,"description":"Ground floor","is_default":true,"is_active":true})"_s;
        // Index 0 is the empty choice. For a stored warehouse it sends null, which clears the
        // value, whereas a new warehouse without a choice leaves the key out.
        QTest::newRow("edit clears both")
            << true << 0 << 0
            << uR"({"warehouse_name":"North","warehouse_code":"WH1","location_id":null,"manager_user_id":null,"description":"Ground floor","is_default":true,"is_active":true})"_s;
    }

    void formLoadsOptionsThenSendsBody()
    {
        QFETCH(bool, edit);
        QFETCH(int, locationIndex);
        QFETCH(int, managerIndex);
        QFETCH(QString, body);
        openScreen();
        // Forgets the requests of the opening, so that positions 0 and 1 below belong to the form
        // and the counts of 1 at the end mean exactly one reload.
        server->clearRequests();
        openForm(edit ? std::optional<Json>(warehouse) : std::nullopt);
        QCOMPARE(server->requests().at(0).path, kLocations);
        QCOMPARE(server->requests().at(1).path, kUsers);
        auto *location = inRoute<QComboBox>(u"warehouseLocation"_s);
        auto *manager = inRoute<QComboBox>(u"warehouseManager"_s);
        QCOMPARE(location->count(), 2);   // "common.none" and the one object
        QCOMPARE(manager->itemText(1), u"Ani Sargsyan"_s);
        QCOMPARE(manager->itemText(2), u"levon@kelo.am"_s);
        QCOMPARE(location->currentIndex(), 0);              // 44 is not offered
        QCOMPARE(manager->currentIndex(), edit ? 1 : 0);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it. In the row that clears both, the location box already stands at 0 and the
        // signal alone tells a chosen "none" from an untouched box that must keep 44.
        if (locationIndex >= 0) {
            location->setCurrentIndex(locationIndex);
            Q_EMIT location->activated(locationIndex);
        }
        if (managerIndex >= 0) {
            manager->setCurrentIndex(managerIndex);
            Q_EMIT manager->activated(managerIndex);
        }
        auto *name = inRoute<QLineEdit>(u"warehouseName"_s);
        // The spaces around the name must not reach the server: every expected body has plain
        // "North".
        name->setText(u"  North "_s);
        save();
        const QString path = edit ? kWarehouses + u"/3"_s : kWarehouses;
        QTRY_VERIFY(lastRequest(edit ? PUT : POST, path));
        QCOMPARE(test::dumped(lastBody(edit ? PUT : POST, path)), body);
        QTRY_VERIFY(!route());
        QTRY_COMPARE(requests(GET, kWarehouses).size(), 1);   // the list reloaded
        QTRY_COMPARE(requests(GET, kDashboard).size(), 1);
    }

    // Two ways a save can fail: a name of spaces alone, which sends nothing, and a refusal by the
    // server. Both leave the form open with its input.
    void formBlankNameOrRefusalKeepsIt()
    {
        openScreen();
        openForm(std::nullopt);
        auto *name = inRoute<QLineEdit>(u"warehouseName"_s);
        name->setText(u"   "_s);
        save();
        // Lets the traffic settle first. Checked right after the click, the empty request list
        // would prove nothing, as a request could still be on its way.
        QVERIFY(taken->waitForIdle());
        QVERIFY(route());
        QVERIFY(requests(POST, kWarehouses).isEmpty());

        saveStatus = 422;
        name->setText(u"North"_s);
        save();
        QTRY_COMPARE(snack(), u"Name is taken"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"warehouseName"_s)->text(), u"North"_s);
        // The button has to come back after the refusal, or the user could not try again.
        QVERIFY(inRoute<QPushButton>(u"formSave"_s)->isEnabled());
    }

    void rowMenuByPermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("all") << QStringList{u"warehouses.edit"_s, u"warehouses.delete"_s, u"warehouse_items.manage"_s}
                             << QStringList{u"edit"_s, u"seed"_s, u"delete"_s};
        QTest::newRow("delete only") << QStringList{u"warehouses.delete"_s} << QStringList{u"delete"_s};
        QTest::newRow("seed only") << QStringList{u"warehouse_items.manage"_s} << QStringList{u"seed"_s};
        // The create permission shows the add button but gives no menu entry, so the expected
        // result is a null menu, not an empty one.
        QTest::newRow("none: no menu") << QStringList{u"warehouses.create"_s} << QStringList();
    }

    void rowMenuByPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, items);
        // Replaces the sign-in made by init. It precedes openScreen because the add button is
        // checked on the screen built there.
        QVERIFY(signIn(u"manager"_s, permissions));
        openScreen();
        QCOMPARE(shown<QPushButton>(u"warehouseAdd"_s) != nullptr, permissions.contains(u"warehouses.create"_s));
        std::unique_ptr<QMenu> menu(screen->rowMenu(Warehouse::fromJson(warehouse)));
        QCOMPARE(menu != nullptr, !items.isEmpty());
        QStringList names;
        if (menu) {
            for (QAction *action : menu->actions())
                names.append(action->objectName());
        }
        QCOMPARE(names, items);
    }

    // The record of requests is not cleared here, so the counts of 2 are the load at opening plus
    // the reload after the delete.
    void deleteAsksThenReloads()
    {
        openScreen();
        utils::detached(screen->remove(Warehouse::fromJson(warehouse)), "test delete");
        QTRY_COMPARE(dialogMessage(), u"Main"_s);
        confirmDialog();
        QTRY_VERIFY(lastRequest(DELETE, kWarehouses + u"/3"_s));
        QTRY_COMPARE(requests(GET, kWarehouses).size(), 2);
        QTRY_COMPARE(requests(GET, kDashboard).size(), 2);
    }

    void seedFiltersAndSelection()
    {
        openScreen();
        openSeed();
        SeedDialog *dialog = inRoute<SeedDialog>(u"seedDialog"_s);
        // The categories come sorted and without repeats: the reply names Bakery twice and Sweets
        // before Beverages.
        QCOMPARE(dialog->categories(), (QStringList{u"Bakery"_s, u"Beverages"_s, u"Sweets"_s}));
        QCOMPARE(filteredIds(dialog), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        auto *all = inRoute<QCheckBox>(u"seedSelectAll"_s);
        auto *category = inRoute<QComboBox>(u"seedCategory"_s);
        // Select all over Bakery, then hide the inactive one: it stays selected and counted.
        category->setCurrentIndex(1);
        // The boxes count from "all" at 0, so 1 is Bakery and 3 is Sweets. As in the form, the
        // signal of a user's choice has to be emitted by hand.
        Q_EMIT category->activated(1);
        QCOMPARE(filteredIds(dialog), (QStringList{u"1"_s, u"2"_s}));
        all->click();
        QCOMPARE(dialog->selected(), (QList<qint64>{1, 2}));
        inRoute<Chip>(u"seedHideInactive"_s)->click();
        QCOMPARE(filteredIds(dialog), QStringList{u"1"_s});
        // The box looks at the visible rows alone: product 1 is the one left and it is selected,
        // so it stays checked, while the count still says 2.
        QVERIFY(all->isChecked());
        QCOMPARE(inRoute<QLabel>(u"seedCount"_s)->text(),
                 i18n::trv(u"m2.seedSelected"_s, {{u"n"_s, 2}}));
        // Only existing products visible: nothing to select.
        category->setCurrentIndex(3);
        Q_EMIT category->activated(3);
        QCOMPARE(filteredIds(dialog), QStringList{u"3"_s});
        QVERIFY(!all->isChecked());
        // A click with nothing selectable in view must leave the earlier selection of 1 and 2
        // alone.
        all->click();
        QCOMPARE(dialog->selected(), (QList<qint64>{1, 2}));
        // The search reads name and SKU; the category list stays whole.
        category->setCurrentIndex(0);
        Q_EMIT category->activated(0);
        inRoute<Chip>(u"seedHideExisting"_s)->click();
        // The text is trimmed and compared without regard to case: " ara " finds product 4 by its
        // SKU ARA, as its name Cognac does not contain it.
        inRoute<QLineEdit>(u"seedSearch"_s)->setText(u" ara "_s);
        QCOMPARE(filteredIds(dialog), QStringList{u"4"_s});
        QCOMPARE(dialog->categories().size(), 3);
    }

    void seedSendsQuantitiesAndReports()
    {
        openScreen();
        openSeed();
        SeedDialog *dialog = inRoute<SeedDialog>(u"seedDialog"_s);
        inRoute<QCheckBox>(u"seedSelectAll"_s)->click();   // 1, 2, 4; 3 is in the warehouse
        QCOMPARE(dialog->selected(), (QList<qint64>{1, 2, 4}));
        // Product 4's field is typed over; 2's stock is no number: null.
        const QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>(u"seedQuantity"_s);
        // Product 3 has a quantity field too although it cannot be selected, so the index of a
        // field is the position of its product in the list, and index 3 is product 4.
        QCOMPARE(fields.size(), 4);
        QTest::keyClicks(fields.at(3), u"x"_s);   // "12x" is no number: the stock quantity
        QCOMPARE(test::dumped(WarehousesArea::seedBody(dialog->items())["items"]),
                 uR"([{"product_id":1,"quantity":5.0},{"product_id":2,"quantity":null},{"product_id":4,"quantity":12.0}])"_s);
        // Emptied first, as typed keys are added to the text already there. The sent body must
        // then carry 2.5 in place of the stock quantity 5.0.
        fields.at(0)->clear();
        QTest::keyClicks(fields.at(0), u"2.5"_s);

        // The first attempt is refused. The dialog must stay open and stop being busy, because the
        // second half of the test confirms again from the same dialog.
        seedStatus = 500;
        seedReply = test::failure("Seeding failed");
        QTest::mouseClick(inRoute<QPushButton>(u"seedConfirm"_s), Qt::LeftButton);
        // The question names the 3 selected products, not the 4 listed ones.
        QTRY_COMPARE(dialogMessage(), i18n::trv(u"m2.seedConfirm"_s, {{u"n"_s, 3}}));
        confirmDialog();
        QTRY_COMPARE(snack(), u"Seeding failed"_s);
        QVERIFY(inRoute<SeedDialog>(u"seedDialog"_s));
        QVERIFY(!dialog->isBusy());
        QCOMPARE(test::dumped(lastBody(POST, kSeed)),
                 uR"({"items":[{"product_id":1,"quantity":2.5},{"product_id":2,"quantity":null},{"product_id":4,"quantity":12.0}]})"_s);

        seedStatus = 200;
        seedReply = test::envelope(quoted("{'seeded': 2, 'skipped': 1}"));
        QTest::mouseClick(inRoute<QPushButton>(u"seedConfirm"_s), Qt::LeftButton);
        confirmDialog();
        QTRY_VERIFY(!inRoute<SeedDialog>(u"seedDialog"_s));
        QTRY_COMPARE(snack(), i18n::trv(u"m2.seedResult"_s, {{u"seeded"_s, 2}, {u"skipped"_s, 1}}));
        // One load from opening the screen and one after the seeding that succeeded.
        QTRY_COMPARE(requests(GET, kWarehouses).size(), 2);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it
// or its meta-object would be missing at link time.
KELO_TEST_MAIN(TestWarehouses)
#include "test_warehouses.moc"
