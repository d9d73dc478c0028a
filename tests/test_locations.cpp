// The locations page against the fake server: the cards and their menus, the
// form's create and edit requests with the phones, its checks, and a retry
// after a refusal midway.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "warehouse_fixtures.h"

#include "i18n/i18n.h"
#include "screens/warehouses/locations_screen.h"
#include "theme.h"
#include "utils/detached.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::warehouses;
using test::quoted;

} // namespace

// Runs a real LocationsScreen in a window against a scripted server and checks both what the page
// shows and which requests it sends. Before each test, init scripts the replies, signs in and
// shows the window; the test then calls openScreen, and the form tests call openForm, which needs
// the loaded list. Replies do not follow the changes a test makes: the list reads the same after a
// save, so saving and deleting are judged by the recorded requests. The refusal test alters the
// one reply that can vary, through deleteStatus.
class TestLocations : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<LocationsScreen> screen;
    // Read anew at each phone DELETE, so a test can turn a refusal into a success midway without
    // scripting again. All tests share this object, which is why init puts 200 back.
    int deleteStatus = 200;

    const Json stored = storedLocation();

    void scriptServer()
    {
        // The second location is inactive and has a latitude with an empty longitude, which covers
        // the card that must show no coordinates.
        const Json list = test::arrayOf(
            {stored, quoted("{'id': 10, 'location_name': 'Depot', 'is_active': false, 'latitude': '40.2', 'longitude': ''}")});
        server->onJson(GET, kLocations, test::envelope(list));
        server->onJson(POST, kLocations, test::envelope(quoted("{'id': 11}")));
        server->onJson(PUT, kLocation, test::envelope(Json::object()));
        // Phone 5 is the second one of the stored location, the one the tests remove with at(1).
        // Any status but 200 goes out with the failure text that the page is expected to show.
        server->respond(DELETE, kLocation + u"/phones/5"_s, [this](const test::RecordedRequest &) {
            return deleteStatus == 200 ? test::ScriptedReply::json(test::envelope(Json::object()))
                                       : test::ScriptedReply::json(test::failure("Phone is in use"), deleteStatus);
        });
        server->onJson(POST, kLocation + u"/phones"_s, test::envelope(quoted("{'id': 6}")));
        server->onJson(DELETE, kLocation, test::envelope(Json::object()));
    }

    void openScreen()
    {
        // Waiting for the load matters to the callers: they take items().first(), which needs a
        // filled list.
        screen = place(new LocationsScreen(window.get()));
        QTRY_VERIFY(!screen->isLoading());
        // The cards the load built are shown on the next turn.
        test::drainEvents();
    }

    // The form's task runs detached, because it stays open while the test fills it in; the helper
    // returns once the name field is there. Without edit the form gets no location and starts a
    // new one.
    void openForm(bool edit)
    {
        utils::detached(screen->openForm(edit ? std::optional<LocationItem>(screen->items().first()) : std::nullopt),
                        "test form");
        QTRY_VERIFY(inRoute<QLineEdit>(u"locationNameField"_s));
    }

    // Looked up at each call, so no pointer is kept past the form's closing.
    QLineEdit *field(const char *name) const { return inRoute<QLineEdit>(QLatin1String(name)); }

    // Needs an open form, since it searches the current route.
    int phoneRows() const { return int(route()->findChildren<QWidget *>(u"locationPhone"_s).size()); }

    // Adds a phone through its dialog and waits until the form has taken it:
    // the dialog is gone once the form has acted on its answer.
    void addPhone(const QString &number, const QString &extension, int rowsAfter)
    {
        QPushButton *add = nullptr;
        QVERIFY(add = inRoute<QPushButton>(u"locationAddPhone"_s));
        QTest::mouseClick(add, Qt::LeftButton);
        // A QPointer turns null when its widget is destroyed, so the wait below is for the
        // dialog's deletion and not merely its hiding.
        QPointer<QWidget> dialog;
        QTRY_VERIFY(dialog = shown<QWidget>(u"phoneDialog"_s));
        dialog->findChild<QLineEdit *>(u"phoneNumber"_s)->setText(number);
        dialog->findChild<QLineEdit *>(u"phoneExtension"_s)->setText(extension);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"phoneAdd"_s), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        // rowsAfter is the total expected, not the increase: with two phones listed, a blank
        // number still expects 2.
        QTRY_COMPARE(phoneRows(), rowsAfter);
    }

    // Only clicks: the caller waits for the outcome, a closed form or a message.
    void save() { QTest::mouseClick(inRoute<QPushButton>(u"locationSave"_s), Qt::LeftButton); }

    // The requests after the page's loads, as "METHOD path".
    QStringList changes() const { return changesSent(*server); }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // Runs before every test and every data row, so each starts with its own sign-in and window.
    void init()
    {
        startClient();
        deleteStatus = 200;
        scriptServer();
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1100, 900)));
    }

    void cleanup() { endClient(); }

    void cardsShowWhatIsSet()
    {
        openScreen();
        QWidget *head = shown<QWidget>(u"locationCard_9"_s);
        QWidget *depot = shown<QWidget>(u"locationCard_10"_s);
        QVERIFY(head && depot);
        QStringList lines;
        for (QLabel *label : head->findChildren<QLabel *>(u"locationInfo"_s))
            lines.append(label->text());
        // The order counts too: address, then both phones joined on one line, then coordinates.
        QCOMPARE(lines, (QStringList{u"Abovyan 1, Yerevan"_s, u"+374 10 111111 · +374 10 222222"_s,
                                     i18n::tr("loc.coords") + u": 40.1, 44.5"_s}));
        QVERIFY(head->findChild<Pill *>(u"locationPrimary"_s));
        QVERIFY(!head->findChild<Pill *>(u"locationInactive"_s));
        QVERIFY(depot->findChild<Pill *>(u"locationInactive"_s));
        QVERIFY(depot->findChildren<QLabel *>(u"locationInfo"_s).isEmpty());   // no longitude: no coordinates
    }

    void menusByPermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("edit only") << QStringList{u"locations.edit"_s} << QStringList{u"edit"_s};
        QTest::newRow("both") << QStringList{u"locations.edit"_s, u"locations.delete"_s}
                              << QStringList{u"edit"_s, u"delete"_s};
        QTest::newRow("create only: no menu") << QStringList{u"locations.create"_s} << QStringList();
    }

    void menusByPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, items);
        // Replaces the sign-in made by init, and comes before the page is built so that its
        // buttons follow the row's permissions.
        QVERIFY(signIn(u"manager"_s, permissions));
        openScreen();
        QCOMPARE(shown<QPushButton>(u"locationAdd"_s) != nullptr, permissions.contains(u"locations.create"_s));
        QCOMPARE(shown<QToolButton>(u"locationMenuButton"_s) != nullptr, !items.isEmpty());
        // The test owns the menu. No menu at all and an empty one both leave names empty, as the
        // create-only row expects.
        std::unique_ptr<QMenu> menu(screen->cardMenu(screen->items().first()));
        QStringList names;
        if (menu) {
            for (QAction *action : menu->actions())
                names.append(action->objectName());
        }
        QCOMPARE(names, items);
    }

    void createSendsPhonesInOnePost()
    {
        openScreen();
        openForm(false);
        QCOMPARE(inRoute<QComboBox>(u"locationType"_s)->currentData(), QVariant(u"branch"_s));
        QCOMPARE(inRoute<QComboBox>(u"locationType"_s)->currentText(), i18n::tr("loc.kind.branch"));
        // This save and the one with "43.8x" must both stop in the form; the empty change list
        // further down covers the two of them.
        save();   // no name yet
        QCOMPARE(faultShown(field("locationNameField")), i18n::tr("common.required"));
        field("locationNameField")->setText(u" Gyumri store "_s);
        field("locationLat")->setText(u"40.18"_s);
        field("locationLng")->setText(u"43.8x"_s);
        save();
        QCOMPARE(faultShown(field("locationLng")), i18n::tr("validate.number"));
        QVERIFY(changes().isEmpty());
        // An empty longitude is allowed on create, and the body then has no longitude key.
        field("locationLng")->clear();
        addPhone(u" +374 312 55555 "_s, u" 12 "_s, 1);
        addPhone(u"+374 99 000000"_s, u""_s, 2);
        addPhone(u"   "_s, u"1"_s, 2);   // a blank number adds nothing
        QCOMPARE(phoneRows(), 2);
        save();
        QTRY_VERIFY(!route());
        QCOMPARE(changes(), QStringList{u"POST "_s + kLocations});
        // Compared as text, so key order and every default count. The numbers arrive trimmed, the
        // first phone is the primary one, and an empty extension is left out.
        QCOMPARE(test::dumped(lastBody(POST, kLocations)),
                 uR"({"location_name":"Gyumri store","location_type":"branch","address_line1":"","address_line2":"","city":"","state_province":"","postal_code":"","country":"","latitude":40.18,"description":"","is_primary":false,"is_active":true,"phones":[{"phone_number":"+374 312 55555","phone_type":"main","extension":"12","is_primary":true},{"phone_number":"+374 99 000000","phone_type":"main","is_primary":false}]})"_s);
        // The first GET came from opening the page, the second is the reload after saving.
        QTRY_COMPARE(requests(GET, kLocations).size(), 2);
    }

    void editSendsTheDifference_data()
    {
        QTest::addColumn<bool>("touchPhones");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("phones untouched: the PUT alone") << false << QStringList{u"PUT "_s + kLocation};
        // The order is part of the check: the location first, then the removal, then the new
        // phone.
        QTest::newRow("one removed, one added")
            << true
            << QStringList{u"PUT "_s + kLocation, u"DELETE "_s + kLocation + u"/phones/5"_s,
                           u"POST "_s + kLocation + u"/phones"_s};
    }

    void editSendsTheDifference()
    {
        QFETCH(bool, touchPhones);
        QFETCH(QStringList, sent);
        openScreen();
        openForm(true);
        QCOMPARE(inRoute<QComboBox>(u"locationType"_s)->currentData(), QVariant(u"kiosk"_s));   // an unknown type stays
        if (touchPhones) {
            // Two phones less one, plus the one added, makes the 2 rows expected.
            route()->findChildren<QToolButton *>(u"phoneRemove"_s).at(1)->click();
            addPhone(u"+374 10 333333"_s, u""_s, 2);
        }
        field("locationLng")->clear();
        save();
        QTRY_VERIFY(!route());
        QCOMPARE(changes(), sent);
        const Json body = lastBody(PUT, kLocation);
        // Phones travel in requests of their own on edit, unlike on create, where the single POST
        // carries them.
        QVERIFY(!body.contains("phones"));
        QCOMPARE(body["location_type"], Json("kiosk"));
        QCOMPARE(body["latitude"], Json(40.1));
        QVERIFY(body["longitude"].is_null());   // cleared: sent as null
        // Added beside a phone that stays, so it is not primary.
        if (touchPhones)
            QCOMPARE(lastBody(POST, kLocation + u"/phones"_s)["is_primary"], Json(false));
    }

    void retryAfterARefusalSendsTheRest()
    {
        // The PUT succeeds and the phone removal after it is refused, which stops the save halfway
        // with the new phone still unsent.
        deleteStatus = 409;
        openScreen();
        openForm(true);
        route()->findChildren<QToolButton *>(u"phoneRemove"_s).at(1)->click();
        addPhone(u"+374 10 333333"_s, u""_s, 2);
        save();
        QTRY_COMPARE(snack(), u"Phone is in use"_s);
        QVERIFY(route());
        QVERIFY(inRoute<QPushButton>(u"locationSave"_s)->isEnabled());
        QTRY_COMPARE(requests(GET, kLocations).size(), 2);   // the PUT went through: the page shows it
        deleteStatus = 200;
        // Emptied so that the POST found below can only come from the retry. The GET count above
        // has to be checked before this.
        server->clearRequests();
        save();
        QTRY_VERIFY(!route());
        QVERIFY(lastRequest(POST, kLocation + u"/phones"_s));   // what the retry sends: test_warehouses_area
    }

    void deleteAsksThenReloads()
    {
        openScreen();
        // Detached because the removal waits for the answer to its dialog, which the test gives
        // below.
        utils::detached(screen->remove(screen->items().first()), "test delete");
        QTRY_VERIFY(shown<QPushButton>(u"appDialogConfirm"_s));
        QCOMPARE(shown<QLabel>(u"appDialogMessage"_s)->text(), u"Head office"_s);
        QTest::mouseClick(shown<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        QTRY_VERIFY(lastRequest(DELETE, kLocation));
        QTRY_COMPARE(requests(GET, kLocations).size(), 2);
    }
};

KELO_TEST_MAIN(TestLocations)
#include "test_locations.moc"
