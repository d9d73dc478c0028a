// The demo server's collection type through the server's own dispatch: paging
// and filters of the list, create/get/update/delete with the collection's id
// counter, unknown ids, rights by prefix, refusals, soft deletes and verb subsets.
#include "test_main.h"

#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

using namespace models;

namespace {

// Seven notes, ids 1 to 7, "kind" a, b, a, b, ...
void seedNotes(DemoCollection &notes)
{
    // The collection hands out the ids in the order of adding. Even i gives kind "a", so ids 1, 3,
    // 5 and 7 are "a" and ids 2, 4 and 6 are "b".
    for (int i = 0; i < 7; ++i) {
        Json row = Json::object();
        row["title"] = QStringLiteral("Note %1").arg(i + 1);
        row["kind"] = i % 2 ? "b" : "a";
        notes.add(row);
    }
}

// Keeps the order of the reply, so comparing ids checks the sorting and the page as well as which
// rows came.
QList<qint64> idsOf(const Json &rows)
{
    QList<qint64> ids;
    for (const Json &row : rows)
        ids.append(asInt(member(row, "id")));
    return ids;
}

} // namespace

// The tests send requests through call(), so routing, sign-in, rights and hooks all run as they do
// for a client. They reach into notes_ directly only to set hooks or to see what is stored.
class TestDemoCollection : public QObject
{
    Q_OBJECT

    // The seeded users: 1 holds every right, 2 may view and create tasks, 3 may
    // only view them, 4 holds no task right.
    std::unique_ptr<DemoData> data_;
    // Built on *data_ and declared after it, so on destruction the server goes before the data it
    // was given.
    std::unique_ptr<DemoServer> server_;
    // Borrowed from server_, which owns the collection, and set again by each init().
    DemoCollection *notes_ = nullptr;

    // Builds a request from a target such as "/notes?kind=b", which becomes the path
    // "/api/v1/notes" and the query "kind=b". A user id of 0 sends no token, which is how the 401
    // case is made.
    DemoReply call(qint64 userId, const QString &method, const QString &target, Json body = nullptr)
    {
        DemoRequest request;
        request.method = method;
        request.path = QStringLiteral("/api/v1") + target.section(u'?', 0, 0);
        request.query = QUrlQuery(target.section(u'?', 1));
        request.body = std::move(body);
        if (userId > 0)
            request.token = data_->issueTokens(userId).first;
        return server_->answer(request);
    }

    static Json titled(const char *title)
    {
        Json body = Json::object();
        body["title"] = title;
        return body;
    }

private slots:
    // Runs before every test and every data row, so ids start at 1 again and a hook set by one
    // test never reaches the next.
    void init()
    {
        data_ = std::make_unique<DemoData>();
        server_ = std::make_unique<DemoServer>(*data_);
        // The path, the prefix the rights are built from, as in "tasks.view", and the name used in
        // messages such as "Note not found".
        notes_ = &server_->collection(QStringLiteral("/notes"), QStringLiteral("tasks"), QStringLiteral("Note"));
        // Both limits lie below the seven seeded rows, so the default page and the cap on a
        // requested limit each cut the list visibly.
        notes_->defaultLimit = 5;
        notes_->maxLimit = 6;
        // Decides which rows a list keeps before paging, so totals count only the kept rows.
        // Without a kind in the query every row is kept.
        notes_->keep = [](const Json &row, const DemoRequest &r) { return matches(row, "kind", r.queryText("kind")); };
        seedNotes(*notes_);
    }

