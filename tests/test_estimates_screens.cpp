// The sales estimate screens as a person meets them: the list's rows,
// statistic cards, actions by right, search, filter, page bar, delete and
// the reloads after the view and the editor; the editor's fields and line
// cards, what a keystroke repaints, the cascade of a line's choices, its
// save and why it stays off; the view's buttons by status and right, its
// status change, and that every way of closing it tells the list. (What the
// areas send and read is tested on them.)
#include "await.h"
#include "estimate_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/estimates/estimate_editor_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "screens/estimates/estimate_editor_screen.h"
#include "screens/estimates/estimate_line_card.h"
#include "screens/estimates/estimate_view.h"
#include "screens/estimates/sales_estimates_screen.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "widgets/pill.h"
#include "widgets/form/date_input.h"
#include "widgets/supplier_kit.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::estimates;

namespace {

// The expected text of a message with a server's words in it: the translation of key with its
// placeholder e filled. The refusal tests build the text they expect in the snack bar this way.
QString withE(const char *key, const QString &e) { return i18n::trv(QString::fromLatin1(key), {{u"e"_s, e}}); }

// The three estimate rights and the right to see supplier costs. The last one counts as much as
// the others: without it the list offers neither create nor edit, as whatEachRightShows has it.
const QStringList kEveryRight{u"estimates.create"_s, u"estimates.edit"_s, u"estimates.delete"_s, u"supplier_costs.view"_s};

// Four rows: a draft, a sent one, one without a status and one of a status the client does not know.
constexpr char kRows[] = R"([
    {"id": 1, "status": "draft", "estimate_number": "EST-1", "customer_first_name": "Anna", "customer_last_name": "Petrosyan",
     "project_name": "Flat 12", "items_count": 3, "total_amount": 1500.5, "base_currency": "USD", "valid_until": "2026-06-30"},
    {"id": 2, "status": "sent", "estimate_number": "EST-2", "customer_company_name": "Sevan Hotels", "title": "Lobby",
     "items_count": 1, "total_amount": "200"},
    {"id": 3, "estimate_number": "EST-3"},
    {"id": 4, "status": "on_hold", "estimate_number": "EST-4"}])";

// The defaults describe one full page, so the list has no page bar. The total goes into the reply
// as given and is not counted from the rows: the page bar test sends the same four rows with a
// total of 181.
Json listReply(const Json &rows = test::j(kRows), int page = 1, int pages = 1, qint64 total = 4)
{
    return test::pageReply(rows, page, pages, total);
}

// What a label, a line cut to its width or a badge shows; "(none)" without one.
QString textIn(const QWidget *widget)
{
    // The casts try one widget type after the other, and a cast of null gives null. So a child
    // that was not found reads as "(none)" and fails a comparison with a readable text instead of
    // crashing the test.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *line = qobject_cast<const ElidedLabel *>(widget))
        return line->text();
    if (const auto *pill = qobject_cast<const Pill *>(widget))
        return pill->label();
    return u"(none)"_s;
}

// Keeps the order of the list it is given, so a comparison checks the order of the buttons as well
// as their texts.
QStringList textsOfButtons(const QList<QToolButton *> &buttons)
{
    QStringList out;
    for (const QToolButton *b : buttons)
        out << b->text();
    return out;
}

} // namespace

