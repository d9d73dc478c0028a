// The supplier pages' data without a window: the list's query, its counters
// in every reply shape and the page size the server answers with (never 0),
// the latest reply winning, the archive and the saves; one supplier's record,
// its tabs read once each, the contact and catalog bodies, a new item's
// images sent after it, the image requests; and the price comparison's
// reading of the offers (groups, best, premium, spread, filters, sort) and
// its loads.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "supplier_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/suppliers/price_compare_area.h"
#include "areas/suppliers/supplier_area.h"
#include "areas/suppliers/suppliers_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "models/suppliers_compare.h"
#include "models/suppliers_rows.h"

#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::suppliers;
namespace cmp = supplier_compare;

namespace {

// Gives the text a failed action is expected to show: the sentence of `key` with {e} replaced by
// the reason. Building it through i18n keeps the tests independent of the wording.
QString withE(const char *key, const QString &e) { return i18n::trv(QString::fromLatin1(key), {{u"e"_s, e}}); }

// Keeps the order of the rows, so comparing the result checks the order too.
QStringList namesOf(const QList<SupplierRow> &rows)
{
    QStringList names;
    for (const SupplierRow &row : rows)
        names << row.name;
    return names;
}

// A reply that worked, in the shape given.
Json okReply(const QByteArray &json)
{
    // The flag is added after parsing, so a case spells out just its data and counters. The JSON
    // has to be an object, as a text key cannot be set on an array.
    Json reply = test::j(json);
    reply["success"] = true;
    return reply;
}

Json offer(const char *json) { return test::j(json); }

// Splits a JSON array into the list that cmp::prepare() takes, in the same order.
QList<Json> offers(const QByteArray &list)
{
    QList<Json> out;
    for (const Json &o : test::j(list))
        out << o;
    return out;
}

// A case of the query a list area sends: the search typed, the one other
// filter set (a status, a currency) and the query expected.
struct QueryCase {
    QString search;
    // Empty means that the filter is left untouched. The list tests pass it to setStatus(), the
    // comparison tests to setCurrency().
    QString filter;
    QString query;
};

} // namespace

// Lets QTest carry the struct through addColumn() and QFETCH. The macro specialises a Qt template
// and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QueryCase)

class TestSuppliersPagesArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<PickedPictures> pictures_;

    // Saves a new item of supplier 9, Cable (NYM), with files of those names
    // picked; what the area says meanwhile goes to `notices`.
    auto saveNewCable(SupplierArea &area, QStringList &notices, const QStringList &pictureNames)
    {
        // The connection comes before the save because a notice about the pictures is given while
        // the save is still running. The caller's list is captured by reference and has to live as
        // long as the area.
        connect(&area, &SupplierArea::notice, this, [&notices](const QString &text) { notices << text; });
        CatalogInput in;
        in.name = u"Cable"_s;
        in.sku = u"NYM"_s;
        for (const QString &name : pictureNames)
            in.pendingImages << pictures_->add(name);
        // No id is passed, so this is a new item; its pictures can be sent only when the server
        // has given it one.
        return test::await(area.saveCatalogItem(in, std::nullopt));
    }

    // Two replies to `path`, held: the first of the rows `first`, the next of `next`.
    void holdTwoReplies(const QString &path, const char *first, const char *next)
    {
        // Replies to one path are served in the order they are added here. Being held, neither
        // leaves before release(), so the test decides what happens between the question and its
        // answer.
        server->on(GET, path, test::ScriptedReply::json(test::envelope(test::j(first))).held());
        server->on(GET, path, test::ScriptedReply::json(test::envelope(test::j(next))).held());
    }

    // Once the first held reply is asked for, `supersede` asks again; then the
    // two replies go in turn and `area` settles.
    template <typename Area, typename Step>
    void releaseInTurn(Area &area, const QString &path, Step supersede)
    {
        // The first request must be out before it is superseded; asking again earlier would leave
        // nothing to supersede.
        QTRY_COMPARE(server->heldCount(), 1);
        supersede();
        QVERIFY(server->release(GET, path));
        // After the first release one held reply must be left, the answer to the second question.
        // Its release comes last, so the outdated reply is the first to reach the area. A failed
        // check in this helper returns from the helper alone, and the calling test goes on to its
        // own comparisons.
        QTRY_COMPARE(server->heldCount(), 1);
        QVERIFY(server->release(GET, path));
        QTRY_VERIFY(!area.isLoading());
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    // Each test starts with a new client and a signed-in user, and makes its own area afterwards.
    // No window is shown, as the areas work without one.
    void init()
    {
        startClient();
        pictures_ = std::make_unique<PickedPictures>();
        QVERIFY(signIn(u"staff"_s, {u"suppliers.edit"_s}));
    }
    void cleanup() { endClient(); }

    // ---- The list ------------------------------------------------------------------------------

    void theListAsks_data()
    {
        QTest::addColumn<QueryCase>("asks");   // the filter: a status
        QTest::newRow("nothing chosen") << QueryCase{QString(), QString(), u"page=1&limit=20"_s};
        // A search of blanks is trimmed to nothing and must not appear as `search=` in the query.
        QTest::newRow("a blank search sends no key") << QueryCase{u"   "_s, QString(), u"page=1&limit=20"_s};
        QTest::newRow("a search, trimmed") << QueryCase{u"  ararat "_s, QString(), u"page=1&limit=20&search=ararat"_s};
        QTest::newRow("a status") << QueryCase{QString(), u"blocked"_s, u"page=1&limit=20&status=blocked"_s};
    }
    // Setting a status or a search makes the area ask by itself, so start() is called only in the
    // case that sets neither. The query is compared as raw text, which fixes the order of its keys
    // as well.
    void theListAsks()
    {
        QFETCH(QueryCase, asks);
        server->onJson(GET, kSuppliers, test::envelope(Json::array()));
        SuppliersArea area;
        if (!asks.filter.isEmpty())
            area.setStatus(asks.filter);
        if (!asks.search.isEmpty())
            area.setSearch(asks.search);
        if (asks.search.isEmpty() && asks.filter.isEmpty())
            area.start();
        QVERIFY(taken->waitFor(GET, kSuppliers, 1));
        // The reply is taken in before the area goes out of scope at the end of the test.
        QTRY_VERIFY(!area.isLoading());
        const std::optional<test::RecordedRequest> last = lastRequest(GET, kSuppliers);
        QVERIFY(last);
        QCOMPARE(last->rawQuery, asks.query);
    }

    // Each row is a reply, the page asked for and the four numbers the area must hold afterwards.
    // A counter the reply lacks, or one that makes no sense, falls back to something the area
    // knows already.
    void theCountersOfEveryShape_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("asked");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pages");
        // 41 rows at 20 a page fill two pages and leave one row over, hence 3 pages.
        QTest::newRow("a list with pagination")
            << QByteArray(R"({"data": [{"id": 1, "display_name": "A"}], "pagination": {"total": 41, "page": 2, "limit": 20}})")
            << 2 << qint64(41) << 2 << 20 << 3;
        // Here the counters stand beside the rows inside `data`. The limit of 50 replaces the
        // area's own 20, and 120 / 50 = 2.4 rounds up to 3 pages.
        QTest::newRow("a data object of items and counters")
            << QByteArray(R"({"data": {"items": [{"id": 1, "display_name": "A"}], "total": 120, "page": 1, "limit": 50}})")
            << 1 << qint64(120) << 1 << 50 << 3;
        // Without counters the total is the number of rows received, 2, which makes one page. The
        // page stays the 4 that was asked for, even though it lies beyond that.
        QTest::newRow("no counters: the rows, the page asked, the size kept")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2}]})") << 4 << qint64(2) << 4 << 20 << 1;
        // A limit of 0 would make the page count a division by zero. The size stays 20, and 45
        // rows give 3 pages.
        QTest::newRow("a limit of 0 keeps the size")
            << QByteArray(R"({"data": [{"id": 1}], "pagination": {"total": 45, "limit": 0}})") << 1 << qint64(45) << 1 << 20 << 3;
        QTest::newRow("a negative limit keeps the size")
            << QByteArray(R"({"data": [{"id": 1}], "pagination": {"total": 45, "limit": -5}})") << 1 << qint64(45) << 1 << 20 << 3;
        // A null total in `data` is treated as missing, so the 9 in `pagination` is used and not
        // 0.
        QTest::newRow("a null counter falls back to the pagination")
            << QByteArray(R"({"data": {"items": [{"id": 1}], "total": null}, "pagination": {"total": 9}})") << 1 << qint64(9) << 1
            << 20 << 1;
    }
    // loadNow() is awaited to its end, so the numbers can be read directly, without polling.
    void theCountersOfEveryShape()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, asked);
        QFETCH(qint64, total);
        QFETCH(int, page);
        QFETCH(int, size);
        QFETCH(int, pages);
        server->onJson(GET, kSuppliers, okReply(reply));
        SuppliersArea area;
        QVERIFY(test::await(area.loadNow(asked)).ok());
        QCOMPARE(area.total(), total);
        QCOMPARE(area.page(), page);
        QCOMPARE(area.pageSize(), size);
        QCOMPARE(area.pages(), pages);
    }

    // The size the server answers with is kept by the area. Were the second request to ask for
    // limit=20 again, its page 2 would be rows 21 to 40 and overlap the 50 rows of page 1.
    void theServersPageSizeServesTheNextLoads()
    {
        server->onJson(GET, kSuppliers, okReply(R"({"data": [{"id": 1}], "pagination": {"total": 120, "page": 1, "limit": 50}})"));
        SuppliersArea area;
        QVERIFY(test::await(area.loadNow(1)).ok());
        QVERIFY(test::await(area.loadNow(2)).ok());
        QCOMPARE(lastRequest(GET, kSuppliers)->rawQuery, u"page=2&limit=50"_s);
    }

    // The page count is rounded up and is at least 1: 21 rows at 20 make 2 pages, exactly 20 make
    // 1, and an empty list still has one page to stand on.
    void pagesOfATotal_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pages");
        QTest::newRow("21 rows") << qint64(21) << 20 << 2;
        QTest::newRow("exactly 20") << qint64(20) << 20 << 1;
        QTest::newRow("none") << qint64(0) << 20 << 1;
        QTest::newRow("180") << qint64(180) << 20 << 9;
        // A size of 0 gives one page instead of a division by zero.
        QTest::newRow("a size of 0") << qint64(5) << 0 << 1;
    }
    void pagesOfATotal()
    {
        QFETCH(qint64, total);
        QFETCH(int, size);
        QFETCH(int, pages);
        QCOMPARE(suppliers::pagesOf(total, size), pages);
    }

    void aSupersededListReplyIsDropped()
    {
        holdTwoReplies(kSuppliers, R"([{"id": 1, "display_name": "Old"}])", R"([{"id": 2, "display_name": "New"}])");
        SuppliersArea area;
        QStringList seen;
        // Every state the area announces is recorded. Looking only at the end would miss an old
        // reply that was shown briefly and then replaced.
        connect(&area, &SuppliersArea::changed, this, [&] { seen << namesOf(area.rows()).join(u','); });
        area.start();
        // The search is changed while the first load is still unanswered, which makes that load's
        // reply outdated before it arrives.
        releaseInTurn(area, kSuppliers, [&] { area.setSearch(u"new"_s); });
        QCOMPARE(namesOf(area.rows()), QStringList{u"New"_s});
        QVERIFY(!seen.contains(u"Old"_s));
    }

    void anArchiveReloadsTheSamePage()
    {
        // The reply itself says page 3, so the area stands there after loadNow(3), and the
        // reload's query has to repeat that number.
        server->onJson(GET, kSuppliers, okReply(R"({"data": [{"id": 7}], "pagination": {"total": 41, "page": 3, "limit": 20}})"));
        server->onJson(DELETE, kSuppliers + u"/7"_s, test::envelope(nullptr));
        SuppliersArea area;
        QVERIFY(test::await(area.loadNow(3)).ok());
        forgetRequests();
        const auto done = test::await(area.archive(7));
        QVERIFY(done.ok());
        // The value of a change is its error text. No text, nullopt, means that it worked.
        QCOMPARE(*done.value, std::nullopt);
        QVERIFY(taken->waitFor(GET, kSuppliers, 1));
        QCOMPARE(lastRequest(GET, kSuppliers)->queryValue(u"page"_s), u"3"_s);
    }

    // The refusal comes back as the value to show, not as a failed await. No reload may follow it,
    // since nothing has changed on the server.
    void aRefusedArchiveSaysSoAndKeepsThePage()
    {
        server->onJson(DELETE, kSuppliers + u"/7"_s, test::failure("Supplier has open estimates"), 500);
        SuppliersArea area;
        const auto done = test::await(area.archive(7));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, withE("sup.archive_failed_x", u"Supplier has open estimates"_s));
        QVERIFY(idle());
        QCOMPARE(asked(GET, kSuppliers), 0);
    }

    void theSupplierBody_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QByteArray>("body");
        // Optional texts left blank are sent as null, not as empty strings, and their keys stay in
        // the body, also those of the nested address.
        QTest::newRow("blank texts as nulls")
            << false
            << QByteArray(R"({"display_name": "Ararat", "supplier_code": null, "legal_name": null, "status": "active",
                "tax_number": null, "email": null, "phone": null, "website": null, "default_currency": "CNY",
                "is_preferred": false, "notes": null, "address": {"address_line1": null, "city": null, "country": null}})");
        QTest::newRow("texts trimmed")
            << true
            << QByteArray(R"({"display_name": "Ararat", "supplier_code": "SUP-026", "legal_name": "Ararat LLC", "status": "active",
                "tax_number": "0221", "email": "a@b.am", "phone": "+374", "website": "www.a.am", "default_currency": "CNY",
                "is_preferred": true, "notes": "n", "address": {"address_line1": "1 Main St", "city": "Yerevan", "country": "Armenia"}})");
    }
    // The inputs carry blanks at one end or both, such as " SUP-026" and "Ararat LLC ", to show
    // that the trimming happens when the body is built and not in the form's fields.
    void theSupplierBody()
    {
        QFETCH(bool, filled);
        QFETCH(QByteArray, body);
        SupplierInput in;
        in.name = u"  Ararat "_s;
        in.status = u"active"_s;
        in.currency = u"CNY"_s;
        if (filled) {
            in.code = u" SUP-026"_s;
            in.legalName = u"Ararat LLC "_s;
            in.taxNumber = u"0221"_s;
            in.email = u" a@b.am"_s;
            in.phone = u"+374"_s;
            in.website = u"www.a.am"_s;
            in.preferred = true;
            in.notes = u" n "_s;
            in.address = {u"1 Main St"_s, u" Yerevan"_s, u"Armenia"_s};
        } else {
            // A code of blanks alone has to become null like the fields that were left unset.
            in.code = u"   "_s;
        }
        const Json sent = suppliers::supplierBody(in);
        // Comparing the dumped texts also tells 1 from 1.0, and a mismatch prints both bodies.
        QCOMPARE(QString::fromStdString(sent.dump()), QString::fromStdString(test::j(body).dump()));
        QCOMPARE(sent.size(), std::size_t(12));
    }

    void aSaveSendsToItsPath_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("a new supplier is POSTed") << false;
        QTest::newRow("a stored one is PUT") << true;
    }
    // Both paths are scripted in both cases, so a save sent with the other method would be
    // answered normally and show up in the counts: one request to the expected path and none to
    // the other.
    void aSaveSendsToItsPath()
    {
        QFETCH(bool, edit);
        server->onJson(POST, kSuppliers, test::envelope(Json::object({{"id", 30}})));
        server->onJson(PUT, kSuppliers + u"/9"_s, test::envelope(Json::object({{"id", 9}})));
        server->onJson(GET, kSuppliers, test::envelope(Json::array()));
        SuppliersArea area;
        SupplierInput in;
        in.name = u"Ararat"_s;
        // The id decides between the two: with 9 the stored supplier is replaced, without one a
        // new supplier is created.
        const auto done = test::await(area.save(in, edit ? std::optional<qint64>(9) : std::nullopt));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, std::nullopt);
        QCOMPARE(asked(POST, kSuppliers), edit ? 0 : 1);
        QCOMPARE(asked(PUT, kSuppliers + u"/9"_s), edit ? 1 : 0);
        // A save that worked is followed by a reload of the list, which is why the GET is scripted
        // as well.
        QVERIFY(taken->waitFor(GET, kSuppliers, 1));
    }

    // The server's 422 text becomes the {e} of the save's own sentence. A form can show the
    // returned text as it is and stay open.
    void aRefusedSaveGivesItsText()
    {
        server->onJson(POST, kSuppliers, test::failure("Code already taken"), 422);
        SuppliersArea area;
        SupplierInput in;
        in.name = u"Ararat"_s;
        const auto done = test::await(area.save(in, std::nullopt));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, withE("sup.save_failed_x", u"Code already taken"_s));
    }

    void theRecordForTheForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("an object") << 200 << QByteArray(R"({"data": {"id": 9, "display_name": "A"}})") << true;
        QTest::newRow("a refusal") << 500 << QByteArray(R"({"success": false, "error": "Down"})") << false;
        // A reply that says success but whose data is an array is still a failure, so no form is
        // filled from something that is not a record.
        QTest::newRow("data that is no object") << 200 << QByteArray(R"({"data": [1]})") << false;
    }
    void theRecordForTheForm()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        // The success flag is added only to the replies sent with 200; the refusal goes out just
        // as its row spells it.
        server->onJson(GET, kSuppliers + u"/9"_s, status == 200 ? okReply(reply) : test::j(reply), status);
        SuppliersArea area;
        const auto read = test::await(area.fetchOne(9));
        // Two results are nested here. The outer one says that the await came to its end, the
        // inner one whether the record could be read.
        QVERIFY(read.ok());
        QCOMPARE(read.value->ok(), ok);
        if (ok)
            QCOMPARE(read.value->value.at("id").get<int>(), 9);
    }

    // A failure and a reply without a code both give an empty text. The proposal is a convenience,
    // and the person can type a code without it.
    void theNextCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        QTest::newRow("proposed") << 200 << QByteArray(R"({"data": {"code": "SUP-026"}})") << u"SUP-026"_s;
        QTest::newRow("none proposed") << 200 << QByteArray(R"({"data": {}})") << QString();
        QTest::newRow("a failure is no code") << 500 << QByteArray(R"({"error": "x"})") << QString();
    }
    void theNextCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        server->onJson(GET, kSuppliers + u"/next-code"_s, status == 200 ? okReply(reply) : test::j(reply), status);
        SuppliersArea area;
        const auto read = test::await(area.nextCode());
        QVERIFY(read.ok());
        QCOMPARE(*read.value, code);
    }

    // ---- One supplier ----------------------------------------------------------------------------

    void theRecordReadsItsFallbacks_data()
    {
        // These are the same fallbacks that the overview shows, checked here on the record itself,
        // where an empty text and a missing one can still be told apart.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("legalShown");
        // The legal name is empty but was sent, so it counts as present and is not replaced by a
        // dash. The is_active given as the text "1" reads as true.
        QTest::newRow("no status, is_active \"1\"")
            << QByteArray(R"({"id": 9, "is_active": "1", "display_name": "A", "legal_name": ""})") << u"active"_s << u"A"_s
            << u"—"_s << true;
        // is_active stands in for a missing status only. An empty one was sent and stays empty,
        // although is_active is true.
        QTest::newRow("an empty status stays empty")
            << QByteArray(R"({"id": 9, "status": "", "is_active": true})") << QString() << QString() << u"—"_s << false;
        // The empty city is skipped, so the text is "1 Main, Armenia" with a single comma.
        QTest::newRow("the first address")
            << QByteArray(R"({"status": "blocked", "addresses": [{"address_line1": "1 Main", "city": "", "country": "Armenia"},
                {"city": "Gyumri"}]})")
            << u"blocked"_s << QString() << u"1 Main, Armenia"_s << false;
        // The first entry decides even when it cannot be read: the address is a dash, and the
        // second entry is not tried in its place.
        QTest::newRow("a first address that is no object")
            << QByteArray(R"({"status": "active", "addresses": ["x", {"city": "Gyumri"}]})") << u"active"_s << QString() << u"—"_s
            << false;
    }
    void theRecordReadsItsFallbacks()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, status);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, legalShown);
        const SupplierRecord s = suppliers::readRecord(test::j(record));
        QCOMPARE(s.status, status);
        // No name reads as empty, for the form: never a saved "—".
        QCOMPARE(s.name, name);
        QCOMPARE(suppliers::addressText(s.address), address);
        QCOMPARE(s.legalName.has_value(), legalShown);
    }

    void oneRequestOpensAndEachTabReadsOnce()
    {
        const QString one = kSuppliers + u"/9"_s;
        server->onJson(GET, one, test::envelope(test::j(R"({"id": 9, "display_name": "Ararat"})")));
        server->onJson(GET, one + u"/contacts"_s, test::envelope(test::j(R"([{"id": 1, "first_name": "Aram"}, {"id": 2}])")));
        server->onJson(GET, one + u"/catalog-items"_s, test::envelope(test::j(R"([{"id": 5, "item_name": "Cable"}])")));
        SupplierArea area(9);
        area.start();
        QVERIFY(taken->waitFor(GET, one, 1));
        QTRY_VERIFY(area.record().has_value());
        // Opening a supplier costs one request. The tabs' lists are read when ensure() asks for
        // them, so a tab nobody opens is not loaded.
        QCOMPARE(asked(GET, one + u"/contacts"_s), 0);
        QCOMPARE(asked(GET, one + u"/catalog-items"_s), 0);
        // In the second round the lists are already there, and ensure() must send nothing. Calling
        // it each time a tab is shown is therefore free of repeated requests.
        for (int round = 0; round < 2; ++round) {
            area.ensure(SupplierArea::Tab::contacts);
            area.ensure(SupplierArea::Tab::catalog);
            QTRY_VERIFY(area.contacts() && area.catalog());
        }
        QVERIFY(idle());
        QCOMPARE(asked(GET, one + u"/contacts"_s), 1);
        QCOMPARE(asked(GET, one + u"/catalog-items"_s), 1);
        QCOMPARE(area.contacts()->size(), 2);
        QCOMPARE(area.catalog()->size(), 1);
        QCOMPARE(asked(GET, one), 1);
    }

    void aFailedRecordLoadGivesItsText()
    {
        server->onJson(GET, kSuppliers + u"/9"_s, test::failure("Supplier not found"), 404);
        server->onJson(GET, kSuppliers + u"/9/contacts"_s, test::failure("Down"), 500);
        SupplierArea area(9);
        area.start();
        // The record's failure is kept in error() as the server's own text, with no sentence
        // around it.
        QTRY_COMPARE(area.error().value_or(QString()), u"Supplier not found"_s);
        // The contacts fail as well, but in another way: they become an empty list and not
        // nullopt, which would mean "not read yet".
        area.ensure(SupplierArea::Tab::contacts);
        // A list that cannot be read is an empty one.
        QTRY_VERIFY(area.contacts().has_value());
        QVERIFY(area.contacts()->isEmpty());
    }

    // The role goes out under `job_title`, and the two flags as the numbers 0 and 1, not as true
    // and false.
    void theContactBody_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a new contact with only a first name")
            << QByteArray() << false
            << QByteArray(R"({"first_name": "Aram", "last_name": null, "job_title": null, "email": null, "phone": null,
                "mobile": null, "notes": null, "is_primary": 0, "is_active": 1})");
        // is_active is the text "0" here. It has to be read as a number; taken as a non-empty text
        // it would count as true and the edit would switch the contact on again.
        QTest::newRow("an inactive contact stays inactive")
            << QByteArray(R"({"id": 4, "first_name": "Aram", "role": "Sales", "is_active": "0"})") << true
            << QByteArray(R"({"first_name": "Aram", "last_name": null, "job_title": "Sales", "email": null, "phone": null,
                "mobile": null, "notes": null, "is_primary": 1, "is_active": 0})");
        QTest::newRow("one without is_active is active")
            << QByteArray(R"({"id": 4, "first_name": "Aram", "job_title": "Owner"})") << false
            << QByteArray(R"({"first_name": "Aram", "last_name": null, "job_title": "Owner", "email": null, "phone": null,
                "mobile": null, "notes": null, "is_primary": 0, "is_active": 1})");
    }
    // An empty `stored` stands for a new contact. Otherwise the role and the active flag first
    // pass through readContact(), as they do when a stored contact is opened for an edit, so
    // reading and writing are checked together.
    void theContactBody()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, primary);
        QFETCH(QByteArray, body);
        ContactInput in;
        if (!stored.isEmpty()) {
            const SupplierContact c = suppliers::readContact(test::j(stored));
            in.role = c.role;
            in.active = c.active;
        }
        in.firstName = u" Aram "_s;
        // A last name of blanks becomes null in the body, like one never typed.
        in.lastName = u"  "_s;
        in.primary = primary;
        const Json sent = suppliers::contactBody(in);
        QCOMPARE(QString::fromStdString(sent.dump()), QString::fromStdString(test::j(body).dump()));
    }

    void contactChanges_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("a new contact") << POST << kSuppliers + u"/9/contacts"_s;
        QTest::newRow("a stored one") << PUT << kSuppliers + u"/9/contacts/4"_s;
        QTest::newRow("a delete") << DELETE << kSuppliers + u"/9/contacts/4"_s;
    }
    // The method column picks the call: DELETE deletes contact 4, PUT saves it with its id, POST
    // saves without one. In each case one request must go to the expected path and the contacts
    // must be read again.
    void contactChanges()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        server->onJson(method, path, test::envelope(Json::object({{"id", 4}})));
        server->onJson(GET, kSuppliers + u"/9/contacts"_s, test::envelope(test::j(R"([{"id": 4}])")));
        SupplierArea area(9);
        ContactInput in;
        in.firstName = u"Aram"_s;
        const auto done = method == DELETE ? test::await(area.deleteContact(4))
                                           : test::await(area.saveContact(in, method == PUT ? std::optional<qint64>(4) : std::nullopt));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, std::nullopt);
        QCOMPARE(asked(method, path), 1);
        // The list and its count follow.
        QTRY_COMPARE(area.contacts().value_or(QList<SupplierContact>()).size(), 1);
    }

    void aSupersededTabReplyIsDropped()
    {
        const QString contacts = kSuppliers + u"/9/contacts"_s;
        server->on(GET, contacts, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 1}])"))).held());
        server->on(GET, contacts, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 1}, {"id": 2}])"))).held());
        // The POST is not held, so the save can finish while the first read of the contacts is
        // still waiting for its answer.
        server->onJson(POST, contacts, test::envelope(Json::object({{"id", 2}})));
        SupplierArea area(9);
        QList<qsizetype> seen;
        // Before the first read contacts() has no value, so only states with a list are noted. The
        // sizes tell the replies apart: one contact is the outdated list, two is the one read
        // after the save.
        connect(&area, &SupplierArea::changed, this, [&] {
            if (area.contacts())
                seen << area.contacts()->size();
        });
        area.ensure(SupplierArea::Tab::contacts);
        QTRY_COMPARE(server->heldCount(), 1);
        ContactInput in;
        in.firstName = u"Lusine"_s;
        // The save's reload is asked for while the first read is out.
        QCOMPARE(*test::await(area.saveContact(in, std::nullopt)).value, std::nullopt);
        // The outdated list is let go first and must be dropped on arrival. If it were taken, the
        // new contact would seem to be missing until the second reply came.
        QVERIFY(server->release(GET, contacts));
        QTRY_COMPARE(server->heldCount(), 1);
        QVERIFY(server->release(GET, contacts));
        QTRY_COMPARE(area.contacts().value_or(QList<SupplierContact>()).size(), 2);
        QVERIFY(!seen.contains(1));
    }

    void aRefusedContactSaveGivesItsText()
    {
        server->onJson(POST, kSuppliers + u"/9/contacts"_s, test::failure("Email taken"), 422);
        SupplierArea area(9);
        ContactInput in;
        in.firstName = u"Aram"_s;
        const auto done = test::await(area.saveContact(in, std::nullopt));
        QCOMPARE(*done.value, withE("sup.contact_save_failed_x", u"Email taken"_s));
    }

    // The sequence is fixed by the server's id: the item is POSTed first, its reply gives 31, and
    // that number makes the path of the uploads. The catalog is read again after the save.
    void aNewItemThenItsImagesOneEach()
    {
        const QString items = kSuppliers + u"/9/catalog-items"_s;
        server->onJson(POST, items, test::envelope(Json::object({{"id", 31}})));
        server->onJson(POST, items + u"/31/images"_s, test::envelope(Json::array()));
        server->onJson(GET, items, test::envelope(Json::array()));
        SupplierArea area(9);
        QStringList notices;
        const auto done = saveNewCable(area, notices, {u"a.png"_s, u"b.png"_s});
        QCOMPARE(*done.value, std::nullopt);
        const Json body = lastBody(POST, items);
        // The picked files are the form's own concern and must not leak into the item's body,
        // which has eight keys and nothing about pictures.
        QVERIFY(!body.contains("_pending_images"));
        QCOMPARE(body.size(), std::size_t(8));
        QCOMPARE(body.at("is_active").get<int>(), 1);
        const QList<test::RecordedRequest> uploads = requests(POST, items + u"/31/images"_s);
        QCOMPARE(uploads.size(), 2);
        QStringList names;
        // Each picture travels in a request of its own, with one part named "images", in the order
        // in which the files were picked.
        for (const test::RecordedRequest &r : uploads) {
            QCOMPARE(r.parts.size(), 1);
            QCOMPARE(r.parts.first().name, u"images"_s);
            names << r.parts.first().fileName.value_or(QString());
        }
        QCOMPARE(names, (QStringList{u"a.png"_s, u"b.png"_s}));
        QVERIFY(notices.isEmpty());
        QVERIFY(taken->waitFor(GET, items, 1));
    }

    // Three ways in which an item is stored but its pictures cannot follow: no id in the reply, a
    // reply that is no object, and an upload the server refuses. In the first two there is no path
    // to send a picture to.
    void picturesThatCannotFollowAreSaid_data()
    {
        QTest::addColumn<QByteArray>("created");
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a reply without an id")
            << QByteArray(R"({"data": {"name": "Cable"}})") << 200 << withE("sup.images_upload_failed_x", i18n::tr("sup.item_id_missing"));
        QTest::newRow("a reply whose data is no object")
            << QByteArray(R"({"data": [31]})") << 200 << withE("sup.images_upload_failed_x", i18n::tr("sup.item_id_missing"));
        QTest::newRow("a refused upload")
            << QByteArray(R"({"data": {"id": 31}})") << 413 << withE("sup.images_upload_failed_x", u"Image too large"_s);
    }
    void picturesThatCannotFollowAreSaid()
    {
        QFETCH(QByteArray, created);
        QFETCH(int, uploadStatus);
        QFETCH(QString, notice);
        const QString items = kSuppliers + u"/9/catalog-items"_s;
        server->onJson(POST, items, okReply(created));
        // The two cases without an id expect no upload. Should one be sent all the same, it is
        // refused with 500 and "Image too large", and the notice then differs from the expected
        // one.
        server->onJson(POST, items + u"/31/images"_s, test::failure("Image too large"), uploadStatus == 200 ? 500 : uploadStatus);
        server->onJson(GET, items, test::envelope(test::j(R"([{"id": 31}])")));
        SupplierArea area(9);
        QStringList notices;
        const auto done = saveNewCable(area, notices, {u"a.png"_s});
        // The item is stored all the same: the form closes and the catalog shows it.
        QCOMPARE(*done.value, std::nullopt);
        // The failure is told through the notice and not through the save's result. Returned as an
        // error it would keep the form open, and saving again would create the item a second time.
        QCOMPARE(notices, QStringList{notice});
        QTRY_COMPARE(area.catalog().value_or(QList<CatalogItem>()).size(), 1);
    }

    void theImageRequests()
    {
        const QString images = kSuppliers + u"/9/catalog-items/31/images"_s;
        // The 7 in the list is no object and is skipped, so one image is left and the list still
        // counts as read.
        server->onJson(GET, images, test::envelope(test::j(R"([{"id": 3, "file_url": "uploads/a.png"}, 7])")));
        server->onJson(DELETE, images + u"/3"_s, test::envelope(nullptr));
        server->onJson(POST, images, test::failure("IMAGE_TOO_LARGE"), 413);
        SupplierArea area(9);
        const auto listed = test::await(area.loadImages(31));
        QCOMPARE(listed.value->value.size(), 1);
        QCOMPARE(listed.value->value.first().fileUrl, u"uploads/a.png"_s);
        QCOMPARE(*test::await(area.deleteImage(31, 3)).value, std::nullopt);
        QCOMPARE(asked(DELETE, images + u"/3"_s), 1);
        const auto upload = test::await(area.uploadImages(31, {pictures_->add(u"c.png"_s)}));
        // A known error code of the server is turned into a readable text by supShareError()
        // before it goes into the sentence. This upload also uses another key than the one that
        // follows a new item's save.
        QCOMPARE(*upload.value, withE("sup.images_upload_failed_x2", supplier_common::supShareError(u"IMAGE_TOO_LARGE"_s)));
    }

    // Both spellings of a relative path lead to the same address, with exactly one slash between
    // the base and the path.
    void whereAStoredImageIsRead_data()
    {
        QTest::addColumn<QString>("fileUrl");
        QTest::addColumn<QString>("tail");
        QTest::newRow("relative without a slash") << u"uploads/a.png"_s << u"/uploads/a.png"_s;
        QTest::newRow("relative with a slash") << u"/uploads/a.png"_s << u"/uploads/a.png"_s;
    }
    void whereAStoredImageIsRead()
    {
        QFETCH(QString, fileUrl);
        QFETCH(QString, tail);
        QCOMPARE(SupplierArea::imageUrl(fileUrl), ApiClient::instance().baseUrl() + tail);
        // An address that is already complete stays as it is; the base is put before relative
        // paths only.
        QCOMPARE(SupplierArea::imageUrl(u"https://cdn.example/a.png"_s), u"https://cdn.example/a.png"_s);
    }

    // ---- The price comparison --------------------------------------------------------------------

    void groupKeys_data()
    {
        // Offers with equal keys are compared with each other. The prefix says what the key was
        // made from, so a code and a product name that happen to read alike do not fall into one
        // group.
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<QString>("key");
        // The code is lowered and the unit trimmed and lowered, so "NYM-3x2.5" with " KG " and
        // "nym-3x2.5" with "kg" meet in one group.
        QTest::newRow("a code in any case, the unit trimmed") << QByteArray(R"({"supplier_sku": "NYM-3x2.5", "unit": " KG "})")
                                                              << u"sku:nym-3x2.5|kg"_s;
        // A catalog item's key has no unit part, unlike the keys made from a code or a name.
        QTest::newRow("a catalog item, whatever its unit") << QByteArray(R"({"catalog_item_id": 44, "unit": "pcs"})")
                                                           << u"catalog:44"_s;
        QTest::newRow("the product name") << QByteArray(R"({"item_name": "LED Bulb", "unit": "pcs"})") << u"name:led bulb|pcs"_s;
        // An offer without code, item or name still gets a key, from the dash and an empty unit,
        // so it is grouped like the others and not dropped.
        QTest::newRow("nothing at all") << QByteArray(R"({})") << u"name:—|"_s;
    }
    void groupKeys()
    {
        QFETCH(QByteArray, offer);
        QFETCH(QString, key);
        QCOMPARE(cmp::groupKey(test::j(offer)), key);
    }

    // `best` and `premium` are separate columns because they can disagree: an offer marked by the
    // server is best and dearer, and one a trace above the minimum is not best yet reads as such.
    void bestAndPremium_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QList<bool>>("best");
        QTest::addColumn<QStringList>("premium");
        // "A" and "a" are one group, and the cost sent as the text "125" counts as a number: 125 /
        // 100 - 1 = 25 %.
        QTest::newRow("the cheapest is best, the other 25 % dearer")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 100}, {"supplier_sku": "a", "landed_cost": "125"}])")
            << QList<bool>{true, false} << QStringList{u"best"_s, u"+25.0%"_s};
        // The difference is 0.0000005, below the tolerance of a millionth, so both offers are the
        // minimum. Without it, rounding could take the mark from one of two equal prices.
        QTest::newRow("less than a millionth above the minimum is best too")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 100}, {"supplier_sku": "A", "landed_cost": 100.0000005}])")
            << QList<bool>{true, true} << QStringList{u"best"_s, u"best"_s};
        // A premium is a share of the minimum and cannot be computed from 0. The free offer is
        // still the best one.
        QTest::newRow("a zero minimum gives no premium")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 0}, {"supplier_sku": "A", "landed_cost": 10}])")
            << QList<bool>{true, false} << QStringList{u"none"_s, u"none"_s};
        QTest::newRow("the server's best, dearer")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 100}, {"supplier_sku": "A", "landed_cost": 110, "is_best": 1}])")
            << QList<bool>{true, true} << QStringList{u"best"_s, u"+10.0%"_s};
        // An offer that is not comparable does not set the minimum either: with 50 counted, the
        // 100 would lose its mark and read +100.0%.
        QTest::newRow("not comparable: best only when marked, no premium")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 100}, {"supplier_sku": "A", "landed_cost": 50, "comparable": false}])")
            << QList<bool>{true, false} << QStringList{u"best"_s, u"none"_s};
        // 4 above 100000 is 0.004 %. That is too far from the minimum for the mark, but as text it
        // would read as a premium of nothing, so premiumText() gives none.
        QTest::newRow("a premium below 0.005 % reads as best")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 100000}, {"supplier_sku": "A", "landed_cost": 100004}])")
            << QList<bool>{true, false} << QStringList{u"best"_s, u"best"_s};
        QTest::newRow("units apart are groups apart")
            << QByteArray(R"([{"supplier_sku": "A", "unit": "kg", "landed_cost": 100}, {"supplier_sku": "A", "unit": "pcs", "landed_cost": 150}])")
            << QList<bool>{true, true} << QStringList{u"best"_s, u"best"_s};
    }
    void bestAndPremium()
    {
        QFETCH(QByteArray, list);
        QFETCH(QList<bool>, best);
        QFETCH(QStringList, premium);
        const QList<ComparedOffer> rows = cmp::prepare(offers(list), u"AMD"_s);
        QList<bool> bests;
        QStringList premiums;
        for (const ComparedOffer &row : rows) {
            bests << row.best;
            // Two different absences are kept apart: "none" is an offer for which no premium could
            // be computed, "best" is one whose premium is too small to print.
            premiums << (!row.premium ? u"none"_s : cmp::premiumText(*row.premium).value_or(u"best"_s));
        }
        QCOMPARE(bests, best);
        QCOMPARE(premiums, premium);
    }

    void theSpread_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<double>("spread");
        // Group A spreads (150 - 100) / 100 = 50 %, group B (11 - 10) / 10 = 10 %, and their
        // average is 30. Each group weighs the same, whatever its prices.
        QTest::newRow("two groups averaged")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 100}, {"supplier_sku": "A", "landed_cost": 150},
                {"supplier_sku": "B", "landed_cost": 10}, {"supplier_sku": "B", "landed_cost": 11}])")
            << 30.0;
        // The 300 is not comparable and stays out, which leaves a single value and nothing to
        // measure a spread between.
        QTest::newRow("a group of one value counts no spread")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 100}, {"supplier_sku": "A", "comparable": false, "landed_cost": 300}])")
            << 0.0;
        QTest::newRow("a zero minimum counts no spread")
            << QByteArray(R"([{"supplier_sku": "A", "landed_cost": 0}, {"supplier_sku": "A", "landed_cost": 5}])") << 0.0;
    }
    void theSpread()
    {
        QFETCH(QByteArray, list);
        QFETCH(double, spread);
        // QCOMPARE allows doubles a small relative difference, so rounding in the average does not
        // upset the 30.
        QCOMPARE(cmp::figuresOf(cmp::prepare(offers(list), u"AMD"_s)).spread, spread);
    }

    void theFigures()
    {
        const QList<ComparedOffer> rows = cmp::prepare(
            offers(R"([{"supplier_sku": "A", "supplier_id": 1}, {"supplier_sku": "A", "supplier_id": 2},
                {"supplier_sku": "B", "supplier_name": "Nameless"}])"),
            u"AMD"_s);
        const cmp::Figures f = cmp::figuresOf(rows);
        // The products are the groups, A and B. The third supplier has no id and is counted by its
        // name.
        QCOMPARE(f.products, 2);
        QCOMPARE(f.offers, 3);
        QCOMPARE(f.suppliers, 3);
    }

    void filtersAndSort_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("order");
        // "apple" and "Apple" are one product, so its three offers stay together, ordered by cost:
        // 10, 12, then the one without a cost. The bulb costs 5 but comes last, since the product
        // is sorted before the price.
        QTest::newRow("by product, then landed") << QString() << false << u"landed"_s
                                                 << QStringList{u"a1"_s, u"a3"_s, u"a2"_s, u"b1"_s};
        QTest::newRow("by product, then supplier") << QString() << false << u"supplier"_s
                                                   << QStringList{u"a1"_s, u"a2"_s, u"a3"_s, u"b1"_s};
        // a2 has the lowest figure, 1, but in USD, which cannot be ranked against drams, so it
        // goes behind a3 (8) and a1 (9). a3 names no currency and is sorted with the requested
        // one.
        QTest::newRow("by unit price, another currency last") << QString() << false << u"unit"_s
                                                              << QStringList{u"a3"_s, u"a1"_s, u"a2"_s, u"b1"_s};
        // "Available" and "in_stock" both count, in any case of letters. A preorder does not, nor
        // does an offer that says nothing about it.
        QTest::newRow("available only") << QString() << true << u"landed"_s << QStringList{u"a1"_s, u"b1"_s};
        // The search is trimmed and finds the word within a supplier's name.
        QTest::newRow("the search, in any case") << u" ZETA "_s << false << u"landed"_s << QStringList{u"a2"_s};
    }
    void filtersAndSort()
    {
        QFETCH(QString, search);
        QFETCH(bool, available);
        QFETCH(QString, sort);
        QFETCH(QStringList, order);
        // The offers are given in an order that matches none of the expected ones, so a sort that
        // did nothing would be noticed.
        const QList<ComparedOffer> rows = cmp::prepare(offers(R"([
            {"product_name": "Bulb", "supplier_name": "s-b1", "supplier_sku": "b1", "landed_cost": 5, "availability": "in_stock", "unit_price": 4, "currency": "AMD"},
            {"product_name": "apple", "supplier_name": "s-a2 Zeta", "supplier_sku": "a2", "availability": "preorder", "unit_price": 1, "currency": "USD"},
            {"product_name": "Apple", "supplier_name": "s-a1", "supplier_sku": "a1", "landed_cost": 10, "availability": "Available", "unit_price": 9, "currency": "AMD"},
            {"product_name": "Apple", "supplier_name": "s-a3", "supplier_sku": "a3", "landed_cost": 12, "unit_price": 8}])"),
            u"AMD"_s);
        QStringList skus;
        for (const ComparedOffer &row : cmp::shown(rows, search, available, cmp::sortOf(sort)))
            skus << row.sku.value_or(QString());
        QCOMPARE(skus, order);
    }

    // A missing unit means pieces, while an empty one was sent on purpose and shows nothing. An
    // unknown unit is shown trimmed and in lower case, as there is no translation for it.
    void unitLabels_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<QString>("label");
        QTest::newRow("missing reads pcs") << QByteArray(R"({})") << i18n::tr("sup.unit.pcs");
        QTest::newRow("empty shows nothing") << QByteArray(R"({"unit": ""})") << QString();
        QTest::newRow("a known unit") << QByteArray(R"({"unit": " KG"})") << i18n::tr("sup.unit.kg");
        QTest::newRow("another unit as it reads") << QByteArray(R"({"unit": "  Crate "})") << u"crate"_s;
    }
    void unitLabels()
    {
        QFETCH(QByteArray, offer);
        QFETCH(QString, label);
        QCOMPARE(cmp::prepare({test::j(offer)}, u"AMD"_s).first().unit, label);
    }

    void atMostSoManyOffersAreRead()
    {
        // Five offers more than the limit go in, and exactly the limit has to come out. Tied to
        // kMaxOffers, the check stays valid when the limit changes.
        QList<Json> many(cmp::kMaxOffers + 5, offer(R"({"supplier_sku": "A", "landed_cost": 1})"));
        QCOMPARE(cmp::prepare(many, u"AMD"_s).size(), cmp::kMaxOffers);
    }

    void theComparisonAsks_data()
    {
        QTest::addColumn<QueryCase>("asks");   // the filter: a currency
        QTest::newRow("drams at first") << QueryCase{QString(), QString(), u"currency=AMD"_s};
        QTest::newRow("a search") << QueryCase{u" cable "_s, QString(), u"currency=AMD&search=cable"_s};
        QTest::newRow("another currency") << QueryCase{QString(), u"USD"_s, u"currency=USD"_s};
    }
    // Each of the three calls makes the area ask by itself, so just one is made per case. The wait
    // for quiet then shows that one call leads to one request.
    void theComparisonAsks()
    {
        QFETCH(QueryCase, asks);
        const QString path = kSuppliers + u"/prices/current"_s;
        server->onJson(GET, path, test::envelope(test::j(R"([{"supplier_sku": "A", "landed_cost": 1}])")));
        PriceCompareArea area;
        if (!asks.search.isEmpty())
            area.setSearch(asks.search);
        else if (!asks.filter.isEmpty())
            area.setCurrency(asks.filter);
        else
            area.reload();
        QVERIFY(taken->waitFor(GET, path, 1));
        QTRY_VERIFY(!area.isLoading());
        // By now the reply has been taken in; this wait is for a second request that should not
        // come.
        QVERIFY(idle());
        QCOMPARE(requests(GET, path).size(), 1);
        QCOMPARE(lastRequest(GET, path)->rawQuery, asks.query);
        QCOMPARE(area.rows().size(), 1);
    }

    void aSupersededComparisonIsDropped()
    {
        const QString path = kSuppliers + u"/prices/current"_s;
        // The first reply has one row and the second two, so the sizes noted below tell which of
        // them the area showed.
        holdTwoReplies(path, R"([{"supplier_sku": "AMD-row"}])", R"([{"supplier_sku": "USD-row"}, {"supplier_sku": "x"}])");
        PriceCompareArea area;
        QList<qsizetype> seen;
        connect(&area, &PriceCompareArea::changed, this, [&] { seen << area.rows().size(); });
        area.reload();
        // Switching to USD makes the load in drams outdated. If its reply were still taken, prices
        // in one currency would stand under the name of another.
        releaseInTurn(area, path, [&] { area.setCurrency(u"USD"_s); });
        QCOMPARE(area.rows().size(), 2);
        // Size 1 must not turn up even for a moment, which the final row count alone would not
        // show.
        QVERIFY(!seen.contains(1));
    }
};

// The include after this line brings in moc's output, which has to follow the class because it
// refers to its slots.
KELO_TEST_MAIN(TestSuppliersPagesArea)
#include "test_suppliers_pages_area.moc"
