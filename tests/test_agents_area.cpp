// The AI agent area objects without a window: the agents list (one request,
// the latest reply winning), the catalogue read once, the users a recipient
// may come from, the changes and their refusals, a run's record, and the run
// history's pages and filters (a page of the filters before is dropped).
#include "agent_fixtures.h"
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/agents/agent_runs_area.h"
#include "areas/agents/agents_area.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::agents;

namespace {

// Copies the statuses in list order, so a snapshot taken in a signal handler stays as it was when
// the area's list changes later.
QStringList statusesOf(const QList<Agent> &agents)
{
    QStringList out;
    for (const Agent &agent : agents)
        out << agent.status;
    return out;
}

// A snapshot like statusesOf(), taken at each change of the run list.
QList<qint64> idsOf(const QList<AgentRun> &runs)
{
    QList<qint64> ids;
    for (const AgentRun &run : runs)
        ids << run.id;
    return ids;
}

// The value of a task that must complete (a default one, with a warning, when it does not).
template <typename T>
T awaited(QCoro::Task<T> task)
{
    // Runs the task to its end, so a test can read the result like that of a plain call. T has to
    // be default constructible, since T{} stands in for a task that did not complete.
    test::Outcome<T> outcome = test::await(std::move(task));
    if (!outcome.ok())
        qWarning("not completed: %s", qPrintable(outcome.failure()));
    return outcome.value.value_or(T{});
}

// Names a change to an agent, so that a data table can carry it in a column and change() can turn
// it into the call on the area.
enum class Change { pause, activate, remove, create, store, test, run };

} // namespace

