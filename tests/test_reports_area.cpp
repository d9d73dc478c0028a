// The reports area objects without a window: the rows, runs, schedules and
// AI turns read from replies; one report's loads and runs, the newest winning;
// the list's delete; and the schedules' users, reloads and refusals.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "report_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/reports/ai_chat.h"
#include "areas/reports/report_schedules_area.h"
#include "areas/reports/reports_area.h"

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::reports;

namespace {

// The labels of the blocks of the area's last run, or "-" before any.
QString shownBlocks(const ReportArea &area)
{
    // Without this case an area that has not run yet would read like a run with no blocks, as both
    // would join to an empty text. The race tests below record this text at each change, so the
    // two must stay apart.
    if (!area.lastRun())
        return u"-"_s;
    QStringList labels;
    for (const ReportBlock &block : area.lastRun()->blocks)
        labels.append(block.label);
    return labels.join(u'+');
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not once per class. The request counts
// below rely on that: the first row of failuresShowTheirText() ends with one run asked for, and
// the second still expects to count exactly one of its own. Tests that talk to the server sign in
// first, script the replies, and only then build the area and wait for it.
class TestReportsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void rowsRead()
    {
        // The fixture's first row has its fields filled in, the second leaves some out and so
        // shows the defaults.
        const Json list = rows();
        const ReportRow full = ReportRow::fromJson(list.at(0));
        QCOMPARE(full.id, 9);
        QCOMPARE(full.name, u"Sales"_s);
        QCOMPARE(full.creator, u"Ann Bee"_s);
        QCOMPARE(full.status, u"active"_s);
        QCOMPARE(full.blockCount, 3);
        QCOMPARE(full.scheduleCount, 2);
        const ReportRow bare = ReportRow::fromJson(list.at(1));
        QCOMPARE(bare.status, u"draft"_s);
        QCOMPARE(bare.creator, QString());
        // A count sent as text is read as a number, so "4" becomes 4. A null status counts as
        // missing and falls back to the same draft.
        QCOMPARE(ReportRow::fromJson(test::j(R"({"block_count": "4", "status": null})")).blockCount, 4);
        QCOMPARE(ReportRow::fromJson(test::j(R"({"status": null})")).status, u"draft"_s);
    }

    void runsRead_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<qint64>("ms");
        // Entries of "blocks" that are no objects are skipped without failing the run: of {A}, 3,
        // {B} two blocks remain.
        QTest::newRow("objects only") << R"({"blocks": [{"label": "A"}, 3, {"label": "B"}], "duration_ms": 12})"_ba << 2
                                      << qint64(12);
        // A "blocks" that is not a list counts as no blocks, and a missing duration reads as 0.
        QTest::newRow("no list") << R"({"blocks": "none"})"_ba << 0 << qint64(0);
        QTest::newRow("time as text") << R"({"duration_ms": "40"})"_ba << 0 << qint64(40);
        // A reply of the wrong shape gives an empty run, so callers get no failure from the
        // reading itself.
        QTest::newRow("no object") << "[1]"_ba << 0 << qint64(0);
    }
    void runsRead()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, blocks);
        QFETCH(qint64, ms);
        const ReportRun run = ReportRun::fromJson(test::j(data));
        QCOMPARE(run.blocks.size(), blocks);
        QCOMPARE(run.durationMs, ms);
    }

    void recipientsRead_data()
    {
        QTest::addColumn<QByteArray>("schedule");
        QTest::addColumn<QList<qint64>>("ids");
        // The ids may come as a JSON list inside a text, which has to be parsed a second time:
        // "[3, 5]" gives 3 and 5. The blank and broken texts below end as an empty list.
        QTest::newRow("text holding a list") << R"({"recipient_user_ids": "[3, 5]"})"_ba << QList<qint64>{3, 5};
        QTest::newRow("empty text") << R"({"recipient_user_ids": ""})"_ba << QList<qint64>{};
        QTest::newRow("blank text") << R"({"recipient_user_ids": "  "})"_ba << QList<qint64>{};
        QTest::newRow("text that is no JSON") << R"({"recipient_user_ids": "x"})"_ba << QList<qint64>{};
        // A lone number is not taken for a list of one id, so 7 gives no recipients.
        QTest::newRow("a number") << R"({"recipient_user_ids": 7})"_ba << QList<qint64>{};
        // Inside a list no entry is dropped. The text "7" is read as 7, 7.9 loses its fraction and
        // "x" becomes 0, so repeated ids and a 0 can remain.
        QTest::newRow("mixed list") << R"({"recipient_user_ids": ["7", 7.9, "x"]})"_ba << QList<qint64>{7, 7, 0};
        QTest::newRow("missing") << "{}"_ba << QList<qint64>{};
    }
    void recipientsRead()
    {
        QFETCH(QByteArray, schedule);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(ReportSchedule::fromJson(test::j(schedule)).recipients, ids);
    }

    void loadThenRun()
    {
        QVERIFY(signIn(u"manager"_s));
        // The hash holds an ampersand on purpose, for the check of the public link at the end.
        server->onJson(GET, kReport, report("h&1"));
        server->onJson(POST, kRun, run("Totals", 250));
        ReportArea area(9);
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.report()->name, u"Sales"_s);
        QCOMPARE(area.report()->accessHash, u"h&1"_s);
        // The test never calls run(): load() starts the run itself once the report is read. Its
        // end has to be polled for, because awaiting load() covers the detail only.
        QTRY_VERIFY(area.lastRun() && !area.isRunning());
        QCOMPARE(shownBlocks(area), u"Totals"_s);
        QCOMPARE(area.lastRun()->durationMs, 250);
        QVERIFY(area.ranAt());
        QCOMPARE(area.runsTaken(), quint64(1));
        QVERIFY(!area.error());
        // The ampersand must arrive as %26. Left as it is, it would end the parameter and the page
        // would get "h" in place of "h&1".
        QCOMPARE(reports_area::publicLink(area.report()->accessHash), server->origin() + u"/report?accesscode=h%261"_s);
    }

    void failuresShowTheirText_data()
    {
        QTest::addColumn<bool>("detailFails");
        QTest::newRow("the report") << true;
        QTest::newRow("its run") << false;
    }
    void failuresShowTheirText()
    {
        QFETCH(bool, detailFails);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kReport, detailFails ? test::failure("Not found") : report(), detailFails ? 404 : 200);
        // When the detail is refused no run reply is scripted yet, since load() must not ask for
        // one.
        if (!detailFails)
            server->onJson(POST, kRun, test::failure("Query timed out"), 500);
        ReportArea area(9);
        // The load completes even when the server answers 404 or 500. The refusal is found in
        // area.error(), not in the outcome awaited here.
        QVERIFY(test::await(area.load()).ok());
        QTRY_VERIFY(area.error() && !area.isRunning());
        QCOMPARE(*area.error(), detailFails ? u"Not found"_s : u"Query timed out"_s);
        QVERIFY(!area.lastRun());
        // The requests are counted only after the traffic has settled, or a run asked for late
        // would go unnoticed.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kRun).size(), detailFails ? 0 : 1);   // nothing runs for a report not shown
        // A run again clears the failure while it runs and shows its cards.
        server->onJson(POST, kRun, run("Back again", 90));
        // In the first row the report was never read, yet run() still works, so a run asked for
        // directly does not depend on a loaded detail.
        QVERIFY(test::await(area.run()).ok());
        QVERIFY(!area.error());
        QCOMPARE(shownBlocks(area), u"Back again"_s);
    }

    // A run overtaken by a later one (the reload after an AI edit) never
    // shows its cards, at no change the area tells.
    void theNewestRunWins()
    {
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kReport, report());
        ReportArea area(9);
        QStringList shown;
        // The text is recorded at each change, so cards shown for a moment and then replaced are
        // caught too. The final state alone would not reveal them.
        connect(&area, &ReportArea::changed, &area, [&area, &shown] { shown.append(shownBlocks(area)); });
        // A held reply stays at the server until release() lets it go, which makes the two runs
        // overlap in a known order.
        server->on(POST, kRun, test::ScriptedReply::json(run("Before the edit", 500)).held());
        auto first = area.run();
        // The first request has to reach the server before the reply is scripted anew, or it could
        // be answered with the cards meant for the second.
        QVERIFY(server->waitForHeld(1));
        server->on(POST, kRun, test::ScriptedReply::json(run("After the edit", 120)).held());
        auto reload = area.load();
        // load() ends while its run is still held, which proves that it does not wait for the run.
        // The area then still counts as running.
        QVERIFY(test::await(std::move(reload)).ok());
        QVERIFY(area.isRunning());
        QVERIFY(server->release(POST, kRun));   // the overtaken run's answer lands first
        // With the first answer gone, one held request must be left: the run started by the
        // reload.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kRun));
        // The overtaken run() still completes normally. Only its answer is dropped.
        QVERIFY(test::await(std::move(first)).ok());
        QTRY_VERIFY(!area.isRunning());
        QCOMPARE(shownBlocks(area), u"After the edit"_s);
        QCOMPARE(area.lastRun()->durationMs, 120);
        QVERIFY2(!shown.contains(u"Before the edit"_s), qPrintable(shown.join(u',')));
        // Two runs were answered but one was shown, and the count follows the runs shown.
        QCOMPARE(area.runsTaken(), quint64(1));
    }

    // The same race for the report itself: two loads overlap, the older answer lands first, and
    // its name must not appear at any change.
    void theLatestDetailWins()
    {
        QVERIFY(signIn(u"manager"_s));
        // A detail that is shown starts a run, so that request needs a reply as well.
        server->onJson(POST, kRun, run("Totals", 1));
        ReportArea area(9);
        QStringList shown;
        connect(&area, &ReportArea::changed, &area, [&area, &shown] {
            // A change may be told before any report is there, and reading the name then would
            // access an empty optional.
            if (area.report())
                shown.append(area.report()->name);
        });
        // The two replies differ in the name only, so the name tells which answer was shown.
        Json old = report();
        old["data"]["name"] = "Old";
        server->on(GET, kReport, test::ScriptedReply::json(old).held());
        auto first = area.load();
        QVERIFY(server->waitForHeld(1));
        server->on(GET, kReport, test::ScriptedReply::json(report()).held());
        auto second = area.load();
        QVERIFY(server->release(GET, kReport));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kReport));
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(area.report()->name, u"Sales"_s);
        QVERIFY2(!shown.contains(u"Old"_s), qPrintable(shown.join(u',')));
        // The run started by the shown report may still be under way, so the test lets it settle
        // before the area goes out of scope.
        QVERIFY(taken->waitForIdle());
    }

    void deletingFromTheList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        // The number of times the list is read in all: once at the start, and once more after a
        // delete that succeeded.
        QTest::addColumn<int>("lists");
        QTest::newRow("deleted") << 200 << QString() << 2;
        QTest::newRow("refused") << 409 << u"Report is scheduled"_s << 1;
    }
    void deletingFromTheList()
    {
        QFETCH(int, status);
        QFETCH(QString, refusal);
        QFETCH(int, lists);
        QVERIFY(signIn(u"manager"_s));
        // Both readings get the same two rows, so the count of rows at the end is 2 whether or not
        // the delete was taken.
        server->onJson(GET, kList, test::envelope(rows()));
        server->onJson(DELETE, u"/api/v1/reports/10"_s,
                       status == 200 ? test::envelope(Json()) : test::failure("Report is scheduled"), status);
        ReportsArea area;
        area.reload();
        QTRY_COMPARE(area.reports().size(), 2);
        QCOMPARE(lastRequest(GET, kList)->rawQuery, QString());
        const auto outcome = test::await(area.remove(10));
        QVERIFY(outcome.ok());
        // There are two layers: the outcome tells that the call finished, and its value holds the
        // server's refusal, or nothing when the report was deleted.
        const std::optional<QString> answer = *outcome.value;
        QCOMPARE(answer.value_or(QString()), refusal);
        // This waits for the expected count, and the same check is repeated once idle to catch a
        // reading too many. In the refused row the count is 1 from the start, so only the later
        // check could notice a needless reload.
        QTRY_COMPARE(requests(GET, kList).size(), lists);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kList).size(), lists);
        QCOMPARE(area.reports().size(), 2);   // a quiet reload keeps the rows in view
    }

    void schedulesAndTheirUsers()
    {
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kUsers, test::envelope(users()));
        server->onJson(GET, kSchedules, test::envelope(schedules()));
        ReportSchedulesArea area(12);
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.users().size(), 3);
        QCOMPARE(area.users().at(2).id, 8);
        QCOMPARE(area.schedules()->size(), 2);
        // The recipients keep the order the server sent and are not sorted.
        QCOMPARE(area.schedules()->at(0).recipients, (QList<qint64>{3, 9, 5}));
        QVERIFY(area.schedules()->at(0).active);
        QVERIFY(!area.schedules()->at(1).active);
        QCOMPARE(area.schedules()->at(1).dayOfMonth, 1);
        QVERIFY(!area.loadError());
    }

    // When the users' own request fails, the area falls back on the list that came with the
    // sign-in. The load still ends well and the failure of that request is not passed on.
    void usersFromTheSignIn()
    {
        QVERIFY(signIn(u"manager"_s, {}, test::j(R"({"users": [{"id": 21, "email": "boss@shop.am", "first_name": "Aram", "last_name": "Ghukasyan"}]})")));
        server->onJson(GET, kUsers, test::failure("down"), 500);
        server->onJson(GET, kSchedules, test::envelope(Json::array()));
        ReportSchedulesArea area(12);
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.users().size(), 1);
        QCOMPARE(area.users().front().id, 21);
        QCOMPARE(area.users().front().firstName, u"Aram"_s);
        QCOMPARE(area.users().front().email, u"boss@shop.am"_s);
    }

    // Only a first load that failed leaves its text; a refused reload keeps
    // the schedules read and tells the refusal once.
    void refusedLoads()
    {
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kUsers, test::envelope(users()));
        server->onJson(GET, kSchedules, test::failure("Report is locked"), 423);
        ReportSchedulesArea area(12);
        QStringList told;
        connect(&area, &ReportSchedulesArea::reloadRefused, &area, [&told](const QString &text) { told.append(text); });
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.loadError(), std::optional<QString>(u"Report is locked"_s));
        // Nothing at all, rather than an empty list, so "not read" stays distinct from a report
        // without schedules.
        QVERIFY(!area.schedules());
        QVERIFY(told.isEmpty());
        server->onJson(GET, kSchedules, test::envelope(schedules()));
        QVERIFY(test::await(area.load()).ok());
        // A load that succeeds clears the text left by the failed one.
        QVERIFY(!area.loadError());
        QCOMPARE(area.schedules()->size(), 2);
        server->onJson(GET, kSchedules, test::failure("Report is locked"), 423);
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.schedules()->size(), 2);
        // With schedules in hand the refusal goes out through reloadRefused alone, so a view that
        // shows loadError keeps its list.
        QVERIFY(!area.loadError());
        QCOMPARE(told, QStringList{u"Report is locked"_s});
    }

    void changesOfSchedules_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::newRow("add") << u"add"_s << 200;
        QTest::newRow("add refused") << u"add"_s << 422;
        QTest::newRow("delete") << u"delete"_s << 200;
        QTest::newRow("delete refused") << u"delete"_s << 409;
    }
    void changesOfSchedules()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kUsers, test::envelope(users()));
        server->onJson(GET, kSchedules, test::envelope(schedules()));
        const bool refused = status != 200;
        const QString method = change == u"add" ? POST : DELETE;
        // A new schedule is posted to the list's path, while a delete addresses one schedule by
        // its id, here 4.
        const QString path = change == u"add" ? kSchedules : kSchedules + u"/4"_s;
        server->onJson(method, path, refused ? test::failure("Not allowed") : test::envelope(Json()), status);
        ReportSchedulesArea area(12);
        QVERIFY(test::await(area.load()).ok());
        ReportScheduleInput input;
        input.frequency = u"daily"_s;
        input.recipients = {3};
        // The input plays a part for "add" only. Both calls end in the same optional refusal text,
        // so one set of checks serves all four rows.
        const auto outcome = change == u"add" ? test::await(area.create(input)) : test::await(area.remove(4));
        QVERIFY(outcome.ok());
        const std::optional<QString> answer = *outcome.value;
        QCOMPARE(answer.value_or(QString()), refused ? u"Not allowed"_s : QString());
        if (!refused)
            QTRY_COMPARE(requests(GET, kSchedules).size(), 2);   // read again once taken
        QVERIFY(taken->waitForIdle());
        // A refused change leaves the one reading of the load. The count is taken after the
        // traffic has settled, so a second reload would show as well.
        QCOMPARE(requests(GET, kSchedules).size(), refused ? 1 : 2);
    }

    void aiTurns_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QStringList>("turns");
        // Entries that are no objects are skipped, as with the blocks of a run.
        QTest::newRow("turns") << R"([{"role": "user", "content": "More"}, 3, {"role": "assistant", "content": "Done"}])"_ba
                               << QStringList{u"user:More"_s, u"assistant:Done"_s};
        // A turn without a role counts as the user's, and a number as content is turned into text:
        // 5 becomes "5".
        QTest::newRow("no role") << R"([{"content": 5}])"_ba << QStringList{u"user:5"_s};
        // A body that is no list is still a good reply, just one without turns.
        QTest::newRow("no list") << R"({"role": "user"})"_ba << QStringList{};
    }
    void aiTurns()
    {
        QFETCH(QByteArray, history);
        QFETCH(QStringList, turns);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, u"/api/v1/reports/9/ai-history"_s, test::envelope(test::j(history)));
        // The path is given without the /api/v1 under which the server is scripted; the client
        // puts it in front.
        const auto outcome = test::await(ai_chat::history(u"/reports/9/ai-history"_s));
        // The first ok() is for the wait, the second for the reply it brought.
        QVERIFY(outcome.ok() && outcome.value->ok());
        const Fetched<QList<AiTurn>> &read = *outcome.value;
        QStringList shown;
        for (const AiTurn &turn : read.value)
            shown.append(turn.role + u':' + turn.content);
        QCOMPARE(shown, turns);
    }
};

KELO_TEST_MAIN(TestReportsArea)
#include "test_reports_area.moc"
