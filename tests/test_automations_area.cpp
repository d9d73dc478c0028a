// The automations area objects without a window: one automation's loads (the
// latest reply winning, a failure shown, the runs and the condition's fields
// asked for after it), its changes with the server's refusals, the list's
// changes and reloads, and the run log's pages, filters, choices and totals.
#include "automation_fixtures.h"
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/automations/automation_area.h"
#include "areas/automations/automation_runs_area.h"
#include "areas/automations/automations_area.h"
#include "models/readers.h"

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::automations;

// Each test scripts the fake server's replies, drives one area object and then checks both what
// the area holds and which requests were sent. QObject has to stay the first base, since moc
// requires it for a class with Q_OBJECT. The second base is inherited privately, so its helpers
// are usable only inside the tests.
class TestAutomationsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    // A pause and a delete, each taken and refused.
    static void changeRows()
    {
        // The tests using these rows turn "status" into a PATCH and anything else into a DELETE,
        // and treat any code but 200 as refused. A new row must fit both readings.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::newRow("pause") << u"status"_s << 200;
        QTest::newRow("pause refused") << u"status"_s << 422;
        QTest::newRow("delete") << u"delete"_s << 200;
        QTest::newRow("delete refused") << u"delete"_s << 409;
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around every data row, not just every test. The exact request
    // counts below rely on nothing being carried over from the row before.
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void detailThenRunsAndFields_data()
    {
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<int>("fieldLoads");
        QTest::newRow("no condition") << ""_ba << 0;
        // A condition of spaces only counts as no condition, so the fields are not asked for.
        QTest::newRow("blank condition") << "  "_ba << 0;
        QTest::newRow("a condition") << "c.status = 'x'"_ba << 1;
    }
    void detailThenRunsAndFields()
    {
        QFETCH(QByteArray, condition);
        QFETCH(int, fieldLoads);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kOne, automation("active", condition.constData()));
        // The contacts sit beside the envelope's data, not inside it. Their keys are JSON strings,
        // and the area must turn "12" into the number 12 for the lookup further down.
        server->respond(GET, kRuns, [](const test::RecordedRequest &) {
            Json reply = test::envelope(test::j(R"([{"id": 9}, 4])"));
            reply["contacts"] = test::j(R"({"12": {"first_name": "Anna"}})");
            return test::ScriptedReply::json(reply);
        });
        server->onJson(GET, kFields, test::envelope(test::j(R"({"columns": []})")));
        AutomationArea area(3);
        // Awaiting the load covers the detail alone. The runs are asked for afterwards and may
        // still be on their way, hence the retrying compare on them.
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(area.automation());
        QCOMPARE(area.automation()->name, u"Welcome"_s);
        QCOMPARE(area.automation()->status, u"active"_s);
        QVERIFY(!area.error());
        QVERIFY(!area.isLoading());
        QTRY_COMPARE(area.runs().runs.size(), 1);   // the run that is no object is left out
        QVERIFY(area.runs().contacts.contains(12));
        // An expected count of 0 would hold trivially while requests are still being sent, so the
        // traffic has to settle before the fields requests are counted.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kFields).size(), fieldLoads);
        QCOMPARE(area.fields().has_value(), fieldLoads > 0);
    }

    void aFailedLoadShowsItsText()
    {
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kOne, test::failure("Not found"), 404);
        AutomationArea area(3);
        // The awaited load counts as finished even though the server answered 404. The failure is
        // reported through error(), not through the outcome of the await.
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.error(), std::optional<QString>(u"Not found"_s));
        QVERIFY(!area.automation());
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(GET, kRuns).isEmpty());   // nothing more is asked of a detail not shown
    }

    // Two loads overlap (an editor saved while the sheet loaded): the older
    // reply lands last and must not replace the newer one.
    void theLatestDetailWins()
    {
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kRuns, test::envelope(Json::array()));
        AutomationArea area(3);
        QStringList shown;
        // Records the name at every change signal, so that an older name shown only for a moment
        // is caught too. The check of the final name alone would miss it.
        connect(&area, &AutomationArea::changed, &area, [&area, &shown] {
            if (area.automation())
                shown.append(area.automation()->name);
        });
        server->on(GET, kOne, test::ScriptedReply::json(automation("active", "", "Old")).held());
        auto first = area.load();
        // The first request must have reached the server and picked up "Old" before the script is
        // replaced. Otherwise both loads could be answered with "New" and nothing would be tested.
        QVERIFY(server->waitForHeld(1));
        server->on(GET, kOne, test::ScriptedReply::json(automation("active", "", "New")).held());
        auto second = area.load();
        QVERIFY(server->release(GET, kOne));
        // The second request may not have arrived yet, and a release needs a held reply to let go
        // of.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kOne));
        // Both loads have to finish before the name is checked, or a late reply could still change
        // it afterwards.
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(area.automation()->name, u"New"_s);
        QVERIFY2(!shown.contains(u"Old"_s), qPrintable(shown.join(u',')));
    }

    // Qt Test finds a test's rows by the name of the test plus _data, so the shared rows need this
    // small wrapper for each test that uses them.
    void changesEndWithTheRefusal_data() { changeRows(); }
    void changesEndWithTheRefusal()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kOne, automation("active"));
        server->onJson(GET, kRuns, test::envelope(Json::array()));
        const bool refused = status != 200;
        // The accepted reply carries no data, and the scripted detail keeps saying "active". The
        // "paused" expected below can therefore only come from the status that was asked for.
        const Json reply = refused ? test::failure("Not allowed") : test::envelope(Json());
        const QString method = change == u"status" ? PATCH : DELETE;
        const QString path = change == u"status" ? kStatus : kOne;
        server->onJson(method, path, reply, status);
        AutomationArea area(3);
        QVERIFY(test::await(area.load()).ok());
        // The awaited value is itself an optional: empty when the server took the change, the
        // server's text when it refused.
        const std::optional<QString> refusal =
            *test::await(change == u"status" ? area.setStatus(u"paused"_s) : area.remove()).value;
        QCOMPARE(refusal, refused ? std::optional<QString>(u"Not allowed"_s) : std::nullopt);
        QCOMPARE(requests(method, path).size(), 1);
        if (change == u"status") {
            QCOMPARE(test::dumped(lastBody(PATCH, kStatus)), uR"({"status":"paused"})"_s);
            // The status shown changes only once the server took it.
            QCOMPARE(area.automation()->status, refused ? u"active"_s : u"paused"_s);
            // The raw JSON is kept next to the parsed fields and must change together with them,
            // or readers of the two would see different statuses.
            QCOMPARE(models::textAt(area.automation()->raw, "status"), area.automation()->status);
        }
    }

    void aRunReportsItsCountsThenTheRunsReload_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("ran") << 200;
        QTest::newRow("refused") << 422;
    }
    void aRunReportsItsCountsThenTheRunsReload()
    {
        QFETCH(int, status);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, kOne, automation("active"));
        server->onJson(GET, kRuns, test::envelope(Json::array()));
        // One count is sent as a string on purpose: "4" must be read as the number 4, just like
        // the plain numbers around it.
        const Json ran = test::envelope(test::j(R"({"contacts_matched": 5, "actions_executed": "4", "actions_failed": 1})"));
        // The reply is held back so that the test can look at isRunning() while the run is still
        // under way.
        server->on(POST, kRun, test::ScriptedReply::json(status == 200 ? ran : test::failure("Paused"), status).held());
        AutomationArea area(3);
        QVERIFY(test::await(area.load()).ok());
        // Waits for the one runs request that belongs to the load. With that baseline settled, a
        // second request could only come from the run itself.
        QTRY_COMPARE(requests(GET, kRuns).size(), 1);
        auto running = area.run();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area.isRunning());
        QVERIFY(server->release(POST, kRun));
        const Fetched<AutomationRunResult> result = *test::await(std::move(running)).value;
        QVERIFY(!area.isRunning());
        if (status != 200) {
            QCOMPARE(result.failure, std::optional<QString>(u"Paused"_s));
            // A refused run must not read the runs again. The count stays at the 1 from the load,
            // checked only after the traffic has gone quiet.
            QVERIFY(taken->waitForIdle());
            QCOMPARE(requests(GET, kRuns).size(), 1);
            return;
        }
        QVERIFY(result.ok());
        QCOMPARE(result.value.contactsMatched, 5);
        QCOMPARE(result.value.actionsExecuted, 4);
        QCOMPARE(result.value.actionsFailed, 1);
    }

    void editorsSaveOneAspect()
    {
        QVERIFY(signIn(u"manager"_s));
        server->onJson(PATCH, u"/api/v1/automations/3/schedule"_s, test::envelope(test::j(R"({"id": 3})")));
        server->onJson(PATCH, u"/api/v1/automations/3/condition"_s, test::failure("Bad field"), 422);
        // saveAspect is static and needs no loaded area: the id and the aspect's name form the
        // path, and the JSON is sent as the body unchanged.
        const Fetched<Json> saved = *test::await(AutomationArea::saveAspect(3, u"schedule"_s, test::j(R"({"schedule_hour": 9})"))).value;
        QVERIFY(saved.ok());
        // The value handed back is the whole reply with its envelope, so the id is found under
        // "data".
        QCOMPARE(models::asInt(models::member(models::member(saved.value, "data"), "id")), 3);
        QCOMPARE(test::dumped(lastBody(PATCH, u"/api/v1/automations/3/schedule"_s)), uR"({"schedule_hour":9})"_s);
        const Fetched<Json> refused = *test::await(AutomationArea::saveAspect(3, u"condition"_s, Json::object())).value;
        QCOMPARE(refused.failure, std::optional<QString>(u"Bad field"_s));
    }

    void listChangesReloadQuietly_data() { changeRows(); }
    void listChangesReloadQuietly()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        QVERIFY(signIn(u"manager"_s));
        const QString list = u"/api/v1/automations"_s;
        // The row mixes types on purpose: run_count is a string, and one of the two actions is a
        // bare number instead of an object.
        server->onJson(GET, list, test::envelope(test::j(R"([{"id": 3, "name": "Welcome", "status": "active",
            "trigger_type": "event", "trigger_event": "contact.created", "run_count": "4", "actions": [1, {"type": "send_sms"}]}])")));
        const bool refused = status != 200;
        const QString method = change == u"status" ? PATCH : DELETE;
        const QString path = change == u"status" ? kStatus : kOne;
        server->onJson(method, path, refused ? test::failure("Not allowed") : test::envelope(Json()), status);
        AutomationsArea area;
        area.reload();
        QTRY_COMPARE(area.automations().size(), 1);
        QCOMPARE(lastRequest(GET, list)->rawQuery, QString());
        // This is a reference to a row, so it is read only here, before a change makes the area
        // load its list again.
        const AutomationItem &row = area.automations().front();
        QCOMPARE(row.triggerEvent, u"contact.created"_s);
        QCOMPARE(row.runCount, 4);
        // The count takes in both entries, while the list of actions keeps just the readable one:
        // [1, {...}] gives 2 and 1.
        QCOMPARE(row.actionCount, 2);
        QCOMPARE(row.actions.size(), 1);
        // The list's next reply is swapped before the change is made, because the reload follows
        // from the change itself. It is empty and held, so the old row and the new state can be
        // told apart.
        server->on(GET, list, test::ScriptedReply::json(test::envelope(Json::array())).held());
        const auto outcome = test::await(change == u"status" ? area.setStatus(3, u"paused"_s) : area.remove(3));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, refused ? std::optional<QString>(u"Not allowed"_s) : std::nullopt);
        // A refusal leaves the list as it was: the single request counted is the one from the
        // first reload.
        if (refused) {
            QVERIFY(taken->waitForIdle());
            QCOMPARE(requests(GET, list).size(), 1);
            return;
        }
        // Read again once taken; the rows stay in view until the reply is in.
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(area.automations().size(), 1);
        QVERIFY(!area.list().isLoadingShown());
        QVERIFY(server->release(GET, list));
        QTRY_VERIFY(area.automations().isEmpty());
    }

    void actionTextsGiveTheSavedActions_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("actions");
        QTest::newRow("saved") << R"({"actions": [{"type": "send_sms"}]})"_ba << 200 << uR"([{"type":"send_sms"}])"_s;
        // When "actions" is not a list, the save still counts as done and gives an empty list, not
        // a failure.
        QTest::newRow("saved, no list") << R"({"actions": 3})"_ba << 200 << u"[]"_s;
        QTest::newRow("refused") << QByteArray() << 409 << QString();
    }
    void actionTextsGiveTheSavedActions()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, actions);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(PATCH, u"/api/v1/automations/3/action-message"_s,
                       status == 200 ? test::envelope(test::j(reply.constData())) : test::failure("Locked"), status);
        AutomationActionTexts texts;
        // Only the index and one text are set. The body compared below holds just these two, so
        // texts left unset are not sent at all.
        texts.index = 1;
        texts.message = u"Hi"_s;
        const Fetched<Json> saved = *test::await(AutomationArea::saveActionTexts(3, texts)).value;
        QCOMPARE(test::dumped(lastBody(PATCH, u"/api/v1/automations/3/action-message"_s)), uR"({"index":1,"message":"Hi"})"_s);
        // Unlike saveAspect, a successful save here gives the bare list of actions, already taken
        // out of the envelope.
        QCOMPARE(saved.ok(), status == 200);
        if (saved.ok())
            QCOMPARE(test::dumped(saved.value), actions);
        else
            QCOMPARE(saved.failure, std::optional<QString>(u"Locked"_s));
    }

    // Each filter starts the log over at its first page; every page read asks
    // for the totals of the same filters.
    void runLogPagesAndFilters()
    {
        QVERIFY(signIn(u"manager"_s));
        QList<Json> runs;
        // Thirty runs with ids 1 to 30 fill one page of 25 and leave 5 for a second, whose first
        // run therefore has id 26.
        for (int i = 0; i < 30; ++i) {
            Json run = test::j(R"({"automation_name": "Welcome", "run_log": [{"contact_id": 4, "actions": "none"}]})");
            run["id"] = i + 1;
            runs.append(run);
        }
        // The runs are captured by value, so the handler does not depend on this function's local
        // list staying alive.
        server->respond(GET, kAllRuns, [runs](const test::RecordedRequest &r) { return test::ScriptedReply::json(test::pageOf(runs, r)); });
        server->onJson(GET, kRunStats, test::envelope(test::j(R"({"total_runs": 30})")));
        AutomationRunsArea area;
        area.load(1);
        // The rows are compared right after this without a wait of their own, which relies on the
        // totals being asked for once the page has landed.
        QTRY_COMPARE(requests(GET, kRunStats).size(), 1);
        QCOMPARE(area.runs().size(), 25);
        QCOMPARE(area.list().pages(), 2);
        QCOMPARE(area.runs().front().log.size(), 1);
        // A log entry whose "actions" is the text "none" instead of a list is read as a contact
        // for whom nothing was done.
        QVERIFY(area.runs().front().log.front().noActions);
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kAllRuns)), (QStringList{u"page=1"_s, u"limit=25"_s}));
        area.load(2);
        QTRY_COMPARE(requests(GET, kRunStats).size(), 2);
        QCOMPARE(area.runs().size(), 5);
        QCOMPARE(area.runs().front().id, 26);
        // Setting filters loads by itself. The log stood on page 2, and the request goes back to
        // page=1 with the filter added after the paging.
        area.setFilters({{u"triggered_by"_s, u"manual"_s}});
        QTRY_COMPARE(requests(GET, kRunStats).size(), 3);
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kAllRuns)),
                 (QStringList{u"page=1"_s, u"limit=25"_s, u"triggered_by=manual"_s}));
        // The totals cover all pages, so their request carries the filters without page or limit.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kRunStats)), QStringList{u"triggered_by=manual"_s});
        // The date joins the filters already set instead of replacing them: triggered_by=manual is
        // still sent, with the date after it.
        area.setDate(u"2024-03-05"_s);
        QTRY_COMPARE(requests(GET, kRunStats).size(), 4);
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kAllRuns)),
                 (QStringList{u"page=1"_s, u"limit=25"_s, u"triggered_by=manual"_s, u"date=2024-03-05"_s}));
        QCOMPARE(area.stats().totalRuns, 30);
    }

    void runLogChoices_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("names");
        // The second row has its id as a string and no name. It stays a choice and is shown as a
        // dash.
        QTest::newRow("named and unnamed") << R"([{"id": 3, "name": "Welcome"}, {"id": "4"}])"_ba
                                           << QStringList{u"Welcome"_s, u"—"_s};
        // A reply the log cannot read keeps the choices it had (none here).
        QTest::newRow("a row that is no object") << R"([{"id": 3, "name": "Welcome"}, 7])"_ba << QStringList();
        // One bad row makes the whole reply unusable here, whereas an automation's own runs merely
        // leave out the bad entry.
        QTest::newRow("no list") << R"({"id": 3})"_ba << QStringList();
    }
    void runLogChoices()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, names);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, u"/api/v1/automations"_s, test::envelope(test::j(rows.constData())));
        AutomationRunsArea area;
        // The await succeeds for every row, the unreadable replies included, so the names are what
        // tells the cases apart.
        QVERIFY(test::await(area.loadAutomations()).ok());
        QStringList shown;
        for (const AutomationChoice &choice : area.automations())
            shown.append(choice.name);
        QCOMPARE(shown, names);
        // The choices come from the same path as the automations list, but with a limit of 100,
        // where the list sends no query.
        QCOMPARE(requests(GET, u"/api/v1/automations"_s).at(0).queryValue(u"limit"_s), u"100"_s);
    }

    // The filters change while the totals load: the totals of the older
    // filters land last and are dropped.
    void theLatestTotalsWin()
    {
        QVERIFY(signIn(u"manager"_s));
        AutomationRunsArea area;
        QList<qint64> shown;
        // Keeps the total at every signal, so the test can demand that statsChanged fired exactly
        // once, with 2, and never for the dropped reply.
        connect(&area, &AutomationRunsArea::statsChanged, &area, [&area, &shown] { shown.append(area.stats().totalRuns); });
        server->on(GET, kRunStats, test::ScriptedReply::json(test::envelope(test::j(R"({"total_runs": 1})"))).held());
        auto older = area.loadStats({{u"status"_s, u"a"_s}});
        // The older request must be holding its total of 1 before the script changes to 2, or both
        // requests could get the same answer.
        QVERIFY(server->waitForHeld(1));
        server->on(GET, kRunStats, test::ScriptedReply::json(test::envelope(test::j(R"({"total_runs": 2})"))).held());
        auto newer = area.loadStats({{u"status"_s, u"b"_s}});
        QVERIFY(server->release(GET, kRunStats));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kRunStats));
        QVERIFY(test::await(std::move(newer)).ok());
        QVERIFY(test::await(std::move(older)).ok());
        QCOMPARE(area.stats().totalRuns, 2);
        QCOMPARE(shown, QList<qint64>{2});
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class, for the test to link.
KELO_TEST_MAIN(TestAutomationsArea)
#include "test_automations_area.moc"
