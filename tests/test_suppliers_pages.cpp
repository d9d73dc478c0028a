// The supplier pages as a person meets them: the list's first load, a search
// that waits for the end of the typing, the buttons each right shows, the
// page bar's numbers, the archive's question, an edit whose record cannot be
// read; the supplier form (the proposed code, the required name, a currency
// outside the list, staying open while it saves); one supplier's overview at
// its two widths, its tabs read once with their counts, a contact's delete
// and the catalog form's pictures; the comparison's sort, currency and
// available-only filter.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "supplier_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "areas/suppliers/supplier_area.h"
#include "i18n/i18n.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "screens/suppliers/supplier_forms.h"
#include "screens/suppliers/supplier_price_compare_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "ui/file_dialogs.h"
#include "ui/local_picture.h"
#include "ui/network_image.h"
#include "ui/width_grid.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::suppliers;
using models::textAt;

namespace {

// Builds one reply of the supplier list. The rows get consecutive ids from `firstId`, while total
// and page are only what the reply claims: pageOf(3, 180, 5) sends three rows, ids 1 to 3, and
// says they are page 5 of 180. With the fixed limit of 20 that makes nine pages, so a page bar can
// be tested without 180 rows.
Json pageOf(int count, qint64 total, int page, int firstId = 1)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json::object({{"id", firstId + i}, {"display_name", "Supplier " + std::to_string(firstId + i)},
                                     {"status", "active"}}));
    Json reply = test::envelope(rows);
    reply["pagination"] = Json::object({{"total", total}, {"page", page}, {"limit", 20}});
    return reply;
}

// Keeps the order in which the buttons were found, so a comparison with an expected list checks
// the sequence of the page numbers as well as the numbers themselves.
QStringList buttonTexts(const QList<QToolButton *> &buttons)
{
    QStringList out;
    for (const QToolButton *b : buttons)
        out << b->text();
    return out;
}

} // namespace

class TestSuppliersPages : public QObject, SupplierPagesFixture
{
    Q_OBJECT

    std::unique_ptr<PickedPictures> pictures_;

    // Signs in with the given rights, scripts the list's reply and only then makes the screen,
    // because the screen asks for its first page by itself. It returns null when the sign-in fails
    // or that first request does not come, so callers wrap it in QVERIFY. The default reply holds
    // one supplier, id 7, the one the archive and edit tests address through kSupplier7.
    SuppliersScreen *openList(const QStringList &permissions, const Json &reply = pageOf(1, 1, 1, 7))
    {
        if (!signIn(u"staff"_s, permissions))
            return nullptr;
        server->onJson(GET, kSuppliers, reply);
        auto *screen = place(new SuppliersScreen(window.get()));
        // On return the count of list requests is at least 1, so a test that provokes a second
        // load waits for 2 unless it calls forgetRequests() first.
        if (!taken->waitFor(GET, kSuppliers, 1))
            return nullptr;
        return screen;
    }

    // Takes the record first and the rights second, the reverse of openSupplier(), so that most
    // tests can leave the rights out and get the edit right.
    SupplierDetailScreen *openDetail(const Json &record, const QStringList &permissions = {u"suppliers.edit"_s})
    {
        return openSupplier(permissions, record);
    }


private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    // Runs before each test, and before each data row of one, so no row sees the client, the
    // window or the picked pictures of the row before.
    void init()
    {
        startClient();
        pictures_ = std::make_unique<PickedPictures>();
        QVERIFY(showWindow(QSize(1200, 860)));
    }
    void cleanup()
    {
        // The replacement for the file dialog is set through a free function and so outlasts the
        // test that set it. An empty function takes it out again; without this a later test would
        // still be handed the picture paths of aNewItemsPicturesWaitForIt().
        file_dialogs::setOpenFilesDialog({});
        endClient();
    }

    // ---- The list ------------------------------------------------------------------------------

