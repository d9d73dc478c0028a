// The records of a custom form without a window: the query a search, the
// filters, the page and its size send, the pager, failed loads, the related
// forms' records fetched once, the map's markers of the same query, deletes
// with references, saves, fetches and uploads, the latest reply winning in
// each load; and the rules the cells, the map and the record dialog show by.
#include "await.h"
#include "custom_form_fixtures.h"
#include "file_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/custom_forms/custom_form_records_area.h"
#include "models/readers.h"
#include "utils/json_metatype.h"
#include "utils/key_value_store.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::custom_forms;
namespace rules = custom_form_records;

using AreaStep = std::function<void(CustomFormRecordsArea &)>;
// QTest stores the columns of a data table as QVariant, so a type that Qt does not know needs this
// declaration before addColumn and QFETCH can carry it. It has to stand at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(AreaStep)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The JSON is written with single quotes to keep the C++ literals readable; quoted() turns it into
// real JSON before the model reads it.
CustomFormField fieldOf(const char *json) { return CustomFormField::fromJson(quoted(json)); }

// Sets the coordinates alone, which is enough for the frame and address rules; the id and label
// stay at their defaults.
CustomFormMapPoint pointAt(double lat, double lng)
{
    CustomFormMapPoint point;
    point.lat = lat;
    point.lng = lng;
    return point;
}

// No page and a page without records both give an empty list, so a test that must tell them apart
// checks recordsPage() itself.
QStringList titlesOf(const std::optional<CustomFormRecordsPage> &page)
{
    QStringList titles;
    if (page) {
        for (const CustomFormRecord &record : page->records)
            titles.append(models::asString(rules::valueAt(record.data, u"title"_s)));
    }
    return titles;
}

} // namespace

// Each case drives a real area against the scripted server from the fixture, then checks both the
// state the area shows and the requests that reached the server. QObject has to stay the first
// base because moc requires it.
class TestCustomFormRecords : public QObject, CustomFormsAreaFixture<CustomFormRecordsArea>
{
    Q_OBJECT

    void scriptPage(const Json &records, qint64 total, bool mapOn = true)
    {
        // The list and the marker requests go to this same path and differ by the forMap item, so
        // this one reply answers both kinds.
        server->onJson(GET, recordsPath(7), recordsReply(records, total, mapOn));
    }

    // Properties' area with its first page in.
    void openArea(qint64 total = 2)
    {
        // The total is independent of the two records sent, so a case can have 80 records' worth
        // of pages without building 80 records.
        scriptPage(test::arrayOf({propertyRecord(1, u"Flat on Cascade"_s), propertyRecord(2, u"House in Nork"_s)}), total);
        // Scripted before the load, because loading the page also fetches the records of form 4,
        // to which the properties relate.
        server->onJson(GET, recordsPath(4), relationReply({{1, u"Ararat Shin"_s}, {2, u"Dilijan Build"_s}}));
        area_ = std::make_unique<CustomFormRecordsArea>(7);
        QVERIFY(test::await(area_->load()).ok());
        QVERIFY(area_->recordsPage());
        // The load may be over while the related records and the markers are still on their way.
        // Without this wait their requests could arrive after the log is cleared and be counted as
        // the test's own.
        QVERIFY(taken->waitForIdle());
        // From here the log holds what the test itself causes, which is what lets later checks
        // expect zero or exactly one request.
        forgetRequests();
    }

    // The query of the last records request that was no map's.
    QStringList lastListQuery() const
    {
        // Walks from the newest request back. The index is signed, so an empty log starts at -1
        // and the loop does not run.
        for (qsizetype i = server->requests().size() - 1; i >= 0; --i) {
            const test::RecordedRequest &r = server->requests()[i];
            if (r.path == recordsPath(7) && !r.hasQuery(u"forMap"_s))
                return test::queryItemsOf(r);
        }
        // An empty answer means that no list request was sent since the log was last cleared;
        // deletes() relies on this to see that no reload happened.
        return {};
    }

private Q_SLOTS:
    // Qt Test runs this before each data row too, so rows share no area and no scripted replies.
    void init() { QVERIFY(startAsDesigner()); }
    void cleanup() { endAreaCase(); }

    // ---- The query ---------------------------------------------------------------

