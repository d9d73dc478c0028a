// The AI change history without a window: a batch's summary and its items'
// parameters, results and SQL (JSON or text holding JSON), what the list
// asks by outcome and search, the counters after every load, and a batch's
// detail: one tap, one fetch, and none for a batch without an id.
#include "await.h"
#include "change_batch_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/change_batches_area.h"
#include "models/change_history.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::batches;

namespace {

using test::quoted;
using change_history::BatchItem;
using change_history::ChangeBatch;

} // namespace

// Drives the change history's models and its area object directly, with a scripted server in place
// of the real one and no window. The first tests feed JSON to the models and compare what they
// show; the later ones call the area and then check both its state and the requests the server
// recorded. Most wait until the client is idle or await the returned task before checking, since
// replies arrive asynchronously. Held replies keep a load open, so that a second call can meet it
// halfway.
class TestChangeBatchesArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    // Runs before each data row as well, so every row starts with a fresh client, signed in with
    // the permission to view changes.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"manager"_s, {u"company.changes.view"_s}));
    }

    void cleanup() { endClient(); }

    void theSummaryOfABatch_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("status");
        // No status in the row reads as pending, and a failed count above zero adds its own part
        // to the summary.
        QTest::newRow("a failure and a name") << u"{'total_items': 4, 'success_items': 3, 'failed_items': 1, 'first_name': 'Name'}"_s
                                              << u"3/4 ✓ · 1 ✗ · Name"_s << u"pending"_s;
        // A count sent as the text '2' is read as a number. With no failures and no name, those
        // parts vanish together with their separators.
        QTest::newRow("all went, nobody named") << u"{'total_items': 2, 'success_items': '2', 'status': 'completed'}"_s
                                                << u"2/2 ✓"_s << u"completed"_s;
        // Absent counts read as zero, and a null status is treated like an absent one.
        QTest::newRow("nothing known") << u"{'status': null}"_s << u"0/0 ✓"_s << u"pending"_s;
    }
    void theSummaryOfABatch()
    {
        QFETCH(QString, row);
        QFETCH(QString, summary);
        QFETCH(QString, status);
        const ChangeBatch batch = ChangeBatch::fromJson(quoted(qPrintable(row)));
        QCOMPARE(batch.summary(), summary);
        QCOMPARE(batch.status, status);
    }

    void decodingTextsThatHoldJson_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        // The value is a JSON text whose content is itself JSON, so one layer of quoting comes off
        // and an object remains.
        QTest::newRow("an object in a text") << u"\"{\\\"a\\\": 1}\""_s << u"{\"a\":1}"_s;
        // The content does not parse, so the text comes back with its quotes, as the same JSON
        // string.
        QTest::newRow("a text that is no JSON stays") << u"\"abc\""_s << u"\"abc\""_s;
        QTest::newRow("a number in a text") << u"\"42\""_s << u"42"_s;
        QTest::newRow("a list unchanged") << u"[1, \"x\"]"_s << u"[1,\"x\"]"_s;
        QTest::newRow("null unchanged") << u"null"_s << u"null"_s;
        // 300 opening brackets: the text must come back whole, not fail or turn into a list.
        QTest::newRow("too deep stays a text") << u"\""_s + QString(300, u'[') + u"\""_s
                                               << u"\""_s + QString(300, u'[') + u"\""_s;
    }
    void decodingTextsThatHoldJson()
    {
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        // Both sides are compact JSON, so spaces in the input do not matter: {"a": 1} is compared
        // as {"a":1}.
        QCOMPARE(test::dumped(change_history::decode(test::j(value.toUtf8()))), decoded);
    }

    void theItemsOfADetail()
    {
        // The row passed in says "completed" while the reply's own batch is partial, so the next
        // check shows that the reply wins over the row.
        const change_history::BatchDetail detail =
            change_history::BatchDetail::fromReply(detailReply(), ChangeBatch::fromJson(batchRow(5, "completed", 1, 1, 0)));
        QCOMPARE(detail.batch.status, u"partial"_s);
        QCOMPARE(detail.batch.owner(), u"bot@ararat-home.am"_s);
        QCOMPARE(detail.items.size(), 3);
        const BatchItem &first = detail.items.at(0);
        QCOMPARE(first.subtitle(), u"Price up · product #12"_s);
        // A plain value is shown as it is; a list or an object is laid out over several lines with
        // two spaces of indent.
        QCOMPARE(first.paramRows(), (QList<std::pair<QString, QString>>{{u"price"_s, u"1050"_s}, {u"tags"_s, u"[\n  \"a\"\n]"_s}}));
        QCOMPARE(first.resultRows(), (QList<std::pair<QString, QString>>{{u"row"_s, u"{\n  \"id\": 12\n}"_s}}));
        // The statement's parameters follow it on a comment line, as compact JSON. The third item
        // shows a statement without that line.
        QCOMPARE(first.sqlText(), u"UPDATE products SET price = $1 WHERE id = $2\n-- Params: [1,\"x\"]"_s);
        const BatchItem &second = detail.items.at(1);
        // This item stands second in the list yet has index 0, so the index must not be taken for
        // the position.
        QCOMPARE(second.index, 0);
        QCOMPARE(second.subtitle(), u"order"_s);
        QCOMPARE(second.paramRows(), (QList<std::pair<QString, QString>>{{u"params"_s, u"abc"_s}}));
        QVERIFY(second.resultRows().isEmpty());
        QCOMPARE(second.sqlText(), u""_s);
        const BatchItem &third = detail.items.at(2);
        QVERIFY(third.paramRows().isEmpty());
        QCOMPARE(third.sqlText(), u"SELECT 1"_s);
        QCOMPARE(third.status, u"failed"_s);
        // Without its own batch the detail shows the row it was opened from.
        const ChangeBatch row = ChangeBatch::fromJson(batchRow(9, nullptr, 2, 2, 0));
        // A reply with nothing but 'success' leaves the batch to the row, hence id 9.
        QCOMPARE(change_history::BatchDetail::fromReply(quoted("{'success': true}"), row).batch.id, 9);
    }

    void whatTheListAsks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("query");
        // An empty outcome sends no status parameter at all, not an empty one.
        QTest::newRow("every batch") << u""_s << u""_s << QStringList{u"page=1"_s, u"limit=25"_s};
        // The search is trimmed before it is sent. The lists are compared in order, so the search
        // must come before the status.
        QTest::newRow("by outcome and search") << u"failed"_s << u"  chairs "_s
                                               << QStringList{u"page=1"_s, u"limit=25"_s, u"search=chairs"_s, u"status=failed"_s};
        QTest::newRow("a blank search is none") << u"partial"_s << u"   "_s
                                                << QStringList{u"page=1"_s, u"limit=25"_s, u"status=partial"_s};
    }
    void whatTheListAsks()
    {
        QFETCH(QString, status);
        QFETCH(QString, search);
        QFETCH(QStringList, query);
        server->respond(GET, kBatches, [](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf({batchRow(1, "completed", 2, 2, 0)}, r));
        });
        server->onJson(GET, kStats, statsReply(4, 2, 1, 1));
        ChangeBatchesArea area;
        area.start();
        QVERIFY(taken->waitForIdle());
        // The first load has asked for the list and the counters already; dropping those requests
        // lets the count below cover only the changes.
        forgetRequests();
        // When an outcome is set, both setters run with no wait between them, and the counters
        // must still be asked for only once.
        if (!status.isEmpty())
            area.setStatus(status);
        area.setSearch(search);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kBatches)), query);
        QCOMPARE(area.rows().size(), 1);
        // The counters follow the load of the list that was taken in.
        QCOMPARE(asked(GET, kStats), 1);
        QCOMPARE(area.stats()->partial, 1);
    }

    // The load ends normally even when the server answers 500: the failure does not reach the
    // caller, and the earlier total of 4 stays.
    void aFailedCountKeepsTheLast()
    {
        server->onJson(GET, kStats, statsReply(4, 2, 1, 1));
        ChangeBatchesArea area;
        QVERIFY(test::await(area.loadStats()).ok());
        server->onJson(GET, kStats, test::failure("Down"), 500);
        QVERIFY(test::await(area.loadStats()).ok());
        QCOMPARE(area.stats()->total, 4);
    }

    void oneTapOneDetail()
    {
        server->on(GET, itemsPath(5), test::ScriptedReply::json(detailReply()).held());
        ChangeBatchesArea area;
        const ChangeBatch row = ChangeBatch::fromJson(batchRow(5, "partial", 3, 1, 1));
        // The task starts running at once, so the request goes out before anything awaits it. It
        // is kept in a variable to be awaited later.
        QCoro::Task<std::optional<Fetched<change_history::BatchDetail>>> first = area.openDetail(row);
        // Makes sure the first request has reached the server, so the second call really meets a
        // load in progress.
        QVERIFY(server->waitForHeld(1));
        // A second tap while the first detail loads fetches nothing.
        const test::Outcome<std::optional<Fetched<change_history::BatchDetail>>> second = test::await(area.openDetail(row));
        // The second call finishes normally but without a value, which tells the caller that there
        // is nothing to open.
        QVERIFY(second.ok() && !*second.value);
        QCOMPARE(asked(GET, itemsPath(5)), 1);
        // Must come before awaiting the first task, which cannot finish while its reply is held.
        server->releaseAll();
        const test::Outcome<std::optional<Fetched<change_history::BatchDetail>>> opened = test::await(std::move(first));
        QVERIFY(opened.ok() && *opened.value);
        QCOMPARE((*opened.value)->value.items.size(), 3);
        // Once the detail is in, the area no longer counts as opening one.
        QVERIFY(!area.isOpeningDetail());
    }

    void aDetailThatCannotOpen_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("fetched");
        // Here "fetched" means that the task yields a result at all. Without a usable id it yields
        // none, while a refused fetch yields one that carries the failure.
        QTest::newRow("no id") << u"{'ai_message': 'x'}"_s << false;
        QTest::newRow("an id that is no number") << u"{'id': 'abc'}"_s << false;
        QTest::newRow("a refused fetch") << u"{'id': 7}"_s << true;
    }
    void aDetailThatCannotOpen()
    {
        QFETCH(QString, row);
        QFETCH(bool, fetched);
        // Set for every row, though only the row with id 7 asks for it.
        server->onJson(GET, itemsPath(7), test::failure("Batch not found"), 404);
        ChangeBatchesArea area;
        const test::Outcome<std::optional<Fetched<change_history::BatchDetail>>> opened =
            test::await(area.openDetail(ChangeBatch::fromJson(quoted(qPrintable(row)))));
        QVERIFY(opened.ok());
        QCOMPARE(opened.value->has_value(), fetched);
        if (fetched)
            QCOMPARE((*opened.value)->failure, u"Batch not found"_s);
        QVERIFY(taken->waitForIdle());
        // Counts all recorded requests, not just those for details, so the rows without a usable
        // id must not reach the server in any way. Waiting for idle first lets a late request show
        // up.
        QCOMPARE(server->requests().size(), fetched ? 1 : 0);
    }
};

// The generated include after this must follow the class, because Q_OBJECT is used in a source
// file, not a header.
KELO_TEST_MAIN(TestChangeBatchesArea)
#include "test_change_batches_area.moc"