    void theListLoadsOnceThenSearchesAfterTheTyping()
    {
        QVERIFY(openList({}));
        // The raw query is compared whole, which also shows that a first load carries no empty
        // search or status key.
        QCOMPARE(lastRequest(GET, kSuppliers)->rawQuery, u"page=1&limit=20"_s);
        QLineEdit *search = nullptr;
        QTRY_VERIFY(search = shown<QLineEdit>(u"supListSearch"_s));
        QElapsedTimer sinceTyping;
        QTest::keyClicks(search, u"ara"_s);
        // The clock starts after the last of the three keys, since the pause has to be counted
        // from the end of the typing and not from its first letter.
        sinceTyping.start();
        QVERIFY(taken->waitFor(GET, kSuppliers, 2));
        // keyClicks() returns a moment after the last key was handled, so the clock can read
        // slightly less than the real pause. The 5 ms make room for that.
        QVERIFY(sinceTyping.elapsed() >= suppliers_screen::kSearchPause.count() - 5);
        // Waiting for quiet before counting matters: a request per letter would arrive late and be
        // missed by a count taken at once. Two requests in all means the first load plus one
        // search for the three letters.
        QVERIFY(idle());
        QCOMPARE(requests(GET, kSuppliers).size(), 2);
        QCOMPARE(lastRequest(GET, kSuppliers)->queryValue(u"search"_s), u"ara"_s);
    }