    // Pages are the total divided by the limit, rounded up, but never fewer than one: 7 rows at 3
    // a page give 3 pages, and no rows still give 1.
    void listPages_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("total");
        QTest::newRow("default limit") << QString() << QList<qint64>{1, 2, 3, 4, 5} << 1 << 2 << 7;
        QTest::newRow("second page") << QStringLiteral("page=2&limit=3") << QList<qint64>{4, 5, 6} << 2 << 3 << 7;
        QTest::newRow("last page is short") << QStringLiteral("page=3&limit=3") << QList<qint64>{7} << 3 << 3 << 7;
        // Page 9 of 3 is moved back to page 3, and the reply names the page really shown.
        QTest::newRow("page past the end shows the last")
            << QStringLiteral("page=9&limit=3") << QList<qint64>{7} << 3 << 3 << 7;
        // A limit of 50 is cut to the maximum of 6, which leaves one row for a second page.
        QTest::newRow("limit above the most") << QStringLiteral("limit=50") << QList<qint64>{1, 2, 3, 4, 5, 6} << 1 << 2
                                              << 7;
        QTest::newRow("filter") << QStringLiteral("kind=b") << QList<qint64>{2, 4, 6} << 1 << 1 << 3;
        // The filter comes first: kind "a" leaves 1, 3, 5 and 7, and the second pair of those is 5
        // and 7.
        QTest::newRow("filter and page") << QStringLiteral("kind=a&limit=2&page=2") << QList<qint64>{5, 7} << 2 << 2
                                         << 4;
        QTest::newRow("filter without rows") << QStringLiteral("kind=c") << QList<qint64>{} << 1 << 1 << 0;
    }

    void listPages()
    {
        QFETCH(QString, query);
        // For the default case the query is empty and the target ends in a bare "?", which call()
        // turns into an empty query.
        const DemoReply reply = call(1, QStringLiteral("GET"), QStringLiteral("/notes?") + query);
        QCOMPARE(reply.status, 200);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(idsOf(reply.body["data"]), ids);
        const Json &pagination = reply.body["pagination"];
        QTEST(int(asInt(member(pagination, "page"))), "page");
        QTEST(int(asInt(member(pagination, "pages"))), "pages");
        QTEST(int(asInt(member(pagination, "total"))), "total");
    }

    void orderHookSortsTheKeptRows()
    {
        // The hook sorts the rows in place, and the filter has already run. With no sort in the
        // query the rows come by id, highest first, while sort and order in the query take over
        // when given.
        notes_->order = [](DemoCollection::Rows &rows, const DemoRequest &r) {
            DemoCollection::sortByQuery(rows, r, QStringLiteral("id"));
        };
        QCOMPARE(idsOf(call(1, QStringLiteral("GET"), QStringLiteral("/notes?kind=a")).body["data"]),
                 (QList<qint64>{7, 5, 3, 1}));
        QCOMPARE(idsOf(call(1, QStringLiteral("GET"), QStringLiteral("/notes?kind=a&sort=title&order=asc")).body["data"]),
                 (QList<qint64>{1, 3, 5, 7}));
    }

    // The steps build on each other: the row made first is the one renamed, patched and deleted,
    // and the last create depends on that delete.
    void createGetUpdateDelete()
    {
        const DemoReply created = call(1, QStringLiteral("POST"), QStringLiteral("/notes"), titled("Fresh"));
        QCOMPARE(created.status, 200);
        QCOMPARE(asInt(member(created.body["data"], "id")), 8);   // past the seeded ids

        const DemoReply got = call(1, QStringLiteral("GET"), QStringLiteral("/notes/8"));
        QCOMPARE(got.status, 200);
        QCOMPARE(textOf(got.body["data"], "title"), QStringLiteral("Fresh"));

        Json change = titled("Renamed");
        change["id"] = 99;   // an id in the body never moves the row
        const DemoReply put = call(1, QStringLiteral("PUT"), QStringLiteral("/notes/8"), change);
        QCOMPARE(put.status, 200);
        QCOMPARE(asInt(member(put.body["data"], "id")), 8);
        // The patch carries only the kind. The title set by the PUT must still be there
        // afterwards, so a patch merges into the row and does not replace it.
        Json kind = Json::object();
        kind["kind"] = "b";
        QCOMPARE(call(1, QStringLiteral("PATCH"), QStringLiteral("/notes/8"), kind).status, 200);
        const Json stored = call(1, QStringLiteral("GET"), QStringLiteral("/notes/8")).body["data"];
        QCOMPARE(textOf(stored, "title"), QStringLiteral("Renamed"));
        QCOMPARE(textOf(stored, "kind"), QStringLiteral("b"));

        // After the delete the row is gone from the single read and from the list's total, which
        // is back to the seven seeded notes.
        QCOMPARE(call(1, QStringLiteral("DELETE"), QStringLiteral("/notes/8")).status, 200);
        QCOMPARE(call(1, QStringLiteral("GET"), QStringLiteral("/notes/8")).status, 404);
        QCOMPARE(asInt(member(call(1, QStringLiteral("GET"), QStringLiteral("/notes")).body["pagination"], "total")), 7);
        // The counter does not hand out a deleted row's id again.
        const DemoReply next = call(1, QStringLiteral("POST"), QStringLiteral("/notes"), titled("Next"));
        QCOMPARE(asInt(member(next.body["data"], "id")), 9);
    }

    void unknownId_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("get") << QStringLiteral("GET");
        QTest::newRow("put") << QStringLiteral("PUT");
        QTest::newRow("patch") << QStringLiteral("PATCH");
        QTest::newRow("delete") << QStringLiteral("DELETE");
    }

    void unknownId()
    {
        QFETCH(QString, method);
        // The body is sent with every method, so PUT and PATCH fail because of the id and not for
        // want of content.
        const DemoReply reply = call(1, method, QStringLiteral("/notes/99"), titled("x"));
        QCOMPARE(reply.status, 404);
        QCOMPARE(textOf(reply.body, "error"), QStringLiteral("Note not found"));
        // A write to an unknown id must not create a row.
        QCOMPARE(notes_->rows().size(), std::size_t(7));
    }

    // A missing token gives 401, a user without the needed right 403. Users 2 and 3 differ by the
    // create right alone, which the two POST rows show.
    void rights_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << qint64(0) << QStringLiteral("GET") << QStringLiteral("/notes") << 401;
        QTest::newRow("no view right") << qint64(4) << QStringLiteral("GET") << QStringLiteral("/notes") << 403;
        // The right is checked before the row is looked for, so a user who may not view gets 403
        // and not a 404 that would tell which ids exist.
        QTest::newRow("no view right, before the id is looked up")
            << qint64(4) << QStringLiteral("GET") << QStringLiteral("/notes/99") << 403;
        QTest::newRow("view right lists") << qint64(3) << QStringLiteral("GET") << QStringLiteral("/notes") << 200;
        QTest::newRow("view right alone cannot create")
            << qint64(3) << QStringLiteral("POST") << QStringLiteral("/notes") << 403;
        QTest::newRow("view right alone cannot edit")
            << qint64(3) << QStringLiteral("PUT") << QStringLiteral("/notes/1") << 403;
        QTest::newRow("create right creates") << qint64(2) << QStringLiteral("POST") << QStringLiteral("/notes") << 200;
        QTest::newRow("no delete right") << qint64(2) << QStringLiteral("DELETE") << QStringLiteral("/notes/1") << 403;
        QTest::newRow("owner deletes") << qint64(1) << QStringLiteral("DELETE") << QStringLiteral("/notes/1") << 200;
    }

    void rights()
    {
        QFETCH(qint64, user);
        QFETCH(QString, method);
        QFETCH(QString, target);
        const DemoReply reply = call(user, method, target, titled("x"));
        QTEST(reply.status, "status");
        // A refused write leaves the rows as they were.
        if (reply.status != 200)
            QCOMPARE(notes_->rows().size(), std::size_t(7));
    }

    // An entry in rights replaces the right made from the prefix for that one verb. Update now
    // asks only for tasks.view, which user 3 has and user 4 lacks. Delete asks for no right, so
    // even user 4 may do it.
    void verbRightOverride()
    {
        notes_->rights[DemoVerb::Update] = QStringLiteral("tasks.view");
        notes_->rights[DemoVerb::Delete] = QString();
        QCOMPARE(call(3, QStringLiteral("PUT"), QStringLiteral("/notes/1"), titled("x")).status, 200);
        QCOMPARE(call(4, QStringLiteral("PUT"), QStringLiteral("/notes/1"), titled("x")).status, 403);
        QCOMPARE(call(4, QStringLiteral("DELETE"), QStringLiteral("/notes/1")).status, 200);
    }

    void rowAccessHook()
    {
        // Rows of kind "b" are the owner's only.
        notes_->mayAccess = [](const DemoRequest &r, DemoVerb, const Json *row) {
            // The row may be null when there is none to judge, so that is tested before it is
            // read, and such a request is let through.
            return !row || textOf(*row, "kind") != u"b" || r.user->id == 1;
        };
        QCOMPARE(call(2, QStringLiteral("GET"), QStringLiteral("/notes/1")).status, 200);
        QCOMPARE(call(2, QStringLiteral("GET"), QStringLiteral("/notes/2")).status, 403);
        QCOMPARE(call(1, QStringLiteral("GET"), QStringLiteral("/notes/2")).status, 200);
        // Access is not refused for a row that does not exist, so the answer is the usual 404 and
        // not 403.
        QCOMPARE(call(2, QStringLiteral("GET"), QStringLiteral("/notes/99")).status, 404);
    }

    void refusalKeepsTheRows()
    {
        // Returning nullopt lets the request go on, while a reply stops it and is sent as it is.
        // The return type is written out because the two returns have different types and could
        // not be deduced.
        notes_->refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
            if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "title").isEmpty())
                return DemoReply::fail(422, QStringLiteral("Title is required"));
            return std::nullopt;
        };
        const DemoReply create = call(1, QStringLiteral("POST"), QStringLiteral("/notes"), Json::object());
        QCOMPARE(create.status, 422);
        QCOMPARE(textOf(create.body, "error"), QStringLiteral("Title is required"));
        QCOMPARE(call(1, QStringLiteral("PUT"), QStringLiteral("/notes/1"), Json::object()).status, 422);
        // Read straight from the collection, to show that the refused update changed nothing.
        QCOMPARE(textOf(*notes_->find(1), "title"), QStringLiteral("Note 1"));
        QCOMPARE(notes_->rows().size(), std::size_t(7));
        // The hook names only Create and Update, so a list request passes it although it has no
        // title either.
        QCOMPARE(call(1, QStringLiteral("GET"), QStringLiteral("/notes")).status, 200);
    }

    // A soft-deleted row behaves as missing for reading, editing, deleting again and listing, but
    // stays available through deleted() until it is restored.
    void softDeleteKeepsTheRowForRestore()
    {
        notes_->softDelete = true;
        QCOMPARE(call(1, QStringLiteral("DELETE"), QStringLiteral("/notes/2")).status, 200);
        QCOMPARE(call(1, QStringLiteral("GET"), QStringLiteral("/notes/2")).status, 404);
        QCOMPARE(call(1, QStringLiteral("PUT"), QStringLiteral("/notes/2"), titled("x")).status, 404);
        QCOMPARE(call(1, QStringLiteral("DELETE"), QStringLiteral("/notes/2")).status, 404);
        QCOMPARE(idsOf(call(1, QStringLiteral("GET"), QStringLiteral("/notes?kind=b")).body["data"]),
                 (QList<qint64>{4, 6}));
        // The function passed in picks which deleted rows are wanted, here all of them.
        const DemoCollection::Rows gone = notes_->deleted([](const Json &) { return true; });
        QCOMPARE(gone.size(), 1);
        QVERIFY(!member(gone.first(), "deleted_at").is_null());

        // Restoring works once. The second call returns false because row 2 is no longer deleted.
        QVERIFY(notes_->restore(2));
        QVERIFY(!notes_->restore(2));
        QCOMPARE(call(1, QStringLiteral("GET"), QStringLiteral("/notes/2")).status, 200);
        QVERIFY(notes_->deleted([](const Json &) { return true; }).isEmpty());
    }

    void onlyTheNamedVerbsAreServed()
    {
        // Registered with List only. The prefix is empty, so user 4, who holds no task right, can
        // still read the list.
        DemoCollection &readOnly = server_->collection(QStringLiteral("/papers"), QString(), QStringLiteral("Paper"),
                                                       {DemoVerb::List});
        readOnly.add(titled("Only"));
        QCOMPARE(call(4, QStringLiteral("GET"), QStringLiteral("/papers")).status, 200);
        // The GET here goes to a single paper, since the list itself is served. User 1 holds every
        // right, so a 404 can only mean that the verb is not offered.
        for (const QString &method : {QStringLiteral("POST"), QStringLiteral("GET")}) {
            const QString target = method == u"POST" ? QStringLiteral("/papers") : QStringLiteral("/papers/1");
            const DemoReply reply = call(1, method, target, titled("x"));
            QCOMPARE(reply.status, 404);
            // The message begins otherwise than the "Note not found" of a missing row: here no
            // route matched at all.
            QVERIFY(textOf(reply.body, "error").startsWith(u"Not found: "));
        }
        QCOMPARE(readOnly.rows().size(), std::size_t(1));
    }

    // Without paging the limit in the query is ignored and all four kept rows come, more than the
    // limit of 1. The filter still applies, and the reply has no pagination block.
    void unpagedListAnswersEveryKeptRow()
    {
        notes_->paged = false;
        const DemoReply reply = call(1, QStringLiteral("GET"), QStringLiteral("/notes?kind=a&limit=1"));
        QCOMPARE(idsOf(reply.body["data"]), (QList<qint64>{1, 3, 5, 7}));
        QVERIFY(!reply.body.contains("pagination"));
    }
};

KELO_TEST_MAIN(TestDemoCollection)
#include "test_demo_collection.moc"