    void query_data()
    {
        // Each row holds the calls to make, the complete query expected in its order, and the
        // number of active filters expected. Rows that end in setFilter() call reload()
        // themselves; setSearch(), goToPage(), setLimit() and clearFilters() are expected to send
        // without it.
        QTest::addColumn<AreaStep>("steps");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("badge");
        // All filters travel as one query item holding compact JSON. The bound keeps the string
        // form it was set with, and the absent max is not filled in.
        const QString range = u"filters={\"price\":{\"min\":\"5\"}}"_s;
        QTest::newRow("search trimmed") << AreaStep([](CustomFormRecordsArea &a) { a.setSearch(u" abc "_s); })
                                        << QStringList{u"page=1"_s, u"limit=25"_s, u"search=abc"_s} << 0;
        // Two spaces trim to nothing, and an empty search leaves its item out of the query instead
        // of sending it empty.
        QTest::newRow("search emptied") << AreaStep([](CustomFormRecordsArea &a) {
            a.setSearch(u"abc"_s);
            a.setSearch(u"  "_s);
        }) << QStringList{u"page=1"_s, u"limit=25"_s} << 0;
        QTest::newRow("a lower bound only") << AreaStep([](CustomFormRecordsArea &a) {
            a.setFilter(u"price"_s, quoted("{'min': '5'}"));
            a.reload();
        }) << QStringList{u"page=1"_s, u"limit=25"_s, range} << 1;
        // An empty string, a range with both ends empty and a null all count as unset: none is
        // sent and none adds to the badge.
        QTest::newRow("unset filters are not sent") << AreaStep([](CustomFormRecordsArea &a) {
            a.setFilter(u"kind"_s, u""_s);
            a.setFilter(u"price"_s, quoted("{'min': '', 'max': ''}"));
            a.setFilter(u"title"_s, Json());
            a.reload();
        }) << QStringList{u"page=1"_s, u"limit=25"_s} << 0;
        // One filled end makes a range active. It is then sent whole, with its empty min, and
        // counts once, so kind and price together give 2.
        QTest::newRow("filters in the order set") << AreaStep([](CustomFormRecordsArea &a) {
            a.setFilter(u"kind"_s, u"Flat"_s);
            a.setFilter(u"price"_s, quoted("{'min': '', 'max': '9'}"));
            a.reload();
        }) << QStringList{u"page=1"_s, u"limit=25"_s, u"filters={\"kind\":\"Flat\",\"price\":{\"min\":\"\",\"max\":\"9\"}}"_s} << 2;
        // Going to page 2 first shows that clearing also returns to page 1; the filtered list's
        // page number would mean nothing in the longer list.
        QTest::newRow("cleared filters") << AreaStep([](CustomFormRecordsArea &a) {
            a.setFilter(u"kind"_s, u"Flat"_s);
            a.goToPage(2);
            a.clearFilters();
        }) << QStringList{u"page=1"_s, u"limit=25"_s} << 0;
        // With 80 records, page 3 exists at 25 per page (4 pages) but not at 50 (2 pages), so a
        // new size has to start from page 1.
        QTest::newRow("page size from page 3") << AreaStep([](CustomFormRecordsArea &a) {
            a.goToPage(3);
            a.setLimit(50);
        }) << QStringList{u"page=1"_s, u"limit=50"_s} << 0;
        QTest::newRow("next page keeps the search") << AreaStep([](CustomFormRecordsArea &a) {
            a.setSearch(u"nork"_s);
            a.goToPage(2);
        }) << QStringList{u"page=2"_s, u"limit=25"_s, u"search=nork"_s} << 0;
    }

    void query()
    {
        QFETCH(AreaStep, steps);
        QFETCH(QStringList, sent);
        QFETCH(int, badge);
        // 80 records make 4 pages of 25, enough for the rows that go to page 2 or 3.
        openArea(80);
        // The steps run back to back without waiting for replies, so a row with several loads also
        // checks that the last one carries the final state.
        steps(*area_);
        // The marker request follows the list's reply, so the comparisons must wait until nothing
        // is under way.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(lastListQuery(), sent);
        QCOMPARE(area_->activeFilterCount(), badge);
        // The map follows the list's query.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, recordsPath(7))), sent + QStringList{u"forMap=1"_s});
    }

