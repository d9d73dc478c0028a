// The records view of a custom form as a person uses it: the first load's
// failures, the search and filters typed and paused on, the pager, what each
// permission offers, the cells, the delete of a record other records point
// to, the map's chips, and the record dialog: what it sends, its uploads one
// after another with Save off meanwhile, the GPS, colour and relation inputs.
#include "await.h"
#include "custom_form_fixtures.h"
#include "file_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "areas/custom_forms/custom_form_records_area.h"
#include "screens/custom_forms/custom_form_view_screen.h"
#include "screens/custom_forms/custom_forms_screen.h"
#include "screens/custom_forms/records_map.h"
#include "areas/custom_forms/custom_form_records.h"
#include "services/desktop_events.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "utils/key_value_store.h"
#include "widgets/form/field_problems.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/web_preview.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::custom_forms;

namespace {

// Takes only the last part of the key, so viewTr("saved") looks up pages.custom_form_view.saved.
// Expected texts read through the catalogue stay right when a translation is reworded; only texts
// written out in a case have to follow such a change.
QString viewTr(const char *key) { return i18n::tr(u"pages.custom_form_view."_s + QLatin1String(key)); }

// The id is fixed at 3, which is why the sites cases look for "#3" in accessible names and expect
// a save at recordPath(8, 3). Two of these in one list would share an id.
Json siteRecord(const Json &data)
{
    Json record = quoted("{'id': 3, 'created_at': '2026-04-01 09:00:00'}");
    record["data"] = data;
    return record;
}

} // namespace

// A case sets the server's replies first and only then places the screen, because the first load
// starts without any further call. Form 7 holds the properties, form 8 the sites with many field
// types, and form 4 the records their relations point to. The cases then act through object and
// accessible names and judge by what is shown or by the requests the fake server recorded, so
// renaming a widget breaks them even when the page looks the same.
class TestCustomFormView : public QObject, CustomFormsFixture
{
    Q_OBJECT

    QTemporaryDir files_;

    // Waits until the load has ended in one of its three ways: a table, the empty state or a
    // failure text. Null means none of them came in time, so callers wrap the call in QVERIFY. A
    // view that comes back is no proof of records, as the failure text ends the wait too.
    CustomFormViewScreen *openView(qint64 formId, const Json &reply)
    {
        server->onJson(GET, recordsPath(formId), reply);
        auto *view = place(new CustomFormViewScreen(formId));
        if (!QTest::qWaitFor([this] { return shown<ResponsiveTable>(u"cfRecordsTable"_s) || shown<QWidget>(u"cfRecordsEmpty"_s)
                                              || shown<QLabel>(u"cfViewFailure"_s); }))
            return nullptr;
        return view;
    }

    // The total is what the server claims, independent of the two records it sends. With a total
    // of 80 and 25 to a page the screen believes in four pages while the fixture stays small.
    CustomFormViewScreen *openProperties(qint64 total = 2)
    {
        return openView(7, recordsReply(test::arrayOf({propertyRecord(1, u"Flat on Cascade"_s, quoted("[1, 2]")),
                                                        propertyRecord(2, u"House in Nork"_s)}),
                                         total));
    }

    // The map reads its points from the same path as the list, told apart only by forMap. Without
    // skipping those, the answer would depend on which of the two requests came last. An empty
    // list means no list request was recorded yet, which lets QTRY_COMPARE keep polling.
    QStringList lastListQuery() const
    {
        // The index has to be signed: with no requests it starts at -1 and the loop does not run,
        // where an unsigned one would wrap round and read out of range.
        for (qsizetype i = server->requests().size() - 1; i >= 0; --i) {
            const test::RecordedRequest &r = server->requests()[i];
            if (r.path == recordsPath(7) && r.method == GET && !r.hasQuery(u"forMap"_s))
                return test::queryItemsOf(r);
        }
        return {};
    }

    // Counts from the last forgetRequests() on and leaves the map's reads out, so a case that
    // forgot the first load can expect exact numbers such as 1 after one search.
    int listRequests() const
    {
        int n = 0;
        for (const test::RecordedRequest &r : server->requestsTo(GET, recordsPath(7)))
            n += r.hasQuery(u"forMap"_s) ? 0 : 1;
        return n;
    }

    // Call this only once the table is on screen, as after a successful openView() with records;
    // the table that was found is used without a check.
    QAbstractItemModel *tableModel() const { return shown<ResponsiveTable>(u"cfRecordsTable"_s)->middlePart()->model(); }

    // Sites' dialog of a new record.
    bool openNewSite()
    {
        if (!openView(8, sitesReply(Json::array(), 0)) || !press(u"cfAddRecord"_s))
            return false;
        return QTest::qWaitFor([this] { return inRoute(u"cfRecordModal"_s) != nullptr; });
    }

    // Gives back the path of a real file for the file dialog hooks to hand out. It lives in the
    // temporary directory of the test object, so it goes away with it, and the content is only a
    // few bytes that are no real picture.
    QString file(const QString &name) { return test::writtenFile(files_, name, "img"); }

