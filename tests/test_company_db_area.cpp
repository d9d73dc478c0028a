// The company database's area objects without a window: the categories with
// the latest reply winning and a failure keeping them, the purchase request
// and its refusals, the companies query by filter and page, a new category
// starting from no rows, the cities, and the selection a bulk send gets.
#include "await.h"
#include "company_db_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company_db/categories_area.h"
#include "areas/company_db/companies_area.h"
#include "i18n/i18n.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::company_db;
using test::quoted;

// Keeps the order of the list, so one comparison of the result checks which rows are there and how
// they are sorted.
QList<qint64> idsOf(const QList<CdbCategory> &categories)
{
    QList<qint64> ids;
    for (const CdbCategory &c : categories)
        ids.append(c.id);
    return ids;
}

QList<qint64> idsOf(const QList<CdbCompany> &companies)
{
    QList<qint64> ids;
    for (const CdbCompany &c : companies)
        ids.append(c.id);
    return ids;
}

// Goes through fromJson, so a test category gets the same defaults for null or missing fields as a
// row from the server.
CdbCategory category(const char *json) { return CdbCategory::fromJson(quoted(json)); }

} // namespace

// Qt Test runs init and cleanup around each test slot, and around each data row of a slot. The
// tests count requests from the start of their own slot, so waiting for 2 companies requests after
// one open() means the next one.
class TestCompanyDbArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QHash<qint64, QList<Json>> companies;

    // Answers by the category_id of the request, with pageOf cutting the asked page out of that
    // category's rows. A category missing from the map gets an empty list.
    void companiesRoute()
    {
        server->respond(GET, kCompanies, [this](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf(companies.value(r.queryValue(u"category_id"_s).toLongLong()), r));
        });
    }

    // An area showing category `id`, its first page in.
    void open(CdbCompaniesArea &area, qint64 id)
    {
        // waitFor takes a total, not a number of further requests. Counting first lets a test open
        // several categories: the second open() waits for request 2.
        const qsizetype before = requests(GET, kCompanies).size();
        CdbCategory c;
        c.id = id;
        area.open(c);
        QVERIFY(taken->waitFor(GET, kCompanies, int(before + 1)));
        // The request reaching the server does not mean that its reply has been read. Callers use
        // the rows straight away, so loading must have ended here.
        QTRY_VERIFY(!area.list().isLoading());
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"author"_s));
        // Filled again before each test, so a test that changes the rows cannot affect the next
        // one.
        companies = companiesByCategory();
    }

    void cleanup() { endClient(); }

    // ---- Categories ------------------------------------------------------------------------

    void categoriesLoad()
    {
        server->onJson(GET, kCategories, categoriesReply());
        CdbCategoriesArea area;
        QVERIFY(area.isLoading());   // nothing asked yet: construction loads nothing
        QCOMPARE(requests(GET, kCategories).size(), 0);
        // The awaited reload ends after its reply has been applied, so the state can be checked at
        // once without polling.
        QVERIFY(test::await(area.reload()).ok());
        QVERIFY(!area.isLoading());
        QVERIFY(!area.error());
        QCOMPARE(idsOf(area.categories()), (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(area.unitPrice(), 40);   // the reply has none
        QVERIFY(requests(GET, kCategories).first().rawQuery.isEmpty());
    }

    // A failed reload shows its text and keeps the categories it had.
    void categoriesFailureKeepsThem()
    {
        // The first request succeeds and later ones get a 503, so the second reload fails with
        // five categories already in place.
        int asked = 0;
        server->respond(GET, kCategories, [&asked](const test::RecordedRequest &) {
            return ++asked == 1 ? test::ScriptedReply::json(categoriesReply())
                                : test::ScriptedReply::json(test::failure("Service unavailable"), 503);
        });
        CdbCategoriesArea area;
        QVERIFY(test::await(area.reload()).ok());
        QVERIFY(test::await(area.reload()).ok());   // never throws
        // The text comes from the reply's body, while the awaited reload itself still counts as
        // successful. Views learn of the failure through error().
        QCOMPARE(area.error(), std::optional<QString>(u"Service unavailable"_s));
        QCOMPARE(area.categories().size(), 5);
    }

    // Two reloads overlap, with the first reply held back until the second reload has started.
    // Whichever reply comes in first, only the one to the later request may change the area.
    void onlyTheLatestCategoriesApply()
    {
        int asked = 0;
        server->respond(GET, kCategories, [&asked](const test::RecordedRequest &) {
            ++asked;
            Json reply = Json::object();
            reply["success"] = true;
            Json row = Json::object();
            // The id and the price both follow from the request number, so the second reply
            // carries id 2 and price 20 and the checks can tell which one was applied.
            row["id"] = asked;
            reply["data"] = Json::array({row});
            reply["unit_price"] = 10 * asked;
            const test::ScriptedReply scripted = test::ScriptedReply::json(reply);
            return asked == 1 ? scripted.held() : scripted;
        });
        CdbCategoriesArea area;
        // What the views were shown, at every change.
        QStringList shown;
        // Changes signalled while the area is loading are skipped, so the list holds only prices
        // that stood as a finished result.
        connect(&area, &CdbCategoriesArea::changed, this, [&] {
            if (!area.isLoading())
                shown.append(QString::number(area.unitPrice()));
        });
        // A QCoro task starts running when it is called, so the request goes out here although the
        // task is awaited only at the end.
        QCoro::Task<> older = area.reload();   // its reply held
        // The first request must have arrived before the second is made. Otherwise the two could
        // be numbered the other way round and the wrong reply would be held.
        QVERIFY(server->waitForHeld(1));
        QCoro::Task<> newer = area.reload();
        QVERIFY(server->release(GET, kCategories));
        QVERIFY(test::await(std::move(newer)).ok());
        QVERIFY(test::await(std::move(older)).ok());
        // Shows that both requests really went out, so the older reply was passed over rather than
        // never asked for.
        QCOMPARE(asked, 2);
        QCOMPARE(shown, QStringList{u"20"_s});   // the held reply was never shown
        QCOMPARE(idsOf(area.categories()), QList<qint64>{2});
    }

    void purchaseBody()
    {
        server->onJson(POST, kPurchase, test::envelope(Json::object()));
        // requestPurchase is static and needs no area. Its result has two levels: the outcome says
        // whether the call completed, and the optional text inside is a refusal, empty when the
        // purchase was accepted.
        const auto sent = test::await(CdbCategoriesArea::requestPurchase(
            category("{'id': 4, 'name': 'Real Estate Agency', 'name_hy': null, 'companies_count': 1234}")));
        QVERIFY(sent.ok());
        QCOMPARE(*sent.value, std::nullopt);
        QCOMPARE(requests(POST, kPurchase).size(), 1);
        // Comparing the dumped text fixes the order of the keys as well as their values. Id 4
        // becomes cdb_category_4, the company count becomes the quantity, and the null name_hy
        // makes the note fall back to the name.
        QCOMPARE(QString::fromStdString(requests(POST, kPurchase).first().json->dump()),
                 uR"({"limit_key":"cdb_category_4","quantity":1234,"note":"Ընկերությունների ցանկ — Real Estate Agency"})"_s);
    }

    // The sent column tells a refusal by the server (1 request) from one decided before anything
    // is sent (0 requests). An empty server text is replaced by a translated general message.
    void purchaseRefusal_data()
    {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<int>("companies");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("sent");
        QTest::newRow("server text") << QByteArray("Limit reached") << 10 << u"Limit reached"_s << 1;
        QTest::newRow("empty text") << QByteArray() << 10 << i18n::tr(u"cdb2.requestFailed"_s) << 1;
        QTest::newRow("nothing to buy") << QByteArray() << 0 << i18n::tr(u"cdb2.emptyCategory"_s) << 0;
    }
    void purchaseRefusal()
    {
        QFETCH(QByteArray, error);
        // This local number hides the member map of the same name within the test.
        QFETCH(int, companies);
        QFETCH(QString, refusal);
        QFETCH(int, sent);
        // The route refuses in the row without companies too, so a request sent by mistake would
        // show up in the count.
        server->on(POST, kPurchase, test::ScriptedReply::json(test::failure(error.constData()), 422));
        CdbCategory c;
        c.id = 7;
        c.companiesCount = companies;
        const auto outcome = test::await(CdbCategoriesArea::requestPurchase(c));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, std::optional<QString>(refusal));
        QCOMPARE(int(requests(POST, kPurchase).size()), sent);
    }

    // ---- Companies ---------------------------------------------------------------------------

    void companiesQuery_data()
    {
        // The expected items are in sending order: page, limit, search, category_id, city. A
        // search of blanks only is left out altogether instead of being sent empty.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QStringList>("query");
        QTest::newRow("none") << QString() << QString() << QStringList{u"page=1"_s, u"limit=20"_s, u"category_id=1"_s};
        QTest::newRow("search trimmed") << u" Lav "_s << QString()
                                        << QStringList{u"page=1"_s, u"limit=20"_s, u"search=Lav"_s, u"category_id=1"_s};
        QTest::newRow("spaces and a city") << u"  "_s << u"Gyumri"_s
                                           << QStringList{u"page=1"_s, u"limit=20"_s, u"category_id=1"_s, u"city=Gyumri"_s};
    }
    void companiesQuery()
    {
        QFETCH(QString, search);
        QFETCH(QString, city);
        QFETCH(QStringList, query);
        companiesRoute();
        CdbCompaniesArea area;
        open(area, 1);
        // The fixture has 25 companies in category 1 and a page holds 20, so the total and the
        // number of rows shown differ.
        QCOMPARE(area.list().total(), 25);
        QCOMPARE(area.companies().size(), 20);
        // An empty city in the table stands for no city. Setting filters sends a request by
        // itself, even in the first row, where they equal those of a newly opened category.
        area.setFilters(search, city.isEmpty() ? std::nullopt : std::optional<QString>(city));
        QVERIFY(taken->waitFor(GET, kCompanies, 2));
        QCOMPARE(test::queryItemsOf(requests(GET, kCompanies).last()), query);
    }

    void pagesAndANewCategory()
    {
        companiesRoute();
        CdbCompaniesArea area;
        open(area, 1);
        QCOMPARE(area.list().pages(), 2);
        area.loadPage(2);
        QVERIFY(taken->waitFor(GET, kCompanies, 2));
        // Ids in category 1 start at 100, so page 2 skips 20 rows and begins at 120. Its five rows
        // replace the first page and are not added to it.
        QTRY_COMPARE(idsOf(area.companies()), (QList<qint64>{120, 121, 122, 123, 124}));
        QCOMPARE(requests(GET, kCompanies).last().queryValue(u"page"_s), u"2"_s);

        // A new category shows none of the former rows while it loads, and
        // starts with no search and no city.
        area.setFilters(u"Lav"_s, u"Gyumri"_s);
        QVERIFY(taken->waitFor(GET, kCompanies, 3));
        // The filtered reply must be in before the route changes, so that the only reply
        // outstanding afterwards is the held one for the new category.
        QTRY_VERIFY(!area.list().isLoading());
        server->on(GET, kCompanies, test::ScriptedReply::json(test::pageReply(Json::array({company(201, 2, "Natali Pharm")}), 1, 1, 1)).held());
        CdbCategory pharmacies;
        pharmacies.id = 2;
        area.open(pharmacies);
        // The request has arrived but its reply is held, which is the moment when rows of the
        // former category could still be showing.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area.companies().isEmpty());
        QVERIFY(area.list().isLoadingShown());
        QCOMPARE(test::queryItemsOf(requests(GET, kCompanies).last()),
                 (QStringList{u"page=1"_s, u"limit=20"_s, u"category_id=2"_s}));
        QVERIFY(server->release(GET, kCompanies));
        QTRY_COMPARE(idsOf(area.companies()), QList<qint64>{201});
    }

    void citiesAndTheirFailure()
    {
        // A city may be a plain string or an object with a city key, and the empty entry is
        // dropped, so three entries give two cities.
        server->onJson(GET, kCities, test::envelope(quoted("['Yerevan', {'city': 'Gyumri'}, '']")));
        CdbCompaniesArea area;
        QVERIFY(test::await(area.loadCities()).ok());
        QCOMPARE(area.cities(), (QStringList{u"Yerevan"_s, u"Gyumri"_s}));
        server->on(GET, kCities, test::ScriptedReply::json(test::failure("down"), 500));
        // A failed load also completes normally and leaves the cities from the earlier reply in
        // place.
        QVERIFY(test::await(area.loadCities()).ok());
        QCOMPARE(area.cities(), (QStringList{u"Yerevan"_s, u"Gyumri"_s}));
    }

    // Ticked companies stay ticked across categories, in the order ticked;
    // with none ticked a send reaches the list's filter.
    void selectionAndHandOver()
    {
        companiesRoute();
        CdbCompaniesArea area;
        open(area, 1);
        // Rows 3 and 0 are ticked in that order, giving 103 before 100. Opening category 2
        // replaces the rows but not the selection, so its row 1 adds 202 at the end.
        area.setSelected(area.companies().at(3), true);
        area.setSelected(area.companies().at(0), true);
        open(area, 2);
        area.setSelected(area.companies().at(1), true);
        QCOMPARE(area.selectedIds(), (QList<qint64>{103, 100, 202}));
        CdbBulkHandOver handOver = area.handOver(u"sms"_s);
        // With companies ticked, the ids alone describe the receivers, joined by commas into one
        // string. The open category is not sent along.
        QCOMPARE(QString::fromStdString(handOver.filters.dump()), uR"({"company_ids":"103,100,202"})"_s);
        QCOMPARE(handOver.selectedCount, 3);

        // Only 202 is ticked on this page, so the toggle adds the missing 201 at the end and 202
        // keeps its place.
        area.togglePage();   // not all of the page: all of it
        QCOMPARE(area.selectedIds(), (QList<qint64>{103, 100, 202, 201}));
        area.togglePage();   // all of it: none of it, the other page's stay
        QCOMPARE(area.selectedIds(), (QList<qint64>{103, 100}));

        area.clearSelection();
        handOver = area.handOver(u"email"_s);
        // With the selection gone, the filter is that of the category opened last. No search or
        // city is set, so neither key appears, and the id is written as a string.
        QCOMPARE(QString::fromStdString(handOver.filters.dump()), uR"({"category_id":"2"})"_s);
        QCOMPARE(handOver.selectedCount, 0);
        QCOMPARE(handOver.channel, u"email"_s);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it for the test to link.
KELO_TEST_MAIN(TestCompanyDbArea)
#include "test_company_db_area.moc"