// Needed for QTest columns of this type and for QFETCH. The macro specialises a Qt template, so it
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestAgentsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::shared_ptr<RunStore> store;

    // Starts the change on agent 7 and hands back the area's own task, so the area must outlive
    // the await. The result is nullopt when the server accepted the change, or the server's text
    // when it refused.
    QCoro::Task<std::optional<QString>> change(AgentsArea &area, Change which)
    {
        AgentInput input;
        input.name = u"Digest"_s;
        input.templateKey = u"daily_digest"_s;
        switch (which) {
        case Change::pause:
            return area.setActive(7, false);
        case Change::activate:
            return area.setActive(7, true);
        case Change::remove:
            return area.remove(7);
        case Change::create:
            // Without an id save() creates the agent with a POST; with id 7, in the case below, it
            // stores over the existing one with a PUT.
            return area.save(input, std::nullopt);
        case Change::store:
            return area.save(input, 7);
        case Change::test:
        case Change::run:
            break;
        }
        return area.remove(7);
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"manager"_s, {u"agents.view"_s}));
        // Drops what signing in requested, so that the tests count only what the area itself
        // sends.
        server->clearRequests();
        store = std::make_shared<RunStore>();
        store->fill();
        // The store is read at every request, so a test may set heldPages in the middle and affect
        // only the replies after that.
        server->respond(GET, kRuns, [s = store](const test::RecordedRequest &r) { return s->reply(r); });
    }

    void cleanup() { endClient(); }

    // ---- The agents ----------------------------------------------------------------------

    void loadsEveryAgentWithoutQuery()
    {
        // The values are uneven on purpose: a null, an empty text, a number sent as text, a
        // repeated source, and entries that are not objects. One bad entry must not cost the rest
        // of the reply.
        server->onJson(GET, kAgents, test::envelope(test::j(R"([{"id": 7, "name": "Digest", "status": "active",
            "role_title": null, "avatar_color": "", "schedule_hour": "8", "data_sources": ["a", "a", 3],
            "recipients": [{"value": "a@b.am"}, 4]}, 9])")));
        AgentsArea area;
        QVERIFY(area.isLoading());   // nothing shows as empty before the first reply
        QVERIFY(server->requestsTo(GET, kAgents).isEmpty());   // construction loads nothing
        area.reload();
        QTRY_VERIFY(!area.isLoading());
        const auto loads = server->requestsTo(GET, kAgents);
        QCOMPARE(loads.size(), 1);
        QVERIFY(loads.first().rawQuery.isEmpty());
        QCOMPARE(area.agents().size(), 1);   // only objects are taken
        const Agent &agent = area.agents().first();
        QCOMPARE(agent.id, 7);
        QVERIFY(!agent.roleTitle);
        // An empty colour reads as none, just as the null role title above does.
        QVERIFY(!agent.avatarColor);
        // The hour was sent as the text "8" and still reads as a number, while the minute, which
        // was not sent, stays unset and does not become 0.
        QCOMPARE(agent.schedule.hour, std::optional<qint64>(8));
        QVERIFY(!agent.schedule.minute);
        // From "a", "a" and 3 the repeat is dropped and the number is kept as text.
        QCOMPARE(agent.dataSources, (QStringList{u"a"_s, u"3"_s}));
        QCOMPARE(agent.recipients.size(), 1);
        // A recipient sent without a type counts as an email one.
        QCOMPARE(agent.recipients.first().type, u"email"_s);
    }

    // An older load's reply (sent before a pause, say) never shows: checked at every change.
    void onlyTheNewestLoadApplies()
    {
        // The replies are given out in this order: the first load gets active, the second paused.
        // Both are held, so the test decides when each one arrives.
        server->on(GET, kAgents, test::ScriptedReply::json(agentsReply({agentRow(7, u"active"_s)})).held());
        server->on(GET, kAgents, test::ScriptedReply::json(agentsReply({agentRow(7, u"paused"_s)})).held());
        AgentsArea area;
        QList<QStringList> seen;
        // Connected before the first load and recorded at every signal: an old reply that showed
        // for a moment and was then replaced would not be seen in the final list.
        connect(&area, &AgentsArea::changed, this, [&seen, &area] { seen.append(statusesOf(area.agents())); });
        area.reload();
        area.reload();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kAgents));   // the first reply is in, the second not yet
        // Waits until the client has taken the first reply; without this the checks below could
        // pass merely because nothing had arrived yet.
        QVERIFY(taken->waitFor(GET, kAgents, 1));
        QVERIFY(area.agents().isEmpty());
        // The dropped reply does not end the loading either, since the newest load is still out.
        QVERIFY(area.isLoading());
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kAgents));
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(statusesOf(area.agents()), QStringList{u"paused"_s});
        for (const QStringList &statuses : std::as_const(seen))
            QVERIFY2(!statuses.contains(u"active"_s), qPrintable(statuses.join(u',')));
        // The second reload sends its own request and does not wait for or join the first.
        QCOMPARE(server->requestsTo(GET, kAgents).size(), 2);
    }

    void aRefusedLoadKeepsTheAgents()
    {
        // The replies are used in order, so the first load succeeds and the second is refused.
        server->onJson(GET, kAgents, agentsReply({agentRow(7, u"active"_s)}));
        server->onJson(GET, kAgents, test::j(R"({"success": false, "error": "Agents are resting"})"), 503);
        AgentsArea area;
        area.reload();
        QTRY_VERIFY(!area.isLoading());
        area.reload();
        QTRY_VERIFY(area.error().has_value());
        QCOMPARE(*area.error(), u"Agents are resting"_s);
        // The error stands beside the agents of the first load and does not replace them.
        QCOMPARE(area.agents().size(), 1);
        QVERIFY(!area.isLoading());
    }

    // ---- The catalogue and the users -------------------------------------------------------

    void theCatalogueIsReadOnce()
    {
        // The template has no category and the category has no key; both read as "other". The
        // template that is just a number is dropped, while the colour 3 is kept as text.
        server->onJson(GET, kCatalog, test::envelope(test::j(R"({"templates": [{"name_en": "Digest"}, 1],
            "data_sources": [{"key": "orders"}], "template_categories": [{"label_en": "Other"}], "colors": ["0EA5E9", 3]})")));
        AgentsArea area;
        // The second turn runs the same checks on the kept catalogue, so it must be as complete as
        // the one just fetched.
        for (int i = 0; i < 2; ++i) {
            const Fetched<std::optional<AgentCatalog>> catalog = awaited(area.catalog());
            QVERIFY(catalog.ok());
            QVERIFY(catalog.value);
            QCOMPARE(catalog.value->templates.size(), 1);
            QCOMPARE(catalog.value->templates.first().category, u"other"_s);
            QCOMPARE(catalog.value->sources.first().key, u"orders"_s);
            QCOMPARE(catalog.value->categories.first().key, u"other"_s);
            QCOMPARE(catalog.value->colors, (QStringList{u"0EA5E9"_s, u"3"_s}));
        }
        QCOMPARE(server->requestsTo(GET, kCatalog).size(), 1);
    }

    void aCatalogueWithoutDataIsNone_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        // A successful reply without usable data gives no catalogue but is no failure either; only
        // the refused row carries a text.
        QTest::newRow("no data") << test::j(R"({"success": true})") << 200 << QString();
        QTest::newRow("data not an object") << test::j(R"({"success": true, "data": [1]})") << 200 << QString();
        QTest::newRow("refused") << test::j(R"({"success": false, "error": "No catalogue"})") << 500 << u"No catalogue"_s;
    }
    void aCatalogueWithoutDataIsNone()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QString, failure);
        server->onJson(GET, kCatalog, reply, status);
        AgentsArea area;
        const Fetched<std::optional<AgentCatalog>> catalog = awaited(area.catalog());
        QVERIFY(!catalog.value);
        // An absent failure is compared as an empty text, which is how the first two rows state
        // it.
        QCOMPARE(catalog.failure.value_or(QString()), failure);
        (void)awaited(area.catalog());
        QCOMPARE(server->requestsTo(GET, kCatalog).size(), 2);   // none is kept: the next asks again
    }

    void onlyActiveReachableUsersAreOffered()
    {
        // User 1 has an email and user 2 only a phone, with "1" counting as active. User 3 is
        // inactive, user 4 has neither address filled in, and the 5 is no object, so just 1 and 2
        // remain.
        server->onJson(GET, kUsers, test::j(R"({"success": true, "data": [
          {"id": 1, "first_name": "Ann", "email": "ann@shop.am", "is_active": true},
          {"id": 2, "phone": "+374", "is_active": "1"},
          {"id": 3, "email": "gone@shop.am", "is_active": false},
          {"id": 4, "email": "", "phone": "", "is_active": true}, 5]})"));
        AgentsArea area;
        QList<qint64> ids;
        for (const AgentUser &user : awaited(area.recipientUsers()))
            ids << user.id;
        QCOMPARE(ids, (QList<qint64>{1, 2}));
    }

    // ---- Changes ---------------------------------------------------------------------------

    void changesSendWhatTheyMean_data()
    {
        QTest::addColumn<Change>("which");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("path");
        // What body means depends on the row: the complete JSON for pause and activate, the
        // template key for create, and nothing to compare for delete and store.
        QTest::addColumn<QString>("body");
        QTest::newRow("pause") << Change::pause << PATCH << u"/api/v1/agents/7/status"_s << u"{\"status\":\"paused\"}"_s;
        QTest::newRow("activate") << Change::activate << PATCH << u"/api/v1/agents/7/status"_s << u"{\"status\":\"active\"}"_s;
        QTest::newRow("delete") << Change::remove << DELETE << u"/api/v1/agents/7"_s << QString();
        QTest::newRow("create") << Change::create << POST << kAgents << u"daily_digest"_s;
        QTest::newRow("store") << Change::store << PUT << u"/api/v1/agents/7"_s << QString();
    }
    void changesSendWhatTheyMean()
    {
        QFETCH(Change, which);
        QFETCH(QString, verb);
        QFETCH(QString, path);
        QFETCH(QString, body);
        // The reply carries no agent, so a change must count as done without reading one back.
        server->onJson(verb, path, test::envelope(Json()));
        AgentsArea area;
        QCOMPARE(awaited(change(area, which)), std::nullopt);
        const auto sent = server->requestsTo(verb, path);
        QCOMPARE(sent.size(), 1);
        // A status change is compared as a whole, so no other field of the agent may travel with
        // it.
        if (which == Change::pause || which == Change::activate)
            QCOMPARE(test::dumped(*sent.first().json), body);
        if (which == Change::create)
            QCOMPARE(models::textAt(*sent.first().json, "template_key"), body);
        if (which == Change::store)
            QVERIFY(!sent.first().json->contains("template_key"));   // a stored agent keeps its template
        QVERIFY(server->requestsTo(GET, kAgents).isEmpty());   // reloading is the page's to ask
    }

    // The same table serves the refusals; its body column is simply not fetched there.
    void aRefusedChangeGivesTheServersText_data() { changesSendWhatTheyMean_data(); }
    void aRefusedChangeGivesTheServersText()
    {
        QFETCH(Change, which);
        QFETCH(QString, verb);
        QFETCH(QString, path);
        server->onJson(verb, path, test::j(R"({"success": false, "error": "Not yours"})"), 403);
        AgentsArea area;
        // The refusal comes back as the task's value, so the caller has the server's text at hand
        // without listening for a signal.
        QCOMPARE(awaited(change(area, which)), std::optional<QString>(u"Not yours"_s));
    }

    // The test column picks the path: true posts to /7/test and false to /7/run, and both give a
    // record of the same shape.
    void aRunGivesItsRecordOrItsFailure_data()
    {
        QTest::addColumn<bool>("test");
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("sms");
        QTest::addColumn<QString>("failure");
        const Json ok = test::envelope(test::j(R"({"status": "success", "sms_text": "Hi"})"));
        QTest::newRow("test") << true << 200 << ok << u"Hi"_s << QString();
        QTest::newRow("run") << false << 200 << ok << u"Hi"_s << QString();
        // Success without a record gives a default one with no SMS text and no failure.
        QTest::newRow("no data") << true << 200 << test::j(R"({"success": true})") << QString() << QString();
        QTest::newRow("refused") << false << 402 << test::j(R"({"success": false, "error": "No credits left"})")
                                 << QString() << u"No credits left"_s;
    }
    void aRunGivesItsRecordOrItsFailure()
    {
        QFETCH(bool, test);
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, sms);
        QFETCH(QString, failure);
        const QString path = kAgents + (test ? u"/7/test"_s : u"/7/run"_s);
        server->onJson(POST, path, reply, status);
        AgentsArea area;
        const Fetched<AgentRun> run = awaited(area.startRun(7, test));
        // Failure and record are checked on every row, so a refused run must also leave the SMS
        // text empty.
        QCOMPARE(run.failure.value_or(QString()), failure);
        QCOMPARE(run.value.smsText, sms);
        QCOMPARE(server->requestsTo(POST, path).size(), 1);
        // The agent's id in the path is all the server gets; the POST has no body.
        QVERIFY(server->requestsTo(POST, path).first().body.isEmpty());
    }

    // ---- The run history -------------------------------------------------------------------

    void pagesFollowTheFilters_data()
    {
        // The agent is given when the area is built, so its id has to be in the very first query.
        QTest::addColumn<std::optional<qint64>>("agent");
        QTest::addColumn<QStringList>("query");
        QTest::newRow("every agent") << std::optional<qint64>() << QStringList{u"page=1"_s, u"limit=20"_s};
        QTest::newRow("one agent") << std::optional<qint64>(6)
                                   << QStringList{u"page=1"_s, u"limit=20"_s, u"agent_id=6"_s};
    }
    void pagesFollowTheFilters()
    {
        QFETCH(std::optional<qint64>, agent);
        QFETCH(QStringList, query);
        // The area loads the agents as well as the runs when it starts, and the two replies are
        // waited for separately below.
        server->onJson(GET, kAgents, agentsReply({agentRow(5, u"active"_s), agentRow(6, u"paused"_s)}));
        AgentRunsArea area(agent);
        area.start();
        QTRY_COMPARE(area.agents().size(), 2);
        QTRY_VERIFY(!area.list().isLoading());
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kRuns).first()), query);
        // Of the store's 45 runs, 15 belong to agent 6.
        const int matching = agent ? 15 : 45;
        QCOMPARE(area.runs().size(), qMin(20, matching));
        // For every agent the list grows from 20 to 40 and then to 45, where qMin() caps the last
        // page. For agent 6 all 15 fit on the first page, so the loop does not run at all.
        for (int page = 2; area.list().hasMore(); ++page) {
            area.fetch(false);
            area.fetch(false);   // asked for again while the page loads: nothing more
            QTRY_VERIFY(!area.list().isLoading());
            QCOMPARE(area.runs().size(), qMin(page * 20, matching));
        }
        QCOMPARE(area.runs().size(), matching);
        const int asked = int(server->requestsTo(GET, kRuns).size());
        area.fetch(false);   // no page remains
        // A request sent by mistake gets time to be recorded before the count is compared.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requestsTo(GET, kRuns).size(), asked);
    }

    // A page asked for under the old filters is dropped, never added to the new list: checked at every change.
    void aLatePageForOldFiltersIsDropped()
    {
        AgentRunsArea area;
        area.start();
        QTRY_VERIFY(!area.list().isLoading());
        // Page 2 is held so that the filter can change while it is still under way.
        store->heldPages = {2};
        area.fetch(false);
        QVERIFY(server->waitForHeld(1));
        // Now the new filters' first page is held instead. The request for page 2 is already held
        // and stays so until it is released.
        store->heldPages = {1};
        area.setStatus(u"skipped"_s);
        // Connected after the filter is set, so the snapshots cover only what the list shows from
        // then on.
        QList<QList<qint64>> seen;
        connect(&area, &AgentRunsArea::changed, this, [&seen, &area] { seen.append(idsOf(area.runs())); });
        QVERIFY(server->release(GET, kRuns));   // the page asked for under the old filters
        // The second reply taken is the old page 2, after the first page from start(); the third,
        // further down, is the new first page.
        QVERIFY(taken->waitFor(GET, kRuns, 2));
        QVERIFY(server->waitForHeld(1));   // the new filters' first page, asked for once the old one ended
        QVERIFY(server->release(GET, kRuns));
        QVERIFY(taken->waitFor(GET, kRuns, 3));
        QTRY_VERIFY(!area.list().isLoading());
        QVERIFY(taken->waitForIdle());
        // Nine of the 45 runs are skipped, so they fit on one page.
        QCOMPARE(area.runs().size(), 9);
        for (const AgentRun &run : area.runs())
            QCOMPARE(run.status, u"skipped"_s);
        QCOMPARE(area.list().page(), 1);
        // Nine is the most the new list can hold, so a larger snapshot would mean that runs of the
        // old page had been added, if only for a moment.
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(ids.size() <= 9, qPrintable(QString::number(ids.size())));
    }

    void aRefusedPageSaysSoAndKeepsTheRuns()
    {
        AgentRunsArea area;
        area.start();
        QTRY_VERIFY(!area.list().isLoading());
        // Set once the first page is in, so only the next page is refused.
        server->onJson(GET, kRuns, test::j(R"({"success": false, "error": "Runs are resting"})"), 500);
        QStringList failures;
        connect(&area, &AgentRunsArea::failed, this, [&failures](const QString &text) { failures << text; });
        area.fetch(false);
        // The whole list is compared, so the failure has to be told exactly once.
        QTRY_COMPARE(failures, QStringList{u"Runs are resting"_s});
        QCOMPARE(area.runs().size(), 20);
    }

    void oneRunIsReadInFull()
    {
        server->onJson(GET, kRuns + u"/3"_s, test::envelope(test::j(R"({"id": 3, "status": "partial",
            "data_summary": {"orders": {"count": 2}, "visits": 3},
            "send_results": {"email": {"queued": 2}, "sms": {"error": "No balance"}}})")));
        AgentRunsArea area;
        const Fetched<AgentRun> run = awaited(area.run(3));
        QVERIFY(run.ok());
        QCOMPARE(run.value.status, u"partial"_s);
        // A nested object is flattened to "count: 2" and a plain number becomes its text. The area
        // keeps the raw keys, and the pairs follow the order of the reply.
        QCOMPARE(run.value.summary, (QList<std::pair<QString, QString>>{{u"orders"_s, u"count: 2"_s}, {u"visits"_s, u"3"_s}}));
        QCOMPARE(run.value.deliveries.size(), 2);
        // The SMS entry holds an error, and that marks its delivery as failed.
        QVERIFY(run.value.deliveries.last().failed);
    }
};

// The class has Q_OBJECT and no header of its own, so its moc output is included at the end here.
KELO_TEST_MAIN(TestAgentsArea)
#include "test_agents_area.moc"
