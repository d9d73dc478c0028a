// The bulk-send job areas without a window: a channel's page of jobs (its
// query, the counters in turn, both list shapes, the search over the page, the
// auto-refresh and its quiet reloads, the latest reply winning), and one job
// (its reloads while it runs, the recipients' latest reply, a failed reload,
// the resend's draft, and the changes with their outcome).
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "send_job_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/send_jobs/send_job_area.h"
#include "areas/send_jobs/send_jobs_area.h"
#include "i18n/i18n.h"
#include "utils/json_metatype.h"

#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace std::chrono_literals;

namespace {

// Needed where a test writes the path out itself; the others build theirs with jobPath().
const QString kApi = u"/api/v1"_s;

// Ids as text and in the order of the list, so that a whole page compares with one QStringList.
QStringList idsOf(const QList<SendJob> &jobs)
{
    QStringList ids;
    for (const SendJob &job : jobs)
        ids.append(QString::number(job.id));
    return ids;
}

// The path of job 9, the id given to every SendJobArea in these tests.
QString jobPath(JobKind kind) { return test::jobsPath(kind) + u"/9"_s; }

} // namespace

// Drives the two areas directly, with no window. The channel tests build jobs_, usually through
// serve() and start(); the single-job tests build job_ for id 9. Replies come from the fake
// server, either at once or held until the test releases them, which fixes the order in which
// loads overlap. Lists filled from the change signals record what a view would have been shown in
// between, not just the final state.
class TestSendJobsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<SendJobsArea> jobs_;
    // Rebuilt by each test that needs it and dropped in cleanup, since its timer and loads must
    // not reach into the next test.
    std::unique_ptr<SendJobArea> job_;
    std::shared_ptr<Json> rows_;

    // Signed in with the channel's right, the list and counts served from rows_.
    [[nodiscard]] bool serve(JobKind kind)
    {
        // Returns a bool for the caller's QVERIFY, which cannot stand in a function that returns a
        // value. It has to come before start(), whose requests need the sign-in and the route.
        if (!signIn(u"manager"_s, {test::managePerm(kind)}))
            return false;
        // The handler reads the rows through the shared pointer at each request, so a test can
        // change them between two loads; the tick test relies on this.
        server->respond(GET, test::jobsPath(kind), test::send_jobs::listAndCounts(rows_));
        return true;
    }

    // A started page whose first page and counters are in.
    [[nodiscard]] bool start(JobKind kind, std::chrono::milliseconds refresh = 60000ms)
    {
        // The default refresh of a minute is far beyond what a test waits, so no tick adds
        // requests unless the test passes a shorter time.
        jobs_ = std::make_unique<SendJobsArea>(kind, nullptr, refresh);
        jobs_->start();
        // The fifth counter is the last one asked for, so its value means the counters' run is
        // over. It must have one: a failed fifth count would let this wait run out.
        return QTest::qWaitFor([this] { return !jobs_->list().isLoading() && jobs_->counters()[4].has_value(); });
    }

    QList<test::RecordedRequest> listLoads(JobKind kind) const { return test::send_jobs::listLoads(*server, kind); }
    // The query of the last page load; none while none was sent.
    QStringList lastListQuery(JobKind kind) const
    {
        const QList<test::RecordedRequest> loads = listLoads(kind);
        // last() needs a list that is not empty, and the QTRY checks may call this right after
        // clearRequests(), before the next load has gone out.
        return loads.isEmpty() ? QStringList() : test::queryItemsOf(loads.last());
    }
    QStringList countStatuses(JobKind kind) const { return test::send_jobs::countStatuses(*server, kind); }

