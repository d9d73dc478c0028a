// The statistics of a page without a window: each member read as a count or
// an amount, a failed or shapeless reply keeping what was shown, and the
// latest reload winning.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/stats/stats_area.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// Runs a StatsArea against a scripted server and compares its values() with what each reply should
// give. A test scripts the replies first, then builds the area with make() and loads, because the
// area sends nothing until asked. Two tests await load() one call at a time; the last calls
// reload() three times around a held reply and follows the changed signal to see what was shown in
// between.
const QString kPath = u"/api/v1/customer-interactions/order/stats"_s;

using Values = QList<qint64>;

} // namespace

// Lets the test table carry this type in a column; the macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QList<qint64>>)

class TestStatsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<StatsArea> area_;

    void make()
    {
        // The path goes in without the /api/v1 that kPath expects on the wire. The flag marks an
        // amount, kept in hundredths, and values() follows the order of this list.
        area_ = std::make_unique<StatsArea>(u"/customer-interactions/order/stats"_s,
                                            QList<StatField>{{u"count"_s, false}, {u"total"_s, true}});
    }

private Q_SLOTS:
    void init() { startClient(); }

    void cleanup()
    {
        area_.reset();
        endClient();
    }

    void readsCountsAndAmounts_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<Values>>("values");
        // The count arrives as text and still reads as 7; the total is an amount, so 1250.5
        // becomes 125050.
        QTest::newRow("both") << test::envelope(test::j(R"({"count": "7", "total": 1250.5})")) << 200
                              << std::optional<Values>(Values{7, 125050});
        QTest::newRow("missing members are zero") << test::envelope(test::j(R"({"other": 3})")) << 200
                                                  << std::optional<Values>(Values{0, 0});
        QTest::newRow("null data is zero") << test::envelope(nullptr) << 200 << std::optional<Values>(Values{0, 0});
        QTest::newRow("a list is no statistics") << test::envelope(test::j("[1, 2]")) << 200 << std::optional<Values>();
        QTest::newRow("refused") << test::failure("down") << 500 << std::optional<Values>();
    }

    void readsCountsAndAmounts()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(std::optional<Values>, values);
        server->onJson(GET, kPath, reply, status);
        make();
        QVERIFY(!area_->values());   // construction asks nothing
        QVERIFY(requests(GET, kPath).isEmpty());
        // This holds on the refused row too, so ok() tells that the task finished, not that the
        // reply was good; values() shows that.
        QVERIFY(test::await(area_->load()).ok());
        QCOMPARE(area_->values(), values);
        QVERIFY(requests(GET, kPath).first().query.isEmpty());
    }

    void aFailedReloadKeepsTheValues()
    {
        server->onJson(GET, kPath, test::envelope(test::j(R"({"count": 4, "total": 10})")));
        server->onJson(GET, kPath, test::failure("down"), 500);
        make();
        QVERIFY(test::await(area_->load()).ok());
        QVERIFY(test::await(area_->load()).ok());
        QCOMPARE(area_->values(), std::optional<Values>(Values{4, 1000}));
        QCOMPARE(requests(GET, kPath).size(), 2);
    }

    // Three reloads: the second is superseded while it waits and never runs;
    // the first is superseded while it runs and is never shown.
    void onlyTheLatestReloadApplies()
    {
        int asked = 0;
        // Each count is the number of its request, so the value shown later tells which reply it
        // came from.
        server->respond(GET, kPath, [&asked](const test::RecordedRequest &) {
            ++asked;
            Json stats = Json::object();
            stats["count"] = asked;
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(stats));
            return asked == 1 ? reply.held() : reply;
        });
        make();
        QList<std::optional<Values>> shown;
        connect(area_.get(), &StatsArea::changed, this, [this, &shown] { shown.append(area_->values()); });
        area_->reload();
        // The first request must be in flight before the next reloads, or it would be superseded
        // while waiting instead of while running.
        QVERIFY(server->waitForHeld(1));
        area_->reload();
        area_->reload();
        QVERIFY(server->release(GET, kPath));
        QTRY_VERIFY(area_->values() && !area_->isLoading());
        QCOMPARE(area_->values()->first(), 2);
        // One signal with the second reply's count; the missing total reads as 0.
        QCOMPARE(shown, (QList<std::optional<Values>>{Values{2, 0}}));
        QCOMPARE(requests(GET, kPath).size(), 2);
    }
};

KELO_TEST_MAIN(TestStatsArea)
#include "test_stats_area.moc"
