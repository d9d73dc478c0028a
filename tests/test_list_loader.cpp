// The paged list loader without widgets: the latest page wins with the query
// of the moment it runs, failures keep the rows, pages replace or add to the
// rows, and every page of a scope.
#include "await.h"
#include "fake_server.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "services/list_loader.h"
#include "services/row_list.h"

#include <QObject>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GET = QStringLiteral("GET");
const QString kPath = QStringLiteral("/items");
const QString kServed = QStringLiteral("/api/v1/items");

Json rowOf(int id)
{
    Json row = Json::object();
    row["id"] = id;
    return row;
}

Json pageReply(const QList<Json> &rows, int page, int pages)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = Json::array();
    for (const Json &row : rows)
        reply["data"].push_back(row);
    Json pagination = Json::object();
    pagination["page"] = page;
    pagination["pages"] = pages;
    pagination["total"] = 99;
    reply["pagination"] = pagination;
    return reply;
}

QList<qint64> idsOf(const QList<Json> &rows)
{
    QList<qint64> ids;
    for (const Json &row : rows)
        ids.append(models::asInt(models::member(row, "id")));
    return ids;
}

// `rows` rows on the server, `limit` to a page, paged by the request's "page".
test::ScriptedReply servedPage(const test::RecordedRequest &r, int rows, int limit, int delayMs = 0)
{
    const int page = r.queryValue(u"page"_s).toInt();
    QList<Json> shown;
    for (int id = (page - 1) * limit + 1; id <= qMin(rows, page * limit); ++id)
        shown.append(rowOf(id));
    return test::ScriptedReply::json(pageReply(shown, page, qMax(1, (rows + limit - 1) / limit))).delayed(delayMs);
}

} // namespace

Q_DECLARE_METATYPE(ListLoader::Paging)

class TestListLoader : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;