private Q_SLOTS:
    void init()
    {
        startClient();
        // Fresh rows for each test, since some tests replace the content.
        rows_ = std::make_shared<Json>(test::send_jobs::jobs());
    }

    void cleanup()
    {
        // The areas go before the client ends, so none of their timers or loads outlives it.
        job_.reset();
        jobs_.reset();
        endClient();
    }

    // ---- A channel's jobs -------------------------------------------------------------------

    void theCountersGoInTurnAndAStatusReloadsThePageOnly_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::newRow("email") << JobKind::email;
        QTest::newRow("sms") << JobKind::sms;
        QTest::newRow("viber") << JobKind::viber;
    }

    void theCountersGoInTurnAndAStatusReloadsThePageOnly()
    {
        QFETCH(JobKind, kind);
        QVERIFY(serve(kind));
        QVERIFY(start(kind));
        QCOMPARE(test::queryItemsOf(listLoads(kind).first()), (QStringList{u"page=1"_s, u"limit=20"_s}));
        // The five counters, one after another, in their order.
        QCOMPARE(countStatuses(kind), (QStringList{u"-"_s, u"pending"_s, u"processing"_s, u"completed"_s, u"failed"_s}));
        // The five numbers differ from one another, so a count stored at the wrong place would
        // show.
        QCOMPARE(jobs_->counters(), (QList<std::optional<qint64>>{10, 17, 20, 19, 16}));
        // The page's own total, from the list reply; it is independent of the first counter, which
        // the fixture answers with 10.
        QCOMPARE(jobs_->total(), qint64(45));
        QCOMPARE(jobs_->pages(), 3);

        server->clearRequests();
        jobs_->goToPage(9);   // past the last page: the last one
        QTRY_COMPARE(lastListQuery(kind), (QStringList{u"page=3"_s, u"limit=20"_s}));
        QTRY_VERIFY(!jobs_->isLoading());
        // Sent from page 3, so the request for page 1 shows that choosing a status also goes back
        // to the first page.
        jobs_->chooseStatus(u"failed"_s);
        QTRY_COMPARE(lastListQuery(kind), (QStringList{u"page=1"_s, u"limit=20"_s, u"status=failed"_s}));
        QTRY_VERIFY(!jobs_->isLoading());
        // The chosen status again clears the filter.
        jobs_->chooseStatus(u"failed"_s);
        QTRY_COMPARE(lastListQuery(kind), (QStringList{u"page=1"_s, u"limit=20"_s}));
        // That no count was sent can be told only once nothing is under way any more; before that,
        // one could still follow.
        QVERIFY(taken->waitForIdle());
        QVERIFY(countStatuses(kind).isEmpty());
        QVERIFY(!jobs_->statusFilter());
    }

    void listShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        // The third entry, 7, is not an object and is dropped, which leaves 2 rows. The total of
        // 42 still comes from the pagination and is not corrected by the rows.
        QTest::newRow("list with pagination")
            << QByteArray(R"({"success": true, "data": [{"id": 1}, {"id": 2}, 7], "pagination": {"total": 42, "pages": 3}})")
            << 2 << 42 << 3;
        QTest::newRow("object with jobs and pagination")
            << QByteArray(R"({"success": true, "data": {"jobs": [{"id": 1}, {"id": 2}], "pagination": {"total": 42, "pages": 3}}})")
            << 2 << 42 << 3;
        // Without pagination the rows on hand are taken for the whole: 2 rows give a total of 2
        // and 1 page.
        QTest::newRow("no pagination") << QByteArray(R"({"success": true, "data": [{"id": 1}, {"id": 2}]})") << 2 << 2 << 1;
        // A page count of 0 is raised to 1, so the page in view is always within range.
        QTest::newRow("pages of 0") << QByteArray(R"({"success": true, "data": [{"id": 1}], "pagination": {"total": 1, "pages": 0}})")
                                    << 1 << 1 << 1;
        // A pagination that is not an object is treated like a missing one.
        QTest::newRow("pagination without numbers")
            << QByteArray(R"({"success": true, "data": [{"id": 1}, {"id": 2}], "pagination": 5})") << 2 << 2 << 1;
        // Data of the wrong type gives an empty page and no error, since the reply itself reports
        // success.
        QTest::newRow("neither") << QByteArray(R"({"success": true, "data": "none"})") << 0 << 0 << 1;
    }

    void listShapes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, rows);
        QFETCH(int, total);
        QFETCH(int, pages);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, test::jobsPath(JobKind::email), test::j(reply));
        jobs_ = std::make_unique<SendJobsArea>(JobKind::email);
        jobs_->start();
        // Waits for all replies instead of using start(), whose condition also asks for a fifth
        // counter, and these replies are made for the list.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(int(jobs_->jobs().size()), rows);
        QCOMPARE(jobs_->total(), qint64(total));
        QCOMPARE(jobs_->pages(), pages);
        QVERIFY(!jobs_->error());
    }

    void aFailedCountIsUnknown()
    {
        QVERIFY(signIn(u"manager"_s));
        server->respond(GET, test::jobsPath(JobKind::sms), &test::send_jobs::twoCountsUnknown);
        // start() succeeds although two counts fail, because the run goes on past them to the
        // fifth.
        QVERIFY(start(JobKind::sms));
        // A failed count is nullopt and not 0, so a view can tell an unknown number from none.
        QCOMPARE(jobs_->counters(), (QList<std::optional<qint64>>{4, 4, std::nullopt, std::nullopt, 4}));
    }

    void autoRefreshWhileAJobRuns_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("armed");
        QTest::newRow("pending") << QByteArray("pending") << true;
        QTest::newRow("processing") << QByteArray("processing") << true;
        QTest::newRow("completed") << QByteArray("completed") << false;
        // A job without status does not arm the timer, although the table shows it as pending.
        QTest::newRow("no status") << QByteArray() << false;
    }

    void autoRefreshWhileAJobRuns()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, armed);
        *rows_ = test::send_jobs::withStatus(status.isEmpty() ? nullptr : status.constData());
        QVERIFY(serve(JobKind::email));
        QVERIFY(start(JobKind::email));
        // start() gives the area its long default period, so no tick can change the rows between
        // these checks.
        QCOMPARE(jobs_->refreshArmed(), armed);
        jobs_->setAutoRefresh(false);
        QVERIFY(!jobs_->refreshArmed());
        // The switch alone does not arm the timer: with a completed job it stays off after
        // switching on, because armed is false in that case.
        jobs_->setAutoRefresh(true);
        QCOMPARE(jobs_->refreshArmed(), armed);
    }

    void aTickReloadsTheCountersThenThePageQuietly()
    {
        // Short enough for a tick to come within the wait below, and the measure for the quiet
        // time at the end.
        constexpr std::chrono::milliseconds refresh = 40ms;
        *rows_ = test::send_jobs::withStatus("processing");
        QVERIFY(serve(JobKind::viber));
        QVERIFY(start(JobKind::viber, refresh));
        // What the views are shown at every change: the tick's load is never shown loading.
        QList<bool> loadingSeen;
        // Connected after the first load has ended, so that load, which may be shown loading, is
        // not recorded.
        connect(jobs_.get(), &SendJobsArea::changed, this, [this, &loadingSeen] { loadingSeen.append(jobs_->isLoading()); });
        *rows_ = test::send_jobs::withStatus("completed");
        // The rows were changed on the server alone, with no call to the area, so the new status
        // can come only through a tick.
        QTRY_COMPARE(jobs_->jobs().first().status, std::optional<QString>(u"completed"_s));
        QVERIFY(!jobs_->refreshArmed());
        // Without this, the check that follows would also pass if no change had been signalled at
        // all.
        QVERIFY(!loadingSeen.isEmpty());
        QVERIFY(!loadingSeen.contains(true));
        // The tick's list load came after its five counters.
        const QList<test::RecordedRequest> &all = server->requests();
        // Walks back from the newest request to the last list load, known by its limit of 20, and
        // then takes the five before it. With the list load at index 11, these are 6 to 10, and
        // each must have a count's limit of 1.
        qsizetype last = all.size() - 1;
        while (last >= 0 && all[last].queryValue(u"limit"_s) != u"20")
            --last;
        // Covers both a search that found nothing, where last is -1, and a list load with fewer
        // than five requests before it; the loop below would index out of range in either case.
        QVERIFY(last >= 5);
        QStringList before;
        for (qsizetype i = last - 5; i < last; ++i)
            before.append(all[i].queryValue(u"limit"_s));
        QCOMPARE(before, QStringList(5, u"1"_s));
        const qsizetype loads = listLoads(JobKind::viber).size();
        // Ended: four refresh periods bring no further tick.
        test::waitOut(4 * refresh);
        QCOMPARE(listLoads(JobKind::viber).size(), loads);
    }

    // A quiet reload shows neither that it loads nor that it failed; one the views show does.
    void aQuietReloadShowsNothingOfItsLoad()
    {
        QVERIFY(serve(JobKind::sms));
        QVERIFY(start(JobKind::sms));
        // The working route from serve() has to go first, so that the list and the counters meet
        // nothing but the failure from here on.
        server->clearRoutes();
        server->onJson(GET, test::jobsPath(JobKind::sms), test::failure("Server is busy"), 503);
        QList<bool> loadingSeen;
        connect(jobs_.get(), &SendJobsArea::changed, this, [this, &loadingSeen] { loadingSeen.append(jobs_->isLoading()); });
        jobs_->reloadQuietly();
        QVERIFY(taken->waitForIdle());
        QVERIFY(!loadingSeen.contains(true));
        QVERIFY(!jobs_->error());
        // The failed quiet reload leaves the six rows of the last good load in place.
        QCOMPARE(jobs_->jobs().size(), 6);
        // Going to the page already in view still loads it, this time as a load that is shown, so
        // the same failure now reaches error().
        jobs_->goToPage(1);
        QVERIFY(taken->waitForIdle());
        QVERIFY(loadingSeen.contains(true));
        QCOMPARE(jobs_->error(), std::optional<QString>(u"Server is busy"_s));
    }

    void searchFieldsPerKind_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("e-mail subject, any case") << JobKind::email << u"SPRING"_s << QStringList{u"1"_s};
        QTest::newRow("e-mail sender name") << JobKind::email << u"ann b"_s << QStringList{u"1"_s};
        QTest::newRow("e-mail sender address") << JobKind::email << u"@shop.am"_s << QStringList{u"1"_s};
        // The same word finds a viber job by its sender below; for sms the sender is not searched,
        // so nothing matches.
        QTest::newRow("sms message only") << JobKind::sms << u"keloshop"_s << QStringList{};
        QTest::newRow("sms message") << JobKind::sms << u"thank"_s << QStringList{u"2"_s};
        QTest::newRow("viber sender") << JobKind::viber << u"keloshop"_s << QStringList{u"1"_s};
        QTest::newRow("viber account") << JobKind::viber << u"shop"_s << QStringList{u"1"_s};
        // A search of blanks counts as no search, so all six jobs stay.
        QTest::newRow("blanks filter nothing") << JobKind::viber << u"   "_s
                                               << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    }

    void searchFieldsPerKind()
    {
        QFETCH(JobKind, kind);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        QVERIFY(serve(kind));
        QVERIFY(start(kind));
        const qsizetype before = server->requests().size();
        // Takes effect at once, so the next line can check it without waiting; the pause while
        // typing belongs to the screen.
        jobs_->setSearch(query);
        QCOMPARE(idsOf(jobs_->visibleJobs()), ids);
        QCOMPARE(server->requests().size(), before);   // the page only
        // The total stays the server's 45 however few rows match, since the search narrows the
        // loaded page and not the list.
        QCOMPARE(jobs_->total(), qint64(45));
    }

    void aSupersededListReplyNeverOverwritesANewerOne()
    {
        QVERIFY(signIn(u"manager"_s));
        // The first load answers late with the old rows; the status's load answers at once.
        server->respond(GET, test::jobsPath(JobKind::email), [](const test::RecordedRequest &r) -> test::ScriptedReply {
            // The counts are answered at once and with no rows, so the held replies are list loads
            // alone and waitForHeld(1) is clear about which one it waits for.
            if (r.queryValue(u"limit"_s) == u"1")
                return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, 1));
            if (!r.hasQuery(u"status"_s))
                return test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 1, "subject": "old"}])"), 1, 1, 1)).held();
            return test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 2, "subject": "new", "status": "failed"}])"), 1, 1, 1))
                .held();
        });
        // Built here and not by start(), because the signal must be connected before the first
        // request and the first list reply is held.
        jobs_ = std::make_unique<SendJobsArea>(JobKind::email);
        // What the views are shown, at every change.
        QList<QStringList> seen;
        connect(jobs_.get(), &SendJobsArea::changed, this, [this, &seen] { seen.append(idsOf(jobs_->jobs())); });
        jobs_->start();
        QVERIFY(server->waitForHeld(1));
        // Chosen while the first load is still held, which makes that load outdated before its
        // reply arrives.
        jobs_->chooseStatus(u"failed"_s);
        // The old reply has come, the newer one not yet: the old rows are never shown.
        QVERIFY(server->releaseOldest());
        QVERIFY(server->waitForHeld(1));   // the status's load goes once the old reply is in
        // The old reply has been taken in by now, as the next load has gone out, and still its row
        // is not there.
        QVERIFY(jobs_->jobs().isEmpty());
        QVERIFY(server->releaseOldest());
        QTRY_VERIFY(!jobs_->isLoading());
        QCOMPARE(idsOf(jobs_->jobs()), QStringList{u"2"_s});
        QCOMPARE(jobs_->jobs().first().subject, std::optional<QString>(u"new"_s));
        // The final state alone would not show a short flash of job 1, so every list recorded at a
        // change is looked at.
        for (const QStringList &ids : std::as_const(seen))
            QVERIFY2(!ids.contains(u"1"_s), "a superseded page was shown");
    }

    void onlyTheLatestCountersApply()
    {
        QVERIFY(signIn(u"manager"_s));
        // Each count answers how many counts were asked so far; the first one late.
        int asked = 0;
        server->respond(GET, test::jobsPath(JobKind::email), [&asked](const test::RecordedRequest &r) -> test::ScriptedReply {
            if (r.queryValue(u"limit"_s) != u"1")
                return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, 0));
            // The increment comes before the test for 1, so the first count answers 1 and is held,
            // while those after it answer 2, 3 and so on at once.
            const test::ScriptedReply reply = test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, ++asked));
            return asked == 1 ? reply.held() : reply;
        });
        jobs_ = std::make_unique<SendJobsArea>(JobKind::email);
        // The counters the views are shown, at every change.
        QList<QList<std::optional<qint64>>> seen;
        connect(jobs_.get(), &SendJobsArea::countersChanged, this, [this, &seen] { seen.append(jobs_->counters()); });
        jobs_->start();
        QVERIFY(server->waitForHeld(1));
        // Asks for a new run while the first is stuck on its first count.
        jobs_->refreshAllLater();
        // The first count's reply, 1, now arrives in a run that is no longer the latest.
        QVERIFY(server->release(GET, test::jobsPath(JobKind::email)));
        QTRY_VERIFY(jobs_->counters()[4].has_value());
        QVERIFY(taken->waitForIdle());
        // The first run was superseded while it ran: it stopped, and its counts were never shown.
        QCOMPARE(seen, (QList<QList<std::optional<qint64>>>{{2, 3, 4, 5, 6}}));
    }

    // ---- One job ----------------------------------------------------------------------------

    void reloadsWhileTheJobRuns_data()
    {
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("ticks");
        // ticks tells whether a second load should follow: it takes both a running job and
        // auto-refresh switched on.
        QTest::newRow("running, auto-refresh on") << true << QByteArray(R"("processing")") << true;
        QTest::newRow("running, auto-refresh was off") << false << QByteArray(R"("processing")") << false;
        // Null stands for a job without status, which does not count as running.
        QTest::newRow("no status") << true << QByteArray("null") << false;
        QTest::newRow("ended") << true << QByteArray(R"("cancelled")") << false;
    }

    void reloadsWhileTheJobRuns()
    {
        QFETCH(bool, autoRefresh);
        QFETCH(QByteArray, status);
        QFETCH(bool, ticks);
        QVERIFY(signIn(u"manager"_s));
        Json job = test::j(R"({"id": 9})");
        job["status"] = test::j(status);
        // The second load finds the job ended.
        server->onJson(GET, jobPath(JobKind::email), test::envelope(job));
        // Replies for the same path are used in the order they were added, so the first load gets
        // the status of the data row and the second gets "completed", which ends the ticking after
        // one round.
        server->onJson(GET, jobPath(JobKind::email), test::envelope(test::j(R"({"id": 9, "status": "completed"})")));
        const QString recipients = jobPath(JobKind::email) + u"/recipients"_s;
        server->onJson(GET, recipients, test::pageReply(test::j(R"([{"id": 1}])"), 1, 1, 1));
        constexpr std::chrono::milliseconds refresh = 40ms;
        job_ = std::make_unique<SendJobArea>(JobKind::email, 9, nullptr, refresh);
        job_->start(autoRefresh);
        // The recipients' reply must be in before the signal is connected below; the first load
        // may be shown loading and would spoil the record.
        QVERIFY(taken->waitFor(GET, recipients, 1));
        // A tick's recipients load is never shown loading.
        QList<bool> loadingSeen;
        connect(job_.get(), &SendJobArea::recipientsChanged, this, [this, &loadingSeen] { loadingSeen.append(job_->recipientsLoading()); });
        // The last loads have their replies, and the area has decided on the next tick a turn later.
        QVERIFY(taken->waitFor(GET, recipients, ticks ? 2 : 1));
        // The reply being in does not mean the area has acted on it yet; without this turn the
        // timer might be looked at too early.
        QVERIFY(test::nextTurn());
        QVERIFY(!job_->refreshArmed());
        // Three refresh periods bring no further load.
        test::waitOut(3 * refresh);
        // One load from start() and, for a running job, one from its single tick: 2 or 1, for the
        // detail and the recipients alike.
        QCOMPARE(requests(GET, jobPath(JobKind::email)).size(), ticks ? 2 : 1);
        QCOMPARE(requests(GET, recipients).size(), ticks ? 2 : 1);
        QVERIFY(!job_->refreshArmed());
        QVERIFY(!loadingSeen.contains(true));
        if (ticks) {
            // Where a tick ran, something must have been recorded, or the check for no loading
            // above would prove nothing.
            QVERIFY(!loadingSeen.isEmpty());
            QCOMPARE(job_->job()->shownStatus(), u"completed"_s);
        }
    }

    void aSupersededRecipientsReplyNeverOverwritesANewerOne()
    {
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, jobPath(JobKind::sms), test::envelope(test::j(R"({"id": 9, "status": "completed"})")));
        server->respond(GET, jobPath(JobKind::sms) + u"/recipients"_s, [](const test::RecordedRequest &r) {
            // The two replies differ in size, 2 rows without a status and 1 with it, so the number
            // of rows is enough to tell which one was applied.
            if (!r.hasQuery(u"status"_s))
                return test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 1}, {"id": 2}])"), 1, 1, 2)).held();
            return test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 3, "status": "failed"}])"), 1, 1, 1)).held();
        });
        job_ = std::make_unique<SendJobArea>(JobKind::sms, 9);
        // How many recipients the views are shown, at every change.
        QList<qsizetype> seen;
        // Connected before start(), so the record covers the first load as well.
        connect(job_.get(), &SendJobArea::recipientsChanged, this, [this, &seen] { seen.append(job_->recipients().size()); });
        // Without auto-refresh, so that the held requests come from this test's own steps.
        job_->start(false);
        QVERIFY(server->waitForHeld(1));
        job_->chooseStatus(u"failed"_s);
        // The old reply has come, the newer one not yet: the old rows are never shown.
        QVERIFY(server->releaseOldest());
        QVERIFY(server->waitForHeld(1));   // the newer load goes once the old reply is in
        // The second request is already waiting, so the first reply has been dealt with, and it
        // left no rows behind.
        QVERIFY(job_->recipients().isEmpty());
        QVERIFY(server->releaseOldest());
        QTRY_COMPARE(job_->recipients().size(), 1);
        QCOMPARE(job_->recipientList().total(), qint64(1));
        QCOMPARE(job_->recipients().first().shownStatus(), u"failed"_s);
        QVERIFY2(!seen.contains(2), "a superseded page was shown");
    }

    void onlyTheLatestDetailApplies()
    {
        QVERIFY(signIn(u"manager"_s));
        // Both replies are held and served in this order: "processing" to the first load,
        // "completed" to the second.
        server->on(GET, jobPath(JobKind::sms),
                   test::ScriptedReply::json(test::envelope(test::j(R"({"id": 9, "status": "processing"})"))).held());
        server->on(GET, jobPath(JobKind::sms),
                   test::ScriptedReply::json(test::envelope(test::j(R"({"id": 9, "status": "completed"})"))).held());
        job_ = std::make_unique<SendJobArea>(JobKind::sms, 9);
        // The status the views are shown, at every change.
        QStringList seen;
        connect(job_.get(), &SendJobArea::changed, this,
                [this, &seen] { seen.append(job_->job() ? job_->job()->shownStatus() : u"-"_s); });
        // Started without waiting for its end, because its reply is held: awaiting it here would
        // block the test before the second load could be asked for.
        const auto first = test::launch(job_->loadDetail());
        QVERIFY(server->waitForHeld(1));
        const auto second = test::launch(job_->loadDetail());
        // The first reply comes once the second load was asked for: it is dropped.
        QVERIFY(server->releaseOldest());
        // Makes sure the client has the first reply before the next line looks; otherwise an empty
        // job would only mean that nothing had arrived.
        QVERIFY(taken->waitFor(GET, jobPath(JobKind::sms), 1));
        QVERIFY(!job_->job());
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->releaseOldest());
        // The superseded load has to finish too, though its reply was dropped; a caller awaiting
        // it must not hang.
        QVERIFY(QTest::qWaitFor([&] { return *first && *second; }));
        QCOMPARE(requests(GET, jobPath(JobKind::sms)).size(), 2);
        // One change, with the newer status. A "-" would mean a change signalled while there was
        // no job, and "processing" that the dropped reply was shown.
        QCOMPARE(seen, QStringList{u"completed"_s});
    }

    void aFailedReloadKeepsAKnownJob()
    {
        QVERIFY(signIn(u"manager"_s));
        // Three replies for the same path, used in turn: a failure with no job known, a job, and a
        // failure once the job is known.
        server->onJson(GET, jobPath(JobKind::viber), test::failure("Job not found"), 404);
        server->onJson(GET, jobPath(JobKind::viber), test::envelope(test::j(R"({"id": 9, "message": "Hi"})")));
        server->onJson(GET, jobPath(JobKind::viber), test::failure("Server is busy"), 503);
        job_ = std::make_unique<SendJobArea>(JobKind::viber, 9);
        // ok() tells that the task ended, not that the load worked: it holds for the 404 too,
        // whose text is found in error().
        QVERIFY(test::await(job_->loadDetail()).ok());
        QVERIFY(!job_->job());
        QCOMPARE(job_->error(), std::optional<QString>(u"Job not found"_s));
        // Loading again, the failure goes at once: the views show the load, not the old failure.
        QList<bool> failureSeen;
        connect(job_.get(), &SendJobArea::changed, this, [this, &failureSeen] { failureSeen.append(job_->error().has_value()); });
        QVERIFY(test::await(job_->loadDetail()).ok());
        QVERIFY(!failureSeen.isEmpty());
        // The first change signalled by the second load comes with the failure already gone.
        QVERIFY(!failureSeen.first());
        QVERIFY(!job_->error());
        QVERIFY(test::await(job_->loadDetail()).ok());
        // The 503 of the third load does not take away the job the second one brought.
        QCOMPARE(job_->job()->message, std::optional<QString>(u"Hi"_s));
    }

    void resendDraft_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<bool>("onlyFailed");
        QTest::addColumn<QStringList>("draft");   // recipients, subject, text
        const QByteArray stored = R"({"job": {"id": 9, "subject": "Spring sale", "subject_template": "Hi {first_name}",
            "body_text_template": "Hello", "message": "M", "total_recipients": 8, "failed_count": 1}, "breakdown": {"failed": 5}})";
        // The stored subject template wins over the plain subject, and with no HTML template in
        // this detail the text template "Hello" is used. The 8 is total_recipients, as the resend
        // goes to everyone.
        QTest::newRow("e-mail, all: the stored templates") << JobKind::email << stored << false
                                                         << QStringList{u"8"_s, u"Hi {first_name}"_s, u"Hello"_s};
        // The breakdown says 5 failed and the job's own failed_count says 1: the breakdown wins.
        // The text is the message, as sms does not use the e-mail templates.
        QTest::newRow("sms, the failed ones: the breakdown's count") << JobKind::sms << stored << true
                                                                    << QStringList{u"5"_s, u"Hi {first_name}"_s, u"M"_s};
        // The breakdown has no entry for failed, so failed_count gives the 2; without a template
        // the subject is the plain "S".
        QTest::newRow("viber, no count of failed: the job's")
            << JobKind::viber << QByteArray(R"({"id": 9, "subject": "S", "message": "M", "failed_count": 2, "breakdown": {"sent": 3}})")
            << true << QStringList{u"2"_s, u"S"_s, u"M"_s};
    }

    void resendDraft()
    {
        QFETCH(JobKind, kind);
        QFETCH(QByteArray, detail);
        QFETCH(bool, onlyFailed);
        QFETCH(QStringList, draft);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, jobPath(kind), test::envelope(test::j(detail)));
        job_ = std::make_unique<SendJobArea>(kind, 9);
        // The draft is made from the loaded detail, so it needs this load first.
        QVERIFY(test::await(job_->loadDetail()).ok());
        const ResendDraft made = job_->resendDraft(onlyFailed);
        QCOMPARE((QStringList{QString::number(made.recipients), made.subject, made.text}), draft);
    }

    // Each change sends its request; one the server took is told, and a refusal is its text.
    void changesAndTheirOutcome_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // Holds either text, as the test folds success and refusal into one string; told tells the
        // two apart.
        QTest::addColumn<QString>("outcome");   // the message, or the refusal
        QTest::addColumn<bool>("told");
        QTest::newRow("retry with its message") << u"retry"_s << POST << u"/email-jobs/9/retry"_s
                                                << QByteArray(R"({"success": true, "message": "3 queued again"})") << 200
                                                << u"3 queued again"_s << true;
        // Without a message in the reply, the general success text takes its place.
        QTest::newRow("retry without message") << u"retry"_s << POST << u"/email-jobs/9/retry"_s
                                               << QByteArray(R"({"success": true})") << 200 << i18n::tr("common.success") << true;
        QTest::newRow("cancel refused") << u"cancel"_s << POST << u"/email-jobs/9/cancel"_s
                                        << QByteArray(R"({"success": false, "error": "Already done"})") << 400 << u"Already done"_s
                                        << false;
        QTest::newRow("delete") << u"delete"_s << DELETE << u"/email-jobs/9"_s << QByteArray(R"({"success": true})") << 200
                                << QString() << true;
        QTest::newRow("resend with the quota") << u"resend"_s << POST << u"/email-jobs/9/resend"_s
                                               << QByteArray(R"({"success": true, "data": {"quota_message": "12 of 100 left"}})")
                                               << 200 << u"12 of 100 left"_s << true;
        // An empty array where an object could stand has no quota message, and the note falls back
        // to the success text.
        QTest::newRow("resend without") << u"resend failed"_s << POST << u"/email-jobs/9/resend-failed"_s
                                        << QByteArray(R"({"success": true, "data": []})") << 200 << i18n::tr("common.success") << true;
        QTest::newRow("resend refused") << u"resend"_s << POST << u"/email-jobs/9/resend"_s
                                        << QByteArray(R"({"success": false, "error": "Quota exceeded"})") << 402
                                        << u"Quota exceeded"_s << false;
    }

    void changesAndTheirOutcome()
    {
        QFETCH(QString, change);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        QFETCH(bool, told);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(method, kApi + path, test::j(reply), status);
        job_ = std::make_unique<SendJobArea>(JobKind::email, 9);
        // Set up before the change is made, since the signal comes while the change is awaited.
        QSignalSpy changed(job_.get(), &SendJobArea::jobChanged);
        QString shown;
        if (change == u"retry") {
            const auto done = test::await(job_->retry());
            QVERIFY(done.ok());
            // A retry yields either a failure or a message; the failure, if there is one, is taken
            // first.
            shown = done.value->failure.value_or(done.value->value);
        } else if (change == u"cancel") {
            // Cancel and delete yield just an optional refusal. No value means the server agreed,
            // which gives the empty string of the delete row.
            shown = test::await(job_->cancel()).value->value_or(QString());
        } else if (change == u"delete") {
            shown = test::await(job_->remove()).value->value_or(QString());
        } else {
            // The change's name picks the path: "resend failed" ends with "failed" and goes to
            // resend-failed, "resend" to the plain one.
            const auto done = test::await(job_->resend({u"Hi"_s, u"<p>Hello</p>"_s}, change.endsWith(u"failed")));
            QVERIFY(done.ok());
            // The refusal if there is one, otherwise the note that the resend left in the area,
            // either the quota message or the success text.
            shown = done.value->value_or(job_->resendNote());
            QCOMPARE(test::dumped(lastBody(POST, kApi + path)), uR"({"subject":"Hi","body_html":"<p>Hello</p>"})"_s);
        }
        QCOMPARE(requests(method, kApi + path).size(), 1);
        QCOMPARE(shown, outcome);
        // Told exactly once after a success and not at all after a refusal, so listeners do not
        // reload for a change that did not happen.
        QCOMPARE(changed.count(), told ? 1 : 0);
    }

    void theResendBodyByChannel()
    {
        // The body needs no area or server. Outside e-mail the subject is left out even when one
        // is given, and the text goes under "message".
        QCOMPARE(test::dumped(SendJobArea::resendBody(JobKind::sms, {u"ignored"_s, u"Spring sale"_s})), uR"({"message":"Spring sale"})"_s);
        QCOMPARE(test::dumped(SendJobArea::resendBody(JobKind::viber, {QString(), u"Hi"_s})), uR"({"message":"Hi"})"_s);
    }
};

// As the class is defined in this .cpp file, the moc output is included after it to supply what
// Q_OBJECT declares.
KELO_TEST_MAIN(TestSendJobsArea)
#include "test_send_jobs_area.moc"
