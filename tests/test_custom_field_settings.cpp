// The custom field settings pages against the fake server: the list of one
// entity type, the definition dialog with what it sends when adding and
// editing (and how it stays open when refused), a move in the server's order,
// activation, the delete question, the cache dropped after each change, and
// what a user without "company.edit" is offered.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/custom_fields/custom_fields_area.h"
#include "custom_fields/cache.h"
#include "i18n/i18n.h"
#include "screens/custom_forms/custom_field_settings_screen.h"
#include "widgets/responsive_table.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using test::dumped;
using test::quoted;

namespace {

// The page's list reads kAll and the cache reads kFields, so counting GETs per path tells a reload
// of the page from a load of the cache. Changes go to kFields as well: POST on the path itself,
// PUT and DELETE with the id appended.
const QString kAll = u"/api/v1/custom-fields/all"_s;
const QString kFields = u"/api/v1/custom-fields"_s;
const QString kReorder = u"/api/v1/custom-fields/reorder"_s;

// The expected bodies below repeat these values, so a change here must be carried there. Language
// brings sort_order 2, is_required and is_searchable into the edit body, and VIP is the inactive
// row that gets switched on. openPage waits for exactly three rows.
Json rows()
{
    return quoted("[{'id': 11, 'field_label': 'Birth date', 'field_name': 'birth_date', 'field_type': 'date',"
                  "  'sort_order': 1, 'show_in_list': true, 'is_active': true},"
                  " {'id': 12, 'field_label': 'Language', 'field_name': 'language', 'field_type': 'select',"
                  "  'options': ['Armenian', 'Russian'], 'sort_order': 2, 'is_required': true, 'is_active': true,"
                  "  'is_searchable': true},"
                  " {'id': 13, 'field_label': 'VIP', 'field_name': 'vip', 'field_type': 'checkbox',"
                  "  'sort_order': 3, 'is_readonly': true, 'is_active': false}]");
}

} // namespace

// Each test runs between init, which gives the fake server its standing replies, and cleanup. It
// opens the page with openPage, acts through accessible names or object names, then compares the
// recorded requests. Tests about the cache fill it before the change and ask cacheDropped after
// it.
class TestCustomFieldSettings : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QPointer<CustomFieldSettingsScreen> screen;

    // Signs in before the screen is built, so the screen starts with the permissions under test. A
    // failed check here returns from this helper only; the calling test goes on with the failure
    // already recorded.
    void openPage(const QStringList &permissions = {u"company.edit"_s})
    {
        QVERIFY(signIn(u"manager"_s, permissions));
        QVERIFY(showWindow(QSize(1300, 860)));
        screen = place(new CustomFieldSettingsScreen(u"customer"_s, u"nav.settings.customerFields"_s, window.get()));
        // Both halves are needed: an area that is not loading may have no rows yet, while three
        // fields prove that the reply was taken in.
        QTRY_VERIFY(!screen->area()->isLoading() && screen->area()->fields().size() == 3);
    }

    ResponsiveTable *table() const { return screen->findChild<ResponsiveTable *>(u"cfSettingsTable"_s); }

    // The dialog open, the keyboard in its first input (and the turn that put it there over).
    [[nodiscard]] bool dialogOpen() const
    {
        const bool settled = QTest::qWaitFor([&] {
            const QWidget *dialog = inRoute<QWidget>(u"cfDefinitionDialog"_s);
            return dialog && dialog->isVisible() && QApplication::focusWidget() == inRoute<QWidget>(u"cfDefLabel"_s);
        });
        // Runs the events still queued after the focus change, so they cannot act once the test
        // starts filling inputs.
        QCoreApplication::processEvents();
        return settled;
    }

    // Returns right after the click without waiting for an outcome. A refusal at a field can be
    // compared at once, but whatever depends on a server reply has to be waited for by the caller.
    void save()
    {
        QTRY_VERIFY(inRoute<QPushButton>(u"cfDefSave"_s));
        QTest::mouseClick(inRoute<QPushButton>(u"cfDefSave"_s), Qt::LeftButton);
    }

    // Loads the cached definitions once, so a test can tell whether a change dropped them.
    void fillCache()
    {
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        // One GET also proves that the cache was empty before and that opening the page did not
        // read this path.
        QCOMPARE(requests(GET, kFields).size(), 1);
    }

    // Loads the definitions again and counts: from 1 request to 2 means the entry was gone, while
    // 1 staying 1 means it was still served from the cache. The call fills the cache again, so a
    // second call straight after it returns false.
    [[nodiscard]] bool cacheDropped()
    {
        const qsizetype before = requests(GET, kFields).size();
        return test::await(CustomFieldsCache::load(u"customer"_s)).ok() && requests(GET, kFields).size() == before + 1;
    }