    // Each row gives a set of rights and the buttons they bring. The expected names have to stand
    // in the order in which whatEachRightShows() looks for them, because the two string lists are
    // compared position by position.
    void whatEachRightShows_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("none: only view")
            << QStringList{} << QStringList{u"supListView"_s};
        QTest::newRow("prices and costs: the comparison")
            << QStringList{u"supplier_prices.view"_s, u"supplier_costs.view"_s} << QStringList{u"supListCompare"_s, u"supListView"_s};
        // Paired with the row above it: the same prices right without the costs right must leave
        // the comparison button away.
        QTest::newRow("prices alone: no comparison") << QStringList{u"supplier_prices.view"_s} << QStringList{u"supListView"_s};
        QTest::newRow("import needs both rights")
            << QStringList{u"suppliers.import"_s, u"supplier_prices.edit"_s} << QStringList{u"supListImport"_s, u"supListView"_s};
        QTest::newRow("create, edit, delete")
            << QStringList{u"suppliers.create"_s, u"suppliers.edit"_s, u"suppliers.delete"_s}
            << QStringList{u"supListAdd"_s, u"supListView"_s, u"supListEdit"_s, u"supListArchive"_s};
    }
    void whatEachRightShows()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, buttons);
        QVERIFY(openList(permissions));
        // A row has to be on screen before the buttons are looked up. Viewing, editing and
        // archiving act on a row's supplier, and a lookup made before the reply arrived could take
        // a late button for a missing one.
        QTRY_VERIFY(shown(u"supListRow"_s));
        QStringList seen;
        // Every button is looked for in every case, so one shown without its right is noticed too.
        // A new button guarded by a right has to be added here, or its absence goes unchecked.
        for (const QString &name : {u"supListCompare"_s, u"supListImport"_s, u"supListAdd"_s, u"supListView"_s,
                                    u"supListEdit"_s, u"supListArchive"_s}) {
            if (shown(name))
                seen << name;
        }
        QCOMPARE(seen, buttons);
    }

    // The bar shows the current page with up to two pages on either side. 180 rows at 20 a page
    // are 9 pages, so page 5 gives 3 to 7.
    void thePageBar_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // 21 rows need a second page for the last one, and page 1 has nothing before it, so
        // "previous" is disabled.
        QTest::newRow("21 rows on page 1") << qint64(21) << 1 << QStringList{u"1"_s, u"2"_s} << false << true;
        QTest::newRow("page 5 of 9") << qint64(180) << 5 << QStringList{u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s} << true << true;
        // The window is cut off at the end and not shifted to keep five numbers: page 9 of 9
        // leaves 7, 8 and 9, with "next" disabled.
        QTest::newRow("the last page") << qint64(180) << 9 << QStringList{u"7"_s, u"8"_s, u"9"_s} << true << false;
    }
    void thePageBar()
    {
        QFETCH(qint64, total);
        QFETCH(int, page);
        QFETCH(QStringList, numbers);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        // One scripted reply serves both loads. The bar follows the total and the page in it, not
        // the three rows it carries.
        SuppliersScreen *screen = openList({}, pageOf(3, total, page));
        QVERIFY(screen);
        // Opening the screen has already loaded page 1; for another page the area is told to load
        // it, as a click on a number would need that number to be on the bar already.
        if (page != 1) {
            screen->area()->load(page);
            QVERIFY(taken->waitFor(GET, kSuppliers, 2));
        }
        QTRY_VERIFY(shown(u"supListPager"_s));
        QTRY_COMPARE(buttonTexts(shownAll<QToolButton>(u"supListPage"_s)), numbers);
        QCOMPARE(shown<QToolButton>(u"supListPrevious"_s)->isEnabled(), previous);
        QCOMPARE(shown<QToolButton>(u"supListNext"_s)->isEnabled(), next);
        // The current page is recognised by its checked button. The pointer stays null when none
        // is checked, and the QVERIFY after the loop stops the test before text() is called on it.
        QToolButton *current = nullptr;
        for (QToolButton *b : shownAll<QToolButton>(u"supListPage"_s)) {
            if (b->isChecked())
                current = b;
        }
        QVERIFY(current);
        QCOMPARE(current->text(), QString::number(page));
    }

    // 41 rows make three pages, and the archive happens on the last. The reload has to ask for
    // page 3 again, so that the person stays where they were instead of being sent back to page 1.
    void anArchiveAsksThenReloadsTheSamePage()
    {
        SuppliersScreen *screen = openList({u"suppliers.delete"_s}, pageOf(1, 41, 3, 7));
        QVERIFY(screen);
        screen->area()->load(3);
        QVERIFY(taken->waitFor(GET, kSuppliers, 2));
        server->onJson(DELETE, kSupplier7, test::envelope(nullptr));
        // Two list requests have been made by now. Clearing them lets the wait for one GET further
        // down be met by the reload alone.
        forgetRequests();
        QVERIFY(press(u"supListArchive"_s));
        // The question is checked before it is answered, and the DELETE is waited for only after
        // the yes, then the reload. This is the order in which a person sees it.
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.archive_confirm"));
        QCOMPARE(dialog()->confirmText, i18n::tr("sup.archive"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, kSupplier7, 1));
        QVERIFY(taken->waitFor(GET, kSuppliers, 1));
        QCOMPARE(lastRequest(GET, kSuppliers)->queryValue(u"page"_s), u"3"_s);
        QTRY_COMPARE(snack(), i18n::tr("sup.status_archived"));
    }

    // The server's own text is put in place of {e} in the translated sentence, so the person reads
    // the reason and not just that the archive failed.
    void aRefusedArchiveIsSaid()
    {
        QVERIFY(openList({u"suppliers.delete"_s}));
        server->onJson(DELETE, kSupplier7, test::failure("Has open estimates"), 500);
        QVERIFY(press(u"supListArchive"_s));
        QVERIFY(answerDialogAndWait(true));
        QTRY_COMPARE(snack(), i18n::trv(u"sup.archive_failed_x"_s, {{u"e"_s, u"Has open estimates"_s}}));
    }

    // An archive question answered after its page went sends nothing.
    void anArchiveQuestionOutlivingItsPage()
    {
        SuppliersScreen *screen = openList({u"suppliers.delete"_s});
        QVERIFY(screen);
        QVERIFY(press(u"supListArchive"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.archive_confirm"));
        // The page goes while its question is still open. Whatever waits for the answer must
        // notice that its page is gone: the yes given next may neither touch the deleted screen
        // nor send the DELETE.
        delete screen;
        answerDialogAndWait(true);
        QCOMPARE(asked(DELETE, kSupplier7), 0);
    }

    // The edit reads the full record before it opens a form. When that read fails, the snack shows
    // the server's text as it came, with no sentence around it, and no route is pushed, so nobody
    // can edit and save a form filled from nothing.
    void anEditWhoseRecordCannotBeReadOpensNoForm()
    {
        QVERIFY(openList({u"suppliers.edit"_s}));
        server->onJson(GET, kSupplier7, test::failure("Supplier service down"), 503);
        QVERIFY(press(u"supListEdit"_s));
        QTRY_COMPARE(snack(), u"Supplier service down"_s);
        QVERIFY(!route());
    }

    // ---- The supplier form ------------------------------------------------------------------------

    void theProposedCodeGoesOnlyIntoABlankCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("a blank code takes it") << QString() << u"SUP-026"_s;
        QTest::newRow("blanks are blank") << u"  "_s << u"SUP-026"_s;
        QTest::newRow("a typed code stays") << u"MY-1"_s << u"MY-1"_s;
    }
    // The proposal is held back on the server while the person types, then let go. That fixes the
    // order that matters, typing first and the code arriving after it; with an immediate reply the
    // outcome would depend on timing.
    void theProposedCodeGoesOnlyIntoABlankCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QVERIFY(openList({u"suppliers.create"_s}));
        server->on(GET, kSuppliers + u"/next-code"_s,
                   test::ScriptedReply::json(test::envelope(Json::object({{"code", "SUP-026"}}))).held());
        QVERIFY(press(u"supListAdd"_s));
        QLineEdit *codeField = nullptr;
        QTRY_VERIFY(codeField = inRoute<QLineEdit>(u"supFormCodeInput"_s));
        // The request must have reached the server before anything is typed and released, since
        // release() needs a held reply to send.
        QTRY_COMPARE(server->heldCount(), 1);
        QTest::keyClicks(codeField, typed);
        QVERIFY(server->release(GET, kSuppliers + u"/next-code"_s));
        QVERIFY(taken->waitFor(GET, kSuppliers + u"/next-code"_s, 1));
        // The comparison is made on trimmed text, so the row with two typed blanks asks only that
        // the code has arrived, whether or not blanks are left around it.
        QTRY_COMPARE(codeField->text().trimmed(), code);
    }

    void aNameIsRequired()
    {
        QVERIFY(openList({u"suppliers.create"_s}));
        // The reply proposes no code. The request still has to be scripted, because opening a new
        // form sends it.
        server->onJson(GET, kSuppliers + u"/next-code"_s, test::envelope(Json::object()));
        QVERIFY(press(u"supListAdd"_s));
        QLineEdit *name = nullptr;
        QTRY_VERIFY(name = inRoute<QLineEdit>(u"supFormNameInput"_s));
        // The new form asks for the next code; nothing else may follow the refused save.
        QVERIFY(taken->waitFor(GET, kSuppliers + u"/next-code"_s, 1));
        // Three blanks count as no name. A check for an empty string alone would let them through.
        QTest::keyClicks(name, u"   "_s);
        inRoute<QPushButton>(u"supFormSave"_s)->click();
        QTRY_COMPARE(faultShown(name), i18n::tr("sup.req_display_name"));
        // The absence of a POST can be judged only once nothing is under way any more. The form
        // must also still be open, with the fault shown at the name field.
        QVERIFY(idle());
        QCOMPARE(asked(POST, kSuppliers), 0);
        QVERIFY(route());
    }

    void anEditKeepsItsCurrencyAndStaysOpenUntilSaved_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::newRow("saved") << 200 << true;
        QTest::newRow("refused: the input stays") << 422 << false;
    }
    // Follows one save through its three states: before it, while the PUT is out, and after the
    // answer. The status column decides whether the form closes (200) or gives the input back
    // (422).
    void anEditKeepsItsCurrencyAndStaysOpenUntilSaved()
    {
        QFETCH(int, status);
        QFETCH(bool, closes);
        QVERIFY(openList({u"suppliers.edit"_s}));
        // The record has no name, a currency that the form's list does not offer and a status
        // other than active, the three things a form could silently replace with a default.
        server->onJson(GET, kSupplier7, test::envelope(test::j(R"({"id": 7, "default_currency": "CNY", "status": "blocked"})")));
        // The reply is held so that the state between click and answer lasts long enough to be
        // looked at.
        server->on(PUT, kSupplier7, test::ScriptedReply::json(status == 200 ? test::envelope(nullptr) : test::failure("Name taken"), status).held());
        QVERIFY(press(u"supListEdit"_s));
        QLineEdit *name = nullptr;
        QTRY_VERIFY(name = inRoute<QLineEdit>(u"supFormNameInput"_s));
        // A record without a name starts with an empty one, never "—".
        QCOMPARE(name->text(), QString());
        // The currency box is found by its five entries. Adding a currency to the form, or another
        // box with five entries, means this lookup has to change as well.
        QComboBox *currency = nullptr;
        for (QComboBox *box : route()->findChildren<QComboBox *>()) {
            if (box->count() == 5)
                currency = box;
        }
        QVERIFY(currency);
        // Index -1 is how QComboBox says that nothing is chosen. CNY is not in the list, and
        // preselecting the first entry would change the supplier's currency on the next save.
        QCOMPARE(currency->currentIndex(), -1);
        QTest::keyClicks(name, u"Silk Road Imports"_s);
        QPushButton *save = inRoute<QPushButton>(u"supFormSave"_s);
        save->click();
        QTRY_COMPARE(server->heldCount(), 1);
        QVERIFY(route());
        // With the button disabled, a second click cannot send the same PUT again while the first
        // is unanswered.
        QVERIFY(!save->isEnabled());
        // The box shows no choice, yet the body has to carry CNY: the stored currency is sent back
        // as long as no other one is picked. The status goes back unchanged in the same way.
        const Json body = lastBody(PUT, kSupplier7);
        QCOMPARE(textAt(body, "default_currency"), u"CNY"_s);
        QCOMPARE(textAt(body, "status"), u"blocked"_s);
        QCOMPARE(textAt(body, "display_name"), u"Silk Road Imports"_s);
        QVERIFY(server->release(PUT, kSupplier7));
        if (closes) {
            QTRY_VERIFY(!route());
            // The first list request came from opening the page, the second is the reload that
            // follows the save.
            QVERIFY(taken->waitFor(GET, kSuppliers, 2));
        } else {
            // After a refusal the button works again and the typed name is still there, so the
            // person can correct the input and send it once more.
            QTRY_VERIFY(save->isEnabled());
            QVERIFY(route());
            QCOMPARE(name->text(), u"Silk Road Imports"_s);
        }
    }

    // A supplier form left open after its page went answers Save with that,
    // sends nothing and stays open.
    void aSupplierFormOutlivingItsPage_data()
    {
        QTest::addColumn<bool>("fromDetail");
        QTest::newRow("from the list") << false;
        QTest::newRow("from the supplier's page") << true;
    }
    void aSupplierFormOutlivingItsPage()
    {
        QFETCH(bool, fromDetail);
        const Json record = test::j(R"({"id": 7, "display_name": "Ararat"})");
        QWidget *page = nullptr;
        if (fromDetail) {
            QVERIFY(page = openDetail(record));
            QTRY_VERIFY(press(u"supDetailEdit"_s));
        } else {
            QVERIFY(page = openList({u"suppliers.edit"_s}));
            server->onJson(GET, kSupplier7, test::envelope(record));
            QVERIFY(press(u"supListEdit"_s));
        }
        QLineEdit *name = nullptr;
        QTRY_VERIFY(name = inRoute<QLineEdit>(u"supFormNameInput"_s));
        // The form outlives the page that opened it, so it cannot be the page's child: `name` and
        // the save button are used after this line.
        delete page;
        QTest::keyClicks(name, u" Imports"_s);
        inRoute<QPushButton>(u"supFormSave"_s)->click();
        QTRY_COMPARE(snack(), i18n::tr("sup.c_unknown"));
        QVERIFY(route());
        QCOMPARE(asked(PUT, kSupplier7), 0);
    }

    // ---- One supplier ----------------------------------------------------------------------------

    void theOverviewHasTwoColumnsFrom760_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("760") << 760 << 2;
        QTest::newRow("759") << 759 << 1;
    }
    // The two rows stand on either side of the limit: 760 is the first width with two columns, 759
    // the last with one.
    void theOverviewHasTwoColumnsFrom760()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        SupplierDetailScreen *screen = openDetail(test::j(R"({"id": 7, "display_name": "Ararat"})"));
        QVERIFY(screen);
        QTRY_VERIFY(shown(u"supOvName"_s));
        WidthGridLayout *grid = screen->overviewGrid();
        // The layout is given its rectangle directly, so the width is exact and does not depend on
        // the window, its margins or a scroll bar.
        grid->setGeometry(QRect(0, 0, width, 2000));
        // Columns are counted as the distinct left edges of the first four cards: two edges mean
        // two columns, a single edge means they are stacked. The fifth item is left out because it
        // spans the full width in both cases.
        QSet<int> lefts;
        const QList<QRect> placed = grid->placed();
        for (int i = 0; i < 4; ++i)
            lefts.insert(placed.at(i).left());
        QCOMPARE(int(lefts.size()), columns);
        // The notes take the whole width.
        QCOMPARE(placed.at(4).width(), width);
    }

    void theOverviewsFallbacks_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<QString>("address");
        QTest::newRow("no status, is_active \"1\"")
            << QByteArray(R"({"id": 7, "is_active": "1"})") << i18n::tr("sup.c_active") << u"—"_s << u"—"_s;
        // An empty status is a status that was sent, so it does not fall back to is_active and
        // reads as inactive even though is_active is true. An empty legal name likewise shows as
        // empty, while a missing one shows the dash.
        QTest::newRow("an empty status, an empty legal name")
            << QByteArray(R"({"id": 7, "status": "", "legal_name": "", "is_active": true})") << i18n::tr("sup.c_inactive") << QString()
            << u"—"_s;
        // The first address has no city, and the text simply leaves it out, with no gap or extra
        // comma. Gyumri in the second address is not borrowed to fill it.
        QTest::newRow("only the first address")
            << QByteArray(R"({"id": 7, "status": "blocked", "addresses": [{"address_line1": "1 Main", "country": "Armenia"}, {"city": "Gyumri"}]})")
            << i18n::tr("sup.status_blocked") << u"—"_s << u"1 Main, Armenia"_s;
    }
    // None of the three records has a name, so each must show the dash in the overview. The form
    // treats the same gap differently and starts with an empty field.
    void theOverviewsFallbacks()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, status);
        QFETCH(QString, legal);
        QFETCH(QString, address);
        QVERIFY(openDetail(test::j(record)));
        Pill *pill = nullptr;
        QTRY_VERIFY(pill = shown<Pill>(u"supOvStatus"_s));
        QCOMPARE(pill->label(), status);
        QCOMPARE(shownLabelText(u"supOvLegal"_s), legal);
        QCOMPARE(shownLabelText(u"supOvAddress"_s), address);
        QCOMPARE(shownLabelText(u"supOvName"_s), u"—"_s);
    }

    void eachTabLoadsOnceAndCounts()
    {
        SupplierDetailScreen *screen = openDetail(test::j(R"({"id": 7, "display_name": "Ararat"})"));
        QVERIFY(screen);
        server->onJson(GET, kSupplier7 + u"/contacts"_s,
                       test::envelope(test::j(R"([{"id": 1, "first_name": "Aram", "is_primary": 1}, {"id": 2, "last_name": "Hakobyan"}])")));
        server->onJson(GET, kSupplier7 + u"/catalog-items"_s, test::envelope(test::j(R"([{"id": 5, "item_name": "Cable"}])")));
        QTabBar *tabs = screen->tabs();
        QCOMPARE(tabs->count(), 5);
        // The second round returns to tabs that were already read. Their rows must still be there,
        // and the request counts after the loop must still be 1.
        for (int round = 0; round < 2; ++round) {
            tabs->setCurrentIndex(SupplierDetailScreen::contacts);
            QTRY_COMPARE(shownAll(u"supContactCard"_s).size(), 2);
            tabs->setCurrentIndex(SupplierDetailScreen::catalog);
            QTRY_COMPARE(shownAll(u"supCatalogRow"_s).size(), 1);
            tabs->setCurrentIndex(SupplierDetailScreen::overview);
        }
        QVERIFY(idle());
        QCOMPARE(asked(GET, kSupplier7 + u"/contacts"_s), 1);
        QCOMPARE(asked(GET, kSupplier7 + u"/catalog-items"_s), 1);
        QCOMPARE(asked(GET, kSupplier7), 1);
        // The count sits in a QLabel set as the tab's right-hand button, and the cast gives null
        // if anything else is put there.
        auto *count = qobject_cast<QLabel *>(tabs->tabButton(SupplierDetailScreen::contacts, QTabBar::RightSide));
        QVERIFY(count);
        QCOMPARE(count->text(), u"2"_s);
        tabs->setCurrentIndex(SupplierDetailScreen::contacts);
        // One contact has only a first name and the other only a last name; each shows the part it
        // has, with no stray blank.
        QTRY_COMPARE(textsOf(shownAll<QLabel>(u"supContactName"_s)), (QStringList{u"Aram"_s, u"Hakobyan"_s}));
        QVERIFY(shown(u"supContactPrimaryBadge"_s));
    }

    void aContactIsDeletedAfterTheQuestion()
    {
        SupplierDetailScreen *screen = openDetail(test::j(R"({"id": 7, "display_name": "Ararat"})"));
        QVERIFY(screen);
        // Two replies to the same path are served in the order they were scripted: first the list
        // with Aram, then, for the reload after the delete, an empty one.
        server->onJson(GET, kSupplier7 + u"/contacts"_s, test::envelope(test::j(R"([{"id": 4, "first_name": "Aram"}])")));
        server->onJson(GET, kSupplier7 + u"/contacts"_s, test::envelope(Json::array()));
        server->onJson(DELETE, kSupplier7 + u"/contacts/4"_s, test::envelope(nullptr));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::contacts);
        QVERIFY(press(u"supContactDelete"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.contact_delete_confirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, kSupplier7 + u"/contacts/4"_s, 1));
        QVERIFY(taken->waitFor(GET, kSupplier7 + u"/contacts"_s, 2));
        QTRY_VERIFY(shown(u"supContactsNone"_s));
    }

    // The stored contact names its position `role`, but the save sends it as `job_title`. Its
    // is_active of 0 has to come back as 0 too, or an edit of anything else would quietly make the
    // contact active again.
    void aContactEditSendsItsStoredState()
    {
        SupplierDetailScreen *screen = openDetail(test::j(R"({"id": 7})"));
        QVERIFY(screen);
        server->onJson(GET, kSupplier7 + u"/contacts"_s,
                       test::envelope(test::j(R"([{"id": 4, "first_name": "Aram", "role": "Sales", "is_active": 0}])")));
        server->onJson(PUT, kSupplier7 + u"/contacts/4"_s, test::envelope(nullptr));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::contacts);
        QVERIFY(press(u"supContactEdit"_s));
        QLineEdit *role = nullptr;
        QTRY_VERIFY(role = inRoute<QLineEdit>(u"supContactRoleInput"_s));
        QCOMPARE(role->text(), u"Sales"_s);
        inRoute<QPushButton>(u"supContactSave"_s)->click();
        QVERIFY(taken->waitFor(PUT, kSupplier7 + u"/contacts/4"_s, 1));
        const Json body = lastBody(PUT, kSupplier7 + u"/contacts/4"_s);
        QCOMPARE(textAt(body, "job_title"), u"Sales"_s);
        QCOMPARE(body.at("is_active").get<int>(), 0);
        QTRY_VERIFY(!route());
    }

    void theCatalogFormsPictures()
    {
        SupplierDetailScreen *screen = openDetail(test::j(R"({"id": 7})"));
        QVERIFY(screen);
        server->onJson(GET, kSupplier7 + u"/catalog-items"_s, test::envelope(test::j(R"([{"id": 31, "item_name": "Cable", "supplier_sku": "NYM"}])")));
        server->onJson(GET, kSupplier7 + u"/catalog-items/31/images"_s,
                       test::envelope(test::j(R"([{"id": 3, "file_url": "uploads/a.png"}])")));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::catalog);
        QVERIFY(press(u"supCatalogEdit"_s));
        NetworkImage *stored = nullptr;
        // route() is tested first because the form may not be open yet at the first tries, and
        // findChild() must not be called on null.
        QTRY_VERIFY(route() && (stored = route()->findChild<NetworkImage *>()));
        QCOMPARE(stored->url().toString(), ApiClient::instance().baseUrl() + u"/uploads/a.png"_s);
        // A picture's remove sends its DELETE at once, without a question.
        server->onJson(DELETE, kSupplier7 + u"/catalog-items/31/images/3"_s, test::envelope(nullptr));
        QToolButton *remove = nullptr;
        QTRY_VERIFY(remove = inRoute<QToolButton>(u"supImageRemove"_s));
        remove->click();
        QVERIFY(taken->waitFor(DELETE, kSupplier7 + u"/catalog-items/31/images/3"_s, 1));
        // Either outcome is accepted: the picture's widget may be gone already or merely hidden.
        QTRY_VERIFY(!inRoute<QWidget>(u"supStoredImage"_s) || inRoute<QWidget>(u"supStoredImage"_s)->isHidden());
    }

    void aNewItemsPicturesWaitForIt()
    {
        SupplierDetailScreen *screen = openDetail(test::j(R"({"id": 7})"));
        QVERIFY(screen);
        server->onJson(GET, kSupplier7 + u"/catalog-items"_s, test::envelope(Json::array()));
        const QStringList paths{pictures_->add(u"a.png"_s), pictures_->add(u"b.png"_s)};
        file_dialogs::setOpenFilesDialog([paths](QWidget *, const QString &, const QString &) { return paths; });
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::catalog);
        QVERIFY(press(u"supCatalogAdd"_s));
        QPushButton *add = nullptr;
        QTRY_VERIFY(add = inRoute<QPushButton>(u"supItemAddImages"_s));
        add->click();
        auto *form = route()->findChild<SupCatalogForm *>();
        QVERIFY(form);
        QTRY_COMPARE(form->pending().size(), 2);
        QTRY_VERIFY(inRoute<QToolButton>(u"supImageRemove"_s));
        // The first remove button found belongs to a.png, so b.png is the one that has to stay in
        // pending().
        inRoute<QToolButton>(u"supImageRemove"_s)->click();
        QTRY_COMPARE(form->pending(), QStringList{paths.at(1)});
        // The picture left shows from its file (a stub that reads as no picture: the icon).
        LocalPicture *left = nullptr;
        QTRY_VERIFY((left = test::shownChild<LocalPicture>(route())) && left->isReady());
        QCOMPARE(left->path(), paths.at(1));
        QVERIFY(left->image().isNull());
        // Nothing was sent for a picture of an item that does not exist yet.
        QVERIFY(taken->waitForIdle());
        // Only requests below the suppliers' path are listed, which leaves out those of the
        // sign-in. Joined into one text, a mismatch prints both sequences in full.
        QStringList sent;
        for (const test::RecordedRequest &r : server->requests()) {
            if (r.path.startsWith(kSuppliers))
                sent << r.method + u' ' + r.path;
        }
        QCOMPARE(sent.join(u"; "_s), (QStringList{u"GET "_s + kSupplier7, u"GET "_s + kSupplier7 + u"/catalog-items"_s}).join(u"; "_s));
    }

    // ---- The comparison --------------------------------------------------------------------------

    void theComparisonSortsAndFiltersWithoutAsking()
    {
        QVERIFY(signIn(u"staff"_s, {}));
        const QString path = kSuppliers + u"/prices/current"_s;
        // Both offers share the code C and so form one group. The cheaper one, 100, is the best,
        // and the other costs 125 / 100 - 1 = 25 % more, the "+25.0%" expected below.
        server->onJson(GET, path, test::envelope(test::j(R"([
            {"product_name": "Cable", "supplier_name": "Zeta", "supplier_sku": "C", "landed_cost": 100, "availability": "available"},
            {"product_name": "Cable", "supplier_name": "Alpha", "supplier_sku": "C", "landed_cost": 125, "availability": "preorder"}])")));
        auto *screen = place(new SupplierPriceCompareScreen(window.get()));
        QVERIFY(taken->waitFor(GET, path, 1));
        QCOMPARE(lastRequest(GET, path)->rawQuery, u"currency=AMD"_s);
        // Reads the model afresh on each call, so QTRY_COMPARE sees the rows change while it
        // polls.
        const auto suppliersShown = [screen] {
            QStringList names;
            for (const ComparedOffer &row : screen->model()->rows())
                names << row.supplierName;
            return names;
        };
        QTRY_COMPARE(suppliersShown(), (QStringList{u"Zeta"_s, u"Alpha"_s}));
        QVERIFY(screen->model()->at(0).best);
        QCOMPARE(screen->model()->data(screen->model()->index(1), Qt::DisplayRole).toString().contains(u"+25.0%"_s), true);
        chooseData(shown<QComboBox>(u"supCmpSort"_s), u"supplier"_s);
        QTRY_COMPARE(suppliersShown(), (QStringList{u"Alpha"_s, u"Zeta"_s}));
        shown<QCheckBox>(u"supCmpAvailable"_s)->click();
        QTRY_COMPARE(suppliersShown(), QStringList{u"Zeta"_s});
        // The sort and the filter work on the offers already read, so the count stays at one after
        // both. A new currency does need the server, and it may ask just once.
        QVERIFY(idle());
        QCOMPARE(requests(GET, path).size(), 1);
        chooseData(shown<QComboBox>(u"supCmpCurrency"_s), u"USD"_s);
        QVERIFY(taken->waitFor(GET, path, 2));
        QVERIFY(idle());
        QCOMPARE(requests(GET, path).size(), 2);
        QCOMPARE(lastRequest(GET, path)->queryValue(u"currency"_s), u"USD"_s);
    }
};

// The class is defined in a .cpp file with Q_OBJECT, so moc's output has to be included here,
// after the class; without it the program does not link.
KELO_TEST_MAIN(TestSuppliersPages)
#include "test_suppliers_pages.moc"
