// The telephony area objects without a window: the call log's loads (what
// they ask by permission and filter, endless paging, the latest reply
// winning, the reload rules of live events), one call's detail and changes,
// the PBX accounts with their rules and numbers, and the live calls of the
// pop-up (which events count, merging, leaving, saving a comment).
#include "await.h"
#include "call_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/calls/call_area.h"
#include "areas/calls/calls_area.h"
#include "areas/calls/live_calls_area.h"
#include "areas/calls/pbx_area.h"
#include "services/sse_decoder.h"
#include "utils/json_metatype.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::calls;

// Matches the id 5 that the single-call and comment tests put into their calls; a call with
// another id would ask for a path that no route answers.
const QString kCall = u"/api/v1/calls/5"_s;

QList<qint64> idsOf(const QList<CallItem> &calls)
{
    QList<qint64> ids;
    for (const CallItem &call : calls)
        ids.append(call.id);
    return ids;
}

SseEvent liveEvent(const char *name, const char *data) { return SseEvent{QString::fromLatin1(name), test::j(data)}; }

} // namespace

// The tests of the log share calls_, made by start(); the other tests build their area on the
// stack. Sign-in and routes come before start(): what it asks for depends on the permissions held,
// and it waits for a first page and totals from the server.
class TestCallsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<CallsArea> calls_;

    // The list, the totals and the stream; `rows` on the server, paged by the request.
    void routes(const QList<Json> &rows = callRows(3), bool stats = true)
    {
        // One route serves each page: pageOf() cuts out the part that the request asks for. The
        // rows are captured by value because the route runs after routes() has returned and its
        // argument is gone.
        server->respond(GET, kCalls, [rows](const test::RecordedRequest &r) { return test::ScriptedReply::json(test::pageOf(rows, r)); });
        if (stats)
            server->onJson(GET, kStats, test::envelope(test::j(R"({"total": 12, "missed": 3, "completed": 8, "avg_seconds": 61})")));
        server->onJson(GET, kAccounts, test::envelope(test::j(R"([{"id": 1, "account_label": "VIVA Main"}, 5])")));
        server->onStream(GET, kStream);
    }

    // A started log whose first page and totals are in.
    void start(CallsTimings timings = {})
    {
        calls_ = std::make_unique<CallsArea>(nullptr, timings);
        calls_->start();
        QTRY_VERIFY(!calls_->isLoading());
        QTRY_VERIFY(calls_->stats().has_value());
    }

    int count(const QString &path) const { return int(requests(GET, path).size()); }

    QStringList pagesAsked() const { return test::calls::pagesAsked(*server); }