    // A click on a disabled QPushButton does nothing and reports nothing. Checking first turns
    // that into a false the caller can verify, instead of a later wait that runs out for no
    // visible reason.
    bool saveRecord()
    {
        auto *save = inRoute<QPushButton>(u"cfRecordSave"_s);
        if (!save || !save->isEnabled())
            return false;
        save->click();
        return true;
    }

private Q_SLOTS:
    // Qt Test calls this once before the first case. English is needed because many cases compare
    // written-out texts such as "7 more" or "Edit Flat on Cascade · #1".
    void initTestCase() { useEnglishLight(this); }

    // Runs before every case and every data row. The client comes first, since the origin of its
    // server is stored as the map picture's address in the next step. Form 4 gets records 1 and 2
    // here, and a case that needs other related records sets its own reply before opening the
    // view.
    void init()
    {
        startClient();
        KeyValueStore::instance().setString(u"customForms.staticMapOrigin"_s, server->origin());
        // A made-up host, so that cellsShowTheirValues can recognise the link built from this
        // setting; the link goes to a hook there, not to a browser.
        KeyValueStore::instance().setString(u"customForms.webMapOrigin"_s, u"https://map.test"_s);
        server->onJson(GET, recordsPath(4), relationReply({{1, u"Ararat Shin"_s}, {2, u"Dilijan Build"_s}}));
        // No picture comes for the map. The cases that look for chips therefore show that the
        // chips do not depend on it.
        server->on(GET, u"/staticmap.php"_s, test::ScriptedReply::raw(QByteArray(), 404));
        QVERIFY(signInAsDesigner());
        QVERIFY(showWindow(QSize(1400, 900)));
    }

    // Qt Test runs this after a failed case as well. The hooks hold lambdas that may refer to
    // locals of the finished case, so they must go before anything can call them again. The
    // pending form id and the desktop events are shared by the whole process; left set, they could
    // make a later case see a page request it never made.
    void cleanup()
    {
        file_dialogs::setOpenFilesDialog({});
        file_dialogs::setSaveDialog({});
        file_dialogs::setOpenDialog({});
        web_preview::setUrlOpener({});
        DesktopEvents::instance().reset();
        CustomFormsScreen::pendingDesignerFormId.reset();
        endClient();
    }

