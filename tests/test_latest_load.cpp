// One load at a time, the newest asked-for load runs next, superseded replies
// are dropped; loads here are plain coroutines that wait on timers.
#include "await.h"
#include "test_main.h"

#include "utils/latest_load.h"

#include <QCoroTimer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <stdexcept>

using utils::LatestLoad;

using namespace Qt::Literals::StringLiterals;

namespace {

struct Log {
    QStringList started;
    QStringList applied;
    int running = 0;
    int mostRunning = 0;
};

// Waits `delayMs` as a request would, then applies `label` while its ticket is current.
QCoro::Task<> fakeLoad(Log *log, QString label, int delayMs, bool fails, LatestLoad::Ticket ticket)
{
    log->started.append(label);
    log->mostRunning = qMax(log->mostRunning, ++log->running);
    co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    --log->running;
    if (fails)
        throw std::runtime_error(label.toStdString());
    if (ticket.current())
        log->applied.append(label);
}

LatestLoad::Load loadOf(Log *log, QString label, int delayMs, bool fails = false)
{
    return [log, label, delayMs, fails](LatestLoad::Ticket ticket) {
        return fakeLoad(log, label, delayMs, fails, std::move(ticket));
    };
}

struct Ask {
    int atMs;      // when the load is asked for
    int delayMs;   // how long its reply takes
    QString label;
};

} // namespace

Q_DECLARE_METATYPE(QList<Ask>)

class TestLatestLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void interleavings_data()
    {
        QTest::addColumn<QList<Ask>>("asks");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QStringList>("applied");
        QTest::newRow("one load") << QList<Ask>{{0, 30, u"a"_s}} << QStringList{u"a"_s} << QStringList{u"a"_s};
        QTest::newRow("asked after the first ended: both apply")
            << QList<Ask>{{0, 20, u"a"_s}, {300, 20, u"b"_s}} << QStringList{u"a"_s, u"b"_s}
            << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("asked while one runs: runs after it, the older reply dropped")
            << QList<Ask>{{0, 400, u"a"_s}, {40, 20, u"b"_s}} << QStringList{u"a"_s, u"b"_s}
            << QStringList{u"b"_s};
        QTest::newRow("a quick newer load still waits for the running one")
            << QList<Ask>{{0, 400, u"a"_s}, {40, 0, u"b"_s}} << QStringList{u"a"_s, u"b"_s}
            << QStringList{u"b"_s};
        QTest::newRow("several asked while one runs: only the newest runs")
            << QList<Ask>{{0, 400, u"a"_s}, {40, 20, u"b"_s}, {80, 20, u"c"_s}, {120, 20, u"d"_s}}
            << QStringList{u"a"_s, u"d"_s} << QStringList{u"d"_s};
        QTest::newRow("asked while the queued one runs: a third step")
            << QList<Ask>{{0, 300, u"a"_s}, {40, 300, u"b"_s}, {450, 20, u"c"_s}}
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"c"_s};
    }

    void interleavings()
    {
        QFETCH(QList<Ask>, asks);
        QFETCH(QStringList, started);
        QFETCH(QStringList, applied);
        Log log;
        int settled = 0;
        LatestLoad loads([&settled] { ++settled; });
        for (const Ask &ask : asks) {
            QTimer::singleShot(ask.atMs, [&loads, &log, ask] {
                loads.start(loadOf(&log, ask.label, ask.delayMs), "test");
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(log.started, started, 3000);
        QTRY_VERIFY(!loads.isRunning());
        QCOMPARE(log.applied, applied);
        QCOMPARE(log.mostRunning, 1);
        QVERIFY(settled >= 1);
    }

    // Whoever asked for a load resumes once the newest has applied, so an
    // awaiting caller never sees the rows of a superseded load.
    void awaitersResumeAfterTheNewest()
    {
        Log log;
        LatestLoad loads;
        auto first = loads.run(loadOf(&log, u"a"_s, 150));
        auto second = loads.run(loadOf(&log, u"b"_s, 150));
        auto third = loads.run(loadOf(&log, u"c"_s, 20));
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(log.applied, QStringList{u"c"_s});
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(third)).ok());
        QCOMPARE(log.started, (QStringList{u"a"_s, u"c"_s}));
        QVERIFY(!loads.isRunning());
    }

    // A kept load runs for start() and run() alike, one at a time, the newest winning.
    void aKeptLoadServesStartAndRun()
    {
        Log log;
        int settled = 0;
        LatestLoad loads([&settled] { ++settled; });
        loads.keep(loadOf(&log, u"kept"_s, 60), "test load");
        loads.start();
        loads.start();
        QVERIFY(test::await(loads.run()).ok());
        QCOMPARE(log.started, (QStringList{u"kept"_s, u"kept"_s}));
        QCOMPARE(log.applied, QStringList{u"kept"_s});
        QCOMPARE(log.mostRunning, 1);
        QCOMPARE(settled, 1);
    }

    // A failure of the load that decides reaches the callers; one of a
    // superseded load is dropped with its reply.
    void failures_data()
    {
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<bool>("newerFails");
        QTest::addColumn<bool>("callersFail");
        QTest::newRow("the newest fails") << false << true << true;
        QTest::newRow("a superseded one fails") << true << false << false;
        QTest::newRow("both fail") << true << true << true;
    }

    void failures()
    {
        QFETCH(bool, olderFails);
        QFETCH(bool, newerFails);
        QFETCH(bool, callersFail);
        Log log;
        LatestLoad loads;
        auto older = loads.run(loadOf(&log, u"a"_s, 100, olderFails));
        auto newer = loads.run(loadOf(&log, u"b"_s, 20, newerFails));
        const auto olderOutcome = test::await(std::move(older));
        const auto newerOutcome = test::await(std::move(newer));
        QCOMPARE(!olderOutcome.ok(), callersFail);
        QCOMPARE(!newerOutcome.ok(), callersFail);
        if (callersFail)
            QCOMPARE(newerOutcome.otherError, std::optional<QString>(u"b"_s));
        // A later cycle starts clean.
        QVERIFY(test::await(loads.run(loadOf(&log, u"c"_s, 0))).ok());
        QCOMPARE(log.applied.last(), u"c"_s);
    }

    // cancel() and the owner's end both turn the running reply stale and keep
    // the waiting load from running; the callers still resume.
    void cancelledOrGoneDropsEverything_data()
    {
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("cancelled") << false;
        QTest::newRow("owner gone") << true;
    }

    void cancelledOrGoneDropsEverything()
    {
        QFETCH(bool, ownerGone);
        Log log;
        auto loads = std::make_unique<LatestLoad>();
        auto running = loads->run(loadOf(&log, u"a"_s, 100));
        auto waiting = loads->run(loadOf(&log, u"b"_s, 0));
        if (ownerGone)
            loads.reset();
        else
            loads->cancel();
        QVERIFY(test::await(std::move(running)).ok());
        QVERIFY(test::await(std::move(waiting)).ok());
        QCOMPARE(log.started, QStringList{u"a"_s});
        QVERIFY(log.applied.isEmpty());
        if (loads) {
            QVERIFY(!loads->isRunning());
            QVERIFY(test::await(loads->run(loadOf(&log, u"c"_s, 0))).ok());
            QCOMPARE(log.applied, QStringList{u"c"_s});
        }
    }
};

KELO_TEST_MAIN(TestLatestLoad)
#include "test_latest_load.moc"
