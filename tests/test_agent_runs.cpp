// Agent runs: the history page's query from a card and from the shell, paging
// with the load-more button, filters starting over, opening a run; and the
// run view's sections.
#include "agent_fixtures.h"
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/agents/agent_runs_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/agents/agent_runs.h"
#include "screens/agents/agents_pages.h"
#include "screens/agents/agents_screen.h"
#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/snack_bar.h"
#include "widgets/endless_list.h"
#include "widgets/web_preview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::agents;

} // namespace

// Each test signs in against a fake server, puts one page in a real window, and then compares what
// the page shows with the requests the server recorded. The run list is answered from store, so a
// test steers paging by changing the store instead of scripting each reply. The run view tests at
// the end need no server reply: they build the view directly from JSON.
class TestAgentRuns : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::shared_ptr<RunStore> store;
    // Set by openHistory() alone and put back to null in cleanup(). loadsDone(), tail(),
    // scrollToEnd() and chooseStatus() go through it, so a test that places another page cannot
    // use them.
    AgentRunHistoryScreen *page = nullptr;

    // Returns a bool for the caller to wrap in QVERIFY: a QVERIFY in here would leave only this
    // helper, and the test would run on.
    [[nodiscard]] bool openHistory(std::optional<qint64> agentId = std::nullopt)
    {
        // Requests made before the page opened are forgotten, so pageRequests() counts from its
        // first load.
        server->clearRequests();
        if (!showWindow(QSize(1100, 900)))
            return false;
        page = place(new AgentRunHistoryScreen(agentId, false, window.get()));
        return loadsDone();
    }

    // The page has its rows, and the agents of its filter have come too.
    [[nodiscard]] bool loadsDone()
    {
        // The two waits cover different things: isLoading() tells of the run list, while
        // waitForIdle() also covers other requests still under way, such as the agents.
        return QTest::qWaitFor([this] { return !page->isLoading(); }) && taken->waitForIdle();
    }

    // A copy of what was recorded up to this call, so the count has to be asked for again after
    // every wait.
    QList<test::RecordedRequest> pageRequests() const { return server->requestsTo(GET, kRuns); }

    EndlessList::Tail tail() const { return page->list()->model()->tail(); }
    // Brings the list's last row into view: the next page is wanted.
    void scrollToEnd() const { page->list()->view()->scrollToBottom(); }

    // Picks the entry by its data, the status the server knows, so the test does not depend on the
    // translated label.
    void chooseStatus(const QString &status)
    {
        auto *box = page->findChild<QComboBox *>(u"agentRunsStatus"_s);
        box->setCurrentIndex(box->findData(status));
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startClient();
        store = std::make_shared<RunStore>();
        store->fill();
        // The handler holds its own shared pointer to the same store, so a test that sets
        // heldPages later changes the replies still to come.
        server->respond(GET, kRuns, [s = store](const test::RecordedRequest &r) { return s->reply(r); });
        server->onJson(GET, u"/api/v1/agents"_s,
                       test::envelope(test::j(R"([{"id": 5, "name": "Morning digest"}, {"id": 6, "name": "Sales week"}])")));
        QVERIFY(signIn(u"manager"_s, {u"agents.view"_s}));
    }

    void cleanup()
    {
        endClient();
        page = nullptr;
    }

    // From a card: its agent from the first request on, and in the filter once the agents arrive.
    void aCardsHistoryAsksForItsAgent()
    {
        server->onJson(GET, u"/api/v1/agents"_s, test::envelope(test::j(R"([{"id": 5, "name": "Morning digest",
                                                                             "status": "active"}])")));
        // The count of page requests below then starts at the card, with nothing from before it.
        server->clearRequests();
        QVERIFY(showWindow(QSize(1200, 900)));
        auto *agents = place(new AgentsScreen(window.get()));
        QAbstractButton *history = nullptr;
        // The button exists only once the agents have come and their cards are built. The
        // assignment inside the macro searches again on each try and leaves the found button in
        // history.
        QTRY_VERIFY(history = test::shownChild<QAbstractButton>(agents, u"agentHistory"_s));
        QTest::mouseClick(history, Qt::LeftButton);
        QTRY_COMPARE(pageRequests().size(), 1);
        // The whole query is compared, and there is just one request: the page must not load every
        // agent's runs first and narrow them afterwards.
        QCOMPARE(test::queryItemsOf(pageRequests().first()),
                 (QStringList{u"page=1"_s, u"limit=20"_s, u"agent_id=5"_s}));
        QTRY_VERIFY(route() && route()->findChild<QComboBox *>(u"agentRunsAgent"_s));
        auto *filter = route()->findChild<QComboBox *>(u"agentRunsAgent"_s);
        // Retried because the name comes with the agents' reply, which may arrive after the page
        // is already open.
        QTRY_COMPARE(filter->currentText(), u"Morning digest"_s);
        QVERIFY(route()->findChild<QWidget *>(u"pageHeader"_s));
    }

    void theShellsHistoryAsksForEveryAgent()
    {
        QVERIFY(showWindow(QSize(1100, 900)));
        // The page is then built by its key, so the agent screens have to be registered first.
        registerAgentScreens();
        server->clearRequests();
        QWidget *shellPage = place(app_nav::buildPage(u"agent-runs"_s, std::nullopt, window.get()));
        QVERIFY(qobject_cast<AgentRunHistoryScreen *>(shellPage));
        QTRY_COMPARE(pageRequests().size(), 1);
        QCOMPARE(test::queryItemsOf(pageRequests().first()), (QStringList{u"page=1"_s, u"limit=20"_s}));
        // Opened from a card the page has a header of its own; built for the shell it has none.
        QVERIFY(!shellPage->findChild<QWidget *>(u"pageHeader"_s));
    }

    // The next page loads as the list's last row comes into view, one page at
    // a time, each once, while pages remain.
    void morePagesLoadAtTheEnd()
    {
        QVERIFY(openHistory());
        // 45 runs at 20 a page make three pages of 20, 20 and 5.
        QCOMPARE(page->pages(), 3);
        QCOMPARE(page->runs().size(), 20);
        QCOMPARE(tail(), EndlessList::Tail::more);
        // Holding these replies keeps each load under way long enough to ask a second time during
        // it.
        store->heldPages = {2, 3};
        while (page->page() < 3) {
            // Counted before scrolling, so the check below allows exactly one new request for each
            // turn of the loop, which runs for page 2 and then page 3.
            const qsizetype asked = pageRequests().size();
            scrollToEnd();
            QVERIFY(server->waitForHeld(1));
            page->area()->fetch(false);   // a page loads: no second ask
            QCOMPARE(pageRequests().size(), asked + 1);
            QVERIFY(server->release(GET, kRuns));
            QVERIFY(loadsDone());
        }
        QCOMPARE(page->runs().size(), 45);
        QCOMPARE(tail(), EndlessList::Tail::none);
        // The order is checked over the whole test as well: a page asked for twice or skipped
        // would show up here.
        QStringList pages;
        for (const test::RecordedRequest &r : pageRequests())
            pages.append(r.queryValue(u"page"_s));
        QCOMPARE(pages, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    }

    void aFilterStartsOverWithAnEmptyList()
    {
        QVERIFY(openHistory());
        // Two more pages bring the list to all 45 runs on page 3, so a filter that failed to start
        // over would show in both the page number and the row count.
        page->area()->fetch(false);
        QVERIFY(loadsDone());
        page->area()->fetch(false);
        QVERIFY(loadsDone());
        QCOMPARE(page->runs().size(), 45);
        // The filtered first page is held, otherwise its reply could arrive before the empty list
        // and the spinner are looked at.
        store->heldPages = {1};
        chooseStatus(u"failed"_s);
        QTRY_VERIFY(page->runs().isEmpty());
        QVERIFY(page->isLoading());
        QWidget *spinner = nullptr;
        QVERIFY(spinner = page->findChild<QWidget *>(u"agentRunsSpinner"_s));
        QVERIFY(spinner->isVisibleTo(page));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kRuns));
        QVERIFY(loadsDone());
        // The filter asks for page 1 again, not page 4, and adds its status to the query.
        QCOMPARE(test::queryItemsOf(pageRequests().last()), (QStringList{u"page=1"_s, u"limit=20"_s, u"status=failed"_s}));
        QCOMPARE(page->runs().size(), 9);
        QCOMPARE(page->page(), 1);
    }

    void aFailedPageKeepsTheRunsShown()
    {
        QVERIFY(openHistory());
        // Set only after the first page has arrived, so it is the second page that fails.
        server->onJson(GET, kRuns, test::j(R"({"success": false, "error": "Runs are resting"})"), 500);
        scrollToEnd();
        QTRY_COMPARE(snack(), u"Runs are resting"_s);
        QCOMPARE(page->runs().size(), 20);
        // Waited for separately, as the message may appear before the list's tail has changed.
        QTRY_COMPARE(tail(), EndlessList::Tail::failed);
    }

    void aRowOpensItsRunOnce()
    {
        server->onJson(GET, u"/api/v1/agents/runs/1"_s, test::envelope(test::j(R"({"id": 1, "status": "success",
                                                                                  "sms_text": "Detail"})")));
        QVERIFY(openHistory());
        QWidget *row = nullptr;
        // The first row shown is run 1, the one whose full record is answered above.
        QTRY_VERIFY(row = test::shownChild(page, u"agentRunRow"_s));
        HoverFeedback::of(row)->click();
        QTRY_VERIFY(inRoute(u"runResultView"_s));
        QCOMPARE(route()->accessibleName(), i18n::tr("ag.runDetail"));
        QVERIFY(!inRoute(u"runWaitingText"_s));
        // Resizing with the run open makes the view lay itself out again, which must not read the
        // run a second time.
        window->resize(800, 700);
        QTRY_COMPARE(route()->size(), QSize(800, 700));   // laid out again for the new size
        // Without this wait a late second request could slip in after the count.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requestsTo(GET, u"/api/v1/agents/runs/1"_s).size(), 1);
    }

    // chips lists the expected chips in the order shown, testNote says whether the test note
    // exists, and an empty note means that no condition note is there.
    void runViewSections_data()
    {
        QTest::addColumn<Json>("run");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<bool>("testNote");
        QTest::addColumn<QString>("note");
        // 1534 ms is shown as 1.5s, cut to one decimal.
        QTest::newRow("a test run with a duration")
            << test::j(R"({"status": "success", "triggered_by": "test", "ai_credits_used": 4, "duration_ms": 1534,
                           "ai_provider": "KELO AI"})")
            << QStringList{i18n::tr("ag.rs.success"), i18n::tr("ag.trig.test"), u"4 "_s + i18n::tr("ag.credits"),
                           u"1.5s"_s, u"KELO AI"_s}
            << true << QString();
        // A duration of 0 and a missing trigger give no chip, but missing credits still show as 0.
        // The note joins the general skipped text and the text for the reason no_activity.
        QTest::newRow("skipped: no trigger, no duration")
            << test::j(R"({"status": "skipped", "duration_ms": 0,
                           "send_results": {"skipped": true, "reason": "no_activity", "condition": {"met": false}}})")
            << QStringList{i18n::tr("ag.rs.skipped"), u"0 "_s + i18n::tr("ag.credits")} << false
            << i18n::tr("ag.skippedNote") + u' ' + i18n::tr("ag.skipNoActivity");
    }
    void runViewSections()
    {
        QFETCH(Json, run);
        QFETCH(QStringList, chips);
        QFETCH(bool, testNote);
        QFETCH(QString, note);
        RunResultView view(AgentRun::fromJson(run));
        QStringList shownChips;
        for (QWidget *chip : view.findChild<QWidget *>(u"runChips"_s)->findChildren<QWidget *>(u"agentChip"_s))
            shownChips << chip->accessibleName();
        QCOMPARE(shownChips, chips);
        QCOMPARE(view.findChild<QWidget *>(u"runTestNote"_s) != nullptr, testNote);
        auto *noteText = view.findChild<QLabel *>(u"runConditionNoteText"_s);
        // A missing label counts as an empty text, so one column covers both rows.
        QCOMPARE(noteText ? noteText->text() : QString(), note);
    }

    void runViewMessagesAndDelivery()
    {
        const Json run = test::j(R"({"status": "partial", "email_subject": "The day",
            "email_html": "<style>p{color:red}</style>", "sms_text": "Hi 👋", "error_message": "Half sent",
            "data_summary": {"orders_summary": {"count": 14}, "showroom_visits": 3},
            "send_results": {"email": {"queued": 3, "job_id": 17}, "sms": {"error": "No balance"}},
            "recipients": [{"type": "sms", "value": "+374", "name": "Ann"}, {"type": "email", "value": "a@b.am"}]})");
        RunResultView view(AgentRun::fromJson(run));
        QCOMPARE(view.findChild<QLabel *>(u"runErrorText"_s)->text(), u"Half sent"_s);
        QCOMPARE(view.findChild<QLabel *>(u"runSubjectText"_s)->text(), u"The day"_s);
        auto *preview = view.findChild<WebPreview *>(u"runEmailPreview"_s);
        QVERIFY(preview);
        // The email holds nothing but a style block, and its CSS must not turn up as readable
        // fallback text.
        QVERIFY(preview->params().fallbackText.isEmpty());
        QVERIFY(!preview->params().javaScript);
        QVERIFY(preview->params().remoteOnRequest);
        QCOMPARE(view.findChild<QWidget *>(u"runEmailBox"_s)->height(), 420);
        // The length counts UTF-16 units: two letters and a space make 3, and the emoji takes 2,
        // which gives 5.
        QCOMPARE(view.findChild<QLabel *>(u"runSmsLength"_s)->text(), u"5 "_s + i18n::tr("ag.chars"));
        QStringList lines;
        QStringList sheets;
        // Both lists are filled in the same pass, so sheets[1] is the style of lines[1].
        for (QLabel *line : view.findChildren<QLabel *>(u"runDelivery"_s)) {
            lines << line->text();
            sheets << line->styleSheet();
        }
        QCOMPARE(lines, (QStringList{u"EMAIL: "_s + i18n::tr("ag.queued") + u": 3 · job #17"_s, u"SMS: No balance"_s}));
        // Only the failed SMS line is coloured; the queued email keeps the default look.
        QVERIFY(sheets[0].isEmpty());
        QVERIFY(sheets[1].contains(u"#b91c1c"_s, Qt::CaseInsensitive));
        QStringList facts;
        for (QWidget *fact : view.findChildren<QWidget *>(u"runFact"_s))
            facts << fact->accessibleName();
        // The summary's facts come first, then the recipients. A nested object is written out as
        // its keys and values, showroom_visits appears under its raw key, and a recipient without
        // a name shows only the address.
        QCOMPARE(facts, (QStringList{i18n::tr("ag.src.orders_summary") + u" — count: 14"_s,
                                     u"showroom_visits — 3"_s, u"+374 (Ann)"_s, u"a@b.am"_s}));
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
KELO_TEST_MAIN(TestAgentRuns)
#include "test_agent_runs.moc"
