// The call log screen over its area: the operator's totals and the direction
// chips, endless scrolling with its retry row, the export, the error and
// empty views, and the rows' texts. (What the loads ask and when is tested
// on the area, in test_calls_area.)
#include "await.h"
#include "call_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/calls/call_rows.h"
#include "screens/calls/calls_screen.h"
#include "ui/chips.h"
#include "ui/file_dialogs.h"
#include "widgets/endless_list.h"

#include <QDate>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::calls;

const QString kExport = u"/api/v1/calls/export"_s;

// Shared by fakeSave(), which writes it, and the export test, which waits for it. init() clears
// it, or a name left by one test would end the next one's wait too early.
QString proposedName;
// Takes the place of the save dialog, so that no window waits for an answer. It keeps the proposed
// name for the test to read and returns an empty string, which names no file.
QString fakeSave(QWidget *, const QString &, const QString &fileName, const QString &)
{
    proposedName = fileName;
    return {};
}

} // namespace

class TestCalls : public QObject, test::ScreenFixture
{
    Q_OBJECT

    CallsScreen *screen_ = nullptr;

    // The loads and the stream; the totals too unless a test scripts its own.
    void routes(const QList<Json> &rows = callRows(3), bool stats = true)
    {
        server->respond(GET, kCalls, [rows](const test::RecordedRequest &r) { return test::ScriptedReply::json(test::pageOf(rows, r)); });
        if (stats)
            server->onJson(GET, kStats, test::envelope(test::j(R"({"total": 12, "missed": 3, "completed": 8, "avg_seconds": 61,
            "inbound": 7, "outbound": 5})")));
        server->onJson(GET, kAccounts, test::envelope(test::j(R"([{"id": 1, "account_label": "VIVA Main"}, 5])")));
        server->onStream(GET, kStream);
    }

    // Returns with the first page and the totals in, so a test counts its further requests from
    // one. An empty object from the server is enough for the totals to be present, and that is all
    // that some tests script.
    void open(CallsTimings timings = {})
    {
        screen_ = place(new CallsScreen(window.get(), timings));
        QTRY_VERIFY(!area()->isLoading());
        QTRY_VERIFY(area()->stats().has_value());
        // The totals row comes in on the next turn and shortens the list: a
        // scroll to the end waits for it.
        test::drainEvents();
    }

    CallsArea *area() const { return screen_->area(); }

    int count(const QString &path) const { return int(requests(GET, path).size()); }

    QStringList pagesAsked() const { return test::calls::pagesAsked(*server); }

    void scrollToEnd() const { screen_->list()->view()->scrollToBottom(); }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(1200, 800)));
        proposedName.clear();
        file_dialogs::setSaveDialog(fakeSave);
    }

    void cleanup()
    {
        screen_ = nullptr;
        endClient();
        file_dialogs::setSaveDialog({});
    }

    // Counts the loads step by step: open() makes the first request for the list and for the
    // totals, the operator filter the second of both, and the two chip clicks list requests 3 and
    // 4, while the totals stay at 2.
    void theOperatorsTotalsAndTheChips()
    {
        QVERIFY(signIn(u"staff"_s, kViewAll));
        routes();
        open();
        QVERIFY(!shown<QLabel>(u"callsOperatorStats"_s));
        area()->applyFilters({{u"user_id"_s, u"7"_s}});
        // The operator's totals show once an operator is chosen.
        QTRY_VERIFY(shown<QLabel>(u"callsOperatorStats"_s));
        QVERIFY(shown<QLabel>(u"callsOperatorStats"_s)->text().endsWith(i18n::tr("calls.total") + u" 12"_s));
        // The second list load has to be over before the chip is clicked. Otherwise the numbers 3
        // and 4 awaited below could not be tied to one click each.
        QVERIFY(taken->waitFor(GET, kCalls, 2));

        shown<Chip>(u"callsDirection_outbound"_s)->click();
        QVERIFY(taken->waitFor(GET, kCalls, 3));
        QVERIFY(test::queryItemsOf(requests(GET, kCalls).last()).contains(u"direction=outbound"_s));
        // The chip already chosen reloads from page 1 too.
        shown<Chip>(u"callsDirection_outbound"_s)->click();
        QVERIFY(taken->waitFor(GET, kCalls, 4));
        QCOMPARE(requests(GET, kCalls).last().queryValue(u"page"_s), u"1"_s);
        QCOMPARE(area()->direction(), std::optional<QString>(u"outbound"_s));
        // The chips reload the list only.
        QCOMPARE(count(kStats), 2);
    }

    // With 25 rows to a page, 60 rows fill three pages and 40 rows two. After one scroll both
    // lists have page 2; the first still has ten rows to fetch and keeps its extra row at the end,
    // 51 in all, while the second ends with its 40 calls.
    void endlessScrolling_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("page 1 of 3 asks page 2 at its end") << 60 << QStringList{u"1"_s, u"2"_s};
        QTest::newRow("page 2 of 2 has no extra row") << 40 << QStringList{u"1"_s, u"2"_s};
    }
    void endlessScrolling()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, asked);
        QVERIFY(signIn(u"staff"_s));
        routes(callRows(rows));
        open();
        QCOMPARE(area()->pages(), (rows + 24) / 25);
        QCOMPARE(screen_->list()->model()->tail(), EndlessList::Tail::more);
        // Bringing the end into view is what asks for the next page; the test makes no fetch of
        // its own. One scroll brings one page, even where a third is left.
        scrollToEnd();
        QTRY_COMPARE(area()->page(), 2);
        QTRY_VERIFY(!area()->isLoading());
        QCOMPARE(pagesAsked(), asked);
        QCOMPARE(area()->calls().size(), 50 > rows ? rows : 50);
        QCOMPARE(screen_->list()->model()->tail(), rows > 50 ? EndlessList::Tail::more : EndlessList::Tail::none);
        QCOMPARE(screen_->list()->model()->rowCount(), int(area()->calls().size()) + (rows > 50 ? 1 : 0));
    }

    // The scripted server refuses the first request for page 2 and answers the next, so one test
    // sees both the failed row and the recovery. Rows already loaded stay: 25 after the failure,
    // 50 after the retry.
    void failedNextPageShowsARetryRow()
    {
        QVERIFY(signIn(u"staff"_s));
        server->respond(GET, kCalls, secondPageFailsOnce(callRows(60)));
        server->onJson(GET, kStats, test::envelope(Json::object()));
        open();
        scrollToEnd();
        QTRY_COMPARE(screen_->list()->model()->tail(), EndlessList::Tail::failed);
        // The row stays a retry row: being shown again asks nothing (a
        // spinner row would ask within the turn that follows).
        screen_->list()->view()->scrollToTop();
        scrollToEnd();
        QCoreApplication::processEvents();
        QCOMPARE(pagesAsked(), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(area()->calls().size(), 25);
        // The full error view is for a log with nothing to show. Here 25 rows are on screen, and
        // the row at the end tells of the failure.
        QVERIFY(!shown<QLabel>(u"callsErrorText"_s));
        auto *retry = shown<QPushButton>(u"callsListRetry"_s);
        QVERIFY(retry);
        retry->click();
        QTRY_COMPARE(area()->calls().size(), 50);
        QCOMPARE(pagesAsked(), (QStringList{u"1"_s, u"2"_s, u"2"_s}));
    }

    void firstLoadFailureShowsTheErrorView()
    {
        QVERIFY(signIn(u"staff"_s));
        server->onJson(GET, kCalls, test::failure("Database offline"), 500);
        server->onJson(GET, kStats, test::envelope(Json::object()));
        open();
        QTRY_VERIFY(shown<QLabel>(u"callsErrorText"_s));
        QCOMPARE(shown<QLabel>(u"callsErrorText"_s)->text(), u"Database offline"_s);
        // The good routes are in place before the click that asks again. They script totals as
        // well, yet the count of one below shows that the retry reloads the list and leaves the
        // totals alone.
        routes(callRows(2));
        shown<QPushButton>(u"callsRetry"_s)->click();
        QTRY_COMPARE(area()->calls().size(), 2);
        QCOMPARE(pagesAsked(), (QStringList{u"1"_s, u"1"_s}));
        QCOMPARE(count(kStats), 1);
        QVERIFY(!shown<QLabel>(u"callsErrorText"_s));
    }

    void emptyLogSaysSo()
    {
        QVERIFY(signIn(u"staff"_s));
        routes({});
        open();
        QTRY_VERIFY(shown<QLabel>(u"callsNone"_s));
    }

    void exportSendsTheFiltersAndProposesTodaysName()
    {
        QVERIFY(signIn(u"staff"_s, {u"calls.export"_s}));
        routes();
        server->on(GET, kExport, test::ScriptedReply::raw("id,phone\n1,+374\n", 200, "text/csv"));
        open();
        screen_->setDirection(u"inbound"_s);
        QTRY_VERIFY(!area()->isLoading());
        shown<QToolButton>(u"callsExport"_s)->click();
        // The name arrives through fakeSave(), and the export request has reached the server by
        // then, which is why it can be read below without another wait.
        QTRY_VERIFY(!proposedName.isEmpty());
        QCOMPARE(proposedName, u"calls-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".csv"_s);
        const test::RecordedRequest sent = requests(GET, kExport).first();
        QCOMPARE(sent.queryValue(u"direction"_s), u"inbound"_s);
        QVERIFY(!sent.queryValue(u"token"_s).isEmpty());
        // The file holds the filtered log and not the page on screen, so the direction is sent but
        // no page.
        QVERIFY(!sent.hasQuery(u"page"_s));
    }

    // A part of the subtitle that has no data is left out together with its separator. 125 seconds
    // are 2 * 60 + 5 and read 2:05, while the 3 seconds of waiting keep their unit.
    void rowTexts_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("icon");
        QTest::newRow("no answer counts as missed")
            << QByteArray(R"({"direction": "inbound", "call_status": "no_answer", "phone_from": "+1", "ai_analysis_status": "failed"})")
            << u"no_answer"_s << u"AI ✕"_s << u"phone_missed"_s;
        QTest::newRow("outbound with talk, wait and summary")
            << QByteArray(R"({"direction": "outbound", "call_status": "busy", "call_duration_seconds": 125, "wait_seconds": 3,
                 "user_first_name": "Gor", "summary": "Asked for a quote", "transcript_status": "done"})")
            << i18n::tr("calls.status.busy") + u" · Gor · "_s + i18n::tr("calls.wait") + u" 3s · 2:05 · Asked for a quote"_s
            << i18n::tr("calls.transcript") << u"phone_forwarded"_s;
        QTest::newRow("nothing timed") << QByteArray(R"({"direction": "inbound", "call_status": "completed", "ai_analysis_status": "pending"})")
                                       << i18n::tr("calls.status.completed") << u"AI…"_s << u"phone_callback"_s;
    }
    void rowTexts()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, subtitle);
        QFETCH(QString, badge);
        QFETCH(QString, icon);
        const CallItem call = CallItem::fromJson(test::j(row));
        QCOMPARE(call_rows::narrowSubtitle(call), subtitle);
        QCOMPARE(call_rows::aiBadge(call) ? call_rows::aiBadge(call)->label : QString(), badge);
        QCOMPARE(call_rows::directionIcon(call).icon, icon);
        // Without a wait or a duration the wide row keeps the two columns and fills them with
        // dashes, where the narrow subtitle drops the parts. The first and third rows reach this
        // check; the second waited 3 seconds.
        if (call.waitSeconds == 0)
            QCOMPARE(call_rows::wideCells(call).mid(3, 2), (QStringList{u"—"_s, u"—"_s}));
    }
};

KELO_TEST_MAIN(TestCalls)
#include "test_calls.moc"