private Q_SLOTS:
    void init() { startClient(); }

    void cleanup()
    {
        // The area goes before the client it loads through, so that no reply or stream event
        // reaches it while the client is taken down.
        calls_.reset();
        endClient();
    }

    // ---- The call log ----------------------------------------------------------------------

    void startAsksByPermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<bool>("stream");
        // The list and the totals are asked for in all three rows; the rest depends on the rights.
        // The live stream comes with the right to view calls, own or all, and the accounts with
        // the rights of the third row.
        QTest::newRow("no rights") << QStringList{} << false << false;
        QTest::newRow("own calls") << QStringList{u"calls.view_own"_s} << false << true;
        QTest::newRow("all calls and integrations") << QStringList{u"calls.view_all"_s, u"integrations.manage"_s} << true << true;
    }
    void startAsksByPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, accounts);
        QFETCH(bool, stream);
        QVERIFY(signIn(u"staff"_s, permissions));
        routes();
        start();
        QCOMPARE(test::queryItemsOf(requests(GET, kCalls).first()), (QStringList{u"page=1"_s, u"limit=25"_s}));
        QCOMPARE(count(kStats), 1);
        // The accounts and the stream are asked for with the list, in the same turn.
        if (accounts)
            QTRY_COMPARE(calls_->pbxAccounts().size(), 1);   // only objects are taken
        QCOMPARE(count(kAccounts), accounts ? 1 : 0);
        QCOMPARE(calls_->hasLiveStream(), stream);
        if (stream)
            QVERIFY(server->waitForStreams(1));
        QCOMPARE(count(kStream), stream ? 1 : 0);
        QCOMPARE(calls_->calls().size(), 3);
    }

    // The first load counts as one, and the search and the filters each reload both list and
    // totals, which makes three. The totals follow the dates and the operator; search, status and
    // direction narrow the list alone.
    void filtersReachTheStatsButTheDirectionDoesNot()
    {
        QVERIFY(signIn(u"staff"_s, kViewAll));
        routes();
        start();
        calls_->setSearch(u"  anna "_s);
        calls_->applyFilters({{u"status"_s, u"missed"_s}, {u"user_id"_s, u"7"_s}, {u"date_from"_s, u"2026-12-01"_s},
                              {u"date_to"_s, u"2026-12-15"_s}});
        QTRY_COMPARE(count(kStats), 3);
        QTRY_COMPARE(count(kCalls), 3);
        // The search is sent without its outer blanks, and the items have a fixed order: the dates
        // come before the status here although the filters were given the other way round.
        QCOMPARE(test::queryItemsOf(requests(GET, kCalls).last()),
                 (QStringList{u"page=1"_s, u"limit=25"_s, u"search=anna"_s, u"date_from=2026-12-01"_s, u"date_to=2026-12-15"_s,
                              u"status=missed"_s, u"user_id=7"_s}));
        QCOMPARE(test::queryItemsOf(requests(GET, kStats).last()),
                 (QStringList{u"date_from=2026-12-01"_s, u"date_to=2026-12-15"_s, u"user_id=7"_s}));
        QVERIFY(taken->waitFor(GET, kCalls, 3));

        calls_->setDirection(u"outbound"_s);
        QVERIFY(taken->waitFor(GET, kCalls, 4));
        QVERIFY(test::queryItemsOf(requests(GET, kCalls).last()).contains(u"direction=outbound"_s));
        // The totals would have been asked for in the same turn as the list.
        QCOMPARE(count(kStats), 3);
    }

    void endlessPaging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("more");   // after page 2
        QTest::newRow("page 2 of 3") << 60 << true;
        QTest::newRow("page 2 of 2") << 40 << false;
    }
    // fetch(false) asks for the page after the last one loaded, and fetch(true) starts again at
    // page 1. 25 rows make a page, so (60 + 24) / 25 gives 3 pages and (40 + 24) / 25 gives 2.
    void endlessPaging()
    {
        QFETCH(int, rows);
        QFETCH(bool, more);
        QVERIFY(signIn(u"staff"_s));
        routes(callRows(rows));
        start();
        QCOMPARE(calls_->pages(), (rows + 24) / 25);
        QVERIFY(calls_->list().hasMore());
        calls_->fetch(false);
        // A second ask while the page loads is not another request.
        calls_->fetch(false);
        QTRY_COMPARE(calls_->page(), 2);
        QTRY_VERIFY(!calls_->isLoading());
        QCOMPARE(pagesAsked(), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(calls_->calls().size(), qMin(rows, 50));
        // The ids run from 1 upwards, so the last id equals the number of rows when page 2 was
        // appended once and without a gap: 50 of the 60 rows, or all 40.
        QCOMPARE(calls_->calls().last().id, qMin(rows, 50));
        QCOMPARE(calls_->list().hasMore(), more);
        // A first page starts the list over.
        calls_->fetch(true);
        QVERIFY(taken->waitFor(GET, kCalls, 3));
        QTRY_VERIFY(!calls_->isLoading());
        QCOMPARE(calls_->calls().size(), 25);
    }

    // A failed page leaves the log able to go on: the rows stay and the page does not advance, so
    // the same fetch(false) asks for page 2 again, and its success clears the error.
    void aFailedNextPageKeepsTheRows()
    {
        QVERIFY(signIn(u"staff"_s));
        server->respond(GET, kCalls, secondPageFailsOnce(callRows(60)));
        server->onJson(GET, kStats, test::envelope(Json::object()));
        start();
        calls_->fetch(false);
        QTRY_COMPARE(calls_->error(), std::optional<QString>(u"Server is busy"_s));
        QTRY_VERIFY(!calls_->isLoading());
        QCOMPARE(calls_->calls().size(), 25);
        QVERIFY(calls_->list().hasMore());
        calls_->fetch(false);
        QTRY_COMPARE(calls_->calls().size(), 50);
        QCOMPARE(pagesAsked(), (QStringList{u"1"_s, u"2"_s, u"2"_s}));
        QVERIFY(!calls_->error());
    }

    // A direction or filter during a page load supersedes it: the reply in
    // flight is dropped and the new load runs after it.
    void aResetDuringALoadSupersedesIt()
    {
        QVERIFY(signIn(u"staff"_s, kViewAll));
        routes();
        start();
        // From here on the replies must be held and differ by direction, so the routes of the
        // first load are dropped. The totals are scripted again below because their route goes
        // too.
        server->clearRoutes();
        server->respond(GET, kCalls, [](const test::RecordedRequest &r) {
            const bool outbound = r.queryValue(u"direction"_s) == u"outbound"_s;
            // The ids tell which request a page belongs to: 1 and 2 come back without a direction,
            // 77 for outbound.
            const Json rows = test::arrayOf(outbound ? QList<Json>{callRow(77)} : QList<Json>{callRow(1), callRow(2)});
            return test::ScriptedReply::json(test::pageReply(rows, 1, 1, 1)).held();
        });
        server->onJson(GET, kStats, test::envelope(Json::object()));
        // What the views are shown, at every change.
        QList<QList<qint64>> seen;
        connect(calls_.get(), &CallsArea::changed, this, [this, &seen] { seen.append(idsOf(calls_->calls())); });
        calls_->refreshAll();
        QVERIFY(server->waitForHeld(1));
        calls_->setDirection(u"outbound"_s);
        QVERIFY(server->release(GET, kCalls));
        // The superseded reply lands and is dropped, never shown; the newer load follows.
        QVERIFY(taken->waitFor(GET, kCalls, 2));
        // The list is empty during the reload and stays so until the newer page lands. Rows 1 and
        // 2 must appear neither now nor at any change signalled since refreshAll().
        QVERIFY(calls_->calls().isEmpty());
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(ids.isEmpty(), "a superseded page was shown");
        // The second reply is held as well, which gives the checks above a moment in which the
        // superseded page has arrived and the newer one has not.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(requests(GET, kCalls).last().queryValue(u"direction"_s) == u"outbound"_s);
        QVERIFY(server->release(GET, kCalls));
        QTRY_VERIFY(!calls_->isLoading());
        QCOMPARE(idsOf(calls_->calls()), (QList<qint64>{77}));
    }

    // An event during a slow page load: its reload waits for that load, then runs.
    void aLiveEventDuringALoadReloadsAfterIt()
    {
        QVERIFY(signIn(u"staff"_s, kViewAll));
        routes();
        CallsTimings quick;
        quick.live = std::chrono::milliseconds(50);
        start(quick);
        QVERIFY(server->waitForStreams(1));
        server->clearRoutes();
        int asked = 0;
        server->respond(GET, kCalls, [&asked](const test::RecordedRequest &) {
            // asked counts the requests made to this route, without the one from start(): the
            // first is refreshAll()'s and is held with rows 1 and 2, the next is answered at once
            // with row 77.
            const bool slow = ++asked == 1;
            const Json rows = test::arrayOf(slow ? QList<Json>{callRow(1), callRow(2)} : QList<Json>{callRow(77)});
            const test::ScriptedReply reply = test::ScriptedReply::json(test::pageReply(rows, 1, 1, 1));
            return slow ? reply.held() : reply;
        });
        server->onJson(GET, kStats, test::envelope(Json::object()));
        calls_->refreshAll();
        QVERIFY(server->waitForHeld(1));
        // Read after refreshAll(), so that its own request for totals is not taken for the one
        // that the event causes.
        const int statsBefore = count(kStats);
        server->streams().first()->sendEvent(u"call_new"_s, R"({"id": 77})");
        // The reload is asked for: its totals go at once, its page waits.
        QTRY_COMPARE(count(kStats), statsBefore + 1);
        // Two list requests so far: the first load and the held one. The event's reload becomes
        // the third once the held reply is released, and its row 77 replaces rows 1 and 2.
        QCOMPARE(count(kCalls), 2);
        QVERIFY(server->release(GET, kCalls));
        QTRY_COMPARE(count(kCalls), 3);
        QTRY_VERIFY(!calls_->isLoading());
        QCOMPARE(idsOf(calls_->calls()), (QList<qint64>{77}));
    }

    // Two events that count, with half a pause between them, lead to one reload. If the second did
    // not start the pause again, the reload would come half a pause after it, and the measured
    // time would fall short.
    void liveEventsReloadOnceAfterAPause()
    {
        QVERIFY(signIn(u"staff"_s, kViewAll));
        routes();
        const std::chrono::milliseconds pause = CallsTimings().live;
        start();
        QVERIFY(server->waitForStreams(1));
        test::EventStream *stream = server->streams().first();
        stream->sendEvent(u"call_new"_s, R"({"id": 9})");
        // Within the pause nothing reloads, and a later event starts it again.
        test::waitOut(pause / 2);
        QCOMPARE(count(kCalls), 1);
        QElapsedTimer clock;
        stream->sendEvent(u"ping"_s, "{}");
        stream->sendEvent(u"call_updated"_s, R"({"id": 9})");
        // The clock starts after the sends, so the measured time can be a little shorter than the
        // pause; the check below allows 50 ms for it.
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(count(kCalls), 2, 3000);
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= pause.count() - 50, qPrintable(QString::number(waited)));
        QTRY_COMPARE(count(kStats), 2);
        QVERIFY(taken->waitFor(GET, kCalls, 2));
        // Another whole pause goes by to show that the first event left no reload of its own
        // behind.
        test::waitPast(pause);
        QCOMPARE(count(kCalls), 2);
    }

    void onlyTheLatestTotalsApply()
    {
        QVERIFY(signIn(u"staff"_s, kViewAll));
        int asked = 0;
        // Each reply carries its own number as the total, so a total of 1, 2 or 3 tells which
        // request it answers. The second is held, which keeps it in flight while a newer ask
        // supersedes it.
        server->respond(GET, kStats, [&asked](const test::RecordedRequest &) {
            ++asked;
            Json stats = Json::object();
            stats["total"] = asked;
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(stats));
            return asked == 2 ? reply.held() : reply;
        });
        // The false keeps routes() from scripting its fixed totals over the numbered ones.
        routes(callRows(3), false);
        start();
        QCOMPARE(calls_->stats()->total, 1);
        // The totals the views are shown, at every change.
        QList<qint64> shown;
        connect(calls_.get(), &CallsArea::statsChanged, this, [this, &shown] { shown.append(calls_->stats()->total); });
        calls_->refreshAll();
        calls_->refreshAll();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kStats));
        QTRY_COMPARE(calls_->stats()->total, 3);
        // The second reply was superseded while it ran: it was never shown.
        QCOMPARE(shown, QList<qint64>{3});
        QCOMPARE(requests(GET, kStats).size(), 3);
    }

    void exportSendsTheFilters()
    {
        QVERIFY(signIn(u"staff"_s, {u"calls.export"_s}));
        routes();
        server->on(GET, kCalls + u"/export"_s, test::ScriptedReply::raw("id,phone\n1,+374\n", 200, "text/csv"));
        start();
        calls_->setDirection(u"inbound"_s);
        // The result has two layers: file.ok() says that the task came to its end, and
        // file.value->ok() that the download itself succeeded. The bytes must come through as the
        // server sent them.
        const test::Outcome<Fetched<RawDownload>> file = test::await(calls_->exportCsv());
        QVERIFY2(file.ok(), qPrintable(file.failure()));
        QVERIFY(file.value->ok());
        QCOMPARE(file.value->value.bytes, QByteArray("id,phone\n1,+374\n"));
        const test::RecordedRequest sent = requests(GET, kCalls + u"/export"_s).first();
        QCOMPARE(sent.queryValue(u"direction"_s), u"inbound"_s);
        QVERIFY(!sent.hasQuery(u"page"_s));
    }

    // ---- One call --------------------------------------------------------------------------

    void theAnalysisIsReadInItsForms_data()
    {
        QTest::addColumn<Json>("analysis");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("text");   // what shows when none is read
        // Entries of the wrong kind are treated differently by each list: the number 3 becomes the
        // topic "3", the action item "x" is dropped, and the item with a null title stays without
        // one. Three action items are therefore read as two.
        const Json object = test::j(R"({"sentiment": "positive", "sentiment_score": 0.8, "customer_satisfaction": 7,
            "topics": ["price", 3], "action_items": [{"title": "Call back", "priority": "high"}, "x", {"title": null}]})");
        QTest::newRow("object") << object << true << QString();
        // The object may also come packed in a string, and must then read exactly as it does
        // unpacked. What does not hold a filled object, such as {} or a list, is kept as its text.
        QTest::newRow("JSON text") << Json(object.dump()) << true << QString();
        QTest::newRow("plain text") << Json("Caller wants a quote") << false << u"Caller wants a quote"_s;
        QTest::newRow("empty object") << Json::object() << false << u"{}"_s;
        QTest::newRow("a list in a text") << Json("[1, 2]") << false << u"[1, 2]"_s;
        // Past the parser's depth limit a text is data, not a crash.
        const std::string deep = std::string(json::kMaxDepth + 10, '[') + std::string(json::kMaxDepth + 10, ']');
        QTest::newRow("nested too deep") << Json(deep) << false << QString::fromStdString(deep);
        QTest::newRow("none") << Json() << false << QString();
    }
    void theAnalysisIsReadInItsForms()
    {
        QFETCH(Json, analysis);
        QFETCH(bool, read);
        QFETCH(QString, text);
        Json detail = Json::object();
        detail["ai_analysis"] = analysis;
        const CallDetail parsed = CallDetail::fromJson(detail);
        QCOMPARE(parsed.analysis.has_value(), read);
        if (!read) {
            QCOMPARE(parsed.analysisText, text);
            return;
        }
        const CallAnalysis &ai = *parsed.analysis;
        QCOMPARE(ai.sentiment, u"positive"_s);
        QCOMPARE(ai.sentimentScore, std::optional<QString>(u"0.8"_s));
        QCOMPARE(ai.satisfaction, std::optional<QString>(u"7"_s));
        QCOMPARE(ai.topics, (QStringList{u"price"_s, u"3"_s}));
        QCOMPARE(ai.actionItems.size(), 2);
        QCOMPARE(ai.actionItems.first().title, std::optional<QString>(u"Call back"_s));
        QVERIFY(!ai.actionItems.last().title);
    }

    void aCallsChangesAndWhichReloadTheLog_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");   // empty: none
        QTest::addColumn<bool>("reloads");
        // The transcript goes out with its blanks and line break as typed, while the task's title,
        // given as " Call back ", is trimmed. An empty body in a row means that none is compared.
        QTest::newRow("transcript") << u"transcript"_s << PUT << kCall + u"/transcript"_s
                                    << QByteArray(R"({"transcript_text": "  Hello there \n"})") << true;
        QTest::newRow("reprocess") << u"reprocess"_s << POST << kCall + u"/reprocess"_s
                                   << QByteArray(R"({"steps": ["download", "transcribe"]})") << true;
        QTest::newRow("link") << u"link"_s << POST << kCall + u"/link-contact"_s << QByteArray(R"({"contact_id": 42})") << true;
        // The task is the one change here that sends no callChanged(); the other four send it once
        // each.
        QTest::newRow("task") << u"task"_s << POST << kCall + u"/create-task"_s
                              << QByteArray(R"({"title": "Call back", "description": "Oak", "priority": "high", "due_date": "2026-12-20"})")
                              << false;
        QTest::newRow("delete") << u"delete"_s << DELETE << kCall << QByteArray() << true;
    }
    void aCallsChangesAndWhichReloadTheLog()
    {
        QFETCH(QString, change);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, reloads);
        QVERIFY(signIn(u"staff"_s));
        server->onJson(method, path, test::envelope(Json::object()));
        CallArea call(CallItem::fromJson(test::j(R"({"id": 5})")));
        QSignalSpy changed(&call, &CallArea::callChanged);
        // The lambda picks the change and hands back that method's own task. It contains no
        // co_await or co_return and so is no coroutine itself: its captures are used up before the
        // task is awaited, and call outlives the await below.
        QCoro::Task<std::optional<QString>> task = [&]() -> QCoro::Task<std::optional<QString>> {
            if (change == u"transcript")
                return call.saveTranscript(u"  Hello there \n"_s);
            if (change == u"reprocess")
                return call.reprocess({u"download"_s, u"transcribe"_s});
            if (change == u"link")
                return call.linkContact(42);
            if (change == u"task")
                return call.createTask(CallTaskDraft{u" Call back "_s, u"Oak"_s, u"high"_s, QDate(2026, 12, 20)});
            return call.remove();
        }();
        const test::Outcome<std::optional<QString>> refusal = test::await(std::move(task));
        QVERIFY2(refusal.ok(), qPrintable(refusal.failure()));
        QVERIFY(!*refusal.value);
        QCOMPARE(requests(method, path).size(), 1);
        // The expected body is parsed and dumped like the one that was sent, so the spacing in the
        // table does not matter.
        if (!body.isEmpty())
            QCOMPARE(test::dumped(lastBody(method, path)), test::dumped(test::j(body)));
        QCOMPARE(changed.size(), reloads ? 1 : 0);
    }

    // The text of a refusal comes from the server's reply, for a change and for loading the detail
    // alike. callChanged() stays silent, since a refused change gives the log nothing new to load.
    void aRefusedChangeGivesItsTextAndReloadsNothing()
    {
        QVERIFY(signIn(u"staff"_s));
        server->onJson(DELETE, kCall, test::failure("Call is locked"), 423);
        server->onJson(GET, kCall, test::failure("Gone"), 404);
        CallArea call(CallItem::fromJson(test::j(R"({"id": 5})")));
        QSignalSpy changed(&call, &CallArea::callChanged);
        QCOMPARE(*test::await(call.remove()).value, std::optional<QString>(u"Call is locked"_s));
        QCOMPARE(*test::await(call.loadDetail()).value, std::optional<QString>(u"Gone"_s));
        QCOMPARE(changed.size(), 0);
    }

    // ---- PBX accounts ----------------------------------------------------------------------

    void bothListsLoadTogether()
    {
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        // With the accounts held back, a request for the rules can come only if the two loads run
        // side by side; one after the other would leave the rules unasked.
        server->on(GET, kAccounts, test::ScriptedReply::json(test::envelope(test::j(kAccountRows))).held());
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        PbxArea pbx;
        pbx.reload();
        // The rules are asked for while the accounts are still on their way.
        QVERIFY(server->waitForHeld(1));
        QTRY_COMPARE(requests(GET, kRules).size(), 1);
        QVERIFY(pbx.isLoading());
        server->releaseAll();
        QTRY_VERIFY(!pbx.isLoading());
        QCOMPARE(pbx.accounts().size(), 1);
        QCOMPARE(pbx.accounts().first().shownLabel(), u"VIVA Main"_s);
        QCOMPARE(pbx.rules().size(), 2);
        QCOMPARE(pbx.rules().last().pbxAccountId, std::optional<qint64>(9));
        // Only a text is a description the form sends back.
        QVERIFY(!pbx.rules().last().description);
    }

    void oneFailingListLeavesBothEmpty_data()
    {
        QTest::addColumn<bool>("accountsFail");
        QTest::newRow("accounts") << true;
        QTest::newRow("rules") << false;
    }
    // The two lists are taken together or not at all. Whichever of them fails, the reply of the
    // other is dropped too, and error() holds the server's text.
    void oneFailingListLeavesBothEmpty()
    {
        QFETCH(bool, accountsFail);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        oneListFails(*server, accountsFail);
        PbxArea pbx;
        QVERIFY(test::await(pbx.load()).ok());
        QCOMPARE(pbx.error(), std::optional<QString>(u"PBX service down"_s));
        QVERIFY(pbx.accounts().isEmpty());
        QVERIFY(pbx.rules().isEmpty());
    }

    void listsThatAreNoListsAreEmpty()
    {
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        // An object where a list is expected, and a success without data, both count as an empty
        // list and not as an error.
        server->onJson(GET, kAccounts, test::envelope(test::j(R"({"id": 1})")));
        server->onJson(GET, kRules, test::j(R"({"success": true})"));
        PbxArea pbx;
        QVERIFY(test::await(pbx.load()).ok());
        QVERIFY(!pbx.error());
        QVERIFY(pbx.accounts().isEmpty());
        QVERIFY(pbx.rules().isEmpty());
    }

    void deletesReloadOnlyOnceTaken_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<int>("status");
        QTest::newRow("account") << false << 200;
        QTest::newRow("rule") << true << 200;
        QTest::newRow("refused") << false << 409;
    }
    // A delete that is taken reloads both lists, which makes two requests for each with the first
    // load. The refused one leaves the accounts at a single request and returns the server's text.
    void deletesReloadOnlyOnceTaken()
    {
        QFETCH(bool, rule);
        QFETCH(int, status);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        const QString path = rule ? kRules + u"/3"_s : kAccounts + u"/1"_s;
        server->onJson(DELETE, path, status == 200 ? test::envelope(Json::object()) : test::failure("In use"), status);
        PbxArea pbx;
        QVERIFY(test::await(pbx.load()).ok());
        const std::optional<QString> refusal = *test::await(rule ? pbx.deleteRule(3) : pbx.deleteAccount(1)).value;
        QCOMPARE(refusal, status == 200 ? std::nullopt : std::optional<QString>(u"In use"_s));
        QCOMPARE(requests(DELETE, path).size(), 1);
        // The reload may still be about to start when the delete returns, so its request for the
        // rules is waited for before isLoading() is asked; otherwise the wait for its end could
        // pass before it began.
        if (status == 200)
            QTRY_COMPARE(requests(GET, kRules).size(), 2);
        QTRY_VERIFY(!pbx.isLoading());
        QCOMPARE(requests(GET, kAccounts).size(), status == 200 ? 2 : 1);
    }

    // The row from the list is the fallback: a good reply without data gives it back, here as VIVA
    // Main with no numbers. With data the reply wins, and an entry of its numbers that is no
    // object is dropped, leaving one of two.
    void anAccountIsReadWhole_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");   // empty: refused
        QTest::addColumn<int>("numbers");
        QTest::newRow("whole account") << QByteArray(R"({"success": true, "data": {"id": 1, "account_label": "VIVA Full",
            "numbers": [{"id": 11, "phone_number": "+37410999999"}, "x"]}})") << 200 << u"VIVA Full"_s << 1;
        QTest::newRow("no data: the row") << QByteArray(R"({"success": true})") << 200 << u"VIVA Main"_s << 0;
        QTest::newRow("failure") << QByteArray(R"({"success": false, "error": "Account locked"})") << 423 << QString() << 0;
    }
    void anAccountIsReadWhole()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(int, numbers);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        server->onJson(GET, kAccounts + u"/1"_s, test::j(reply), status);
        PbxArea pbx;
        const Fetched<PbxAccount> account = *test::await(pbx.loadAccount(PbxAccount::fromJson(test::j(kAccountRows)[0]))).value;
        QCOMPARE(account.failure, label.isEmpty() ? std::optional<QString>(u"Account locked"_s) : std::nullopt);
        if (!label.isEmpty()) {
            QCOMPARE(account.value.shownLabel(), label);
            QCOMPARE(account.value.numbers.size(), numbers);
        }
    }

    void aStoredSecretIsRegeneratedByTheServer_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("secret");
        QTest::newRow("top-level secret") << QByteArray(R"({"success": true, "webhook_secret": "00ff"})") << 200 << u"00ff"_s;
        QTest::newRow("inside data only") << QByteArray(R"({"success": true, "data": {"webhook_secret": "00ff"}})") << 200 << u"3f9c"_s;
        QTest::newRow("refused") << QByteArray(R"({"success": false, "error": "Not now"})") << 409 << u"3f9c"_s;
    }
    // The second argument of regenerateSecret() is the value held so far. It comes back unless the
    // reply carries a new one at its top level; one nested in data is not taken, and that case
    // still reports no failure.
    void aStoredSecretIsRegeneratedByTheServer()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, secret);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        server->onJson(POST, kAccounts + u"/1/regenerate-secret"_s, test::j(reply), status);
        PbxArea pbx;
        const Fetched<QString> made = *test::await(pbx.regenerateSecret(1, u"3f9c"_s)).value;
        QCOMPARE(made.value, secret);
        QCOMPARE(made.failure, status == 200 ? std::nullopt : std::optional<QString>(u"Not now"_s));
    }

    void anOperatorIsAttachedByPatchElsePut_data()
    {
        QTest::addColumn<int>("patchStatus");
        QTest::addColumn<int>("putStatus");
        QTest::addColumn<int>("puts");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("patch taken") << 200 << 200 << 0 << QString();
        QTest::newRow("patch refused: put") << 400 << 200 << 1 << QString();
        QTest::newRow("both refused") << 400 << 422 << 1 << u"No such user"_s;
    }
    // PATCH goes first, and a PUT to the same path follows if it is refused. With both refused,
    // the text of the PUT is the one returned, not the PATCH's own.
    void anOperatorIsAttachedByPatchElsePut()
    {
        QFETCH(int, patchStatus);
        QFETCH(int, putStatus);
        QFETCH(int, puts);
        QFETCH(QString, refusal);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        const QString path = kAccounts + u"/1/numbers/11"_s;
        server->onJson(PATCH, path, patchStatus == 200 ? test::envelope(Json::object()) : test::failure("Use PUT"), patchStatus);
        server->onJson(PUT, path, putStatus == 200 ? test::envelope(Json::object()) : test::failure("No such user"), putStatus);
        PbxArea pbx;
        const std::optional<QString> refused = *test::await(pbx.reassignNumber(1, 11, std::nullopt)).value;
        QCOMPARE(refused, refusal.isEmpty() ? std::nullopt : std::optional<QString>(refusal));
        // The missing operator is sent as an explicit null and not by leaving the key out.
        QCOMPARE(test::dumped(lastBody(PATCH, path)), u"{\"assigned_user_id\":null}"_s);
        QCOMPARE(requests(PUT, path).size(), puts);
    }

    // The name is looked for in steps: the names sent with the number, the e-mail sent with it,
    // the listed user's names, that user's e-mail, and last the bare id, as in User #9. Blanks are
    // trimmed and empty parts skipped, so " Lia " with an empty last name gives Lia. An id may
    // also be a text such as "8".
    void operatorNames_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("server's names") << QByteArray(R"({"assigned_user_id": 7, "assigned_user": {"first_name": " Lia ", "last_name": ""}})") << u"Lia"_s;
        QTest::newRow("server's e-mail") << QByteArray(R"({"assigned_user_id": 7, "assigned_user": {"email": "lia@shop.am"}})") << u"lia@shop.am"_s;
        QTest::newRow("a listed user") << QByteArray(R"({"assigned_user_id": 7})") << u"Ann Bee"_s;
        QTest::newRow("a listed user without names") << QByteArray(R"({"assigned_user_id": "8"})") << u"bo@shop.am"_s;
        QTest::newRow("an unknown user") << QByteArray(R"({"assigned_user_id": 9})") << u"User #9"_s;
        QTest::newRow("zero is nobody") << QByteArray(R"({"assigned_user_id": 0})") << QString();
        QTest::newRow("none") << QByteArray(R"({"assigned_user_id": null})") << QString();
    }
    void operatorNames()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, name);
        const QList<User> users = {User{7, u"ann@shop.am"_s, u"Ann"_s, u"Bee"_s, {}, {}, {}}, User{8, u"bo@shop.am"_s, {}, {}, {}, {}, {}}};
        QCOMPARE(PbxNumber::fromJson(test::j(number)).assignedName(users), name);
    }

    // ---- Live calls ------------------------------------------------------------------------

    void whichEventsHoldACall_data()
    {
        // A new call is held even when it was missed, as long as it has a usable id: 0, "x", a
        // missing id and data that is no object are passed over. An update brings in an unknown
        // call when it looks like one, here by its phone_from, and has not ended.
        QTest::addColumn<QList<QByteArray>>("steps");   // "name data"
        QTest::addColumn<QList<qint64>>("held");
        QTest::addColumn<bool>("live");
        QTest::newRow("new live call") << QList<QByteArray>{R"(call_new {"id": 5, "phone_from": "+1", "call_status": "ringing"})"}
                                       << QList<qint64>{5} << true;
        QTest::newRow("new missed call") << QList<QByteArray>{R"(call_new {"id": 5, "call_status": "missed"})"} << QList<qint64>{5} << false;
        QTest::newRow("update of an unknown ended call")
            << QList<QByteArray>{R"(call_updated {"id": 5, "phone_from": "+1", "call_status": "completed"})"} << QList<qint64>{} << false;
        QTest::newRow("implausible update") << QList<QByteArray>{R"(call_updated {"id": 5, "foo": 1})"} << QList<qint64>{} << false;
        QTest::newRow("plausible update") << QList<QByteArray>{R"(call_updated {"id": 5, "phone_from": "+1"})"} << QList<qint64>{5} << true;
        QTest::newRow("other names and bad ids")
            << QList<QByteArray>{R"(ping {"id": 5})", R"(call_new {"id": 0})", R"(call_new {"id": "x"})", "call_new {}", "call_new 5"}
            << QList<qint64>{} << false;
        // Call 1 ends as busy but keeps its place in the list, and anyLive() stays true through
        // calls 2 and 3.
        QTest::newRow("three calls, the last shown")
            << QList<QByteArray>{R"(call_new {"id": 1})", R"(call_new {"id": 2})", R"(call_new {"id": 3})", R"(call_updated {"id": 1, "call_status": "busy"})"}
            << QList<qint64>{1, 2, 3} << true;
    }
    void whichEventsHoldACall()
    {
        QFETCH(QList<QByteArray>, steps);
        QFETCH(QList<qint64>, held);
        QFETCH(bool, live);
        LiveCallsArea area;
        for (const QByteArray &step : steps) {
            // A step is cut at its first blank, so the blanks inside the JSON part stay where they
            // are.
            const qsizetype blank = step.indexOf(' ');
            area.onEvent(SseEvent{QString::fromLatin1(step.left(blank)), test::j(step.mid(blank + 1))});
        }
        QList<qint64> ids;
        for (const LiveCall &call : area.calls())
            ids.append(call.id);
        QCOMPARE(ids, held);
        QCOMPARE(area.anyLive(), live);
    }

    void laterEventsMergeTheirKeys()
    {
        LiveCallsArea area;
        // A contact_id of 0 is no contact, so the name X sent with it is not shown. The outbound
        // call shows phone_from while that is the one number it has, and switches to phone_to once
        // an update brings it.
        area.onEvent(liveEvent("call_new", R"({"id": 5, "direction": "outbound", "phone_from": "+37491", "contact_id": 0, "contact_name": "X"})"));
        QCOMPARE(area.calls().last().number, u"+37491"_s);
        QCOMPARE(area.calls().last().contactName, QString());
        area.onEvent(liveEvent("call_updated", R"({"id": 5, "contact_id": 3, "contact_name": " Ani ", "phone_to": "+37410"})"));
        const LiveCall call = area.calls().last();
        QCOMPARE(call.contactName, u"Ani"_s);
        QCOMPARE(call.number, u"+37410"_s);
        QCOMPARE(call.direction, u"outbound"_s);
    }

    // Minutes are not carried over into hours: 3725 seconds are 62 * 60 + 5 and read 62:05. An
    // ended call with a duration of 0 falls back to the time since its start, and a start of null
    // gives an empty text.
    void durations_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("shown");
        QTest::newRow("live, 75 s ago") << QByteArray(R"({"id": 1})") << u"01:15"_s;
        QTest::newRow("ended with a duration") << QByteArray(R"({"id": 1, "call_status": "completed", "call_duration_seconds": 3725})") << u"62:05"_s;
        QTest::newRow("ended without one") << QByteArray(R"({"id": 1, "call_status": "completed", "call_duration_seconds": 0})") << u"01:15"_s;
        QTest::newRow("no start") << QByteArray(R"({"id": 1, "started_at": null})") << QString();
    }
    void durations()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, shown);
        Json call = test::j(data);
        // The same now makes the start and is passed to elapsed(), so the result does not depend
        // on how long the test runs. The ISO text drops the milliseconds: the difference lies
        // between 75 and 76 seconds and reads 01:15.
        const QDateTime now = QDateTime::currentDateTime();
        // Tests for the key and not for its value, so that the row with an explicit null keeps it.
        if (!call.contains("started_at"))
            call["started_at"] = now.toUTC().addSecs(-75).toString(Qt::ISODate);
        QCOMPARE(LiveCall::fromJson(call).elapsed(now), shown);
    }

    void dismissedCallsStayAwayUntilForgotten()
    {
        LiveCallsArea area;
        // Goes one past the limit. Dismissing call kMaxDismissed + 1 pushes out the oldest entry,
        // call 1, so that one may appear again while call 2 is still kept away.
        for (int id = 1; id <= LiveCallsArea::kMaxDismissed + 1; ++id) {
            Json data = Json::object();
            data["id"] = id;
            area.onEvent(SseEvent{u"call_new"_s, data});
            area.dismiss(id);
        }
        QCOMPARE(area.count(), 0);
        area.onEvent(liveEvent("call_new", R"({"id": 2})"));
        QCOMPARE(area.count(), 0);
        area.onEvent(liveEvent("call_new", R"({"id": 1})"));
        QCOMPARE(area.count(), 1);
    }

    // A call that has already ended when it arrives gets its leave planned at once. Leaving on its
    // own counts like a dismissal: the later call_new for the same id does not bring it back.
    void endedCallsLeaveOnTheirOwn()
    {
        LiveCallTimings quick;
        quick.dismiss = std::chrono::milliseconds(150);
        LiveCallsArea area(nullptr, quick);
        area.onEvent(liveEvent("call_new", R"({"id": 4, "call_status": "missed"})"));
        // Ringing again does not call off the leave the end planned.
        area.onEvent(liveEvent("call_updated", R"({"id": 4, "call_status": "ringing"})"));
        QCOMPARE(area.count(), 1);
        QTRY_COMPARE(area.count(), 0);
        area.onEvent(liveEvent("call_new", R"({"id": 4})"));
        QCOMPARE(area.count(), 0);
    }

    void aSavedCommentNamesTheContactThenTheCallLeaves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");   // 0: nothing is sent
        QTest::newRow("saved") << u"  Wants a quote "_s << 200;
        QTest::newRow("blank") << u"  "_s << 0;
        QTest::newRow("refused") << u"Note"_s << 422;
    }
    // The comment is sent without its outer blanks. A blank one sends nothing and returns no
    // refusal, yet the call does not count as saved. Unlike the saved call, the blank and refused
    // ones keep contact 0.
    void aSavedCommentNamesTheContactThenTheCallLeaves()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QVERIFY(signIn(u"staff"_s, {u"calls.comment"_s}));
        const QString path = kCall + u"/comment"_s;
        server->onJson(POST, path, status == 422 ? test::failure("Too long") : test::envelope(test::j(R"({"contact_id": 42})")),
                       status == 422 ? 422 : 200);
        LiveCallTimings quick;
        quick.afterSave = std::chrono::milliseconds(100);
        LiveCallsArea area(nullptr, quick);
        area.onEvent(liveEvent("call_new", R"({"id": 5, "phone_from": "+1"})"));
        const std::optional<QString> refusal = *test::await(area.saveComment(5, text)).value;
        QCOMPARE(refusal, status == 422 ? std::optional<QString>(u"Too long"_s) : std::nullopt);
        QCOMPARE(requests(POST, path).size(), status ? 1 : 0);
        QCOMPARE(area.isSaved(5), status == 200);
        QVERIFY(!area.isSaving(5));
        if (status != 200) {
            QCOMPARE(area.calls().last().contactId, 0);
            return;
        }
        QCOMPARE(test::dumped(lastBody(POST, path)), u"{\"comment\":\"Wants a quote\"}"_s);
        // The contact comes from the reply: its contact_id of 42 is put on the call, whose own
        // event named none.
        QCOMPARE(area.calls().last().contactId, 42);
        // The call leaves once afterSave, 100 ms here, has passed since the save, and then stays
        // away like a dismissed one.
        QTRY_COMPARE(area.count(), 0);
        area.onEvent(liveEvent("call_new", R"({"id": 5})"));
        QCOMPARE(area.count(), 0);
    }
};

KELO_TEST_MAIN(TestCallsArea)
#include "test_calls_area.moc"