private Q_SLOTS:
    // The tests find rows and titles by English text such as "Edit Birth date", so the language
    // must be fixed before any of them runs.
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        server->onJson(GET, kAll, test::envelope(rows()));
        server->onJson(GET, kFields, test::envelope(rows()));
    }

    void cleanup()
    {
        // The cache is static and outlives the test. Left filled, it would answer the next
        // fillCache without a request and break its count of one.
        CustomFieldsCache::clear();
        endClient();
    }

    void listsEveryDefinitionOfItsType()
    {
        openPage();
        QCOMPARE(requests(GET, kAll).first().queryValue(u"entity_type"_s), u"customer"_s);
        QCOMPARE(shownLabelText(u"cfSettingsTitle"_s), u"Customer fields"_s);
        QVERIFY(accessibleNamed(table(), u"Edit Birth date"_s));   // rows are named by their label
    }

    // A new definition goes with its entity type; a blank label or key is
    // refused at the field, and a refusal leaves the dialog as typed.
    void addingSendsTheTypeAndStaysOpenWhenRefused()
    {
        // The 409 answers the first POST and the plain reply the one after it, so a single dialog
        // goes through a refusal and then a success.
        server->on(POST, kFields, test::ScriptedReply::json(test::failure("Key taken"), 409));
        server->onJson(POST, kFields, test::envelope(Json::object()));
        openPage();
        fillCache();
        QVERIFY(press(u"cfSettingsAdd"_s));
        QVERIFY(dialogOpen());
        save();
        QCOMPARE(faultShown(inRoute<QLineEdit>(u"cfDefLabel"_s)), i18n::tr(u"common.required"_s));
        inRoute<QLineEdit>(u"cfDefLabel"_s)->setText(u"Size"_s);
        save();
        QCOMPARE(faultShown(inRoute<QLineEdit>(u"cfDefName"_s)), i18n::tr(u"common.required"_s));
        // Both refusals were made in the dialog, so the 409 is still waiting for the next save.
        QCOMPARE(asked(POST, kFields), 0);
        inRoute<QLineEdit>(u"cfDefName"_s)->setText(u"size"_s);
        chooseData(inRoute<QComboBox>(u"cfDefType"_s), u"select"_s);
        // The text is split at commas, each piece is trimmed and blank pieces are dropped: "S, M,,
        // L " is sent as ["S","M","L"].
        inRoute<QLineEdit>(u"cfDefOptions"_s)->setText(u"S, M,, L "_s);
        save();
        QTRY_COMPARE(snack(), u"Key taken"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"cfDefName"_s)->text(), u"size"_s);
        save();
        QTRY_VERIFY(!route());
        // The whole body is compared as text, so the order of members counts too. Inputs left
        // alone send their starting values, among them is_searchable true and sort_order 0.
        QCOMPARE(dumped(lastBody(POST, kFields)),
                 uR"({"field_label":"Size","field_name":"size","field_type":"select","options":["S","M","L"],"default_value":"","placeholder":"","is_required":false,"is_unique":false,"is_searchable":true,"show_in_list":false,"is_readonly":false,"sort_order":0,"entity_type":"customer"})"_s);
        QVERIFY(cacheDropped());
        // The first GET came from openPage. cacheDropped reads the other path and adds nothing to
        // this count.
        QTRY_COMPARE(requests(GET, kAll).size(), 2);   // the list read again
    }

    void editingSendsWithoutTheTypeOrKey()
    {
        server->onJson(PUT, kFields + u"/12"_s, test::envelope(Json::object()));
        openPage();
        QVERIFY(pressAccessible(table(), u"Edit Language"_s));
        QVERIFY(dialogOpen());
        QVERIFY(!inRoute<QLineEdit>(u"cfDefName"_s));
        QVERIFY(!inRoute<QComboBox>(u"cfDefType"_s));
        QCOMPARE(inRoute<QLineEdit>(u"cfDefOptions"_s)->text(), u"Armenian, Russian"_s);
        inRoute<QCheckBox>(u"cfDefActive"_s)->setChecked(false);
        save();
        QTRY_VERIFY(!route());
        // The key and entity type are left out, but field_type still goes along although no input
        // shows it. Flags the row does not have are sent as false, sort_order stays 2, and
        // is_active is sent here while the body for adding has none.
        QCOMPARE(dumped(lastBody(PUT, kFields + u"/12"_s)),
                 uR"({"field_label":"Language","field_type":"select","options":["Armenian","Russian"],"default_value":"","placeholder":"","is_required":true,"is_unique":false,"is_searchable":true,"show_in_list":false,"is_readonly":false,"sort_order":2,"is_active":false})"_s);
    }

    // Label and key are filled so that the check of the series is the one that refuses. It reports
    // through a snack instead of a fault at an input, and the dialog stays open with nothing sent.
    void autonumberSeriesMustDiffer()
    {
        openPage();
        QVERIFY(press(u"cfSettingsAdd"_s));
        QVERIFY(dialogOpen());
        inRoute<QLineEdit>(u"cfDefLabel"_s)->setText(u"Card"_s);
        inRoute<QLineEdit>(u"cfDefName"_s)->setText(u"card"_s);
        chooseData(inRoute<QComboBox>(u"cfDefType"_s), u"autonumber"_s);
        save();   // one empty series: no usable prefix
        QTRY_COMPARE(snack(), i18n::tr(u"cset.an_series_required"_s));
        QVERIFY(route());
        QCOMPARE(asked(POST, kFields), 0);
    }

    // Each move reads the server's order first, then sends every definition renumbered.
    void aMoveReadsTheServersOrder()
    {
        server->onJson(POST, kReorder, test::envelope(Json()));
        openPage();
        fillCache();
        // Empties the record of requests, so the GET of the list counted below belongs to the move
        // and not to openPage.
        forgetRequests();
        QVERIFY(pressAccessible(table(), u"Move down Birth date"_s));
        // The order 11, 12, 13 becomes 12, 11, 13 and is numbered again from 1. The inactive
        // definition 13 is sent as well.
        QTRY_COMPARE(dumped(lastBody(POST, kReorder)),
                     uR"({"items":[{"id":12,"sort_order":1},{"id":11,"sort_order":2},{"id":13,"sort_order":3}]})"_s);
        QTRY_VERIFY(!screen->area()->isMoving() && !screen->area()->isLoading());
        QCOMPARE(requests(GET, kAll).size() >= 1, true);
        QVERIFY(cacheDropped());
        // The fake server still replies with the old order, so after the reload Birth date is
        // first again and cannot move up. This shows the table following the server and not its
        // own idea of the move.
        QAccessibleInterface *firstUp = accessibleNamed(table(), u"Move up Birth date"_s);
        QVERIFY(firstUp && firstUp->state().disabled);
    }

    void activationAndDelete()
    {
        server->onJson(PUT, kFields + u"/13"_s, test::envelope(Json()));
        server->onJson(DELETE, kFields + u"/11"_s, test::envelope(Json()));
        openPage();
        QVERIFY(pressAccessible(table(), u"Active VIP"_s));
        // The toggle sends nothing but the flag; VIP starts inactive, so the value is true.
        QTRY_COMPARE(dumped(lastBody(PUT, kFields + u"/13"_s)), uR"({"is_active":true})"_s);
        QVERIFY(pressAccessible(table(), u"Delete Birth date"_s));
        QTRY_VERIFY(dialog());
        // The question names the definition by its label.
        QCOMPARE(dialog()->message, u"Birth date"_s);
        QVERIFY(answerDialogAndWait(true));
        QTRY_COMPARE(asked(DELETE, kFields + u"/11"_s), 1);
    }

    // Without "company.edit" the numbers show, not the arrows, buttons or toggles.
    void onlyEditorsChangeDefinitions()
    {
        openPage({u"customers.view"_s});
        QVERIFY(!shown<QPushButton>(u"cfSettingsAdd"_s));
        for (const QString &action : {u"Edit Language"_s, u"Delete Language"_s, u"Move up Language"_s})
            QVERIFY2(!accessibleNamed(table(), action), qPrintable(action));
        QAccessibleInterface *toggle = accessibleNamed(table(), u"Active Language"_s);
        QVERIFY(toggle && toggle->state().disabled);
        // The narrow layout is checked separately because the toggle, shown disabled in the wide
        // table, is not shown there at all.
        window->resize(600, 860);
        QTRY_VERIFY(table()->isNarrow());
        QVERIFY(!shown<QCheckBox>(u"cfSettingsActive"_s));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
KELO_TEST_MAIN(TestCustomFieldSettings)
#include "test_custom_field_settings.moc"