    void pages_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        // With 25 records a page the count is rounded up: 25 gives 1 and 26 gives 2. An empty form
        // gives 0 pages, not 1.
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one full page") << 25 << 1;
        QTest::newRow("one more") << 26 << 2;
    }

    void pages()
    {
        QFETCH(int, total);
        QFETCH(int, pages);
        // The reply carries two records in each row, so the page count can come from the total
        // alone.
        openArea(total);
        QCOMPARE(area_->pages(), pages);
    }

    // ---- Failures --------------------------------------------------------------------

    void failedLoads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forbidden");
        // 403 is the status that marks the form as forbidden. A 500 leaves that flag off, while
        // the server's own error text is shown for both.
        QTest::newRow("refused") << 403 << true;
        QTest::newRow("server fault") << 500 << false;
    }

    void failedLoads()
    {
        QFETCH(int, status);
        QFETCH(bool, forbidden);
        server->onJson(GET, recordsPath(7), quoted("{'success': false, 'error': 'No way'}"), status);
        area_ = std::make_unique<CustomFormRecordsArea>(7);
        // The awaited load ends normally even when the server refuses. The failure is kept in the
        // area's state, so it has to be read from error() and isForbidden().
        QVERIFY(test::await(area_->load()).ok());
        QVERIFY(!area_->recordsPage());
        QCOMPARE(area_->isForbidden(), forbidden);
        QCOMPARE(area_->error().value_or(QString()), u"No way"_s);
        QVERIFY(!area_->isLoading());

        // A later failure keeps the page shown.
        scriptPage(test::arrayOf({propertyRecord(1, u"Flat on Cascade"_s)}), 1);
        QVERIFY(test::await(area_->load()).ok());
        // A load that succeeds takes the forbidden flag back, so a user whose access was restored
        // is not left with the refusal.
        QVERIFY(!area_->isForbidden());
        // The same status as the first time, so the row with 403 shows that even a refusal does
        // not empty a page already loaded.
        server->onJson(GET, recordsPath(7), quoted("{'success': false, 'error': 'Later'}"), status);
        QVERIFY(test::await(area_->load()).ok());
        QCOMPARE(titlesOf(area_->recordsPage()), QStringList{u"Flat on Cascade"_s});
        QCOMPARE(area_->error().value_or(QString()), u"Later"_s);
    }

    // ---- Related forms ------------------------------------------------------------------

    void relatedRecordsAreFetchedOncePerForm()
    {
        // The related records were fetched in here and the log was cleared afterwards, so the zero
        // expected below means no second fetch.
        openArea();
        QCOMPARE(area_->relationOptions(4),
                 (QList<rules::RelationOption>{{1, u"Ararat Shin"_s}, {2, u"Dilijan Build"_s}}));
        area_->reload();
        area_->setSearch(u"x"_s);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, recordsPath(4)), 0);

        // A failed fetch is not asked again either; its filter offers nothing.
        server->onJson(GET, recordsPath(4), quoted("{'success': false, 'error': 'gone'}"), 500);
        // A new area is needed, since the first one already holds the options of form 4 and would
        // not ask for them.
        area_ = std::make_unique<CustomFormRecordsArea>(7);
        QVERIFY(test::await(area_->load()).ok());
        // The second load is the point of this part: two loads and still one request show that the
        // failure itself is remembered.
        QVERIFY(test::await(area_->load()).ok());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, recordsPath(4)), 1);
        QVERIFY(area_->relationOptions(4).isEmpty());
        // A relation field may name no form at all; it gets an empty list of options.
        QVERIFY(area_->relationOptions(std::nullopt).isEmpty());
    }

    // ---- The latest reply wins ------------------------------------------------------------

    void onlyTheLatestPageIsShown()
    {
        openArea();
        QStringList seen;
        // Collects the titles at every change, so an old page that appeared for a moment and was
        // then replaced would still be found.
        connect(area_.get(), &CustomFormRecordsArea::changed, this, [this, &seen] { seen.append(titlesOf(area_->recordsPage())); });
        // held() makes the server keep this reply back until release(), which lets the older
        // search be answered after the newer one was sent.
        server->on(GET, recordsPath(7),
                   test::ScriptedReply::json(recordsReply(test::arrayOf({propertyRecord(5, u"Old"_s)}), 1)).held());
        area_->setSearch(u"old"_s);
        // The old request must have reached the server before the script changes; otherwise it
        // would be answered with the new page and nothing would be out of order.
        QVERIFY(server->waitForHeld(1));
        scriptPage(test::arrayOf({propertyRecord(6, u"New"_s)}), 1);
        area_->setSearch(u"new"_s);
        QVERIFY(server->release(GET, recordsPath(7)));
        QTRY_COMPARE(titlesOf(area_->recordsPage()), QStringList{u"New"_s});
        // Waits for the released old reply to be dealt with as well, since the check on the
        // collected titles proves nothing before that.
        QVERIFY(taken->waitForIdle());
        QVERIFY2(!seen.contains(u"Old"_s), qPrintable(seen.join(u',')));
        QCOMPARE(lastListQuery().last(), u"search=new"_s);
    }

    void onlyTheLatestMarkersAreShown()
    {
        openArea();
        QVERIFY(taken->waitForIdle());
        const Json oldPoints = test::envelope(quoted("{'points': [{'id': 1, 'label': 'Old', 'lat': 40.1, 'lng': 44.5}]}"));
        const Json newPoints = test::envelope(quoted("{'points': [{'id': 2, 'label': 'New', 'lat': 40.2, 'lng': 44.6}]}"));
        // The path is shared, so the reply is chosen by the query: the markers are held while the
        // page is answered at once.
        server->respond(GET, recordsPath(7), [oldPoints](const test::RecordedRequest &r) {
            if (r.hasQuery(u"forMap"_s))
                return test::ScriptedReply::json(oldPoints).held();
            return test::ScriptedReply::json(recordsReply(test::arrayOf({propertyRecord(1, u"A"_s)}), 1));
        });
        area_->refresh();
        // The first page is in and its marker request is waiting. Changing the script earlier
        // could give that request the new points.
        QVERIFY(server->waitForHeld(1));
        // This applies to requests still to come; the marker request already held keeps its old
        // points.
        server->respond(GET, recordsPath(7), [newPoints](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(r.hasQuery(u"forMap"_s) ? newPoints
                                                                     : recordsReply(test::arrayOf({propertyRecord(1, u"A"_s)}), 1));
        });
        QStringList seen;
        // Connected after the first refresh, so it records the labels shown from the second
        // refresh on, including any shown briefly.
        connect(area_.get(), &CustomFormRecordsArea::changed, this, [this, &seen] {
            for (const CustomFormMapPoint &point : area_->mapPoints())
                seen.append(point.label);
        });
        area_->refresh();
        // The newer page is in, so the newer markers are asked for, before the older ones come.
        QTRY_VERIFY(!area_->isLoading());
        QVERIFY(server->release(GET, recordsPath(7)));
        // Both marker replies have to be handled before the points are compared, or a late old
        // reply could slip in after the checks.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(area_->mapPoints().size(), 1);
        QCOMPARE(area_->mapPoints().first().label, u"New"_s);
        QVERIFY2(!seen.contains(u"Old"_s), qPrintable(seen.join(u',')));
    }

    void theRelationSearchShowsItsLatestReply()
    {
        const QString path = recordsPath(4);
        server->on(GET, path, test::ScriptedReply::json(relationReply({{3, u"Stale"_s}})).held());
        // The second argument lists ids to leave out: record 2 is in the reply below but not among
        // the items.
        RelationSearch search(4, {2});
        search.search(u" ara "_s);
        QVERIFY(server->waitForHeld(1));
        server->onJson(GET, path, relationReply({{1, u"Ararat Shin"_s}, {2, u"Dilijan Build"_s}}));
        // A second search while the first is held makes the first one stale. Its empty text means
        // the query has no search item.
        search.search(u""_s);
        QVERIFY(server->release(GET, path));
        QTRY_VERIFY(!search.isLoading());
        QCOMPARE(search.items(), (QList<rules::RelationOption>{{1, u"Ararat Shin"_s}}));
        const QList<test::RecordedRequest> sent = server->requestsTo(GET, path);
        // The text " ara " is trimmed before it is sent. Both requests carry forRelation=1.
        QCOMPARE(test::queryItemsOf(sent.first()), (QStringList{u"forRelation=1"_s, u"search=ara"_s}));
        QCOMPARE(test::queryItemsOf(sent.last()), QStringList{u"forRelation=1"_s});
    }

    // ---- The map ---------------------------------------------------------------------------

    void aMapThatIsOffAsksForNoMarkers()
    {
        openArea();
        // The last argument turns the map off in the reply itself, so the area learns it from the
        // page and not from a setting of its own.
        scriptPage(test::arrayOf({propertyRecord(1, u"A"_s)}), 1, false);
        QVERIFY(test::await(area_->load()).ok());
        QVERIFY(taken->waitForIdle());
        // The single request is the list's; a marker request would go to the same path and make it
        // two.
        QCOMPARE(server->requestsTo(GET, recordsPath(7)).size(), 1);
        QVERIFY(area_->mapPoints().isEmpty());
    }

    // ---- Changes -------------------------------------------------------------------------------

    void deletes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        QTest::newRow("deleted") << 200 << test::envelope(Json()) << false << int(CustomFormRecordsArea::DeleteOutcome::deleted)
                                 << QString();
        QTest::newRow("forced") << 200 << test::envelope(Json()) << true << int(CustomFormRecordsArea::DeleteOutcome::deleted)
                                << QString();
        // The status and the code together decide this outcome. The entry that is no object is
        // skipped and the count '1' sent as text is read as a number, which gives "Deals (3),
        // Visits (1)".
        QTest::newRow("referenced")
            << 409
            << quoted("{'success': false, 'error': 'Used', 'code': 'RECORD_REFERENCED',"
                      " 'referenced_by': [{'form': 'Deals', 'count': 3}, 'odd', {'form': 'Visits', 'count': '1'}]}")
            << false << int(CustomFormRecordsArea::DeleteOutcome::referenced) << u"Deals (3), Visits (1)"_s;
        // Also a 409, but with another code, so it is a plain refusal that shows the server's
        // error text.
        QTest::newRow("other conflict") << 409 << quoted("{'success': false, 'error': 'Locked', 'code': 'LOCKED'}") << false
                                        << int(CustomFormRecordsArea::DeleteOutcome::refused) << u"Locked"_s;
    }

    void deletes()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(bool, force);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        openArea();
        server->onJson(DELETE, recordPath(7, 2), reply, status);
        // A refused delete is still a finished call; what happened is in the outcome and its text,
        // not in ok().
        const auto done = test::await(area_->deleteRecord(2, force));
        QVERIFY(done.ok());
        QCOMPARE(int(done.value->outcome), outcome);
        QCOMPARE(done.value->text, text);
        QCOMPARE(test::queryItemsOf(*lastRequest(DELETE, recordPath(7, 2))),
                 force ? QStringList{u"force=1"_s} : QStringList());
        // The reload starts after the delete's reply, so the log can be read for it once
        // everything is idle.
        QVERIFY(taken->waitForIdle());
        // Only a deleted record reloads the page.
        QCOMPARE(lastListQuery().isEmpty(), outcome != int(CustomFormRecordsArea::DeleteOutcome::deleted));
    }

    void saves_data()
    {
        QTest::addColumn<std::optional<qint64>>("recordId");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // Without an id the record is created by a POST to the form's records; with one it is
        // replaced by a PUT to the record's own path.
        QTest::newRow("new") << std::optional<qint64>() << POST << recordsPath(7);
        QTest::newRow("edit") << std::optional<qint64>(2) << PUT << recordPath(7, 2);
    }

    void saves()
    {
        QFETCH(std::optional<qint64>, recordId);
        QFETCH(QString, method);
        QFETCH(QString, path);
        // The page is not loaded first: saving needs the form's id and the values, nothing from a
        // page.
        area_ = std::make_unique<CustomFormRecordsArea>(7);
        server->onJson(method, path, test::envelope(Json()));
        const auto saved = test::await(area_->saveRecord(recordId, quoted("{'title': 'A', 'price': '12.5'}")));
        // Two levels are checked: the call finished, and the optional error inside it is empty,
        // which is how a successful save is told.
        QVERIFY(saved.ok() && !*saved.value);
        // The values are wrapped in "data" and sent as given, so the price stays the text "12.5"
        // and is not turned into a number.
        QCOMPARE(dumped(lastBody(method, path)), u"{\"data\":{\"title\":\"A\",\"price\":\"12.5\"}}"_s);

        server->onJson(method, path, quoted("{'success': false, 'error': 'Price too high', 'field': 'price'}"), 422);
        const auto refused = test::await(area_->saveRecord(recordId, Json::object()));
        // Now the inner optional is filled. It carries the message and the key of the field at
        // fault, so the dialog can show the error beside that field.
        QVERIFY(refused.ok() && *refused.value);
        QCOMPARE((*refused.value)->text, u"Price too high"_s);
        QCOMPARE((*refused.value)->field.value_or(QString()), u"price"_s);
    }

    void aRecordOffThePageBringsItsLabels()
    {
        // The page holds records 1 and 2, so record 40 has to come from the server.
        openArea();
        server->onJson(GET, recordPath(7, 40),
                       test::envelope(quoted("{'record': {'id': 40, 'data': {'title': 'Far'}}, 'relation_labels': {'9': 'Sevan'}}")));
        const auto fetched = test::await(area_->fetchRecord(40));
        QVERIFY(fetched.ok() && fetched.value->ok());
        QCOMPARE(fetched.value->value.id, 40);
        // The fetched labels are added to those of the page: 9 is new and 1 is still there.
        // Replacing the map would turn the names in the visible rows into bare ids.
        QCOMPARE(area_->recordsPage()->relationLabels.value(9), u"Sevan"_s);
        QCOMPARE(area_->recordsPage()->relationLabels.value(1), u"Ararat Shin"_s);

        server->onJson(GET, recordPath(7, 41), quoted("{'success': false, 'error': 'Not found'}"), 404);
        const auto missing = test::await(area_->fetchRecord(41));
        // The server's text arrives as the failure of the result, while the awaited call itself
        // has finished.
        QCOMPARE(missing.value->failure.value_or(QString()), u"Not found"_s);
    }

    void anUploadSendsTheFile()
    {
        QTemporaryDir dir;
        const QString file = test::writtenFile(dir, u"plan.png"_s, "png");
        QVERIFY(!file.isEmpty());
        server->onJson(POST, kUpload, test::envelope(quoted("{'url': '/uploads/plan.png', 'name': 'plan.png'}")));
        // Upload is static and belongs to no form or record, so no area is created here.
        const auto stored = test::await(CustomFormRecordsArea::upload(file));
        QVERIFY(stored.ok() && stored.value->ok());
        QCOMPARE(dumped(stored.value->value), u"{\"url\":\"/uploads/plan.png\",\"name\":\"plan.png\"}"_s);
        // The file's bytes go unchanged in the multipart part named "file".
        QCOMPARE(lastRequest(POST, kUpload)->part(u"file"_s)->body, QByteArray("png"));
    }

    // ---- Cells ------------------------------------------------------------------------------

    void textareaCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        // The limit is 80 characters of the text itself. At 81 the first 80 stay and the ellipsis
        // is added after them, so the result is again 81 long.
        QTest::newRow("80") << 80 << QString(80, u'a');
        QTest::newRow("81") << 81 << QString(80, u'a') + u"…"_s;
    }

    void textareaCut()
    {
        QFETCH(int, length);
        QFETCH(QString, shown);
        QCOMPARE(rules::textareaText(QString(length, u'a')), shown);
    }

    void stars_data()
    {
        QTest::addColumn<Json>("options");
        QTest::addColumn<int>("stars");
        // A missing, zero or unreadable maximum falls back to 5 stars. A usable one is kept up to
        // 10, so 7 stays 7 and 12 becomes 10.
        QTest::newRow("missing") << Json::object() << 5;
        QTest::newRow("zero") << quoted("{'max': 0}") << 5;
        QTest::newRow("not a number") << quoted("{'max': 'many'}") << 5;
        QTest::newRow("seven") << quoted("{'max': 7}") << 7;
        QTest::newRow("twelve") << quoted("{'max': 12}") << 10;
    }

    void stars()
    {
        QFETCH(Json, options);
        QFETCH(int, stars);
        QCOMPARE(rules::starCount(options), stars);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("argb");
        // The short form doubles each digit, a to aa, and without an alpha part the colour is
        // opaque.
        QTest::newRow("#abc") << u"#abc"_s << u"#ffaabbcc"_s;
        QTest::newRow("#aabbcc") << u" #aabbcc "_s << u"#ffaabbcc"_s;
        QTest::newRow("#aabbccff") << u"#aabbccff"_s << u"#ffaabbcc"_s;
        // The stored text has its alpha last while QColor writes and reads it first, so 80 moves
        // from the end to the front. Passing the text straight to QColor would mix up the
        // channels.
        QTest::newRow("#aabbcc80") << u"#aabbcc80"_s << u"#80aabbcc"_s;
        // Four digits are refused, although eight are accepted; text without the # is refused as
        // well.
        QTest::newRow("#abcd") << u"#abcd"_s << QString();
        QTest::newRow("no #") << u"aabbcc"_s << QString();
        QTest::newRow("not hex") << u"#zzzzzz"_s << QString();
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QString, argb);
        const std::optional<QColor> colour = rules::parseColor(text);
        QCOMPARE(colour ? colour->name(QColor::HexArgb) : QString(), argb);
    }

    void joinedCells()
    {
        const QMap<qint64, QString> labels = {{1, u"Ararat Shin"_s}};
        // An id without a label is shown as # and the id, so a related record whose name is not
        // known stays visible.
        QCOMPARE(rules::relationText(labels, quoted("[1, 2]")), u"Ararat Shin, #2"_s);
        QCOMPARE(rules::relationText(labels, Json(1)), u"Ararat Shin"_s);
        // The localized names match the choices by position. An empty one falls back to the stored
        // choice, so b stays "b".
        const CustomFormField kind = fieldOf("{'field_type': 'multiselect', 'options': {'choices': ['a', 'b']},"
                                             " 'choices_localized': ['Alpha', '']}");
        // A value that is no longer among the choices is shown as stored instead of being dropped.
        QCOMPARE(rules::choiceText(kind, quoted("['a', 'b', 'gone']")), u"Alpha, b, gone"_s);
        QCOMPARE(rules::choiceText(kind, Json(u"a"_s)), u"Alpha"_s);
        // A long list is cut, not joined whole.
        Json many = Json::array();
        for (int i = 1; i <= 500; ++i)
            many.push_back(i);
        QVERIFY(rules::relationText({}, many).endsWith(u", …"_s));
        // No labels are given, so each joined id shows as #n and counting the # signs counts the
        // items.
        QCOMPARE(rules::relationText({}, many).count(u'#'), rules::kMaxJoined);

        // The entry that is not a file is skipped before counting: three files remain, the first
        // is shown and 2 are left over.
        const rules::GalleryCell three = rules::galleryCell(quoted("[{'url': '/a.png'}, 'junk', {'url': '/b.png'}, {'url': '/c.png'}]"));
        QCOMPARE(three.firstUrl, u"/a.png"_s);
        QCOMPARE(three.more, 2);
        QCOMPARE(rules::galleryCell(quoted("{'url': '/one.png'}")).more, 0);
        QVERIFY(rules::isBlank(Json::array()) && rules::isBlank(Json(u""_s)) && rules::isBlank(Json()));
        // A file needs its url; a name alone makes no file. The other way round, a url without a
        // name is accepted and the name stays unset.
        QVERIFY(!rules::fileOf(quoted("{'name': 'x.pdf'}")));
        QCOMPARE(rules::fileOf(quoted("{'url': '/x.pdf'}"))->name, std::optional<QString>());
    }

    void theGpsLink()
    {
        // The origin is stored with a trailing slash here, and the link below still has a single
        // slash before its query.
        KeyValueStore::instance().setString(u"customForms.webMapOrigin"_s, u"http://maps.test/"_s);
        const std::optional<rules::GeoPoint> point = rules::gpsOf(quoted("{'lat': 40.18, 'lng': 44}"));
        QVERIFY(point);
        // The text shown has five fixed decimals, while the link below uses the short number form,
        // 40.18 and 44.0.
        QCOMPARE(rules::gpsText(*point), u"40.18000, 44.00000"_s);
        QCOMPARE(rules::webMapLink(*point), u"http://maps.test/?mlat=40.18&mlon=44.0&zoom=15"_s);
        // Half a position is no position: without lat the result is empty and not a point on the
        // equator.
        QVERIFY(!rules::gpsOf(quoted("{'lng': 44}")));
    }

    void recordLabels_data()
    {
        QTest::addColumn<Json>("form");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("label");
        // The title is named by field id, not by place in the list; id 2 belongs to field b, which
        // stands last below.
        const Json titled = quoted("{'title_field_id': 2}");
        QTest::newRow("the title field") << titled << quoted("{'a': 'First', 'b': 'Office'}") << u"Office"_s;
        // A form that names a title field does not fall back to another text: with b empty the
        // label is #9, although a holds "First".
        QTest::newRow("an empty title") << titled << quoted("{'a': 'First', 'b': ''}") << u"#9"_s;
        // With no title field set, the first field of a naming type is used. The number field n is
        // passed over and the email field a gives "First".
        QTest::newRow("the first text") << Json::object() << quoted("{'a': 'First', 'b': 'Office'}") << u"First"_s;
        QTest::newRow("a number as text") << titled << quoted("{'b': 12}") << u"12"_s;
    }

    void recordLabels()
    {
        QFETCH(Json, form);
        QFETCH(Json, data);
        QFETCH(QString, label);
        CustomFormRecordsPage page;
        page.form = form;
        // The ids run 1, 3, 2, so taking field id 2 for a position would pick the wrong field.
        page.fields = {fieldOf("{'id': 1, 'field_key': 'n', 'field_type': 'number'}"),
                       fieldOf("{'id': 3, 'field_key': 'a', 'field_type': 'email'}"),
                       fieldOf("{'id': 2, 'field_key': 'b', 'field_type': 'select'}")};
        CustomFormRecord record;
        record.id = 9;
        record.data = data;
        QCOMPARE(rules::recordLabel(page, record), label);
        // Without any naming field a record is its id.
        page.fields = {page.fields.first()};
        page.form = Json::object();
        QCOMPARE(rules::recordLabel(page, record), u"#9"_s);
    }

    // A record finds its values through its key index, also in a copy and after its data changed.
    void recordValuesByKey()
    {
        // The keys are out of alphabetical order on purpose, so a lookup has to work without the
        // data being sorted.
        CustomFormRecord record = CustomFormRecord::fromJson(quoted("{'id': 4, 'data': {'b': 2, 'a': 'one', 'c': null}}"));
        QCOMPARE(dumped(record.at(u"a"_s)), u"\"one\""_s);
        QCOMPARE(dumped(record.at(u"b"_s)), u"2"_s);
        QVERIFY(record.at(u"c"_s).is_null());
        // A missing key and a stored null read the same, so callers need one check for both.
        QVERIFY(record.at(u"missing"_s).is_null());
        const CustomFormRecord copy = record;
        QCOMPARE(dumped(copy.at(u"b"_s)), u"2"_s);
        // New data with other keys: a lookup built for the old data would miss d and could still
        // find b.
        record.data = quoted("{'a': 'two', 'd': [1]}");
        QCOMPARE(dumped(record.at(u"a"_s)), u"\"two\""_s);
        QCOMPARE(dumped(record.at(u"d"_s)), u"[1]"_s);
        QVERIFY(record.at(u"b"_s).is_null());
        // The same two keys in the other order. Their number has not changed, so noticing a change
        // by size alone would give the values swapped.
        record.data = quoted("{'d': 3, 'a': 'three'}");
        QCOMPARE(dumped(record.at(u"a"_s)), u"\"three\""_s);
        QCOMPARE(dumped(record.at(u"d"_s)), u"3"_s);
        // Data that is not an object has no keys; a lookup has to give null instead of failing.
        record.data = Json::array();
        QVERIFY(record.at(u"a"_s).is_null());
    }

    // ---- The map -----------------------------------------------------------------------------

    void mapFrames_data()
    {
        QTest::addColumn<QList<CustomFormMapPoint>>("points");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("zoom");
        QTest::newRow("one point") << QList<CustomFormMapPoint>{pointAt(40.2, 44.5)} << 640.0 << 15;
        QTest::newRow("span 1 at 640") << QList<CustomFormMapPoint>{pointAt(40, 44), pointAt(41, 44)} << 640.0 << 7;
        // Twice the width shows the same span one step closer, 8 instead of 7.
        QTest::newRow("span 1 at 1280") << QList<CustomFormMapPoint>{pointAt(40, 44), pointAt(41, 44)} << 1280.0 << 8;
        QTest::newRow("span 0.01") << QList<CustomFormMapPoint>{pointAt(40, 44), pointAt(40.01, 44)} << 640.0 << 14;
        QTest::newRow("span 100") << QList<CustomFormMapPoint>{pointAt(-50, 0), pointAt(50, 0)} << 640.0 << 3;
        // A smaller span does not simply mean a larger zoom: 0.001 gives 16, while 0.0004 gives
        // 15, the same as a single point.
        QTest::newRow("span 0.001, lowered") << QList<CustomFormMapPoint>{pointAt(40, 44), pointAt(40.001, 44)} << 640.0 << 16;
        QTest::newRow("span 0.0004") << QList<CustomFormMapPoint>{pointAt(40, 44), pointAt(40.0004, 44)} << 640.0 << 15;
        // Without points there is nothing to fit, so a fixed zoom of 11 is used, the one seen in
        // the address of the empty map below.
        QTest::newRow("none") << QList<CustomFormMapPoint>{} << 640.0 << 11;
    }

    void mapFrames()
    {
        QFETCH(QList<CustomFormMapPoint>, points);
        QFETCH(double, width);
        QFETCH(int, zoom);
        QCOMPARE(rules::mapFrame(points, width).zoom, zoom);
    }

    void mapAddresses()
    {
        KeyValueStore::instance().setString(u"customForms.staticMapOrigin"_s, u"http://maps.test"_s);
        // An empty list gives the default centre and no markers item. The width of 100 is raised
        // to the smallest one, 200.
        QCOMPARE(rules::staticMapUrl({}, 100),
                 u"http://maps.test/staticmap.php?center=40.181100,44.513600&zoom=11&size=200x260&maptype=mapnik"_s);
        // The width of 5000 is lowered to 1280; the height is 260 whatever the width.
        QCOMPARE(rules::staticMapUrl({pointAt(40.5, 44.25)}, 5000),
                 u"http://maps.test/staticmap.php?center=40.500000,44.250000&zoom=15&size=1280x260&maptype=mapnik"
                 "&markers=40.500000,44.250000,red-pushpin"_s);
        QList<CustomFormMapPoint> hundred;
        // The latitudes run from 40.00 to 40.99, so the middle is 40.495. The first 80 alone would
        // end at 40.79 and give 40.395, which is how the centre check below tells the two apart.
        for (int i = 0; i < 100; ++i)
            hundred.append(pointAt(40 + i * 0.01, 44));
        const QString url = rules::staticMapUrl(hundred, 640);
        QCOMPARE(url.count(u"red-pushpin"_s), rules::kMaxMarkers);
        // The frame covers the points past the 80th.
        QVERIFY(url.contains(u"center=40.495000,44.000000"_s));
    }

    // ---- The record dialog's values ------------------------------------------------------------

    void newRecordDefaults()
    {
        QList<CustomFormField> fields;
        for (const QString &type : QString::fromLatin1("text textarea number decimal money date datetime time email phone url "
                                                       "select multiselect radio checkbox gps image gallery file relation rating color")
                                       .split(u' ')) {
            // Every type gets the same default, so whether it is used depends on the type alone.
            Json field = quoted("{'default_value': 'D'}");
            // The type doubles as the key, so the keys of the result name the types that took
            // their default.
            field["field_key"] = type;
            field["field_type"] = type;
            fields.append(CustomFormField::fromJson(field));
        }
        // Dates and times, multiselect, checkbox, gps, files, relations and ratings start empty
        // even though a default is set.
        QCOMPARE(test::keysOf(rules::initialValues(fields, std::nullopt)), QString::fromLatin1("text textarea number decimal money email phone url select radio color").split(u' '));

        CustomFormRecord record;
        // Neither key belongs to a field in the list. An existing record comes back exactly as
        // stored, without defaults added and without losing values that no field shows.
        record.data = quoted("{'hidden': 1, 'title': 'Kept'}");
        QCOMPARE(dumped(rules::initialValues(fields, record)), u"{\"hidden\":1,\"title\":\"Kept\"}"_s);
    }

    void storedValues()
    {
        Json values = quoted("{'a': 'x', 'b': [1], 'c': 3}");
        // Setting an empty text, an empty list or null removes the key, so a cleared field leaves
        // nothing behind.
        rules::setValue(values, u"a"_s, u""_s);
        rules::setValue(values, u"b"_s, Json::array());
        rules::setValue(values, u"c"_s, Json());
        // False and 0 are real answers and have to stay; treating them as blank would lose an
        // unticked box or a zero.
        rules::setValue(values, u"d"_s, false);
        rules::setValue(values, u"e"_s, 0);
        QCOMPARE(dumped(values), u"{\"d\":false,\"e\":0}"_s);
        QCOMPARE(rules::decimalText(u"12,5"_s), u"12.5"_s);
        // Tapping the star that is already the rating clears it to 0; another star sets its own
        // number.
        QCOMPARE(rules::ratingAfterTap(3, 3), 0);
        QCOMPARE(rules::ratingAfterTap(3, 4), 4);
        QCOMPARE(rules::hm(QTime(9, 5)), u"09:05"_s);
        QCOMPARE(rules::dateTimeParts(u"2024-05-01 14:30"_s), std::make_pair(u"2024-05-01"_s, u"14:30"_s));
        // Text that is not a full date and time gives two empty parts, not half a date.
        QCOMPARE(rules::dateTimeParts(u"2024-05"_s), std::make_pair(QString(), QString()));
        // A date alone is completed with midnight, but a time without a date gives no value at
        // all.
        QCOMPARE(rules::dateTimeValue(u"2024-05-01"_s, QString()), u"2024-05-01 00:00"_s);
        QCOMPARE(rules::dateTimeValue(QString(), u"09:05"_s), QString());
        // The hour is kept and the unreadable minutes become 0, so the picker still opens near the
        // stored time.
        QCOMPARE(rules::pickerStart(u"7:x"_s), QTime(7, 0));
        // Zero and unreadable entries are dropped and a repeated id is kept once, in the order
        // first seen: 3, then 5.
        QCOMPARE(rules::selectedIds(quoted("[3, '0', 'x', 5, 3]")), (QList<qint64>{3, 5}));
        QCOMPARE(rules::selectedIds(Json(u"4"_s)), QList<qint64>{4});
        QCOMPARE(dumped(rules::gpsValue(u" 40.18"_s, u"44.51 "_s)), u"{\"lat\":40.18,\"lng\":44.51}"_s);
        // One coordinate without the other gives null, and setValue() removes the key for a null.
        QVERIFY(rules::gpsValue(u"40.18"_s, u""_s).is_null());
    }
};

KELO_TEST_MAIN(TestCustomFormRecords)
#include "test_custom_form_records.moc"
