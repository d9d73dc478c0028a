// The in-place manager of custom fields: loading the table, the create and edit
// dialog with the body it sends, activation, reordering and deleting.
#include "await.h"
#include "custom_fields/cache.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/custom_fields/custom_fields_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/modal_route.h"
#include "widgets/custom_fields_inline.h"
#include "widgets/form/field_problems.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

const QString kAll = u"/api/v1/custom-fields/all"_s;
const QString kActive = u"/api/v1/custom-fields"_s;

// The rows differ on purpose. Row 11 is a plain active date. Row 12 is inactive, required and
// read-only, and its type is not in the dialog's list. Row 13 leaves out show_in_list, is_required
// and is_readonly, and row 12 leaves out is_searchable. The edit tests expect false for each of
// these when the form sends the field back, so adding a flag here changes the expected bodies
// below.
const QByteArray kRows = R"([
  {"id": 11, "field_name": "birth_date", "field_label": "Birth date", "field_type": "date",
   "show_in_list": true, "is_required": false, "is_readonly": false, "is_active": true, "sort_order": 1},
  {"id": 12, "field_name": "tone", "field_label": "Tone", "field_type": "color",
   "show_in_list": false, "is_required": true, "is_readonly": true, "is_active": false, "sort_order": 2,
   "placeholder": "#FFAA00"},
  {"id": 13, "field_name": "size", "field_label": "Size", "field_type": "select", "options": ["S", "M"],
   "is_active": true, "sort_order": 3, "is_searchable": false}
])";

using test::dumped;

} // namespace

// Every test runs the same way: init() sets up the client and the default replies, the test adds
// its own replies, open() places the section, loaded() waits for the table, and only then are
// widgets clicked. Replies have to be registered before open(), because the section asks for its
// rows once it is up. Qt Test calls the private slots by itself, with init() and cleanup() around
// each data row too. A slot ending in _data feeds the slot of the same name.
class TestCustomFieldsInline : public QObject, test::ScreenFixture
{
    Q_OBJECT
    CustomFieldsInlineSection *section = nullptr;

    // The defaults give a customer section with the right to manage, in a window wide enough to
    // need no sideways scrolling. Tests of the product variant or of missing rights pass their own
    // arguments.
    void open(bool canManage = true, int width = 1000, bool product = false)
    {
        if (!showWindow(QSize(width, 800)))
            qWarning("window not exposed");
        section = place(new CustomFieldsInlineSection(product ? CustomFieldsInlineConfig::products(canManage)
                                                              : CustomFieldsInlineConfig::customers(canManage)));
        addStretch();
    }

    // The argument is the total number of list requests since the test began, not the number of
    // new ones: a test passes 1 after opening and 2 after one reload. The comparison is exact, so
    // an unexpected extra reload fails here as well.
    void loaded(int requests = 1)
    {
        // The request is awaited before the loading mark, since a check of the mark alone could
        // pass before a reload had even begun.
        QTRY_COMPARE(server->requestsTo(GET, kAll).size(), requests);
        QTRY_VERIFY(!shown(u"cfxLoading"_s));
        test::drainEvents();   // the rows made with the reply are shown a turn later
    }

    // The shown widget of that name; replaced ones linger hidden until deleted.