    // Both rows get the same body with the error "Broken". The 403 must show the client's own
    // access text instead and offer no retry; the 500 shows the server's text with a retry button.
    void firstLoadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("retry");
        QTest::newRow("refused") << 403 << i18n::tr(u"common.access_denied"_s) << false;
        QTest::newRow("broken") << 500 << u"Broken"_s << true;
    }

    void firstLoadFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, retry);
        server->onJson(GET, recordsPath(7), quoted("{'success': false, 'error': 'Broken'}"), status);
        place(new CustomFormViewScreen(7));
        QTRY_COMPARE(shownLabelText(u"cfViewFailure"_s), text);
        QCOMPARE(shown<QPushButton>(u"cfViewRetry"_s) != nullptr, retry);
        if (retry) {
            // The good reply has to be in place before the button is pressed, otherwise the retry
            // would meet the failing route once more.
            server->onJson(GET, recordsPath(7), recordsReply(test::arrayOf({propertyRecord(1, u"Flat"_s)}), 1));
            QVERIFY(press(u"cfViewRetry"_s));
            QTRY_VERIFY(shown<ResponsiveTable>(u"cfRecordsTable"_s));
        }
    }

    // Five keys are typed, two of them blanks, and one request goes out with search=abc: the pause
    // gathers the keys and the blanks round the word are cut. A search also starts at page 1.
    void aSearchGoesOncePerPause()
    {
        QVERIFY(openProperties());
        // The first load has to be over before the record of requests is emptied. A request still
        // on its way would otherwise arrive later and be counted as a search.
        QVERIFY(taken->waitForIdle());
        forgetRequests();
        auto *search = shown<QLineEdit>(u"cfRecordSearch"_s);
        QTest::keyClicks(search, u" abc "_s);
        QTRY_COMPARE(lastListQuery(), (QStringList{u"page=1"_s, u"limit=25"_s, u"search=abc"_s}));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(listRequests(), 1);
        // Emptying the box sends no search, once.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_COMPARE(lastListQuery(), (QStringList{u"page=1"_s, u"limit=25"_s}));
        // The emptied search has been sent by now. Waiting one more full pause gives a second,
        // unwanted send the time to show itself, so the count of 2 below means something.
        test::waitPast(CustomFormViewScreen::kSearchPause);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(listRequests(), 2);
    }

    // A typed change that empties the box waits for the pause as any other;
    // only the clear button searches at once, and once.
    void onlyTheClearButtonSearchesAtOnce()
    {
        CustomFormViewScreen *screen = openProperties();
        QVERIFY(screen);
        QVERIFY(taken->waitForIdle());
        forgetRequests();
        auto *search = shown<QLineEdit>(u"cfRecordSearch"_s);
        QTest::keyClicks(search, u"abc"_s);
        // Waits for the area to take the search over, not just for the text in the box, so that
        // the emptying below starts from a search that is really in force.
        QTRY_COMPARE(screen->area()->search(), u"abc"_s);
        QVERIFY(taken->waitForIdle());
        search->selectAll();
        // Started before the key press, so the measured time can only be longer than the pause,
        // not shorter because of a slow key event.
        QElapsedTimer sinceEmptied;
        sinceEmptied.start();
        QTest::keyClick(search, Qt::Key_Backspace);
        test::drainEvents();
        // All pending events have been handled and the old search still stands, so only the
        // passing of time can bring the change that follows.
        QCOMPARE(screen->area()->search(), u"abc"_s);
        QTRY_COMPARE(screen->area()->search(), QString());
        // The five milliseconds are slack, as Qt timers may fire slightly early.
        QVERIFY(sinceEmptied.elapsed() >= CustomFormViewScreen::kSearchPause - 5);
        QTRY_COMPARE(lastListQuery(), (QStringList{u"page=1"_s, u"limit=25"_s}));
        QTest::keyClicks(search, u"x"_s);
        QTRY_COMPARE(screen->area()->search(), u"x"_s);
        QVERIFY(taken->waitForIdle());
        // This is the object name Qt itself gives the clear action of a QLineEdit. The button that
        // shows it has no name to search by, so it is found through its default action. It must
        // also be visible, which it is only while the box holds text; hence the "x" typed before.
        auto *clearAction = search->findChild<QAction *>(u"_q_qlineeditclearaction"_s, Qt::FindDirectChildrenOnly);
        QToolButton *clear = nullptr;
        for (QToolButton *button : search->findChildren<QToolButton *>()) {
            if (button->defaultAction() == clearAction && button->isVisible())
                clear = button;
        }
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(search->text(), QString());
        // Only pending events are handled here, with no wait for the pause, so an empty search
        // right after this proves the button does not go through the timer.
        test::drainEvents();
        QCOMPARE(screen->area()->search(), QString());
        test::waitPast(CustomFormViewScreen::kSearchPause);
        QVERIFY(taken->waitForIdle());
        // The four are "abc", the emptied box, "x" and the clear button. A fifth would mean the
        // clearing had also started the pause, which has been waited out above.
        QCOMPARE(listRequests(), 4);
    }

    void aRelationFilterListsTheRelatedRecords()
    {
        // init() already answers for form 4 at once. That route has to go so that the held reply
        // takes its place and the filter can be seen before its records arrive.
        server->clearRoutes();
        server->on(GET, recordsPath(4), test::ScriptedReply::json(relationReply({{1, u"Ararat Shin"_s}})).held());
        QVERIFY(openProperties());
        QVERIFY(press(u"cfFiltersButton"_s));
        QTRY_VERIFY(shown<QComboBox>(u"cfFilter_builder"_s));
        QVERIFY(server->waitForHeld(1));
        // One entry stands in the box while the reply is held; the related record becomes the
        // second. The box is looked up by name again for each check, so one that was built anew is
        // found as well.
        QCOMPARE(shown<QComboBox>(u"cfFilter_builder"_s)->count(), 1);
        QVERIFY(server->release(GET, recordsPath(4)));
        QVERIFY(taken->waitForIdle());
        QTRY_VERIFY(shown<QComboBox>(u"cfFilter_builder"_s) && shown<QComboBox>(u"cfFilter_builder"_s)->count() == 2);
        chooseData(shown<QComboBox>(u"cfFilter_builder"_s), u"1"_s);
        // The chosen id travels as text inside the JSON, "1" and not 1.
        QTRY_VERIFY(lastListQuery().contains(u"filters={\"builder\":\"1\"}"_s));
    }

    // A bound goes out as the text that was typed, and the maximum left empty is not sent at all:
    // 5 gives {"price":{"min":"5"}}. Clearing must empty three things together: the query, the
    // input itself and the count on the pill.
    void filtersAreSentAndCleared()
    {
        QVERIFY(openProperties(80));
        QVERIFY(press(u"cfFiltersButton"_s));
        QTRY_VERIFY(shown<QLineEdit>(u"cfFilter_price_min"_s));
        auto *low = shown<QLineEdit>(u"cfFilter_price_min"_s);
        QTest::keyClicks(low, u"5"_s);
        QTRY_VERIFY(lastListQuery().contains(u"filters={\"price\":{\"min\":\"5\"}}"_s));
        // The pill appears only after the filter has taken hold. The check for null lets the
        // polling go on until then instead of reading a label that is not there.
        QTRY_COMPARE(shown<Pill>(u"cfFilterCount"_s) ? shown<Pill>(u"cfFilterCount"_s)->label() : QString(), u"1"_s);
        QVERIFY(press(u"cfClearFilters"_s));
        QTRY_COMPARE(lastListQuery(), (QStringList{u"page=1"_s, u"limit=25"_s}));
        QTRY_VERIFY(shown<QLineEdit>(u"cfFilter_price_min"_s) && shown<QLineEdit>(u"cfFilter_price_min"_s)->text().isEmpty());
        QVERIFY(!shown<Pill>(u"cfFilterCount"_s));
    }

    // The limit is 25 to a page, so 25 records fill exactly one page and need no pager, while 26
    // make two, shown as "1 / 2". The rows stand on both sides of that edge.
    void pager_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("paged");
        QTest::newRow("25 of 25") << 25 << false;
        QTest::newRow("26 of 25") << 26 << true;
    }

    void pager()
    {
        QFETCH(int, total);
        QFETCH(bool, paged);
        QVERIFY(openProperties(total));
        QCOMPARE(shown<QPushButton>(u"cfPageNext"_s) != nullptr, paged);
        if (!paged)
            return;
        QCOMPARE(shownLabelText(u"cfPageText"_s), u"1 / 2"_s);
        QVERIFY(press(u"cfPageNext"_s));
        QTRY_COMPARE(lastListQuery(), (QStringList{u"page=2"_s, u"limit=25"_s}));
        QTRY_COMPARE(shownLabelText(u"cfPageText"_s), u"2 / 2"_s);
    }

    // The window is made narrow before the view opens, so the table never has to change over. The
    // cards are awaited by their number, because the table being narrow does not yet mean that
    // both are built.
    void aNarrowWindowShowsCards()
    {
        window->resize(700, 900);
        QVERIFY(openProperties());
        auto *table = shown<ResponsiveTable>(u"cfRecordsTable"_s);
        QTRY_VERIFY(table->isNarrow() && table->builtCards() == 2);
        QStringList subtitles;
        for (QWidget *card : test::shownChildren<QWidget>(table->cardList(), u"cfCard"_s))
            subtitles.append(card->findChild<ElidedLabel *>(u"cfCardSubtitle"_s)->text());
        QCOMPARE(subtitles.size(), 2);
        QVERIFY2(subtitles.first().endsWith(u"#1 · 2026-03-02"_s), qPrintable(subtitles.first()));
        // The edit button of a card carries the same accessible name as the one in a table row, so
        // help for screen readers and these lookups work in both layouts.
        QVERIFY(accessibleNamed(table, u"Edit Flat on Cascade · #1"_s));
    }

    // "settings" stands for the button to the designer, "data" for adding and editing records.
    // Managing forms gives both, managing their data gives only the second, and viewing gives
    // neither.
    void whatEachPermissionOffers_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("data");
        QTest::newRow("designer") << QStringList{u"custom_forms.manage"_s} << true << true;
        QTest::newRow("records") << QStringList{u"custom_forms.data.manage"_s} << false << true;
        QTest::newRow("viewer") << QStringList{u"custom_forms.view"_s} << false << false;
    }

    void whatEachPermissionOffers()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, settings);
        QFETCH(bool, data);
        // Replaces the designer signed in by init() and must come before the screen is placed,
        // which then shows what these permissions offer.
        QVERIFY(signIn(u"staff"_s, permissions));
        // List and map share one path, so a single handler answers both and tells them apart by
        // forMap. Two plain replies on the path could not do that.
        server->respond(GET, recordsPath(7), [](const test::RecordedRequest &r) {
            if (r.hasQuery(u"forMap"_s))
                return test::ScriptedReply::json(test::envelope(quoted(
                    "{'points': [{'id': 1, 'label': 'Flat on Cascade', 'lat': 40.18, 'lng': 44.51,"
                    " 'info': [{'label': 'Kind', 'value': 'Flat'}]}]}")));
            return test::ScriptedReply::json(recordsReply(test::arrayOf({propertyRecord(1, u"Flat on Cascade"_s)}), 1));
        });
        place(new CustomFormViewScreen(7));
        QTRY_VERIFY(shown<QToolButton>(u"cfMapChip"_s));
        // The page's head comes with its own turn of the layout: its buttons are awaited.
        QTRY_VERIFY(shown<QToolButton>(u"cfViewRefresh"_s));
        QTRY_COMPARE(shown<QPushButton>(u"cfViewSettings"_s) != nullptr, settings);
        QTRY_COMPARE(shown<QPushButton>(u"cfAddRecord"_s) != nullptr, data);
        QCOMPARE(accessibleNamed(shown<ResponsiveTable>(u"cfRecordsTable"_s), u"Edit Flat on Cascade · #1"_s) != nullptr, data);
        QCOMPARE(shown<QToolButton>(u"cfMapChip"_s)->toolTip().contains(u"Kind: Flat"_s), true);
        // A chip opens the record only for those who may change it.
        shown<QToolButton>(u"cfMapChip"_s)->click();
        // Nothing happening cannot be awaited, so the viewer's branch lets one turn of the event
        // loop pass and then checks that no dialog opened and that the record was not even asked
        // for.
        if (data)
            QTRY_VERIFY(inRoute(u"cfRecordModal"_s));
        else
            QVERIFY(test::nextTurn() && route() == nullptr && asked(GET, recordPath(7, 1)) == 0);
    }

    // The two pages do not know each other: the form to open is left in a static member and the
    // page is asked for through the desktop events. Both have to be set, or the list would open
    // without its designer.
    void theSettingsOpenTheDesigner()
    {
        QVERIFY(openProperties());
        QVERIFY(press(u"cfViewSettings"_s));
        QCOMPARE(CustomFormsScreen::pendingDesignerFormId, std::optional<qint64>(7));
        QCOMPARE(DesktopEvents::instance().requestedPage().value_or(QString()), u"custom-forms"_s);
    }

    // Each stored value has its own form on screen. The related id 2 comes without a name and
    // shows as #2, a rating of 3 as three full and two empty stars, three pictures as one with
    // "+2", and a point with five decimals. The select value "gone" is shown as it is stored.
    void cellsShowTheirValues()
    {
        const Json data = quoted("{'text': 'North site', 'textarea': 'short', 'money': '1234.5', 'checkbox': true,"
                                 " 'select': 'gone', 'multiselect': ['Alpha', 'Gamma'], 'relation': [1, 2], 'rating': 3,"
                                 " 'gallery': [{'url': '/a.png'}, {'url': '/b.png'}, {'url': '/c.png'}],"
                                 " 'file': {'url': '/files/plan.pdf'}, 'color': '#abcd', 'gps': {'lat': 40.5, 'lng': 44}}");
        QVERIFY(openView(8, sitesReply(test::arrayOf({siteRecord(data)}))));
        const QStringList texts = test::rowTexts(tableModel(), 0);
        for (const QString &expected : {u"North site"_s, u"short"_s, u"1,234.5"_s, u"gone"_s, u"Alpha, Gamma"_s, u"Ararat Shin, #2"_s,
                                        u"★★★☆☆"_s, u"+2"_s, u"File"_s, u"#abcd"_s, u"40.50000, 44.00000"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected + u" not in "_s + texts.join(u" | "_s)));

        // The point opens on the web map, the file downloads to where the user says.
        QString opened;
        // The hook takes the place of the browser and answers true, as if the address had been
        // opened; the address is kept for the comparison.
        web_preview::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toString();
            return true;
        });
        auto *table = shown<ResponsiveTable>(u"cfRecordsTable"_s);
        QVERIFY(pressAccessible(table, u"OpenStreetMap North site · #3"_s));
        // The longitude is stored as the whole number 44 and still appears as 44.0 in the link.
        QTRY_COMPARE(opened, u"https://map.test/?mlat=40.5&mlon=44.0&zoom=15"_s);
        server->on(GET, u"/files/plan.pdf"_s, test::ScriptedReply::raw("%PDF-1", 200, "application/pdf"));
        const QString target = files_.filePath(u"saved.pdf"_s);
        QString proposed;
        // Stands in for the save dialog: it notes the name the screen proposes and answers with a
        // path in the temporary directory.
        file_dialogs::setSaveDialog([&proposed, target](QWidget *, const QString &, const QString &name, const QString &) {
            proposed = name;
            return target;
        });
        QVERIFY(pressAccessible(table, i18n::tr(u"common.download"_s) + u" North site · #3"_s));
        QTRY_VERIFY(QFile::exists(target));
        // The stored value has an address but no name of its own, and the name proposed is then
        // plain "file", not the plan.pdf at the end of the address.
        QCOMPARE(proposed, u"file"_s);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1"));
    }

    // The first DELETE goes without force and is answered with 409, the code RECORD_REFERENCED and
    // the forms that point here. The screen turns this into a second question naming "Deals (3)",
    // and only a yes to that one sends force=1.
    void aReferencedRecordIsDeletedOnASecondYes()
    {
        QVERIFY(openProperties());
        server->respond(DELETE, recordPath(7, 2), [](const test::RecordedRequest &r) {
            if (r.hasQuery(u"force"_s))
                return test::ScriptedReply::json(test::envelope(Json()));
            return test::ScriptedReply::json(quoted("{'success': false, 'error': 'Used', 'code': 'RECORD_REFERENCED',"
                                                    " 'referenced_by': [{'form': 'Deals', 'count': 3}]}"),
                                             409);
        });
        QVERIFY(pressAccessible(shown<ResponsiveTable>(u"cfRecordsTable"_s), u"Delete House in Nork · #2"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, viewTr("delete_confirm"));
        QVERIFY(answerDialogAndWait(true));
        // The first dialog is already answered here, so the new one is told apart by its message;
        // a check for any dialog would not prove the second question came.
        QTRY_VERIFY(dialog() && dialog()->message.contains(u"Deals (3)"_s));
        QVERIFY(answerDialogAndWait(true));
        QTRY_COMPARE(snack(), viewTr("deleted"));
        const QList<test::RecordedRequest> deletes = server->requestsTo(DELETE, recordPath(7, 2));
        QCOMPARE(deletes.size(), 2);
        QCOMPARE(test::queryItemsOf(deletes.last()), QStringList{u"force=1"_s});
    }

    // A chip per marker of the picture; the points past them are one count.
    void theMapsChipsStopAtItsMarkers()
    {
        // The card is tested alone, without screen or server. The ids run from 1, so the last
        // chip's id equals kMaxMarkers, and the seven points beyond it become "7 more".
        QList<CustomFormMapPoint> points;
        for (int i = 1; i <= custom_form_records::kMaxMarkers + 7; ++i)
            points.append(CustomFormMapPoint{i, u"Record %1"_s.arg(i), 40.0 + i * 1e-3, 44.5, {}});
        QList<qint64> opened;
        auto *map = place(new RecordsMapCard([&opened](qint64 id) { opened.append(id); }));
        map->setPoints(points);
        const QList<QToolButton *> chips = shownAll<QToolButton>(u"cfMapChip"_s);
        QCOMPARE(int(chips.size()), custom_form_records::kMaxMarkers);
        QCOMPARE(chips.first()->text(), u"Record 1"_s);
        QCOMPARE(chips.last()->text(), u"Record %1"_s.arg(custom_form_records::kMaxMarkers));
        QCOMPARE(shown<Pill>(u"cfMapMore"_s)->label(), u"7 more"_s);
        chips.last()->click();
        QCOMPARE(opened, QList<qint64>{custom_form_records::kMaxMarkers});
        // New points replace the old ones. With three there is nothing left over, so the pill has
        // to go as well, not show a count of zero.
        map->setPoints(points.mid(0, 3));
        QTRY_COMPARE(int(shownAll<QToolButton>(u"cfMapChip"_s).size()), 3);
        QVERIFY(!shown<Pill>(u"cfMapMore"_s));
    }

    // The map covers records the current page of the list does not hold: the list has record 1,
    // the point is record 40. A click must therefore fetch that record by itself, exactly once,
    // before the dialog can open. Its relation also uses the names sent along with it, as id 9 is
    // not among the related records set in init().
    void anOffPageRecordOpensFromItsChip()
    {
        server->respond(GET, recordsPath(7), [](const test::RecordedRequest &r) {
            if (r.hasQuery(u"forMap"_s))
                return test::ScriptedReply::json(
                    test::envelope(quoted("{'points': [{'id': 40, 'label': 'Far away', 'lat': 40.3, 'lng': 44.2}]}")));
            return test::ScriptedReply::json(recordsReply(test::arrayOf({propertyRecord(1, u"Flat on Cascade"_s)}), 30));
        });
        server->onJson(GET, recordPath(7, 40),
                       test::envelope(quoted("{'record': {'id': 40, 'data': {'title': 'Far away', 'builder': [9]}},"
                                             " 'relation_labels': {'9': 'Sevan Build'}}")));
        place(new CustomFormViewScreen(7));
        QTRY_VERIFY(shown<QToolButton>(u"cfMapChip"_s));
        shown<QToolButton>(u"cfMapChip"_s)->click();
        QTRY_VERIFY(inRoute(u"cfRecordModal"_s));
        QCOMPARE(asked(GET, recordPath(7, 40)), 1);
        QTRY_VERIFY(inRoute<QLabel>(u"cfRelationChip"_s));
        QCOMPARE(inRoute<QLabel>(u"cfRelationChip"_s)->text(), u"Sevan Build"_s);
    }

    // ---- The record dialog ------------------------------------------------------------

    void theDialogSendsTheStoredForms()
    {
        QVERIFY(openNewSite());
        // Typed text is brought into the stored form: the comma of "12,5" becomes a point, and the
        // x in "4x2" is left out, which gives "42". Both go out as text, while the coordinates go
        // out as numbers.
        QTest::keyClicks(inRoute<QLineEdit>(u"cfRecordInput_decimal"_s), u"12,5"_s);
        QTest::keyClicks(inRoute<QLineEdit>(u"cfRecordInput_number"_s), u"4x2"_s);
        QTest::keyClicks(inRoute<QLineEdit>(u"cfRecordInput_gps_lat"_s), u"40.18"_s);
        QTest::keyClicks(inRoute<QLineEdit>(u"cfRecordInput_gps_lng"_s), u"44.51"_s);
        QTRY_VERIFY(inRoute<QWidget>(u"cfGpsPreview"_s)->isVisible());
        // Two clicks leave the box as it was, but it has been touched now, and the body must hold
        // "checkbox":false. Fields nobody touched, such as the text, are missing from the body
        // altogether.
        inRoute<QCheckBox>(u"cfRecordInput_checkbox"_s)->click();
        inRoute<QCheckBox>(u"cfRecordInput_checkbox"_s)->click();
        // The third star, then the third again: cleared to 0.
        QList<QToolButton *> stars = route()->findChildren<QToolButton *>(u"cfRecordStar"_s);
        QCOMPARE(stars.size(), 5);
        stars[2]->click();
        // The stars are looked up again after each click rather than kept, since the buttons found
        // before may no longer be the ones shown. All five must be there before the third is read.
        QTRY_VERIFY(test::shownChildren<QToolButton>(route(), u"cfRecordStar"_s).size() == 5
                    && test::shownChildren<QToolButton>(route(), u"cfRecordStar"_s)[2]->property("filled").toBool());
        test::shownChildren<QToolButton>(route(), u"cfRecordStar"_s)[2]->click();
        QTRY_VERIFY(test::shownChildren<QToolButton>(route(), u"cfRecordStar"_s).size() == 5
                    && !test::shownChildren<QToolButton>(route(), u"cfRecordStar"_s)[2]->property("filled").toBool());
        // A preset colour.
        for (QToolButton *preset : route()->findChildren<QToolButton *>(u"cfColorPreset"_s)) {
            // The presets all have the same object name, so the wanted one is recognised by the
            // colour it carries as a property.
            if (preset->property("color").toString() == u"#ec4899")
                preset->click();
        }
        QCOMPARE(inRoute<QLineEdit>(u"cfRecordInput_color"_s)->text(), u"#ec4899"_s);
        server->onJson(POST, recordsPath(8), test::envelope(Json()));
        QVERIFY(saveRecord());
        QTRY_VERIFY(route() == nullptr);
        // The whole body is compared, so a field sent without need fails the case just like a
        // missing or wrongly typed one. The rating taken back is sent as 0, not left out.
        QCOMPARE(dumped(lastBody(POST, recordsPath(8))),
                 u"{\"data\":{\"decimal\":\"12.5\",\"number\":\"42\",\"gps\":{\"lat\":40.18,\"lng\":44.51},"
                 "\"checkbox\":false,\"rating\":0,\"color\":\"#ec4899\"}}"_s);
        QTRY_COMPARE(snack(), viewTr("saved"));
    }

    // A refusal must not cost the user the input: the dialog stays open with the server's text in
    // the snack bar, and the field named in the reply is marked.
    void aRefusalOutlinesTheFieldItNames()
    {
        QVERIFY(openNewSite());
        server->onJson(POST, recordsPath(8), quoted("{'success': false, 'error': 'Too long', 'field': 'text'}"), 422);
        QVERIFY(saveRecord());
        QTRY_COMPARE(snack(), u"Too long"_s);
        QVERIFY(inRoute(u"cfRecordModal"_s));
        QVERIFY(form::hasProblem(inRoute(u"cfRecordField_text"_s)));
        // Typing into the field takes the outline away.
        QTest::keyClicks(inRoute<QLineEdit>(u"cfRecordInput_text"_s), u"x"_s);
        QVERIFY(!form::hasProblem(inRoute(u"cfRecordField_text"_s)));
    }

    // Three files are chosen. The first reply is held, the second is a refusal, and the third file
    // must not be sent at all after it. What was uploaded before the refusal stays and can be
    // saved.
    void galleryUploadsOneAfterAnother()
    {
        QVERIFY(openNewSite());
        const QStringList chosen = {file(u"a.png"_s), file(u"b.png"_s), file(u"c.png"_s)};
        file_dialogs::setOpenFilesDialog([chosen](QWidget *, const QString &, const QString &) { return chosen; });
        int sent = 0;
        server->respond(POST, kUpload, [&sent](const test::RecordedRequest &) {
            ++sent;
            // Only the first reply is held. That gives a moment in which an upload is certainly
            // under way, which the check of the Save button below needs.
            if (sent == 1)
                return test::ScriptedReply::json(test::envelope(quoted("{'url': '/u/a.png', 'name': 'a.png'}"))).held();
            return test::ScriptedReply::json(quoted("{'success': false, 'error': 'Too big'}"), 413);
        });
        QVERIFY(inRoute<QPushButton>(u"cfRecordUpload_gallery"_s));
        inRoute<QPushButton>(u"cfRecordUpload_gallery"_s)->click();
        QVERIFY(server->waitForHeld(1));
        // Save is off while the file is on its way.
        QVERIFY(!inRoute<QPushButton>(u"cfRecordSave"_s)->isEnabled());
        QVERIFY(server->release(POST, kUpload));
        QTRY_COMPARE(snack(), u"Too big"_s);
        QTRY_VERIFY(inRoute<QPushButton>(u"cfRecordSave"_s)->isEnabled());
        // Two requests for three files: the refusal ended the row. Save is enabled again by now,
        // so no upload is still to come.
        QCOMPARE(server->requestsTo(POST, kUpload).size(), 2);
        QTRY_COMPARE(test::shownChildren<QWidget>(route(), u"cfThumb"_s).size(), 1);
        server->onJson(POST, recordsPath(8), test::envelope(Json()));
        QVERIFY(saveRecord());
        QTRY_VERIFY(route() == nullptr);
        QCOMPARE(dumped(lastBody(POST, recordsPath(8))), u"{\"data\":{\"gallery\":[{\"url\":\"/u/a.png\",\"name\":\"a.png\"}]}}"_s);
    }

    void aMultipleRelationLeavesOutItsChoices()
    {
        // Replaces the two records of init() with three. Record 1 already points to 1 and 2, so
        // exactly one choice, Sevan, is left for the picker.
        server->onJson(GET, recordsPath(4), relationReply({{1, u"Ararat Shin"_s}, {2, u"Dilijan Build"_s}, {3, u"Sevan"_s}}));
        QVERIFY(openProperties());
        QVERIFY(pressAccessible(shown<ResponsiveTable>(u"cfRecordsTable"_s), u"Edit Flat on Cascade · #1"_s));
        QTRY_VERIFY(inRoute<QPushButton>(u"cfRecordInput_builder"_s));
        // The second chip reads "#2" because the record came without a name for that id. It still
        // does after the picker has loaded a list in which record 2 has one.
        QCOMPARE(textsOf(route()->findChildren<QLabel *>(u"cfRelationChip"_s)), (QStringList{u"Ararat Shin"_s, u"#2"_s}));
        inRoute<QPushButton>(u"cfRecordInput_builder"_s)->click();
        QTRY_COMPARE(window->findChildren<QPushButton *>(u"cfRelationItem"_s).size(), 1);
        // A relation that takes several has no entry for clearing, unlike the single one in
        // theRelationPicker.
        QVERIFY(!window->findChild<QPushButton *>(u"cfRelationClear"_s));
        window->findChildren<QPushButton *>(u"cfRelationItem"_s).first()->click();
        QTRY_COMPARE(textsOf(test::shownChildren<QLabel>(route(), u"cfRelationChip"_s)),
                     (QStringList{u"Ararat Shin"_s, u"#2"_s, u"Sevan"_s}));
    }

    // "clearOffered" also decides what the case does: with a value it picks the clear entry,
    // without one it picks the last record.
    void theRelationPicker_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("clearOffered");
        QTest::newRow("a single value") << Json(1) << true;
        QTest::newRow("none yet") << Json() << false;
    }

    void theRelationPicker()
    {
        QFETCH(Json, value);
        QFETCH(bool, clearOffered);
        Json data = Json::object();
        // A null means the key is missing from the record's data, not that it is stored as null.
        if (!value.is_null())
            data["relation"] = value;
        QVERIFY(openView(8, sitesReply(test::arrayOf({siteRecord(data)}))));
        // The record has no title to show, so its accessible name is only "Edit #3".
        QVERIFY(pressAccessible(shown<ResponsiveTable>(u"cfRecordsTable"_s), u"Edit #3"_s));
        QTRY_VERIFY(inRoute<QPushButton>(u"cfRecordInput_relation"_s));
        QCOMPARE(inRoute<QPushButton>(u"cfRecordInput_relation"_s)->text(),
                 clearOffered ? u"Ararat Shin"_s : viewTr("rel_search"));
        inRoute<QPushButton>(u"cfRecordInput_relation"_s)->click();
        // Both records are listed even when one is already chosen; a single relation does not
        // leave its choice out, as the multiple one does.
        QTRY_COMPARE(window->findChildren<QPushButton *>(u"cfRelationItem"_s).size(), 2);
        QCOMPARE(window->findChild<QPushButton *>(u"cfRelationClear"_s) != nullptr, clearOffered);
        QPushButton *pick = clearOffered ? window->findChild<QPushButton *>(u"cfRelationClear"_s)
                                         : window->findChildren<QPushButton *>(u"cfRelationItem"_s).last();
        pick->click();
        // Looked up anew at every poll, with an empty text when the button is not there for a
        // moment, so a rebuilt input cannot end the case by a null pointer.
        QTRY_COMPARE(inRoute<QPushButton>(u"cfRecordInput_relation"_s)
                         ? inRoute<QPushButton>(u"cfRecordInput_relation"_s)->text()
                         : QString(),
                     clearOffered ? viewTr("rel_search") : u"Dilijan Build"_s);
        server->onJson(PUT, recordPath(8, 3), test::envelope(Json()));
        QVERIFY(saveRecord());
        QTRY_VERIFY(lastRequest(PUT, recordPath(8, 3)));
        // A cleared relation is left out of the data, so the body is {"data":{}} and not a
        // relation of null. A chosen one goes out as the plain number 2, not as a list.
        QCOMPARE(dumped(lastBody(PUT, recordPath(8, 3))),
                 clearOffered ? u"{\"data\":{}}"_s : u"{\"data\":{\"relation\":2}}"_s);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its generated moc code has to be included
// after it, at the end; without that line the program would not link.
KELO_TEST_MAIN(TestCustomFormView)
#include "test_custom_form_view.moc"