private Q_SLOTS:
    void init() { server = test::freshClient(); }
    void cleanup() { server.reset(); }

    // Every page until the last one the server names, an empty page, or the cap.
    void everyPageStops_data()
    {
        QTest::addColumn<int>("rows");          // on the server
        QTest::addColumn<int>("claimedPages");  // 0: as many as the rows fill
        QTest::addColumn<int>("maxPages");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("read");
        QTest::newRow("three pages") << 7 << 0 << 10 << 3 << 7;
        QTest::newRow("full last page") << 6 << 0 << 10 << 2 << 6;
        QTest::newRow("nothing there") << 0 << 0 << 10 << 1 << 0;
        QTest::newRow("the cap") << 7 << 0 << 2 << 2 << 6;
        QTest::newRow("more pages claimed than filled") << 4 << 9 << 10 << 3 << 4;
    }

    void everyPageStops()
    {
        QFETCH(int, rows);
        QFETCH(int, claimedPages);
        QFETCH(int, maxPages);
        QFETCH(int, requests);
        QFETCH(int, read);
        server->respond(GET, kServed, [rows, claimedPages](const test::RecordedRequest &r) {
            const int page = r.queryValue(u"page"_s).toInt();
            const int limit = r.queryValue(u"limit"_s).toInt();
            QList<Json> shown;
            for (int id = (page - 1) * limit + 1; id <= qMin(rows, page * limit); ++id)
                shown.append(rowOf(id));
            const int pages = claimedPages ? claimedPages : qMax(1, (rows + limit - 1) / limit);
            return test::ScriptedReply::json(pageReply(shown, page, pages));
        });
        QObject owner;
        Query scope{{u"status"_s, u"open"_s}};
        const auto outcome = test::await(ListLoader::everyPage(kPath, scope, 3, maxPages, &owner));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->size(), read);
        const auto sent = server->requestsTo(GET, kServed);
        QCOMPARE(sent.size(), requests);
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent.at(i).queryValue(u"status"_s), u"open"_s);
            QCOMPARE(sent.at(i).queryValue(u"page"_s), QString::number(i + 1));
            QCOMPARE(sent.at(i).queryValue(u"limit"_s), u"3"_s);
        }
    }

    // The loads in turn (the last one watched while on its way) and what each
    // paging makes of the rows: 7 rows on the server, 3 to a page.
    void pagingKeepsOrReplacesRows_data()
    {
        QTest::addColumn<ListLoader::Paging>("paging");
        QTest::addColumn<QList<int>>("loads");
        QTest::addColumn<QList<qint64>>("whileLast");   // the rows while the last load runs
        QTest::addColumn<QList<qint64>>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<int>("requests");
        using P = ListLoader::Paging;
        const QList<qint64> all{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("replace") << P::replace << QList<int>{1, 2} << QList<qint64>{1, 2, 3}
                                 << QList<qint64>{4, 5, 6} << 2 << true << 2;
        QTest::newRow("append to the end") << P::append << QList<int>{1, 2, 3} << QList<qint64>{1, 2, 3, 4, 5, 6}
                                           << all << 3 << false << 3;
        QTest::newRow("append starts over on page 1")
            << P::append << QList<int>{1, 2, 1} << QList<qint64>{} << QList<qint64>{1, 2, 3} << 1 << true << 3;
        QTest::newRow("every page") << P::every << QList<int>{1} << QList<qint64>{} << all << 1 << false << 3;
        QTest::newRow("every page, read again") << P::every << QList<int>{1, 1} << QList<qint64>{} << all << 1 << false
                                                << 6;
    }

    void pagingKeepsOrReplacesRows()
    {
        QFETCH(ListLoader::Paging, paging);
        QFETCH(QList<int>, loads);
        QFETCH(QList<qint64>, whileLast);
        QFETCH(QList<qint64>, rows);
        QFETCH(int, page);
        QFETCH(bool, hasMore);
        QFETCH(int, requests);
        server->respond(GET, kServed, [](const test::RecordedRequest &r) { return servedPage(r, 7, 3, 50); });
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; }, u"data"_s,
                          paging);
        for (qsizetype i = 0; i + 1 < loads.size(); ++i)
            QVERIFY(test::await(loader.load(loads.at(i))).ok());
        auto last = loader.load(loads.last());
        QVERIFY(loader.isLoading());
        QCOMPARE(idsOf(loader.rows()), whileLast);
        QVERIFY(test::await(std::move(last)).ok());
        QCOMPARE(idsOf(loader.rows()), rows);
        QCOMPARE(loader.page(), page);
        QCOMPARE(loader.hasMore(), hasMore);
        QCOMPARE(server->requestsTo(GET, kServed).size(), requests);
    }

    // The next page is asked for once while a load runs, and never past the last page.
    void nextPageOnceEach()
    {
        server->respond(GET, kServed, [](const test::RecordedRequest &r) { return servedPage(r, 7, 3, 50); });
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; }, u"data"_s,
                          ListLoader::Paging::append);
        QVERIFY(test::await(loader.load(1)).ok());
        for (int round = 0; round < 4; ++round) {
            loader.startNext();
            loader.startNext();
            QVERIFY(QTest::qWaitFor([&loader] { return !loader.isLoading(); }));
        }
        QStringList pages;
        for (const auto &r : server->requestsTo(GET, kServed))
            pages.append(r.queryValue(u"page"_s));
        QCOMPARE(pages, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(loader.rows().size(), 7);
    }

    void everyPageRefusesRowsThatAreNoObjects()
    {
        Json reply = pageReply({rowOf(1)}, 1, 1);
        reply["data"].push_back(7);
        server->onJson(GET, kServed, reply);
        QObject owner;
        const auto outcome = test::await(ListLoader::everyPage(kPath, {}, 3, 10, &owner));
        QVERIFY(!outcome.ok());
        QVERIFY(outcome.otherError);
    }

    // A load asked for while one runs waits, reads the query of its own
    // moment, and only its reply becomes the rows.
    void newestLoadWinsWithItsOwnQuery()
    {
        server->respond(GET, kServed, [](const test::RecordedRequest &r) {
            const bool old = r.queryValue(u"search"_s) == u"old";
            return test::ScriptedReply::json(pageReply({rowOf(old ? 1 : 2)}, 1, 1)).delayed(old ? 300 : 0);
        });
        auto search = std::make_shared<QString>(u"old"_s);
        ListLoader loader(kPath, [search](int page) {
            return Query{{u"search"_s, *search}, {u"page"_s, QString::number(page)}};
        });
        QList<qint64> seen;   // the rows after every change
        loader.changed = [&loader, &seen] {
            if (!loader.rows().isEmpty())
                seen.append(idsOf(loader.rows()).front());
        };
        auto first = loader.load(1);
        QVERIFY(loader.isLoading());
        *search = u"new"_s;
        auto second = loader.load(1);
        QVERIFY(test::await(std::move(first)).ok());
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(!loader.isLoading());
        QCOMPARE(idsOf(loader.rows()), QList<qint64>{2});
        QVERIFY2(!seen.contains(1), "the superseded reply was shown");
        const auto sent = server->requestsTo(GET, kServed);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).queryValue(u"search"_s), u"new"_s);
    }

    // A refused request keeps the rows and says why; a reply of the wrong
    // shape keeps everything and reaches the caller, or is told as a refusal
    // is where the list asks so; the next success clears the error.
    void failuresKeepTheRows_data()
    {
        QTest::addColumn<test::ScriptedReply>("failure");
        QTest::addColumn<bool>("wrongShapeIsError");
        QTest::addColumn<bool>("apiError");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");   // 0: none
        QTest::newRow("refused") << test::ScriptedReply::json(test::failure("Database is down"), 500) << false << true
                                 << u"Database is down"_s << 500;
        Json odd = pageReply({rowOf(5)}, 1, 1);
        odd["pagination"] = "page one";
        QTest::newRow("pagination no object") << test::ScriptedReply::json(odd) << false << false << QString() << 0;
        QTest::newRow("pagination no object, told as a failure")
            << test::ScriptedReply::json(odd) << true << true << u"pagination is not an object"_s << 0;
    }

    void failuresKeepTheRows()
    {
        QFETCH(test::ScriptedReply, failure);
        QFETCH(bool, wrongShapeIsError);
        QFETCH(bool, apiError);
        QFETCH(QString, error);
        QFETCH(int, status);
        server->on(GET, kServed, test::ScriptedReply::json(pageReply({rowOf(1), rowOf(2)}, 1, 3)));
        server->on(GET, kServed, failure);
        server->on(GET, kServed, test::ScriptedReply::json(pageReply({rowOf(3)}, 2, 3)));
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; });
        loader.wrongShapeIsError = wrongShapeIsError;
        QVERIFY(test::await(loader.load(1)).ok());
        const auto failed = test::await(loader.load(2));
        QCOMPARE(failed.ok(), apiError);
        QCOMPARE(idsOf(loader.rows()), (QList<qint64>{1, 2}));
        QCOMPARE(loader.page(), 1);
        QCOMPARE(loader.pages(), 3);
        QCOMPARE(loader.error().has_value(), apiError);
        if (apiError)
            QCOMPARE(*loader.error(), error);
        QCOMPARE(loader.errorStatus().value_or(0), status);
        QVERIFY(test::await(loader.load(2)).ok());
        QCOMPARE(idsOf(loader.rows()), QList<qint64>{3});
        QCOMPARE(loader.page(), 2);
        QVERIFY(!loader.error());
    }

    // A quiet reload (a live event, a poll) keeps the rows and the error shown
    // until its reply takes their place, and a refusal of it keeps both; asked
    // for while a load the user asked for waits, it stays a load the user sees.
    void quietReloadsKeepWhatIsShown_data()
    {
        QTest::addColumn<ListLoader::Paging>("paging");
        QTest::newRow("replace") << ListLoader::Paging::replace;
        QTest::newRow("append, first page") << ListLoader::Paging::append;
    }
    void quietReloadsKeepWhatIsShown()
    {
        QFETCH(ListLoader::Paging, paging);
        server->on(GET, kServed, test::ScriptedReply::json(pageReply({rowOf(1), rowOf(2)}, 1, 1)));
        server->on(GET, kServed, test::ScriptedReply::json(test::failure("Database is down"), 500));
        server->on(GET, kServed, test::ScriptedReply::json(test::failure("Still down"), 500));
        server->on(GET, kServed, test::ScriptedReply::json(pageReply({rowOf(3)}, 1, 1)).held());
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; }, u"data"_s,
                          paging);
        QVERIFY(test::await(loader.load(1)).ok());
        QVERIFY(test::await(loader.load(2)).ok());
        QCOMPARE(idsOf(loader.rows()), (QList<qint64>{1, 2}));
        QCOMPARE(loader.error(), std::optional<QString>(u"Database is down"_s));

        // What a view is shown at every change of the quiet reloads.
        QList<std::pair<QList<qint64>, bool>> seen;
        loader.changed = [&loader, &seen] { seen.append({idsOf(loader.rows()), loader.isLoadingShown()}); };
        QVERIFY(test::await(loader.loadQuietly(1)).ok());
        QCOMPARE(loader.error(), std::optional<QString>(u"Database is down"_s));
        auto reload = loader.loadQuietly(1);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(loader.isLoading());
        QVERIFY(!loader.isLoadingShown());
        QCOMPARE(loader.error(), std::optional<QString>(u"Database is down"_s));
        QVERIFY(server->release(GET, kServed));
        QVERIFY(test::await(std::move(reload)).ok());
        QCOMPARE(idsOf(loader.rows()), QList<qint64>{3});
        QVERIFY(!loader.error());
        for (const auto &[ids, spinning] : std::as_const(seen)) {
            QVERIFY2(!spinning, "a quiet reload was shown as loading");
            QVERIFY2(ids == QList<qint64>{3} || ids == (QList<qint64>{1, 2}), "a quiet reload emptied the rows");
        }

        // A quiet reload asked for while the user's load waits is that load.
        server->clearRoutes();
        server->on(GET, kServed, test::ScriptedReply::json(pageReply({rowOf(4)}, 1, 1)).held());
        server->on(GET, kServed, test::ScriptedReply::json(test::failure("Busy"), 503));
        auto shown = loader.load(1);
        QVERIFY(server->waitForHeld(1));
        auto quiet = loader.loadQuietly(1);
        QVERIFY(loader.isLoadingShown());
        QVERIFY(server->release(GET, kServed));
        QVERIFY(test::await(std::move(shown)).ok());
        QVERIFY(test::await(std::move(quiet)).ok());
        QCOMPARE(server->requestsTo(GET, kServed).size(), 6);
        QCOMPARE(loader.error(), std::optional<QString>(u"Busy"_s));
    }

    // A retry asks again for the page that failed, not the one still shown.
    void aRetryAsksForThePageThatFailed()
    {
        int failures = 0;
        server->respond(GET, kServed, [&failures](const test::RecordedRequest &r) {
            if (r.queryValue(u"page"_s) == u"3" && failures++ == 0)
                return test::ScriptedReply::json(test::failure("Database is down"), 500);
            return servedPage(r, 9, 3);
        });
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; });
        QVERIFY(test::await(loader.load(1)).ok());
        QVERIFY(test::await(loader.load(3)).ok());
        QCOMPARE(loader.page(), 1);
        QCOMPARE(loader.pageAsked(), 3);
        // A quiet reload of the page shown is not what the user asked for.
        QVERIFY(test::await(loader.loadQuietly(1)).ok());
        loader.retry();
        QTRY_VERIFY(!loader.isLoading());
        QCOMPARE(server->requestsTo(GET, kServed).last().queryValue(u"page"_s), u"3"_s);
        QCOMPARE(idsOf(loader.rows()), (QList<qint64>{7, 8, 9}));
        QVERIFY(!loader.error());
    }

    // The page size the list asks with, learnt from a reply where the list
    // follows the server's; the pages a total fills when the reply names none.
    void thePageSizeAndThePagesOfATotal_data()
    {
        QTest::addColumn<bool>("fromReply");
        QTest::addColumn<int>("asked");     // the page size set, 0 for none
        QTest::addColumn<QByteArray>("pagination");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pages");
        QTest::newRow("the reply's limit serves the next load")
            << true << 20 << QByteArray(R"({"total": 120, "page": 1, "limit": 50})") << 50 << 3;
        QTest::newRow("a limit of 0 keeps the size") << true << 20 << QByteArray(R"({"total": 45, "limit": 0})") << 20 << 3;
        QTest::newRow("a negative limit keeps the size") << true << 20 << QByteArray(R"({"total": 45, "limit": -5})") << 20 << 3;
        QTest::newRow("not followed, the size set stays")
            << false << 20 << QByteArray(R"({"total": 120, "limit": 50})") << 20 << 6;
        QTest::newRow("the pages the reply names win")
            << true << 20 << QByteArray(R"({"total": 120, "limit": 50, "pages": 7})") << 50 << 7;
        QTest::newRow("no rows, one page") << true << 20 << QByteArray(R"({"total": 0})") << 20 << 1;
        QTest::newRow("no page size, one page unless named") << false << 0 << QByteArray(R"({"total": 120})") << 0 << 1;
        QTest::newRow("pages of 0 are one") << false << 0 << QByteArray(R"({"total": 3, "pages": 0})") << 0 << 1;
    }
    void thePageSizeAndThePagesOfATotal()
    {
        QFETCH(bool, fromReply);
        QFETCH(int, asked);
        QFETCH(QByteArray, pagination);
        QFETCH(int, size);
        QFETCH(int, pages);
        Json reply = pageReply({rowOf(1)}, 1, 1);
        reply["pagination"] = Json::parse(pagination.toStdString());
        server->onJson(GET, kServed, reply);
        ListLoader *list = nullptr;
        ListLoader loader(kPath, [&list](int page) {
            return Query{{u"page"_s, QString::number(page)}, {u"limit"_s, QString::number(list->pageSize())}};
        });
        list = &loader;
        loader.pageSizeFromReply = fromReply;
        loader.setPageSize(asked);
        QVERIFY(test::await(loader.load(1)).ok());
        QCOMPARE(loader.pageSize(), size);
        QCOMPARE(loader.pages(), pages);
        QVERIFY(test::await(loader.load(2)).ok());
        QCOMPARE(server->requestsTo(GET, kServed).last().queryValue(u"limit"_s), QString::number(size));
    }

    // A list served off the versioned root asks through its own request, with
    // the page's query; its reply is read as any other.
    void aListOfItsOwnRequest()
    {
        const QString root = u"/api/items"_s;
        server->onJson(GET, root, pageReply({rowOf(4), rowOf(5)}, 2, 3));
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; });
        loader.request = [](QString path, Query query) { return ApiClient::instance().get(std::move(path), std::move(query), true); };
        QVERIFY(test::await(loader.load(2)).ok());
        QCOMPARE(idsOf(loader.rows()), (QList<qint64>{4, 5}));
        QCOMPARE(loader.page(), 2);
        QCOMPARE(server->requestsTo(GET, kServed).size(), 0);
        QCOMPARE(server->requestsTo(GET, root).value(0).queryValue(u"page"_s), u"2"_s);
    }

    // What a reply holds beside its rows is read before they are taken in;
    // a fault there fails the load as a wrong shape does, the rows kept.
    void whatAReplyHoldsBesideItsRows()
    {
        Json first = pageReply({rowOf(1)}, 1, 2);
        first["form"] = "Flats";
        Json faulty = pageReply({rowOf(2)}, 2, 2);
        faulty["form"] = 7;
        server->onJson(GET, kServed, first);
        server->onJson(GET, kServed, faulty);
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; });
        loader.wrongShapeIsError = true;
        QString form;
        QList<qint64> rowsWhenRead;
        loader.readBeside = [&form, &rowsWhenRead, &loader](const Json &reply) {
            const Json &name = models::member(reply, "form");
            if (!name.is_string())
                throw models::FormatError("the form is no text");
            rowsWhenRead = idsOf(loader.rows());
            form = models::asString(name);
        };
        QVERIFY(test::await(loader.load(1)).ok());
        QCOMPARE(form, u"Flats"_s);
        QVERIFY(rowsWhenRead.isEmpty());
        QVERIFY(test::await(loader.load(2)).ok());
        QCOMPARE(loader.error(), std::optional<QString>(u"the form is no text"_s));
        QCOMPARE(idsOf(loader.rows()), QList<qint64>{1});
        QCOMPARE(loader.page(), 1);
    }

    // A list read from one of several paths asks where it was last sent; the
    // reply of a path left while it loaded is dropped.
    void aPathChangedBetweenLoads()
    {
        const QString other = u"/api/v1/other"_s;
        server->on(GET, kServed, test::ScriptedReply::json(pageReply({rowOf(1)}, 1, 1)).held());
        server->onJson(GET, other, pageReply({rowOf(2)}, 1, 1));
        ListLoader loader(kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; });
        auto first = loader.load(1);
        QVERIFY(server->waitForHeld(1));
        loader.setPath(u"/other"_s);
        auto second = loader.load(1);
        QVERIFY(server->release(GET, kServed));
        QVERIFY(test::await(std::move(first)).ok());
        QVERIFY(test::await(std::move(second)).ok());
        QCOMPARE(idsOf(loader.rows()), QList<qint64>{2});
        QCOMPARE(server->requestsTo(GET, other).size(), 1);
    }

    // Typed rows are read once per page: a later page reads only its own
    // rows, a page that takes the rows' place reads them all again.
    void typedRowsAreReadOncePerPage_data()
    {
        QTest::addColumn<ListLoader::Paging>("paging");
        QTest::addColumn<QList<qint64>>("afterTwo");
        QTest::addColumn<int>("readsAfterTwo");
        QTest::newRow("append") << ListLoader::Paging::append << QList<qint64>{1, 2, 3, 4} << 4;
        QTest::newRow("replace") << ListLoader::Paging::replace << QList<qint64>{3, 4} << 4;
    }
    void typedRowsAreReadOncePerPage()
    {
        QFETCH(ListLoader::Paging, paging);
        QFETCH(QList<qint64>, afterTwo);
        QFETCH(int, readsAfterTwo);
        server->respond(GET, kServed, [](const test::RecordedRequest &r) { return servedPage(r, 6, 2); });
        int reads = 0;
        RowList<qint64> list(
            kPath, [](int page) { return Query{{u"page"_s, QString::number(page)}}; },
            [&reads](const Json &row) {
                ++reads;
                return models::asInt(models::member(row, "id"));
            },
            paging);
        QVERIFY(test::await(list.load(1)).ok());
        QCOMPARE(list.rows(), (QList<qint64>{1, 2}));
        QVERIFY(test::await(list.load(2)).ok());
        QCOMPARE(list.rows(), afterTwo);
        QCOMPARE(reads, readsAfterTwo);
        // Page 1 again starts the list over.
        QVERIFY(test::await(list.load(1)).ok());
        QCOMPARE(list.rows(), (QList<qint64>{1, 2}));
        QCOMPARE(reads, readsAfterTwo + 2);
        QCOMPARE(list.loader().rows().size(), 2);
    }
};

KELO_TEST_MAIN(TestListLoader)
#include "test_list_loader.moc"
