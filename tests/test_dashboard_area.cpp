// The start page's data without a window: nothing loads before it is
// started, the newest load sets the lists (checked at every change), and a
// status change ends with the server's refusal or its reload or in-place edit.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/dashboard/dashboard_area.h"

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The task route that the load counts are taken from: each load of the lists asks it once for a
// user holding tasks.view.
const QString kTasks = u"/api/v1/tasks"_s;
const QString kActions = u"/api/v1/customer-interactions/communications"_s;
// The rights for both lists. The load-order test signs in with tasks.view alone and scripts only
// the tasks route.
const QStringList kBoth{u"tasks.view"_s, u"customer_tasks.view"_s};

// The two routes name the title differently, so its key is passed in: "title" for tasks,
// "message_title" for customer communications. The starting status is what a refused customer task
// is later checked to keep.
Json row(int id, const char *title, const char *titleKey)
{
    Json r = Json::object();
    r["id"] = id;
    r[titleKey] = title;
    r["status"] = "pending";
    return r;
}

Json list(const QList<Json> &items) { return test::envelope(test::arrayOf(items)); }

// Copies the titles out, so a list recorded at one change stays as it was when the area later
// replaces its tasks.
QStringList titlesOf(const DashboardArea &area)
{
    QStringList titles;
    for (const DashboardArea::TaskPtr &task : area.tasks())
        titles.append(task->title);
    return titles;
}

} // namespace

// QObject stands first among the bases because moc requires it.
class TestDashboardArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void constructionLoadsNothing()
    {
        QVERIFY(signIn(u"manager"_s, kBoth));
        DashboardArea area;
        // One turn of the event loop, so a load that the constructor had only queued would go out
        // and be counted.
        QVERIFY(test::nextTurn());
        QCOMPARE(asked(GET, kTasks), 0);
        QCOMPARE(asked(GET, kActions), 0);
        QVERIFY(area.isLoading());
    }

    // A load asked for while one runs: the older reply lands after it and is
    // never shown, at any change.
    void theNewestLoadSetsTheLists()
    {
        // Two held replies for one route: the first load gets "stale", the second "new", and
        // neither lands until release().
        server->on(GET, kTasks, test::ScriptedReply::json(list({row(1, "stale", "title")})).held());
        server->on(GET, kTasks, test::ScriptedReply::json(list({row(1, "new", "title")})).held());
        QVERIFY(signIn(u"manager"_s, {u"tasks.view"_s}));
        DashboardArea area;
        QList<QStringList> seen;
        // Records what is shown at every change, so a stale list that appears briefly and is then
        // replaced is caught too.
        connect(&area, &DashboardArea::changed, this, [&area, &seen] { seen.append(titlesOf(area)); });
        area.start();
        // The first request must have reached the server before the second load starts, or the
        // replies could go to the wrong loads.
        QVERIFY(server->waitForHeld(1));
        area.start();
        QVERIFY(server->release(GET, kTasks));
        // Without this wait the empty list below would prove nothing: the stale reply might not
        // have arrived yet.
        QVERIFY(taken->waitFor(GET, kTasks, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY2(area.tasks().isEmpty(), "a superseded load set the lists");
        QVERIFY(area.isLoading());
        QVERIFY(server->release(GET, kTasks));
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(titlesOf(area), QStringList{u"new"_s});
        for (const QStringList &titles : std::as_const(seen))
            QVERIFY2(!titles.contains(u"stale"_s), "a superseded load was shown");
    }

    void statusChangesEndWithTheRefusalOrTheirEffect_data()
    {
        QTest::addColumn<bool>("task");
        QTest::addColumn<bool>("refused");
        QTest::newRow("task, taken: the lists again") << true << false;
        QTest::newRow("task, refused") << true << true;
        QTest::newRow("customer task, taken: changed in place") << false << false;
        QTest::newRow("customer task, refused") << false << true;
    }

    void statusChangesEndWithTheRefusalOrTheirEffect()
    {
        QFETCH(bool, task);
        QFETCH(bool, refused);
        server->onJson(GET, kTasks, list({row(4, "Fix the sofa", "title")}));
        server->onJson(GET, kActions, list({row(8, "Call Narek", "message_title")}));
        const QString path = task ? kTasks + u"/4"_s : kActions + u"/8/status"_s;
        server->onJson(PUT, path, refused ? test::failure("Not yours") : test::envelope(Json::object()), refused ? 403 : 200);
        QVERIFY(signIn(u"manager"_s, kBoth));
        DashboardArea area;
        area.start();
        QTRY_VERIFY(!area.isLoading());
        // Counted after the first load, so the checks below measure only what the status change
        // causes.
        const int loads = asked(GET, kTasks);
        const test::Outcome<std::optional<QString>> ended =
            task ? test::await(area.setTaskStatus(4, u"completed"_s))
                 : test::await(area.setActionStatus(area.actions().first(), u"completed"_s));
        // A refusal is not a failed await: the call ends normally and its value holds the server's
        // message, or nullopt when the change was taken.
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, refused ? std::optional<QString>(u"Not yours"_s) : std::nullopt);
        QCOMPARE(test::dumped(*lastRequest(PUT, path)->json), u"{\"status\":\"completed\"}"_s);
        if (task && !refused) {
            QTRY_COMPARE(asked(GET, kTasks), loads + 1);
            QTRY_VERIFY(!area.isLoading());
        } else {
            // Gives a reload that was wrongly queued the chance to be sent before the requests are
            // counted.
            QVERIFY(test::nextTurn());
            QCOMPARE(asked(GET, kTasks), loads);
        }
        if (!task)
            QCOMPARE(area.actions().first()->status, refused ? u"pending"_s : u"completed"_s);
    }
};

KELO_TEST_MAIN(TestDashboardArea)
#include "test_dashboard_area.moc"