// Each test signs in, scripts the replies, opens a screen and then reads widgets and counts
// requests. The editor and the view open as a modal route whose task ends when the route closes,
// with true if something was changed. A test that opens one keeps that task and awaits it, so that
// the route is gone before cleanup takes the client down.
class TestEstimatesScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT

    SalesEstimatesScreen *openList(const QStringList &permissions, const Json &reply = listReply())
    {
        // Signs in first, because the rights decide what the screen shows. A failed sign-in or a
        // first load that does not come gives nullptr, so callers wrap the call in QVERIFY.
        if (!signIn(u"staff"_s, permissions))
            return nullptr;
        // Both replies must stand before the screen is placed, since the screen asks for them as
        // it opens.
        server->onJson(GET, kList, reply);
        // These figures differ from the list's total of 4, so the cards can match them only by
        // reading the statistics reply.
        server->onJson(GET, kStats, test::envelope(test::j(R"({"total": 9, "draft": 3, "sent": 2, "accepted": 2,
            "accepted_totals": [{"total_amount": 1000, "currency": "AMD"}, {"total_amount": 50, "currency": "USD"}]})")));
        auto *screen = place(new SalesEstimatesScreen(window.get()));
        // Waiting for both first loads fixes the counts the tests go on from: the next list
        // request is number 2. The rows may still be unpainted here, which is why tests wait for
        // rowOf as well.
        if (!taken->waitFor(GET, kList, 1) || !taken->waitFor(GET, kStats, 1))
            return nullptr;
        return screen;
    }

    // The row of that estimate, once shown.
    QWidget *rowOf(qint64 id) const
    {
        // Looks among the rows shown now and compares their estimateId property. It is null until
        // the list is painted, so tests poll it with QTRY_VERIFY before they use the row.
        for (QWidget *row : shownAll(u"estListRow"_s)) {
            if (row->property("estimateId").toLongLong() == id)
                return row;
        }
        return nullptr;
    }

    // The object names of the buttons visible in the row, in child order. A row that is not there
    // gives an empty list too, so a test must first see that the rows have come.
    QStringList rowButtons(qint64 id) const
    {
        QStringList names;
        if (QWidget *row = rowOf(id)) {
            for (QToolButton *b : test::shownChildren<QToolButton>(row))
                names << b->objectName();
        }
        return names;
    }

    // The editor of estimate 5 (or a new one) pushed over the window, its loads in.
    QCoro::Task<bool> openEditor(std::optional<qint64> id, const Json &estimate = test::estimates::draft())
    {
        // The replies are set before the editor opens, because opening starts the loads. The
        // estimate is served at id 5 whatever id is passed, so callers pass 5 or nothing. The
        // returned task lasts as long as the editor is open.
        server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        server->onJson(GET, estimateAt(5), test::envelope(estimate));
        return estimate_editor::open(window.get(), id);
    }

    // Searched for anew at each call and null without an open editor, so it can be polled while
    // the route comes up.
    EstimateEditorScreen *editor() const { return inRoute<EstimateEditorScreen>(u"estimateEditor"_s); }

    EstimateLineCard *card(int index) const
    {
        // Null while the editor or that line is not there yet, which lets QTRY_VERIFY(card(0))
        // stand for "the editor has its lines". Only the upper bound is checked: the index must
        // not be negative.
        EstimateEditorScreen *screen = editor();
        return screen && index < screen->cards().size() ? screen->cards().at(index) : nullptr;
    }

    // The view of estimate 5, for a user signed in before.
    QCoro::Task<bool> openView(const QByteArray &estimate)
    {
        // A reply to a status change may be scripted after this call, since the PATCH goes out
        // only when a button is pressed.
        server->onJson(GET, estimateAt(5), test::envelope(test::j(estimate)));
        return estimate_view::open(window.get(), 5);
    }

    // The statuses whose buttons can be seen, in the fixed order sent, rejected, accepted,
    // expired. Expected lists must use this order; where the buttons stand in the view plays no
    // part.
    QStringList statusButtonsShown() const
    {
        QStringList names;
        for (const char *status : {"sent", "rejected", "accepted", "expired"}) {
            const QString name = u"estViewTo_"_s + QString::fromLatin1(status);
            // A button may be missing or merely hidden, and both count as not offered. Visibility
            // is asked relative to the route, so the state of the windows above it does not
            // matter.
            if (QWidget *b = inRoute(name); b && b->isVisibleTo(route()))
                names << QString::fromLatin1(status);
        }
        return names;
    }

private Q_SLOTS:
    // The expected texts below are English, such as "Draft" and "Jun 30, 2026", so the language is
    // set before the first test.
    void initTestCase() { useEnglishLight(this); }
    void init()
    {
        // Every test, and every data row of one, gets its own client and window. The height
        // matters: the tests of long estimates need a window that shows only some of the cards.
        startClient();
        QVERIFY(showWindow(QSize(1280, 900)));
    }
    // Qt Test runs this after a failed test too, so the next one starts anew.
    void cleanup() { endClient(); }

    // ---- The list ------------------------------------------------------------------------------

    void theListShowsItsRowsAndFigures()
    {
        QVERIFY(openList(kEveryRight));
        // The first load asks for page 1 with 20 rows, newest first. The raw query is compared, so
        // the order of the parameters and the absence of empty search and status parameters are
        // checked too.
        QCOMPARE(lastRequest(GET, kList)->rawQuery, u"page=1&limit=20&sort=created_at&order=desc"_s);
        QTRY_VERIFY(rowOf(1));
        // Reads the cells by name, in column order. It uses the row without a check, so the rows
        // must have been seen first; all four come in one reply, and waiting for row 1 is enough.
        const auto texts = [this](qint64 id) {
            QStringList out;
            for (const char *name : {"estListNumber", "estListCustomer", "estListProject", "estListItems", "estListTotal",
                                     "estListValidUntil", "estListStatusBadge"}) {
                out << textIn(rowOf(id)->findChild<QWidget *>(QString::fromLatin1(name)));
            }
            return out;
        };
        // The number 1500.5 gets a thousands separator and two decimals, and first and last name
        // are joined.
        QCOMPARE(texts(1), (QStringList{u"EST-1"_s, u"Anna Petrosyan"_s, u"Flat 12"_s, u"3"_s, u"1,500.50 USD"_s,
                                        u"Jun 30, 2026"_s, u"Draft"_s}));
        // The fallbacks: the company stands for a person, the title for a missing project name,
        // AMD for a missing currency and a dash for a missing date. The total comes as the string
        // "200" and is still read as an amount.
        QCOMPARE(texts(2), (QStringList{u"EST-2"_s, u"Sevan Hotels"_s, u"Lobby"_s, u"1"_s, u"200.00 AMD"_s, u"—"_s, u"Sent"_s}));
        // A status the client has no word for is shown as the server sent it.
        QCOMPARE(texts(4).last(), u"on_hold"_s);
        QStringList figures;
        for (int i = 0; i < 5; ++i)
            figures << textIn(shown(u"estListStat%1"_s.arg(i))->findChild<QWidget *>(u"supStatValue"_s));
        // Accepted sums are not added across currencies: 1000 AMD and 50 USD stand side by side. A
        // no-break space holds each amount to its currency.
        QCOMPARE(figures, (QStringList{u"9"_s, u"3"_s, u"2"_s, u"2"_s, u"1,000.00\u00A0AMD · 50.00\u00A0USD"_s}));
        // One page: no page bar.
        QVERIFY(!shown(u"estListPager"_s));
    }

    // The columns draft, sent, noStatus and unknown are the buttons expected on rows 1 to 4 of
    // kRows. Each list is in the order the buttons have in the row.
    void whatEachRightShows_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QStringList>("draft");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("noStatus");
        QTest::addColumn<QStringList>("unknown");
        const QStringList view{u"estListView"_s};
        const QStringList all{u"estListView"_s, u"estListEdit"_s, u"estListDelete"_s};
        // Edit and delete are offered on a draft and on a row without a status, which counts as a
        // draft. A sent row and one of an unknown status can only be viewed, whatever the rights.
        QTest::newRow("every right") << kEveryRight << true << all << view << all << view;
        QTest::newRow("none: view only") << QStringList{} << false << view << view << view << view;
        // Without the right to see costs, create and edit go although their own rights are there;
        // delete does not depend on costs and stays.
        QTest::newRow("no costs: no create, no edit")
            << QStringList{u"estimates.create"_s, u"estimates.edit"_s, u"estimates.delete"_s} << false
            << QStringList{u"estListView"_s, u"estListDelete"_s} << view << QStringList{u"estListView"_s, u"estListDelete"_s}
            << view;
        QTest::newRow("costs and edit") << QStringList{u"estimates.edit"_s, u"supplier_costs.view"_s} << false
                                        << QStringList{u"estListView"_s, u"estListEdit"_s} << view
                                        << QStringList{u"estListView"_s, u"estListEdit"_s} << view;
    }
    void whatEachRightShows()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, create);
        QFETCH(QStringList, draft);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, noStatus);
        QFETCH(QStringList, unknown);
        QVERIFY(openList(permissions));
        // Row 4 is the last one, and rowButtons would give an empty list for a row not yet
        // painted.
        QTRY_VERIFY(rowOf(4));
        QCOMPARE(bool(shown(u"estListCreate"_s)), create);
        QCOMPARE(rowButtons(1), draft);
        QCOMPARE(rowButtons(2), sent);
        QCOMPARE(rowButtons(3), noStatus);
        QCOMPARE(rowButtons(4), unknown);
    }

    void theSearchWaitsForTheTyping()
    {
        // No rights are needed to search, so the user has none here.
        QVERIFY(openList({}));
        QLineEdit *search = nullptr;
        QTRY_VERIFY(search = shown<QLineEdit>(u"estListSearch"_s));
        QElapsedTimer sinceTyping;
        QTest::keyClicks(search, u"kitchen"_s);
        // The clock starts after the last key, a moment later than the pause it measures. The 5 ms
        // taken off below make room for that.
        sinceTyping.start();
        QVERIFY(taken->waitFor(GET, kList, 2));
        QVERIFY(sinceTyping.elapsed() >= sales_estimates_screen::kSearchPause.count() - 5);
        QVERIFY(idle());
        // One load for opening and one for the seven letters of "kitchen": a letter typed during
        // the pause must not send a request of its own.
        QCOMPARE(requests(GET, kList).size(), 2);
        QCOMPARE(lastRequest(GET, kList)->queryValue(u"search"_s), u"kitchen"_s);
    }

    void theStatusFilterAndTheRefreshLoadPageOne()
    {
        // The reply says page 2 of 3, so the screen stands on page 2. Only then does page=1 in the
        // next requests show that the filter and the refresh go back to the start.
        SalesEstimatesScreen *screen = openList({}, listReply(test::j(kRows), 2, 3, 45));
        QVERIFY(screen);
        chooseData(shown<QComboBox>(u"estListStatusBox"_s), u"sent"_s);
        QVERIFY(taken->waitFor(GET, kList, 2));
        // The status is added after the parameters of the plain list, and the sort order stays.
        QCOMPARE(lastRequest(GET, kList)->rawQuery, u"page=1&limit=20&sort=created_at&order=desc&status=sent"_s);
        QVERIFY(press(u"estListRefresh"_s));
        QVERIFY(taken->waitFor(GET, kList, 3));
        QCOMPARE(lastRequest(GET, kList)->queryValue(u"page"_s), u"1"_s);
        // The refresh leaves the statistics.
        QVERIFY(idle());
        // The one request is the one sent at opening.
        QCOMPARE(requests(GET, kStats).size(), 1);
    }

    // The bar offers the current page and up to two on each side, cut off at the ends: page 5 of
    // 10 gives 3 to 7, page 1 gives 1 to 3 and page 10 gives 8 to 10.
    void thePageBar_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("page 1 of 10") << 1 << QStringList{u"1"_s, u"2"_s, u"3"_s} << false << true;
        QTest::newRow("page 5 of 10") << 5 << QStringList{u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s} << true << true;
        QTest::newRow("page 10 of 10") << 10 << QStringList{u"8"_s, u"9"_s, u"10"_s} << true << false;
    }
    void thePageBar()
    {
        QFETCH(int, page);
        QFETCH(QStringList, numbers);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        // 181 estimates at 20 a page make ten pages, the last with a single one. The bar goes by
        // the reply's page numbers, not by the four rows in it.
        QVERIFY(openList({}, listReply(test::j(kRows), page, 10, 181)));
        QTRY_VERIFY(shown(u"estListPager"_s));
        QCOMPARE(textsOfButtons(shownAll<QToolButton>(u"estListPage"_s)), numbers);
        QCOMPARE(shown<QToolButton>(u"estListPrevious"_s)->isEnabled(), previous);
        QCOMPARE(shown<QToolButton>(u"estListNext"_s)->isEnabled(), next);
        QCOMPARE(shownLabelText(u"estListPagination"_s), u"181"_s);
        // Goes on where there is a next page and back from the last one: page 1 asks for 2, page 5
        // for 6 and page 10 for 9.
        QVERIFY(press(next ? u"estListNext"_s : u"estListPrevious"_s));
        QVERIFY(taken->waitFor(GET, kList, 2));
        QCOMPARE(lastRequest(GET, kList)->queryValue(u"page"_s), QString::number(next ? page + 1 : page - 1));
    }

    void aFailedListSaysSo()
    {
        // openList is not used here, since it would script a list that loads.
        QVERIFY(signIn(u"staff"_s));
        server->onJson(GET, kList, test::failure("Estimates are off"), 500);
        server->onJson(GET, kStats, test::envelope(Json::object()));
        place(new SalesEstimatesScreen(window.get()));
        // The screen's own sentence comes first and the server's words on the line below, both in
        // one label.
        QTRY_COMPARE(shownLabelText(u"estListErrorText"_s), i18n::tr("est.loadFailed") + u"\nEstimates are off"_s);
    }

    // The two rows differ in the server's answer alone; the question asked before is the same.
    void aDeleteAsksThenSaysSo_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused") << true;
    }
    void aDeleteAsksThenSaysSo()
    {
        QFETCH(bool, refused);
        QVERIFY(openList(kEveryRight));
        if (refused)
            server->onJson(DELETE, estimateAt(1), test::failure("Only a draft can be deleted"), 409);
        else
            server->onJson(DELETE, estimateAt(1), test::envelope(nullptr));
        QTRY_VERIFY(rowOf(1));
        // Counting starts over here, so the numbers at the end are only the loads that follow the
        // delete.
        forgetRequests();
        QToolButton *remove = rowOf(1)->findChild<QToolButton *>(u"estListDelete"_s);
        QVERIFY(remove);
        remove->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, i18n::tr("est.deleteConfirm"));
        QCOMPARE(dialog()->title, i18n::tr("common.delete"));
        // The request goes out after the yes: the DELETE is waited for only once the dialog has
        // been answered.
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, estimateAt(1), 1));
        QTRY_COMPARE(snack(), refused ? withE("est.deleteFailedX", u"Only a draft can be deleted"_s) : i18n::tr("est.deleted"));
        // A count of 0 proves something only when nothing is under way any more, so the test waits
        // for quiet before it counts.
        QVERIFY(taken->waitForIdle());
        // A delete that worked loads the rows and the statistics again. A refused one changed
        // nothing on the server and loads neither.
        QCOMPARE(requests(GET, kList).size(), refused ? 0 : 1);
        QCOMPARE(requests(GET, kStats).size(), refused ? 0 : 1);
    }

    // The view's result decides: true makes the list load again, false leaves it alone.
    void theListReloadsAfterAChangeInTheView_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("a status changed") << true;
        QTest::newRow("only looked at") << false;
    }
    void theListReloadsAfterAChangeInTheView()
    {
        QFETCH(bool, change);
        QVERIFY(openList(kEveryRight));
        server->onJson(GET, estimateAt(1), test::envelope(test::j(R"({"id": 1, "status": "draft"})")));
        server->onJson(PATCH, statusOf(1), test::envelope(test::j(R"({"id": 1, "status": "sent"})")));
        QTRY_VERIFY(rowOf(1));
        // Forgets the loads of the opening, so that 0 and 1 below count only what closing the view
        // causes.
        forgetRequests();
        // The click lands on the customer's name, a child of the row: the whole row opens the
        // view, not just its view button.
        QTest::mouseClick(rowOf(1)->findChild<QWidget *>(u"estListCustomer"_s), Qt::LeftButton);
        QTRY_VERIFY(inRoute(u"estimateView"_s));
        QVERIFY(taken->waitFor(GET, estimateAt(1), 1));
        if (change) {
            QTRY_VERIFY(inRoute<QPushButton>(u"estViewTo_sent"_s)->isVisible());
            inRoute<QPushButton>(u"estViewTo_sent"_s)->click();
            QVERIFY(taken->waitFor(PATCH, statusOf(1), 1));
            // The message shows that the reply to the PATCH has been handled. Closing before that
            // would test a change still under way.
            QTRY_COMPARE(snack(), i18n::tr("est.statusUpdated"));
        }
        // Escape is used in both cases, so the reload depends on the change and not on the way of
        // closing.
        QTest::keyClick(route(), Qt::Key_Escape);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kList).size(), change ? 1 : 0);
        QCOMPARE(requests(GET, kStats).size(), change ? 1 : 0);
    }

    void theListReloadsAfterASave()
    {
        QVERIFY(openList(kEveryRight));
        server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        // The editor loads estimate 1 from its own address. The fixture's draft serves as its
        // content, complete enough to be saved as it is.
        server->onJson(GET, estimateAt(1), test::envelope(test::estimates::draft()));
        server->onJson(PUT, estimateAt(1), test::envelope(Json::object()));
        QTRY_VERIFY(rowOf(1));
        forgetRequests();
        rowOf(1)->findChild<QToolButton *>(u"estListEdit"_s)->click();
        QTRY_VERIFY(editor());
        // Save is off until the loads are in, and a click on a disabled button does nothing, so
        // the click has to wait for it.
        QTRY_VERIFY(inRoute<QPushButton>(u"estEditorSave"_s)->isEnabled());
        inRoute<QPushButton>(u"estEditorSave"_s)->click();
        QVERIFY(taken->waitFor(PUT, estimateAt(1), 1));
        // A save that worked closes the editor by itself; the reload of the list follows from its
        // result.
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitFor(GET, kList, 1));
        QVERIFY(taken->waitFor(GET, kStats, 1));
        QCOMPARE(lastRequest(GET, kList)->queryValue(u"page"_s), u"1"_s);
    }

    // ---- The editor ----------------------------------------------------------------------------

    void theEditorShowsTheStoredEstimate()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        // The task is still running when this returns: it ends when the editor closes. It is kept
        // in a variable and awaited at the end for the editor's result.
        QCoro::Task<bool> closed = openEditor(5);
        QTRY_VERIFY(card(0));
        QCOMPARE(inRoute<QLineEdit>(u"estEditorTitle"_s)->text(), u"Kitchen wiring"_s);
        QCOMPARE(inRoute<QLineEdit>(u"estEditorProjectName"_s)->text(), u"Flat 12"_s);
        // A contact reads as person and company with a dot between them, a catalog item below as
        // name and article number.
        QCOMPARE(inRoute<QComboBox>(u"estEditorContact"_s)->currentText(), u"Anna Petrosyan · Ararat Homes"_s);
        QCOMPARE(inRoute<QComboBox>(u"estEditorCurrency"_s)->currentText(), u"USD"_s);
        QCOMPARE(inRoute<DateInput>(u"estEditorValidUntil"_s)->text(), u"2026-06-30"_s);
        QCOMPARE(inRoute<QPlainTextEdit>(u"estEditorCustomerNotes"_s)->toPlainText(), u"Valid with the survey"_s);
        EstimateLineCard *line = card(0);
        QCOMPARE(line->findChild<QComboBox *>(u"estLineSupplierBox"_s)->currentText(), u"Caucasus Electric"_s);
        QCOMPARE(line->findChild<QComboBox *>(u"estLineCatalogBox"_s)->currentText(), u"Cable NYM 3x2.5 · NYM-3X2.5"_s);
        // The date is built with the same function the drop-down uses, so the check holds for the
        // value and not for one way of writing dates.
        QCOMPARE(line->findChild<QComboBox *>(u"estLinePriceBox"_s)->currentText(), u"1.25 USD · "_s + supplier_common::supDate(Json("2026-03-01")));
        QCOMPARE(line->field(LineField::unit)->text(), u"m"_s);
        // 100 m with 10 % waste at 1.25, 5 % overhead, 20 % markup, 20 % tax.
        QCOMPARE(line->findChild<QLabel *>(u"estLineTotal"_s)->text(), u"Line total: 207.90 USD"_s);
        // The total traced: 100 × 1.10 × 1.25 = 137.50, with overhead 144.375, with markup 173.25,
        // with tax 207.90. Each percentage goes on the sum so far, and with a single line the
        // estimate's total equals the line's.
        QCOMPARE(shownLabelText(u"estEditorTotal"_s), u"207.90 USD"_s);
        inRoute<QToolButton>(u"pageBack"_s)->click();
        const auto value = test::await(std::move(closed));
        // False means nothing was saved, so a list underneath has no reason to load again.
        QCOMPARE(*value.value, false);
    }

    void aKeystrokeRepaintsOnlyTheAmounts()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        QCoro::Task<bool> closed = openEditor(std::nullopt);
        QTRY_VERIFY(card(0));
        // The focus moves to a field only in an active window, and this test compares the focus
        // widget later.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        EstimateLineCard *line = card(0);
        QLineEdit *quantity = line->field(LineField::quantity);
        quantity->setFocus();
        // Selects what the field holds already, so the typing replaces it and is not added to it.
        quantity->selectAll();
        QTest::keyClicks(quantity, u"10"_s);
        QLineEdit *cost = line->field(LineField::costPrice);
        cost->setFocus();
        cost->selectAll();
        QTest::keyClicks(cost, u"5"_s);
        // The tax field is the last of the row and keeps the focus for the checks on the cursor.
        for (const auto &[field, text] : {std::pair{LineField::exchangeRate, u"2"_s}, {LineField::wastePct, u"10"_s},
                                          {LineField::overheadPct, u"10"_s}, {LineField::markupPct, u"20"_s},
                                          {LineField::taxPct, u"20"_s}}) {
            QLineEdit *edit = line->field(field);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        // A keystroke in the middle of a field: the cursor stays where it typed.
        QLineEdit *tax = line->field(LineField::taxPct);
        // From the start of "20" a typed 1 makes "120" with the cursor at 1. Had the repaint
        // written the text back with setText, the cursor would have jumped to the end.
        QTest::keyClick(tax, Qt::Key_Home);
        QTest::keyClicks(tax, u"1"_s);
        QCOMPARE(tax->text(), u"120"_s);
        QCOMPARE(tax->cursorPosition(), 1);
        QTest::keyClick(tax, Qt::Key_Backspace);
        // The same card, the focus and the cursor where the typing left them.
        QCOMPARE(card(0), line);
        // The same field still has the focus, so the repaint neither replaced the card nor took
        // the keyboard away.
        QCOMPARE(QApplication::focusWidget(), tax);
        QCOMPARE(tax->text(), u"20"_s);
        QCOMPARE(tax->cursorPosition(), 0);
        // Traced: 10 × 5 at rate 2 is 100, with waste 110, with overhead 121, with markup 145.20,
        // with tax 174.24. The cards below show the steps: material 110.00 with the waste in it,
        // markup 24.20 and tax 29.04.
        QCOMPARE(line->findChild<QLabel *>(u"estLineTotal"_s)->text(), u"Line total: 174.24 AMD"_s);
        QCOMPARE(shownLabelText(u"estEditorMaterial"_s), u"110.00 AMD"_s);
        QCOMPARE(shownLabelText(u"estEditorMarkup"_s), u"24.20 AMD"_s);
        QCOMPARE(shownLabelText(u"estEditorTax"_s), u"29.04 AMD"_s);
        QCOMPARE(shownLabelText(u"estEditorTotal"_s), u"174.24 AMD"_s);
        // Closes the editor without a save, which lets the task end.
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    void theChoicesOfALineCascade()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        QCoro::Task<bool> closed = openEditor(std::nullopt);
        QTRY_VERIFY(card(0));
        // Finds the box anew at each call, so no pointer is kept from before a choice changed the
        // lists.
        const auto box = [this](const char *name) { return card(0)->findChild<QComboBox *>(QString::fromLatin1(name)); };
        // The counts include the empty choice at index 0. Without a supplier all 3 items are
        // offered; supplier 8 has one of them and supplier 3 the other two. The price box has
        // nothing but the empty choice until an item is chosen.
        QCOMPARE(box("estLineCatalogBox")->count(), 4);
        QCOMPARE(box("estLinePriceBox")->count(), 1);
        chooseData(box("estLineSupplierBox"), u"8"_s);
        QTRY_COMPARE(box("estLineCatalogBox")->count(), 2);
        chooseData(box("estLineSupplierBox"), u"3"_s);
        QTRY_COMPARE(box("estLineCatalogBox")->count(), 3);
        chooseData(box("estLineCatalogBox"), u"41"_s);
        // Choosing the item writes its name and unit into the line and fills the price list with
        // its two prices beside the empty choice.
        QTRY_COMPARE(card(0)->field(LineField::description)->text(), u"Cable NYM 3x2.5"_s);
        QCOMPARE(card(0)->field(LineField::unit)->text(), u"m"_s);
        QCOMPARE(box("estLinePriceBox")->count(), 3);
        chooseData(box("estLinePriceBox"), u"71"_s);
        // The price brings its currency with it: a line may cost in USD while the estimate is in
        // another currency.
        QTRY_COMPARE(card(0)->field(LineField::costPrice)->text(), u"1.25"_s);
        QCOMPARE(card(0)->field(LineField::costCurrency)->text(), u"USD"_s);
        QCOMPARE(card(0)->field(LineField::taxPct)->text(), u"18"_s);
        // Another supplier clears both choices, the texts stay.
        chooseData(box("estLineSupplierBox"), u"8"_s);
        // The chosen item belongs to supplier 3, so with supplier 8 it can no longer stand, and
        // its prices go with it. The cost of 1.25 already written into the line is kept.
        QTRY_COMPARE(box("estLinePriceBox")->count(), 1);
        QCOMPARE(box("estLineCatalogBox")->currentIndex(), 0);
        QCOMPARE(card(0)->field(LineField::costPrice)->text(), u"1.25"_s);
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    void aNewEstimateIsPostedAndTheEditorClosesWithTrue()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        // A new estimate is posted to the address the list is read from; the method tells the two
        // apart.
        server->onJson(POST, kList, test::envelope(Json::object({{"id", 9}})));
        QCoro::Task<bool> closed = openEditor(std::nullopt);
        QTRY_VERIFY(card(0));
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Nothing is sent without a title and a description.
        inRoute<QPushButton>(u"estEditorSave"_s)->click();
        // The check runs on the click: Save is on for an incomplete new estimate, and a message
        // says what is wanted.
        QTRY_COMPARE(snack(), i18n::tr("est.fillRequired"));
        QCOMPARE(asked(POST, kList), 0);
        QTest::keyClicks(inRoute<QLineEdit>(u"estEditorTitle"_s), u"Roof"_s);
        QTest::keyClicks(card(0)->field(LineField::description), u"Tiles"_s);
        inRoute<QPushButton>(u"estEditorSave"_s)->click();
        // Nobody closes the route here: the wait ends because the editor closes itself after the
        // save.
        const auto value = test::await(std::move(closed));
        QCOMPARE(*value.value, true);
        const Json body = lastBody(POST, kList);
        // The dumped text includes the quotes, so this checks that the value is a JSON string as
        // well as what it says.
        QCOMPARE(test::dumped(body["title"]), u"\"Roof\""_s);
        QCOMPARE(test::dumped(body["items"][0]["description"]), u"\"Tiles\""_s);
        // A new estimate has no stored version to compare with. A change to an existing one does
        // send it, as the next test shows.
        QVERIFY(!body.contains("lock_version"));
        QTRY_COMPARE(snack(), i18n::tr("est.created"));
    }

    void aRefusedSaveKeepsThePageAndItsValues()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        // The 409 stands for a change somebody else saved in the meantime; the user's own input
        // must outlive it.
        server->onJson(PUT, estimateAt(5), test::failure("Someone else changed this estimate"), 409);
        QCoro::Task<bool> closed = openEditor(5);
        QTRY_VERIFY(card(0));
        // Adds the line on the area directly; the card for it follows on its own and is waited
        // for.
        editor()->area()->addLine();
        QTRY_VERIFY(card(1));
        // setText alone does not emit textEdited, the signal of a user's typing. The test emits it
        // itself, so that the editor takes the text as typed.
        card(1)->field(LineField::description)->setText(u"Sockets"_s);
        Q_EMIT card(1)->field(LineField::description)->textEdited(u"Sockets"_s);
        inRoute<QPushButton>(u"estEditorSave"_s)->click();
        QVERIFY(taken->waitFor(PUT, estimateAt(5), 1));
        QTRY_COMPARE(snack(), withE("est.saveFailedX", u"Someone else changed this estimate"_s));
        QVERIFY(route());
        // Both the unsaved line and the loaded title are still there, so the user can copy or
        // correct them and try again.
        QCOMPARE(card(1)->field(LineField::description)->text(), u"Sockets"_s);
        QCOMPARE(inRoute<QLineEdit>(u"estEditorTitle"_s)->text(), u"Kitchen wiring"_s);
        // Save must come back on after the refusal, or the kept values could not be sent again.
        QTRY_VERIFY(inRoute<QPushButton>(u"estEditorSave"_s)->isEnabled());
        // The version loaded with the estimate goes back unchanged, which lets the server notice
        // that it is out of date.
        QCOMPARE(lastBody(PUT, estimateAt(5))["lock_version"], Json(4));
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    // Both rows look at the time before the reply; they differ in what Save does after it.
    void saveStaysOffUntilTheEstimateLoaded_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("it loads") << false;
        QTest::newRow("it fails") << true;
    }
    void saveStaysOffUntilTheEstimateLoaded()
    {
        QFETCH(bool, fails);
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        // A held reply stays at the server until it is released, so the state while loading can be
        // looked at without a race.
        if (fails)
            server->on(GET, estimateAt(5), test::ScriptedReply::json(test::failure("Estimate not found"), 404).held());
        else
            server->on(GET, estimateAt(5), test::ScriptedReply::json(test::envelope(test::estimates::draft())).held());
        // Opened directly, because openEditor would script a reply that comes at once.
        QCoro::Task<bool> closed = estimate_editor::open(window.get(), 5);
        QTRY_COMPARE(server->heldCount(), 1);
        QVERIFY(!inRoute<QPushButton>(u"estEditorSave"_s)->isEnabled());
        QVERIFY(server->release(GET, estimateAt(5)));
        QVERIFY(taken->waitFor(GET, estimateAt(5), 1));
        // A reply that has arrived is not yet a finished load, so the area's own flag is waited
        // for before Save is checked.
        QTRY_VERIFY(!editor()->area()->isLoading());
        // After a failed load the fields do not hold the stored estimate. Save stays off, since a
        // save would write those fields over it.
        QCOMPARE(inRoute<QPushButton>(u"estEditorSave"_s)->isEnabled(), !fails);
        if (fails)
            QTRY_COMPARE(snack(), withE("est.loadDataFailedX", u"Estimate not found"_s));
        route()->finish(false);
        (void)test::await(std::move(closed));
        // In neither case was anything sent to change the estimate.
        QCOMPARE(asked(PUT, estimateAt(5)), 0);
    }

    void anEstimateNoLongerADraftIsNotEdited()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        // The fixture's draft with another status: all other fields are fit for editing, so the
        // status alone is the reason for the refusal.
        Json sent = test::estimates::draft();
        sent["status"] = "sent";
        // Awaited at once: the editor has to close by itself. If it stayed open, the task would
        // not end here.
        const auto value = test::await(openEditor(5, sent));
        QCOMPARE(*value.value, false);
        QTRY_COMPARE(snack(), i18n::tr("est.onlyDraftEditable"));
    }

    void theLastLineRemovedLeavesAnEmptyOne()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        QCoro::Task<bool> closed = openEditor(5);
        QTRY_VERIFY(card(0));
        card(0)->findChild<QToolButton *>(u"estLineRemove"_s)->click();
        // The editor keeps at least one line. The description turning empty is the sign that the
        // stored line went and a fresh one took its place.
        QTRY_COMPARE(card(0)->field(LineField::description)->text(), QString());
        QCOMPARE(editor()->cards().size(), 1);
        // The fresh line costs in USD, the currency of this estimate, and not in the AMD that a
        // new estimate is totalled in.
        QCOMPARE(card(0)->field(LineField::costCurrency)->text(), u"USD"_s);
        QCOMPARE(shownLabelText(u"estEditorTotal"_s), u"0.00 USD"_s);
        inRoute<QPushButton>(u"estEditorAddLine"_s)->click();
        QTRY_COMPARE(editor()->cards().size(), 2);
        QCOMPARE(card(1)->findChild<QLabel *>(u"estLineHeading"_s)->text(), u"Line 2"_s);
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    // A line added or removed adds or removes one card; the others stay, each showing the line at its place.
    void aLineAddedOrRemovedIsOneCard()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        QCoro::Task<bool> closed = openEditor(5);
        QTRY_VERIFY(card(0));
        EstimateLineCard *first = card(0);
        for (int added = 1; added <= 2; ++added) {
            inRoute<QPushButton>(u"estEditorAddLine"_s)->click();
            QTRY_COMPARE(editor()->cards().size(), added + 1);
            QTest::keyClicks(card(added)->field(LineField::description), u"Line %1"_s.arg(added + 1));
            QTest::keyClicks(card(added)->field(LineField::quantity), u"2"_s);
        }
        QCOMPARE(card(0), first);
        // Remembered to see which card goes when its line is removed.
        EstimateLineCard *second = card(1);
        // Every card offers the same lists, not copies of them.
        const auto box = [this](int index, const char *name) {
            return card(index)->findChild<QComboBox *>(QString::fromLatin1(name));
        };
        // The same model object, not an equal one: with many lines, each card would otherwise
        // carry its own copy of all suppliers.
        QCOMPARE(box(1, "estLineSupplierBox")->model(), box(0, "estLineSupplierBox")->model());
        QCOMPARE(box(1, "estLineSupplierBox")->count(), 4);
        QCOMPARE(box(0, "estLineSupplierBox")->currentText(), u"Caucasus Electric"_s);
        const QString total = shownLabelText(u"estEditorTotal"_s);
        second->findChild<QToolButton *>(u"estLineRemove"_s)->click();
        QTRY_COMPARE(editor()->cards().size(), 2);
        QCOMPARE(card(0), first);
        QCOMPARE(card(1), second);
        QCOMPARE(card(1)->field(LineField::description)->text(), u"Line 3"_s);
        QCOMPARE(card(0)->field(LineField::description)->text(), u"Cable"_s);
        QCOMPARE(box(0, "estLineCatalogBox")->currentText(), u"Cable NYM 3x2.5 · NYM-3X2.5"_s);
        // The line that moved up has no supplier, so the box is back at its empty choice and keeps
        // nothing of the line shown there before.
        QCOMPARE(box(1, "estLineSupplierBox")->currentIndex(), 0);
        // Lines without a price add nothing: the sums stay.
        QCOMPARE(shownLabelText(u"estEditorTotal"_s), total);
        // The area's lines have to match the cards one to one after the removal.
        QCOMPARE(editor()->area()->lines().size(), 2);
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    // The cards of a long estimate: those out of view wait unbuilt, a line
    // added builds none of the others, a card built late (scrolled to or
    // reached by the keyboard) shows its line as one built at once would.
    void theCardsOfALongEstimateAreBuiltAsTheyComeIntoView()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        constexpr int kLines = 30;
        Json estimate = test::estimates::draft();
        const Json costed = estimate["items"][0];
        for (int i = 1; i < kLines; ++i) {
            Json line = test::j(R"({"description": "", "quantity": 3, "cost_price": 2, "cost_currency": "USD"})");
            line["description"] = "Line " + std::to_string(i + 1);
            estimate["items"].push_back(line);
        }
        // The last line as the first: its card is built last.
        estimate["items"][kLines - 1] = costed;
        QCoro::Task<bool> closed = openEditor(5, estimate);
        // There is a card for every line from the start; what waits is the controls inside it.
        QTRY_COMPARE(editor()->cards().size(), kLines);
        const auto builtCards = [this] {
            QList<EstimateLineCard *> built;
            for (EstimateLineCard *c : editor()->cards()) {
                if (c->isBuilt())
                    built << c;
            }
            return built;
        };
        QTRY_VERIFY(!builtCards().isEmpty());
        const QList<EstimateLineCard *> before = builtCards();
        // The bound is loose on purpose of the window's size: fewer than 15 of 30 built cards
        // shows that the rest are waiting.
        QVERIFY(before.size() < kLines / 2);
        QCOMPARE(before.first(), card(0));
        // A record of all widgets before the line is added, compared by pointer below.
        const QList<QWidget *> controls = editor()->findChildren<QWidget *>();
        const QList<EstimateLineCard *> cards = editor()->cards();

        inRoute<QPushButton>(u"estEditorAddLine"_s)->click();
        QTRY_COMPARE(editor()->cards().size(), kLines + 1);
        QCOMPARE(editor()->cards().mid(0, kLines), cards);
        // The added card is not built either, as it stands below the visible part of the page.
        QCOMPARE(builtCards(), before);
        // Not one control of the cards there before was made again or went.
        QSet<QWidget *> now;
        for (QWidget *w : editor()->findChildren<QWidget *>())
            now.insert(w);
        for (QWidget *w : controls)
            QVERIFY(now.contains(w));
        // The other direction: whatever is new since the record is the added card or lies inside
        // it.
        for (QWidget *w : editor()->findChildren<QWidget *>()) {
            if (!controls.contains(w))
                QVERIFY(w == card(kLines) || card(kLines)->isAncestorOf(w));
        }

        // The base currency changed before the last card is built: it costs its line in it too.
        chooseData(inRoute<QComboBox>(u"estEditorCurrency"_s), u"EUR"_s);
        // The amount stays 207.90 and only the currency changes: the line's exchange rate is kept
        // as it was entered.
        QTRY_COMPARE(card(0)->findChild<QLabel *>(u"estLineTotal"_s)->text(), u"Line total: 207.90 EUR"_s);
        EstimateLineCard *last = card(kLines - 1);
        // Needed for the rest of the test, which is about a card built after the currency changed.
        QVERIFY(!last->isBuilt());
        // Scrolled to the end once the page has its length.
        QScrollBar *bar = inRoute<QScrollArea>(u"estEditorScroll"_s)->verticalScrollBar();
        // The range is 0 until the page is laid out, and setting the bar to its maximum would not
        // scroll then.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(last->isBuilt());
        // All a card shows as a list of texts: its three choices, its named fields with their
        // values, and its total. Fields without an object name are left out. It hides the
        // fixture's shown within this test.
        const auto shown = [](EstimateLineCard *c) {
            QStringList texts;
            for (const char *name : {"estLineSupplierBox", "estLineCatalogBox", "estLinePriceBox"})
                texts << c->findChild<QComboBox *>(QString::fromLatin1(name))->currentText();
            for (QLineEdit *edit : c->findChildren<QLineEdit *>()) {
                if (!edit->objectName().isEmpty())
                    texts << edit->objectName() + u'=' + edit->text();
            }
            texts << c->findChild<QLabel *>(u"estLineTotal"_s)->text();
            return texts;
        };
        // The last line is a copy of the first, so the card built late must read the same as the
        // one built at once, new currency included.
        QCOMPARE(shown(last), shown(card(0)));
        QCOMPARE(last->findChild<QLabel *>(u"estLineHeading"_s)->text(), u"Line %1"_s.arg(kLines));
        // Two lines of 207.90 and 28 of 6.00 make 415.80 + 168.00 = 583.80. The line added has no
        // price and adds nothing, and cards not yet built count in the sum like the others.
        QCOMPARE(shownLabelText(u"estEditorTotal"_s), u"%1 EUR"_s.arg(207.90 * 2 + 6.0 * (kLines - 2), 0, 'f', 2));
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    // Tab goes on into a card not built yet as into a built one: to its first
    // control going on, to its last going back.
    void theKeyboardGoesIntoACardNotBuiltYet()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        Json estimate = test::estimates::draft();
        // Nineteen copies of the stored line, far more than the window shows, so that the cards at
        // the end are not built.
        for (int i = 1; i < 20; ++i)
            estimate["items"].push_back(estimate["items"][0]);
        QCoro::Task<bool> closed = openEditor(5, estimate);
        QTRY_COMPARE(editor()->cards().size(), 20);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The keyboard follows the cards as they stand, once the page has its length.
        QTRY_VERIFY(inRoute<QScrollArea>(u"estEditorScroll"_s)->verticalScrollBar()->maximum() > 0);
        const QList<EstimateLineCard *> &cards = editor()->cards();
        // The first card not built, so the one before it is built and the step from one to the
        // other can be tried.
        const auto unbuilt = std::find_if(cards.begin(), cards.end(), [](EstimateLineCard *c) { return !c->isBuilt(); });
        QVERIFY(unbuilt != cards.end());
        EstimateLineCard *next = *unbuilt;
        EstimateLineCard *built = card(next->index() - 1);

        // The tax field is the last control of a card, so Tab from here has to leave the card.
        QLineEdit *tax = built->field(LineField::taxPct);
        tax->setFocus();
        QTest::keyClick(tax, Qt::Key_Tab);
        // The next card's first control is its remove button, which did not exist when Tab was
        // pressed: the card has to be built before it can pass the focus on.
        QTRY_COMPARE(QApplication::focusWidget(), next->findChild<QToolButton *>(u"estLineRemove"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), tax);

        EstimateLineCard *last = cards.last();
        // The steps so far went only to the first unbuilt card, and the one at the end must still
        // be waiting for the way back to be tested.
        QVERIFY(!last->isBuilt());
        auto *notes = inRoute<QPlainTextEdit>(u"estEditorNotes"_s);
        notes->setFocus();
        // The way back from the notes below the cards: the focus must land on the last control of
        // the last card, not on its first.
        QTest::keyClick(notes, Qt::Key_Backtab);
        QTRY_VERIFY(last->isBuilt());
        QTRY_COMPARE(QApplication::focusWidget(), last->field(LineField::taxPct));
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    // A long list is searched: what is typed finds the items that contain it, a pick chooses one.
    void aLongListOfSuppliersIsSearched()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        Json reference = test::j(kReferenceData);
        // Adds as many suppliers as a list needs to be searched, numbered from 100. Supplier 112,
        // picked below, is among them only while kSearchedFrom is at least 13.
        for (int id = 100; id < 100 + SupDropdown::kSearchedFrom; ++id)
            reference["suppliers"].push_back(Json{{"id", id}, {"display_name", "Supplier " + std::to_string(id)}});
        server->onJson(GET, kReference, test::envelope(reference));
        // Opened directly, because openEditor would script the short reference data over this one.
        QCoro::Task<bool> closed = estimate_editor::open(window.get(), std::nullopt);
        QTRY_VERIFY(card(0));
        auto *box = card(0)->findChild<QComboBox *>(u"estLineSupplierBox"_s);
        QVERIFY(box->isEditable());
        QCompleter *search = box->completer();
        QVERIFY(search);
        QCOMPARE(search->filterMode(), Qt::MatchContains);
        // The text stands in the middle of "Supplier 112", so only a search for items that contain
        // it finds one.
        search->setCompletionPrefix(u"plier 112"_s);
        QCOMPARE(search->completionCount(), 1);
        // The signal the completer sends when an entry of its popup is picked. The index belongs
        // to the completion model, which holds just the match at row 0.
        Q_EMIT search->activated(search->completionModel()->index(0, 0));
        // The pick has reached the line itself and not just the box. The id came as a number and
        // is kept as text.
        QTRY_COMPARE(editor()->area()->lines().at(0).supplierId, std::optional<QString>(u"112"_s));
        QCOMPARE(box->currentText(), u"Supplier 112"_s);
        // Typing that picks nothing gives way to the chosen supplier again.
        box->lineEdit()->setText(u"nothing like it"_s);
        // The signal a field sends when it is left. Setting the text alone would not make the box
        // restore the chosen name.
        Q_EMIT box->lineEdit()->editingFinished();
        QCOMPARE(box->currentText(), u"Supplier 112"_s);
        QCOMPARE(editor()->area()->lines().at(0).supplierId, std::optional<QString>(u"112"_s));
        // The short lists stay plain drop-downs.
        QVERIFY(!card(0)->findChild<QComboBox *>(u"estLinePriceBox"_s)->isEditable());
        route()->finish(false);
        (void)test::await(std::move(closed));
    }

    // ---- The view ------------------------------------------------------------------------------

    void theViewShowsTheServersFigures()
    {
        QVERIFY(signIn(u"staff"_s, {u"estimates.edit"_s}));
        // The figures do not add up on purpose of this check: cost, overhead, markup and tax give
        // 156, while the total says 190.
        QCoro::Task<bool> closed = openView(R"({"estimate_number": "EST-5", "status": "sent", "base_currency": "USD",
            "title": "Kitchen wiring", "customer_first_name": "Anna", "project_name": "", "valid_until": "2026-06-30",
            "items": [{"description": "Cable", "supplier_name_snapshot": "Caucasus Electric", "supplier_sku_snapshot": "NYM",
                       "quantity": 12.5, "unit_snapshot": "m", "sale_total": 150},
                      {"description": "Labour", "quantity": "some", "unit_snapshot": "h", "sale_total": "40"}],
            "material_cost_total": 100, "overhead_total": 10, "markup_total": 20, "tax_total": 26, "total_amount": 190,
            "customer_notes": "<b>Valid</b> with the survey"})");
        QTRY_VERIFY(inRoute(u"estViewTitle"_s));
        QCOMPARE(textIn(inRoute(u"dialogShellSubtitle"_s)), u"EST-5 · Sent"_s);
        QStringList lines;
        // One text per line, its cells joined by bars. A cell whose label was not made reads
        // "(none)".
        for (QWidget *row : route()->findChildren<QWidget *>(u"estViewLine"_s)) {
            QStringList cells;
            for (const char *name : {"estViewLineDescription", "estViewLineSupplier", "estViewLineQuantity", "estViewLineTotal"}) {
                QLabel *cell = row->findChild<QLabel *>(QString::fromLatin1(name));
                cells << (cell ? cell->text() : u"(none)"_s);
            }
            lines << cells.join(u'|');
        }
        // Labour names no supplier and gets no label for one. Its quantity "some" is not a number
        // and becomes a dash before the unit, while the string "40" is still read as an amount.
        QCOMPARE(lines, (QStringList{u"Cable|Caucasus Electric · NYM|12.5 m|150.00 USD"_s, u"Labour|(none)|— h|40.00 USD"_s}));
        // The view shows the 190 it was sent; adding up the parts itself would give 156.
        QCOMPARE(inRoute<QLabel>(u"estViewTotal"_s)->text(), u"190.00 USD"_s);
        QLabel *notes = inRoute<QLabel>(u"estViewNotesText"_s);
        // With plain text the tags a customer's note may contain are shown as typed and not taken
        // as formatting.
        QCOMPARE(notes->textFormat(), Qt::PlainText);
        QCOMPARE(notes->text(), u"<b>Valid</b> with the survey"_s);
        // The project pair is left out when there is none.
        QStringList metas;
        for (QLabel *value : route()->findChildren<QLabel *>(u"estViewMetaValue"_s))
            metas << value->text();
        QCOMPARE(metas, (QStringList{u"Anna"_s, u"Jun 30, 2026"_s}));
        inRoute<QPushButton>(u"estViewClose"_s)->click();
        // The view was only looked at, so it closes with false.
        QCOMPARE(*test::await(std::move(closed)).value, false);
    }

    // Which steps a status allows: a draft can be sent or expire, a sent one can also be rejected
    // or accepted but not sent again, and accepted and expired are final.
    void theButtonsOfEachStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("draft") << u"draft"_s << true << QStringList{u"sent"_s, u"expired"_s};
        QTest::newRow("no status is a draft") << QString() << true << QStringList{u"sent"_s, u"expired"_s};
        QTest::newRow("sent") << u"sent"_s << true << QStringList{u"rejected"_s, u"accepted"_s, u"expired"_s};
        QTest::newRow("accepted") << u"accepted"_s << true << QStringList{};
        QTest::newRow("expired") << u"expired"_s << true << QStringList{};
        QTest::newRow("a status of its own") << u"on_hold"_s << true << QStringList{};
        QTest::newRow("without the right") << u"draft"_s << false << QStringList{};
    }
    void theButtonsOfEachStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, mayEdit);
        QFETCH(QStringList, offered);
        Json estimate = Json::object();
        // An empty status leaves the key out of the reply altogether, which is the case of an
        // estimate without a status.
        if (!status.isEmpty())
            estimate["status"] = status;
        QVERIFY(signIn(u"staff"_s, mayEdit ? QStringList{u"estimates.edit"_s} : QStringList{}));
        QCoro::Task<bool> closed = openView(json::dump(estimate));
        // The title shows that the estimate is in. Before that no status button is offered, and
        // the rows that expect none would pass too early.
        QTRY_VERIFY(inRoute(u"estViewTitle"_s));
        QCOMPARE(statusButtonsShown(), offered);
        // Close is there in every case, also where the user may change nothing.
        QVERIFY(inRoute<QPushButton>(u"estViewClose"_s)->isVisibleTo(route()));
        route()->reject();
        (void)test::await(std::move(closed));
    }

    void onlyCloseUntilAnEstimateShows_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("while it loads, then shown") << false;
        QTest::newRow("a failed load") << true;
    }
    void onlyCloseUntilAnEstimateShows()
    {
        QFETCH(bool, fails);
        QVERIFY(signIn(u"staff"_s, {u"estimates.edit"_s}));
        // Held in both cases, so that the time before the reply can be looked at.
        server->on(GET, estimateAt(5),
                   fails ? test::ScriptedReply::json(test::failure("Estimate not found"), 404).held()
                         : test::ScriptedReply::json(test::envelope(test::j(R"({"status": "draft"})"))).held());
        QCoro::Task<bool> closed = estimate_view::open(window.get(), 5);
        QTRY_COMPARE(server->heldCount(), 1);
        QTRY_VERIFY(inRoute(u"estViewSpinner"_s) && inRoute(u"estViewSpinner"_s)->isVisible());
        // The user may edit, so the missing buttons are due to the load alone: until it ends the
        // status is not known.
        QCOMPARE(statusButtonsShown(), QStringList{});
        QVERIFY(server->release(GET, estimateAt(5)));
        QVERIFY(taken->waitFor(GET, estimateAt(5), 1));
        if (fails) {
            // A failed load says so twice, in the view and as a message with the server's words,
            // and still offers no status.
            QTRY_VERIFY(inRoute(u"estViewFailed"_s)->isVisible());
            QTRY_COMPARE(snack(), withE("est.loadOneFailedX", u"Estimate not found"_s));
            QCOMPARE(statusButtonsShown(), QStringList{});
        } else {
            QTRY_COMPARE(statusButtonsShown(), (QStringList{u"sent"_s, u"expired"_s}));
        }
        route()->reject();
        QCOMPARE(*test::await(std::move(closed)).value, false);
    }

    void aStatusChangeLocksTheButtonsThenOffersTheNext()
    {
        QVERIFY(signIn(u"staff"_s, {u"estimates.edit"_s}));
        QCoro::Task<bool> closed = openView(R"({"status": "draft", "estimate_number": "EST-5"})");
        // Held, so that the buttons can be checked while the change is under way.
        server->on(PATCH, statusOf(5),
                   test::ScriptedReply::json(test::envelope(test::j(R"({"status": "sent", "estimate_number": "EST-5"})"))).held());
        QTRY_COMPARE(statusButtonsShown(), (QStringList{u"sent"_s, u"expired"_s}));
        inRoute<QPushButton>(u"estViewTo_sent"_s)->click();
        QTRY_COMPARE(server->heldCount(), 1);
        // All status buttons are off, not just the one pressed, so a second change cannot start
        // before the first is answered. Close stays on.
        QVERIFY(!inRoute<QPushButton>(u"estViewTo_sent"_s)->isEnabled());
        QVERIFY(!inRoute<QPushButton>(u"estViewTo_expired"_s)->isEnabled());
        QVERIFY(inRoute<QPushButton>(u"estViewClose"_s)->isEnabled());
        QVERIFY(server->release(PATCH, statusOf(5)));
        // The next buttons come from the status in the reply: as a sent estimate it can be
        // rejected, accepted or expire.
        QTRY_COMPARE(statusButtonsShown(), (QStringList{u"rejected"_s, u"accepted"_s, u"expired"_s}));
        QVERIFY(inRoute<QPushButton>(u"estViewTo_accepted"_s)->isEnabled());
        // The body has the new status and nothing else.
        QCOMPARE(test::dumped(lastBody(PATCH, statusOf(5))), u"{\"status\":\"sent\"}"_s);
        QCOMPARE(textIn(inRoute(u"dialogShellSubtitle"_s)), u"EST-5 · Sent"_s);
        inRoute<QPushButton>(u"estViewClose"_s)->click();
        // True tells whoever opened the view that the estimate changed.
        QCOMPARE(*test::await(std::move(closed)).value, true);
    }

    void aRefusedChangeKeepsTheEstimate()
    {
        QVERIFY(signIn(u"staff"_s, {u"estimates.edit"_s}));
        QCoro::Task<bool> closed = openView(R"({"status": "sent"})");
        server->onJson(PATCH, statusOf(5), test::failure("Only a sent estimate can be accepted"), 409);
        QTRY_VERIFY(inRoute<QPushButton>(u"estViewTo_accepted"_s)->isVisible());
        inRoute<QPushButton>(u"estViewTo_accepted"_s)->click();
        QTRY_COMPARE(snack(), withE("est.statusFailedX", u"Only a sent estimate can be accepted"_s));
        // The buttons are still those of a sent estimate: the view keeps the old status until the
        // server agrees to a new one.
        QCOMPARE(statusButtonsShown(), (QStringList{u"rejected"_s, u"accepted"_s, u"expired"_s}));
        QTest::keyClick(route(), Qt::Key_Escape);
        // A refused change is no change, so the view closes with false.
        QCOMPARE(*test::await(std::move(closed)).value, false);
    }

    void everyWayOfClosingTellsOfTheChange_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the close button") << u"button"_s;
        QTest::newRow("the close icon") << u"icon"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("the barrier") << u"barrier"_s;
    }
    void everyWayOfClosingTellsOfTheChange()
    {
        QFETCH(QString, way);
        QVERIFY(signIn(u"staff"_s, {u"estimates.edit"_s}));
        QCoro::Task<bool> closed = openView(R"({"status": "draft"})");
        server->onJson(PATCH, statusOf(5), test::envelope(test::j(R"({"status": "expired"})")));
        QTRY_VERIFY(inRoute<QPushButton>(u"estViewTo_expired"_s)->isVisible());
        inRoute<QPushButton>(u"estViewTo_expired"_s)->click();
        // An expired estimate offers no further step, so the buttons vanishing shows that the
        // reply was taken in. Only then is the view closed.
        QTRY_COMPARE(statusButtonsShown(), QStringList{});
        if (way == u"button") {
            inRoute<QPushButton>(u"estViewClose"_s)->click();
        } else if (way == u"icon") {
            inRoute<QToolButton>(u"dialogShellClose"_s)->click();
        } else if (way == u"escape") {
            QTest::keyClick(route(), Qt::Key_Escape);
        } else {
            // The barrier is the part of the route around the dialog's frame. The point at its
            // left edge, half way down, is first checked to lie outside the frame, since a click
            // inside would not close anything.
            ModalRoute *open = route();
            const QPoint outside(2, open->height() / 2);
            QVERIFY(!open->frame()->geometry().contains(outside));
            QTest::mouseClick(open, Qt::LeftButton, {}, outside);
        }
        const auto value = test::await(std::move(closed));
        // Checked before the value is read, so a wait that failed is reported here and not read as
        // a result.
        QVERIFY(value.ok());
        QCOMPARE(*value.value, true);
    }
};

// The class has Q_OBJECT in a source file and not in a header, so the moc output is included at
// the end, where the class is already complete.
KELO_TEST_MAIN(TestEstimatesScreens)
#include "test_estimates_screens.moc"
