// The internal tasks area without a window: nothing loads before it is
// started, times read with a zone are local, and of overlapping counter runs
// only the latest is shown.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "task_fixtures.h"
#include "test_main.h"

#include "areas/tasks/tasks_area.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::tasks;

class TestTasksArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::shared_ptr<TaskStore> store;

private Q_SLOTS:
    void initTestCase()
    {
        // Four hours east of UTC, so a time read with a zone differs from its local form.
        qputenv("TZ", "AMT-4");
        QCOMPARE(kNow().offsetFromUtc(), 4 * 3600);
    }

    void init()
    {
        startClient();
        store = std::make_shared<TaskStore>();
        server->respond(GET, kTasks, [s = store](const test::RecordedRequest &r) { return s->reply(r); });
        QVERIFY(signIn(u"manager"_s, {u"tasks.view"_s}));
    }

    void cleanup() { endClient(); }

    void constructionLoadsNothing()
    {
        TasksArea area(TaskView::all, [] { return kNow(); });
        QVERIFY(test::nextTurn());
        QCOMPARE(asked(GET, kTasks), 0);
        QVERIFY(area.stats().isEmpty());
    }

    // Times sent with a zone are local times on the board.
    void zonedTimesAreLocal()
    {
        Json t = task(42, u"Fix the sofa"_s, u"pending"_s, u"high"_s, 8, u"2025-03-06T08:30:00Z"_s);
        t["reminder_at"] = "2025-03-06T10:00:00+02:00";
        t["created_at"] = "2025-03-01T21:30:00Z";
        store->rows = {t};
        TasksArea area(TaskView::all, [] { return kNow(); });
        area.refreshAll();
        QTRY_VERIFY(!area.isLoading() && !area.stats().isEmpty());
        QCOMPARE(area.tasks().size(), 1);
        const TaskItem &shownTask = area.tasks().first();
        QCOMPARE(local(*shownTask.dueDate), u"2025-03-06 12:30:00"_s);
        QCOMPARE(local(*shownTask.reminderAt), u"2025-03-06 12:00:00"_s);
        QCOMPARE(local(*shownTask.createdAt), u"2025-03-02 01:30:00"_s);
        QCOMPARE(shownTask.dueDate->timeSpec(), Qt::LocalTime);
    }

    // A priority chosen while the counters of the whole board are on their
    // way: those land after it and are never shown, only the narrowed ones.
    void theLatestCountersWin()
    {
        store->rows = {task(1, u"A"_s, u"pending"_s, u"high"_s), task(2, u"B"_s, u"pending"_s, u"low"_s),
                       task(3, u"C"_s, u"completed"_s, u"low"_s)};
        server->clearRoutes();
        // The counters' total is held; every other request is answered.
        server->respond(GET, kTasks, [s = store](const test::RecordedRequest &r) {
            const test::ScriptedReply reply = s->reply(r);
            const bool total = r.queryValue(u"limit"_s) == u"1"_s && !r.hasQuery(u"status"_s);
            return total ? reply.held() : reply;
        });
        TasksArea area(TaskView::all, [] { return kNow(); });
        QList<QHash<QString, qint64>> seen;
        connect(&area, &TasksArea::statsChanged, this, [&area, &seen] { seen.append(area.stats()); });
        area.refreshAll();
        QVERIFY(server->waitForHeld(1));
        area.setPriority(u"low"_s);
        QVERIFY(server->release(GET, kTasks));
        QVERIFY(server->waitForHeld(1));
        // The newer run's total is held: nothing of the older run may show now.
        QVERIFY2(area.stats().isEmpty(), "counters of a superseded run were applied");
        QVERIFY(seen.isEmpty());
        QVERIFY(server->release(GET, kTasks));
        QTRY_VERIFY(!area.stats().isEmpty());
        QCOMPARE(area.stats().value(u"total"_s), 2);
        QCOMPARE(area.stats().value(u"pending"_s), 1);
        QCOMPARE(area.stats().value(u"completed"_s), 1);
        for (const QHash<QString, qint64> &counts : std::as_const(seen))
            QCOMPARE(counts.value(u"total"_s), 2);
    }
};

KELO_TEST_MAIN(TestTasksArea)
#include "test_tasks_area.moc"