    void click(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Real key events go through whatever filtering the input does on typing, which setText()
    // would partly bypass. Selecting first makes the new text replace the old. An empty text sends
    // no key at all, so it leaves the content as it was.
    void type(const QString &name, const QString &text)
    {
        auto *edit = inRoute<QLineEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Sets the index and then emits activated() by hand, because QComboBox sends that signal only
    // for a choice made by the user, not for setCurrentIndex(). Without it, code listening for the
    // user's choice would not react.
    void chooseType(const QString &typeName)
    {
        auto *combo = inRoute<QComboBox>(u"cfxType"_s);
        QVERIFY(combo);
        const int index = combo->findData(typeName);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // Loads the "customer" definitions into the cache once, so a later load shows
    // whether the section invalidated them.
    int cacheLoadsAfterChange()
    {
        (void)test::await(CustomFieldsCache::load(u"customer"_s));
        // A load answered from the cache adds no request, so the total stays the same; after an
        // invalidation it grows by one. Tests therefore call this before and after a change and
        // expect before + 1.
        return int(server->requestsTo(GET, kActive).size());
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startClient();
        // The cache is reached through static calls and so outlives a single test. Definitions
        // left by the previous test would spoil the request counts of cacheLoadsAfterChange().
        CustomFieldsCache::clear();
        server->onJson(GET, kAll, test::envelope(test::j(kRows)));
        server->onJson(GET, kActive, test::envelope(Json::array()));
    }

    void cleanup()
    {
        endClient();
        section = nullptr;
    }

    void loadsEveryFieldOfTheTypeAndShowsTheirFlags()
    {
        open(true, 1000, true);
        loaded();
        // The fake server returns the same rows whatever is asked, so the entity type has to be
        // checked in the query itself.
        QCOMPARE(server->requestsTo(GET, kAll).first().queryValue(u"entity_type"_s), u"product"_s);
        QCOMPARE(section->fields().size(), 3);
        for (const char *id : {"11", "12", "13"})
            QVERIFY2(shown(u"cfxRowLabel_"_s + QLatin1String(id)), id);
        QCOMPARE(shownLabelText(u"cfxTitle"_s), i18n::tr(u"cfx.productTitle"_s));
        QCOMPARE(shownLabelText(u"cfxRowLabel_11"_s), u"Birth date"_s);
        QCOMPARE(shownLabelText(u"cfxBadge_11"_s), i18n::tr(u"cf.typeShort.date"_s));
        // Row 11 gets a translated short name, while a type without one shows its raw name.
        QCOMPARE(shownLabelText(u"cfxBadge_12"_s), u"color"_s);   // a type made elsewhere
        // The arrows at the ends of the table are expected to be there too; they are disabled, not
        // left out.
        for (const QString &name : {u"cfxInList_11"_s, u"cfxInList_12"_s, u"cfxReadonly_12"_s, u"cfxActive_11"_s,
                                    u"cfxActive_12"_s, u"cfxUp_11"_s, u"cfxDown_11"_s, u"cfxUp_12"_s, u"cfxDown_12"_s,
                                    u"cfxDown_13"_s})
            QVERIFY2(shown(name), qPrintable(name));
        QCOMPARE(shown<QLabel>(u"cfxInList_11"_s)->property("icon").toString(), u"check"_s);
        // A field kept out of the list shows an icon of its own instead of an empty cell.
        QCOMPARE(shown<QLabel>(u"cfxInList_12"_s)->property("icon").toString(), u"remove"_s);
        QCOMPARE(shown<QLabel>(u"cfxReadonly_12"_s)->property("icon").toString(), u"lock"_s);
        QVERIFY(shown<QCheckBox>(u"cfxActive_11"_s)->isChecked());
        QVERIFY(!shown<QCheckBox>(u"cfxActive_12"_s)->isChecked());
        // An inactive field stays in the table with a muted label.
        QCOMPARE(shown<QLabel>(u"cfxRowLabel_12"_s)->property("kind").toString(), u"muted"_s);
        // Only the middle row moves both ways.
        QVERIFY(!shown<QToolButton>(u"cfxUp_11"_s)->isEnabled());
        QVERIFY(shown<QToolButton>(u"cfxDown_11"_s)->isEnabled());
        QVERIFY(shown<QToolButton>(u"cfxUp_12"_s)->isEnabled() && shown<QToolButton>(u"cfxDown_12"_s)->isEnabled());
        QVERIFY(!shown<QToolButton>(u"cfxDown_13"_s)->isEnabled());
    }

    void withoutTheRightToManageTheTableIsReadOnly()
    {
        open(false);
        loaded();
        // The row has to be there first, or the missing buttons below would prove nothing but an
        // empty table.
        QVERIFY(shown(u"cfxRowLabel_11"_s));
        QVERIFY(!shown(u"cfxAdd"_s));
        QVERIFY(!shown(u"cfxUp_12"_s));
        QVERIFY(!shown(u"cfxEdit_11"_s));
        QVERIFY(!shown(u"cfxDelete_11"_s));
        QVERIFY(shown<QCheckBox>(u"cfxActive_11"_s));
        // The box stays as a display of the state and only loses its use as a control.
        QVERIFY(!shown<QCheckBox>(u"cfxActive_11"_s)->isEnabled());
    }

    void failedLoadOffersRetryAndEmptyListSaysSo()
    {
        // The default reply from init() would be served first, so it has to go before the failure
        // and the empty list are queued in that order.
        server->clearRoutes();
        server->onJson(GET, kAll, test::failure("Server is busy"), 503);
        server->onJson(GET, kAll, test::envelope(Json::array()));
        open();
        loaded();
        QCOMPARE(shownLabelText(u"cfxError"_s), u"Server is busy"_s);
        click(shown(u"cfxRetry"_s));
        loaded(2);
        QVERIFY(!shown(u"cfxError"_s));
        QCOMPARE(shownLabelText(u"cfxEmpty"_s), i18n::tr(u"cfx.noFields"_s));
    }

    void createSendsTheDialogsBody()
    {
        // Fills the cache before the change, so that the count at the end can tell a dropped entry
        // from a kept one.
        const int before = cacheLoadsAfterChange();
        server->onJson(POST, kActive, test::envelope(nullptr));
        open();
        loaded();
        click(shown(u"cfxAdd"_s));
        QTRY_VERIFY(inRoute(u"cfxLabel"_s));
        QTRY_COMPARE(window->focusWidget(), inRoute(u"cfxLabel"_s));
        QVERIFY(inRoute<QLineEdit>(u"cfxKey"_s)->isEnabled());
        QVERIFY(inRoute<QCheckBox>(u"cfxSearchable"_s)->isChecked());   // on for a new field
        type(u"cfxLabel"_s, u"  Shoe size "_s);
        // The key input lowercases letters and drops the space and the hyphen while typing: "Due
        // Date-2" becomes "duedate2".
        type(u"cfxKey"_s, u"Due Date-2"_s);
        QCOMPARE(inRoute<QLineEdit>(u"cfxKey"_s)->text(), u"duedate2"_s);
        chooseType(u"select"_s);
        QVERIFY(inRoute(u"cfxOptions"_s)->isVisibleTo(route()));
        // Each line is one option; blank lines are dropped and the rest trimmed, so these four
        // lines give S, M and L.
        inRoute<QPlainTextEdit>(u"cfxOptions"_s)->setPlainText(u"S\n\n M \nL"_s);
        // A placeholder of blanks only is sent as null, not as an empty string, while " M " in the
        // default value below is trimmed to "M".
        type(u"cfxPlaceholder"_s, u"   "_s);
        type(u"cfxDefault"_s, u" M "_s);
        auto *required = inRoute<QCheckBox>(u"cfxRequired"_s);
        // Clicks near the left edge, on the box itself. A check box stretched by its layout takes
        // no click beyond its box and text, and its middle may lie there.
        QTest::mouseClick(required, Qt::LeftButton, {}, QPoint(8, required->height() / 2));
        // The stray letter must not reach the body, which carries the number 7.
        type(u"cfxSort"_s, u"7x"_s);
        click(inRoute(u"cfxSave"_s));

        QTRY_COMPARE(server->requestsTo(POST, kActive).size(), 1);
        // The comparison is made on the dumped text, so the order of the members counts as well as
        // their values.
        QCOMPARE(dumped(*server->requestsTo(POST, kActive).first().json),
                 uR"({"field_label":"Shoe size","field_name":"duedate2","field_type":"select","placeholder":null,)"
                 uR"("default_value":"M","options":["S","M","L"],"is_required":true,"show_in_list":false,)"
                 uR"("is_searchable":true,"is_readonly":false,"sort_order":7,"entity_type":"customer"})"_s);
        QTRY_VERIFY(!route());
        loaded(2);
        QCOMPARE(cacheLoadsAfterChange(), before + 1);
    }

    void missingLabelOrKeyIsReportedAndNothingSent_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");   // the input at fault
        QTest::newRow("label of blanks") << u"   "_s << u"size"_s << u"cfxLabel"_s;
        QTest::newRow("no key") << u"Size"_s << QString() << u"cfxKey"_s;
        // Both percent signs are dropped by the key input, so the field is as empty as in the row
        // above although something was typed.
        QTest::newRow("a key of dropped characters") << u"Size"_s << u"%%"_s << u"cfxKey"_s;
    }

    // The input at fault is outlined and focused, its message under it.
    void missingLabelOrKeyIsReportedAndNothingSent()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, field);
        open();
        loaded();
        click(shown(u"cfxAdd"_s));
        QTRY_VERIFY(inRoute(u"cfxLabel"_s));
        type(u"cfxLabel"_s, label);
        type(u"cfxKey"_s, key);
        click(inRoute(u"cfxSave"_s));
        QWidget *input = inRoute(field);
        QVERIFY(input);
        QTRY_VERIFY(form::hasProblem(input));
        // The label and the key are at fault in different rows, so this also shows that the focus
        // goes to the right one of the two.
        QCOMPARE(QApplication::focusWidget(), input);
        QLabel *line = form::problemLine(input);
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), i18n::tr(u"common.required"_s));
        // Both positions are mapped to the dialog, since y values relative to different parents
        // cannot be compared. The top of the message must not be above the bottom edge of the
        // input.
        QVERIFY(line->mapTo(route(), QPoint(0, 0)).y() >= input->mapTo(route(), QPoint(0, input->height())).y());
        QVERIFY(route());
        QCOMPARE(asked(POST, kActive), 0);
        QCOMPARE(server->requestsTo(POST, kActive).size(), 0);
    }

    // An empty switchTo leaves the type alone. The expected bodies hold neither field_name nor
    // entity_type, which only the create body has.
    void editSendsNoKeyAndKeepsAnUnofferedType_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("switchTo");
        QTest::addColumn<QString>("body");
        QTest::newRow("a type made elsewhere is kept")
            << qint64(12) << QString()
            << uR"({"field_label":"Tone","field_type":"color","placeholder":"#FFAA00","default_value":null,"options":null,)"
               uR"("is_required":true,"show_in_list":false,"is_searchable":false,"is_readonly":true,"sort_order":2})"_s;
        // The option lines are filled in when the dialog opens, yet the body must carry null for
        // them once the type is text.
        QTest::newRow("options are sent only for a choice type")
            << qint64(13) << u"text"_s
            << uR"({"field_label":"Size","field_type":"text","placeholder":null,"default_value":null,"options":null,)"
               uR"("is_required":false,"show_in_list":false,"is_searchable":false,"is_readonly":false,"sort_order":3})"_s;
        // Going from one choice type to another keeps the options, which are read back from the
        // text lines.
        QTest::newRow("the options lines come back")
            << qint64(13) << u"multiselect"_s
            << uR"({"field_label":"Size","field_type":"multiselect","placeholder":null,"default_value":null,"options":["S","M"],)"
               uR"("is_required":false,"show_in_list":false,"is_searchable":false,"is_readonly":false,"sort_order":3})"_s;
    }

    void editSendsNoKeyAndKeepsAnUnofferedType()
    {
        QFETCH(qint64, id);
        QFETCH(QString, switchTo);
        QFETCH(QString, body);
        const QString path = u"/api/v1/custom-fields/%1"_s.arg(id);
        server->onJson(PUT, path, test::envelope(nullptr));
        open();
        loaded();
        click(shown(u"cfxEdit_%1"_s.arg(id)));
        QTRY_VERIFY(inRoute(u"cfxLabel"_s));
        QVERIFY(!inRoute<QLineEdit>(u"cfxKey"_s)->isEnabled());
        // The combo box has no entry for "color", so nothing is selected. The type in the body
        // must then come from the field being edited, not from the combo box.
        if (id == 12)
            QCOMPARE(inRoute<QComboBox>(u"cfxType"_s)->currentIndex(), -1);
        if (!switchTo.isEmpty()) {
            QCOMPARE(inRoute<QPlainTextEdit>(u"cfxOptions"_s)->toPlainText(), u"S\nM"_s);
            chooseType(switchTo);
        }
        click(inRoute(u"cfxSave"_s));
        QTRY_COMPARE(server->requestsTo(PUT, path).size(), 1);
        QCOMPARE(dumped(*server->requestsTo(PUT, path).first().json), body);
        QTRY_VERIFY(!route());
        loaded(2);
    }

    void autonumberSettingsAreCheckedBeforeSaving()
    {
        // Registered although the first save must be refused: the count of exactly one request
        // further down shows that the refused attempt sent nothing.
        server->onJson(POST, kActive, test::envelope(nullptr));
        open(true, 1000, true);
        loaded();
        click(shown(u"cfxAdd"_s));
        QTRY_VERIFY(inRoute(u"cfxLabel"_s));
        type(u"cfxLabel"_s, u"Code"_s);
        type(u"cfxKey"_s, u"code"_s);
        chooseType(u"autonumber"_s);
        QVERIFY(inRoute(u"autonumberEditor"_s)->isVisibleTo(route()));
        QVERIFY(inRoute(u"anFillName"_s));   // a product field
        QVERIFY(!inRoute(u"cfxOptions"_s)->isVisibleTo(route()));
        click(inRoute(u"cfxSave"_s));
        // Without any series the save stops with a message and the dialog stays open for the
        // correction.
        QTRY_COMPARE(snack(), i18n::tr(u"cset.an_series_required"_s));
        QVERIFY(route());

        auto *prefix = route()->findChild<QLineEdit *>(u"anPrefix"_s);
        QTest::keyClicks(prefix, u"Au"_s);
        // The editor keeps its settings while another type is shown.
        chooseType(u"text"_s);
        chooseType(u"autonumber"_s);
        click(inRoute(u"cfxSave"_s));
        QTRY_COMPARE(server->requestsTo(POST, kActive).size(), 1);
        // Only the prefix was typed. The series key is taken from it, and the padding of 4, the
        // start at 1 and the three switches are the editor's initial values.
        QCOMPARE(dumped((*server->requestsTo(POST, kActive).first().json)["options"]),
                 uR"({"series":[{"key":"Au","prefix":"Au","label":"","pad":4,"start":1}],"yearly":false,"fill_name":false,"fill_sku":false})"_s);
        // A new field has no counters to show.
        QCOMPARE(server->requestsTo(GET, u"/api/v1/custom-fields/0/autonumber/counters"_s).size(), 0);
    }

    void failedSaveKeepsTheDialogWithItsInput()
    {
        // The delay keeps the request under way long enough for the check of the disabled save
        // button; an immediate reply could enable it again first.
        server->on(POST, kActive, test::ScriptedReply::json(test::failure("Key already used"), 409).delayed(100));
        open();
        loaded();
        click(shown(u"cfxAdd"_s));
        QTRY_VERIFY(inRoute(u"cfxLabel"_s));
        type(u"cfxLabel"_s, u"Size"_s);
        type(u"cfxKey"_s, u"size"_s);
        click(inRoute(u"cfxSave"_s));
        QVERIFY(!inRoute<QPushButton>(u"cfxSave"_s)->isEnabled());   // no double submit
        QTRY_COMPARE(snack(), u"Key already used"_s);
        QVERIFY(route());
        QVERIFY(inRoute<QPushButton>(u"cfxSave"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"cfxLabel"_s)->text(), u"Size"_s);
        QCOMPARE(asked(GET, kAll), 1);
        QCOMPARE(server->requestsTo(GET, kAll).size(), 1);   // nothing changed, nothing reloaded
        click(inRoute(u"cfxCancel"_s));
        QTRY_VERIFY(!route());
    }

    // The box keeps its value, locked, while the change is on its way; once
    // taken, the list is read again and the box shows the server's value.
    void activationShowsTheRowOnceReadAgain()
    {
        const int before = cacheLoadsAfterChange();
        Json after = test::j(kRows);
        after[0]["is_active"] = false;
        // This reply is queued behind the one from init(): the first load still shows field 11 as
        // active, and the reload after the change shows it as inactive.
        server->onJson(GET, kAll, test::envelope(after));
        // A held reply waits for release(), so the locked state in between can be examined without
        // depending on timing.
        server->on(PUT, u"/api/v1/custom-fields/11"_s, test::ScriptedReply::json(test::envelope(nullptr)).held());
        server->on(PUT, u"/api/v1/custom-fields/12"_s,
                   test::ScriptedReply::json(test::failure("Field is locked"), 423).held());
        open();
        loaded();
        click(shown(u"cfxActive_11"_s));
        QVERIFY(server->waitForHeld(1));
        // The body carries only the flag that changes, unlike the full set of values the dialog
        // sends.
        QCOMPARE(dumped(*server->requestsTo(PUT, u"/api/v1/custom-fields/11"_s).first().json),
                 uR"({"is_active":false})"_s);
        // The box is looked up anew on each try, as the row may be rebuilt meanwhile and an older
        // pointer would then refer to a replaced widget.
        QTRY_VERIFY(shown<QCheckBox>(u"cfxActive_11"_s) && !shown<QCheckBox>(u"cfxActive_11"_s)->isEnabled());
        // The click alone must not change the box; it still shows the state last read from the
        // server.
        QVERIFY(shown<QCheckBox>(u"cfxActive_11"_s)->isChecked());
        QVERIFY(server->release(PUT, u"/api/v1/custom-fields/11"_s));
        loaded(2);
        QTRY_VERIFY(shown<QCheckBox>(u"cfxActive_11"_s) && shown<QCheckBox>(u"cfxActive_11"_s)->isEnabled());
        QVERIFY(!shown<QCheckBox>(u"cfxActive_11"_s)->isChecked());
        QCOMPARE(cacheLoadsAfterChange(), before + 1);

        // A refused activation keeps the box as it was and tells why.
        click(shown(u"cfxActive_12"_s));
        QVERIFY(server->waitForHeld(1));
        QTRY_VERIFY(shown<QCheckBox>(u"cfxActive_12"_s) && !shown<QCheckBox>(u"cfxActive_12"_s)->isEnabled());
        QVERIFY(!shown<QCheckBox>(u"cfxActive_12"_s)->isChecked());
        QVERIFY(server->release(PUT, u"/api/v1/custom-fields/12"_s));
        QTRY_COMPARE(snack(), u"Field is locked"_s);
        QTRY_VERIFY(shown<QCheckBox>(u"cfxActive_12"_s) && shown<QCheckBox>(u"cfxActive_12"_s)->isEnabled());
        QVERIFY(!shown<QCheckBox>(u"cfxActive_12"_s)->isChecked());
        QVERIFY(idle());
        QCOMPARE(server->requestsTo(GET, kAll).size(), 2);   // a refusal reads nothing again
    }

    void movingSendsTheWholeNewOrder()
    {
        server->onJson(POST, u"/api/v1/custom-fields/reorder"_s, test::envelope(nullptr));
        open();
        loaded();
        click(shown(u"cfxUp_12"_s));
        QTRY_COMPARE(server->requestsTo(POST, u"/api/v1/custom-fields/reorder"_s).size(), 1);
        // Moving 12 up turns 11, 12, 13 into 12, 11, 13. The positions are numbered again from 1
        // over the whole list, so field 13 is sent too although it stays where it was.
        QCOMPARE(dumped(*server->requestsTo(POST, u"/api/v1/custom-fields/reorder"_s).first().json),
                 uR"({"items":[{"id":12,"sort_order":1},{"id":11,"sort_order":2},{"id":13,"sort_order":3}]})"_s);
        loaded(2);
    }

    void failedMoveKeepsTheOrder()
    {
        server->onJson(POST, u"/api/v1/custom-fields/reorder"_s, test::failure("Try again"), 500);
        open();
        loaded();
        click(shown(u"cfxDown_11"_s));
        QTRY_COMPARE(snack(), u"Try again"_s);
        // The section's own list is checked as well as the widgets: field 11 must still come first
        // after the refusal.
        QCOMPARE(section->fields().first().id, 11);
        QToolButton *down = nullptr;
        // The lookup is repeated inside the macro because the row may be rebuilt after the
        // failure. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((down = shown<QToolButton>(u"cfxDown_11"_s)));
        QVERIFY(down->isEnabled());
        QCOMPARE(asked(GET, kAll), 1);
        QCOMPARE(server->requestsTo(GET, kAll).size(), 1);
    }

    // The shared rows supply the "confirm" column fetched below, one run for each answer.
    void deleteAsksFirst_data() { test::confirmAnswerRows(); }

    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        server->onJson(DELETE, u"/api/v1/custom-fields/13"_s, test::envelope(nullptr));
        open();
        loaded();
        click(shown(u"cfxDelete_13"_s));
        QTRY_VERIFY(inRoute(u"appDialogConfirm"_s));
        QCOMPARE(inRoute<QLabel>(u"appDialogMessage"_s)->text(), i18n::tr(u"cfx.deleteConfirmCustomer"_s));
        QCOMPARE(inRoute<QLabel>(u"appDialogTitle"_s)->text(), i18n::tr(u"common.delete"_s));
        click(inRoute(confirm ? u"appDialogConfirm"_s : u"appDialogCancel"_s));
        if (confirm) {
            QTRY_COMPARE(server->requestsTo(DELETE, u"/api/v1/custom-fields/13"_s).size(), 1);
            loaded(2);
        } else {
            // The dialog must be gone before the requests are counted; otherwise the cancel might
            // not have been handled yet.
            QTRY_VERIFY(!route());
            QCOMPARE(asked(DELETE, u"/api/v1/custom-fields/13"_s), 0);
            QCOMPARE(server->requestsTo(DELETE, u"/api/v1/custom-fields/13"_s).size(), 0);
        }
    }

    void narrowTablesScrollSideways_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("600 px") << 600 << true;
        QTest::newRow("1000 px") << 1000 << false;
    }

    void narrowTablesScrollSideways()
    {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        open(true, width);
        loaded();
        auto *scroll = shown<QScrollArea>(u"cfxTableScroll"_s);
        QVERIFY(scroll);
        // The viewport has no useful width until the layout has run, and the comparisons below
        // depend on it.
        QTRY_VERIFY(scroll->viewport()->width() > 0);
        // A maximum above zero means that the content is wider than the viewport, so the table can
        // be scrolled.
        QCOMPARE(scroll->horizontalScrollBar()->maximum() > 0, scrolls);
        // The table never gets narrower than 720 px. In the 600 px window it therefore overflows,
        // while at 1000 px it fits and, as checked next, fills the viewport exactly.
        QCOMPARE(scroll->widget()->width() >= 720, true);
        if (!scrolls)
            QCOMPARE(scroll->widget()->width(), scroll->viewport()->width());
    }
};

// The .moc file is included after this because a class with Q_OBJECT defined in a .cpp file needs
// its generated code in the same translation unit.
KELO_TEST_MAIN(TestCustomFieldsInline)
#include "test_custom_fields_inline.moc"
