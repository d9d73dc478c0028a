// The reference-list area objects without a window: what each list asks for,
// the parent choices the categories read after every load, the tags' search
// (the latest winning) and counts, the reload rules of saves and deletes, and
// the readers of their rows.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "reference_list_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/reference_lists/reference_lists.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::reference_lists;

namespace {

// The order of the rows is kept, so a comparison checks the sequence as well as the members.
QList<qint64> tagIds(const QList<ProductTag> &rows)
{
    QList<qint64> ids;
    for (const ProductTag &row : rows)
        ids.append(row.id);
    return ids;
}

} // namespace

// Each test scripts the server's replies, obtains a loaded area from started(), acts on it and
// then checks both sides: the rows the area holds and the requests the server recorded. The
// request counts are totals for the test, so the load made by started() is part of them.
class TestReferenceListsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    // The list started, once its first load has ended.
    template <typename Area>
    [[nodiscard]] std::unique_ptr<Area> started()
    {
        // Waiting for the load to end is not enough, as a failed load may end without rows; hence
        // the second condition. An area that stays empty runs into the timeout and gives null,
        // which callers check before using it.
        auto area = std::make_unique<Area>();
        area->reload();
        if (!QTest::qWaitFor([&area] { return !area->isLoading() && !area->list().rows().isEmpty(); }))
            return nullptr;
        return area;
    }

    int count(const QString &method, const QString &path) const { return int(requests(method, path).size()); }

private Q_SLOTS:
    void init()
    {
        // The client has to run before the sign-in and before replies can be scripted. All four
        // lists get their rows here, so a test scripts again just what it wants to differ.
        // Statuses and lead sources are read from an "/all" path, categories and tags from their
        // plain one.
        startClient();
        QVERIFY(signIn(u"manager"_s, {}));
        server->onJson(GET, kCategories, test::envelope(categoryRows()));
        server->onJson(GET, kTags, test::envelope(tagRows()));
        server->onJson(GET, kStatuses + u"/all"_s, test::envelope(statusRows()));
        server->onJson(GET, kSources + u"/all"_s, test::envelope(test::j(kSourceRows)));
    }

    void cleanup() { endClient(); }

    void eachListAsksForEveryRow_data()
    {
        QTest::addColumn<int>("which");   // 0 categories, 1 tags, 2 statuses, 3 lead sources
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("rows");
        QTest::newRow("categories") << 0 << kCategories << 3;
        QTest::newRow("tags") << 1 << kTags << 2;
        QTest::newRow("statuses") << 2 << kStatuses + u"/all"_s << 3;
        QTest::newRow("lead sources") << 3 << kSources + u"/all"_s << 1;
    }
    // One request, no query: no paging, no search.
    void eachListAsksForEveryRow()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(int, rows);
        // The base pointer lets one body check all four kinds of list.
        std::unique_ptr<ReferenceList> area;
        if (which == 0)
            area = started<ProductCategoriesArea>();
        else if (which == 1)
            area = started<ProductTagsArea>();
        else if (which == 2)
            area = started<ContactStatusesArea>();
        else
            area = started<LeadSourcesArea>();
        QVERIFY(area);
        // For the categories the last request may already be the read of the parent choices; it
        // goes to the same path, so the check holds for it too.
        QVERIFY(test::queryItemsOf(*lastRequest(GET, path)).isEmpty());
        QCOMPARE(area->list().rows().size(), rows);
    }

    // The parent choices are read again after every load of the list; a failed read leaves none.
    void categoriesReadTheirParentsAfterEachLoad()
    {
        std::unique_ptr<ProductCategoriesArea> area = started<ProductCategoriesArea>();
        QVERIFY(area);
        // started() returns when the list itself is loaded, while the parents come with a second
        // request. They have to be waited for.
        QTRY_COMPARE(area->parents().size(), 3);
        // One request for the list and one for the parents.
        QCOMPARE(count(GET, kCategories), 2);
        QCOMPARE(area->parents().at(1).parentId, std::optional<qint64>(1));
        // Both reads use the same path, so the handler tells them apart by turn: its first call
        // answers the list, its second fails the parents. A further request to this path would
        // shift the turns.
        server->respond(GET, kCategories, [](const test::RecordedRequest &) {
            static int asked = 0;
            // The list comes, its parent read fails.
            return ++asked % 2 == 1 ? test::ScriptedReply::json(test::envelope(categoryRows()))
                                    : test::ScriptedReply::json(test::failure("down"), 500);
        });
        area->reload();
        // Two requests from the first load and two from this one.
        QVERIFY(taken->waitFor(GET, kCategories, 4));
        QTRY_VERIFY(area->parents().isEmpty());
        // The failed parent read empties the choices but leaves the loaded list alone.
        QCOMPARE(area->rows().size(), 3);
    }

    void tagCountsFollowTheSearch()
    {
        std::unique_ptr<ProductTagsArea> area = started<ProductTagsArea>();
        QVERIFY(area);
        QCOMPARE(area->total(), 2);
        QCOMPARE(area->activeCount(), 1);
        // The search reply holds just the second tag, the inactive one. The total must then drop
        // from 2 to 1 and the active count from 1 to 0, which shows that both follow the rows last
        // loaded.
        server->onJson(GET, kTags, test::envelope(test::arrayOf({tagRows().at(1)})));
        area->setSearch(u" plain "_s);
        QVERIFY(taken->waitFor(GET, kTags, 2));
        QTRY_VERIFY(!area->isLoading());
        QCOMPARE(lastRequest(GET, kTags)->queryValue(u"search"_s), u"plain"_s);
        QCOMPARE(area->total(), 1);
        QCOMPARE(area->activeCount(), 0);
        // A search of nothing but spaces is trimmed away, and the request goes out without the
        // parameter instead of with an empty one.
        area->setSearch(u"   "_s);
        QVERIFY(taken->waitFor(GET, kTags, 3));
        QVERIFY(!lastRequest(GET, kTags)->hasQuery(u"search"_s));
    }

    // A search typed while a load runs supersedes it: the reply in flight is
    // dropped, never shown, and the newer search runs after it.
    void aSearchDuringALoadSupersedesIt()
    {
        std::unique_ptr<ProductTagsArea> area = started<ProductTagsArea>();
        QVERIFY(area);
        // The reply tells which search it answers: "plain" gets the second tag, id 6, and anything
        // else the first, id 4. Both are held, so the test decides when they arrive.
        server->respond(GET, kTags, [](const test::RecordedRequest &r) {
            const bool plain = r.queryValue(u"search"_s) == u"plain"_s;
            return test::ScriptedReply::json(test::envelope(test::arrayOf({tagRows().at(plain ? 1 : 0)}))).held();
        });
        QList<QList<qint64>> seen;
        // Rows are noted at each change signal, because a superseded result could show briefly and
        // be gone again by the final check.
        connect(area.get(), &ReferenceList::changed, this, [&area, &seen] { seen.append(tagIds(area->rows())); });
        area->setSearch(u"sale"_s);
        // The first search must have reached the server before the second is typed; otherwise
        // there would be no reply in flight to supersede.
        QVERIFY(server->waitForHeld(1));
        area->setSearch(u"plain"_s);
        QVERIFY(server->release(GET, kTags));
        QVERIFY(taken->waitFor(GET, kTags, 2));
        // The newer search is held in its turn, so its query can be checked before its rows
        // arrive.
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(lastRequest(GET, kTags)->queryValue(u"search"_s), u"plain"_s);
        QVERIFY(server->release(GET, kTags));
        QTRY_VERIFY(!area->isLoading());
        QCOMPARE(tagIds(area->rows()), (QList<qint64>{6}));
        // If no change had been signalled, the loop below would have nothing to check and would
        // pass.
        QVERIFY(!seen.isEmpty());
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(ids != QList<qint64>{4}, "a superseded reply was shown");
    }

    void changesReloadOnlyOnceTaken_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("refusal");
        // An invalid QVariant means the server takes the change; a valid one holds the refusal
        // text the caller should receive.
        QTest::newRow("created") << POST << 200 << QVariant();
        QTest::newRow("creation refused") << POST << 422 << QVariant(u"Name taken"_s);
        QTest::newRow("saved") << PUT << 200 << QVariant();
        QTest::newRow("save refused") << PUT << 422 << QVariant(u"Name taken"_s);
        QTest::newRow("deleted") << DELETE << 200 << QVariant();
        QTest::newRow("delete refused") << DELETE << 409 << QVariant(u"Source in use"_s);
    }
    // A save or delete the server took reloads the list; a refusal gives its text and reloads nothing.
    void changesReloadOnlyOnceTaken()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(QVariant, refusal);
        std::unique_ptr<LeadSourcesArea> area = started<LeadSourcesArea>();
        QVERIFY(area);
        // A creation goes to the collection, a save or delete to the entry's own path.
        const QString path = method == POST ? kSources : kSources + u"/3"_s;
        server->onJson(method, path,
                       refusal.isValid() ? test::failure(refusal.toString().toUtf8().constData()) : test::envelope(nullptr),
                       status);
        // The id decides what save() does: without one it creates with POST, with 3 it updates by
        // PUT.
        const auto outcome = method == DELETE ? test::await(area->remove(3))
                                              : test::await(area->save({u"Expo"_s, u"Fair"_s},
                                                                       method == PUT ? std::optional<qint64>(3) : std::nullopt));
        // A refusal still counts as a completed call: ok() holds, and the value carries the
        // server's text. A change that was taken leaves the value empty.
        QVERIFY(outcome.ok());
        QCOMPARE(test::orNull(*outcome.value), refusal);
        QCOMPARE(count(method, path), 1);
        // The body has just these two fields; the id of a saved source travels in the path.
        if (method != DELETE)
            QCOMPARE(test::dumped(lastBody(method, path)), uR"({"source_name":"Expo","description":"Fair"})"_s);
        // A reload can be waited for, but its absence cannot. After a refusal the test waits until
        // the traffic is idle, so that a wrongly started reload would be in the count.
        if (!refusal.isValid())
            QVERIFY(taken->waitFor(GET, kSources + u"/all"_s, 2));
        QVERIFY(taken->waitForIdle());
        // The first load accounts for one request, so a change that was taken makes two.
        QCOMPARE(count(GET, kSources + u"/all"_s), refusal.isValid() ? 1 : 2);
    }

    // ---- The readers -----------------------------------------------------------------------

    void readsAStatus_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("color");
        // A missing status type and a null one both read as "both", while an unknown word such as
        // "partner" is kept as sent.
        QTest::newRow("nothing") << QByteArray("{}") << u"both"_s << QVariant();
        QTest::newRow("odd type and colour kept") << QByteArray(R"({"status_type": "partner", "color": "teal"})")
                                                  << u"partner"_s << QVariant(u"teal"_s);
        QTest::newRow("null colour") << QByteArray(R"({"status_type": null, "color": null})") << u"both"_s << QVariant();
        // An empty colour is a value of its own: QVariant(QString()) is valid and differs from the
        // invalid QVariant() expected for a missing or null colour.
        QTest::newRow("empty colour") << QByteArray(R"({"color": ""})") << u"both"_s << QVariant(QString());
    }
    void readsAStatus()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, type);
        QFETCH(QVariant, color);
        const ContactStatusEntry status = ContactStatusEntry::fromJson(test::j(object));
        QCOMPARE(status.statusType, type);
        QCOMPARE(test::orNull(status.color), color);
        // A tag reads its colour the same way: only a missing one is none.
        QCOMPARE(test::orNull(ProductTag::fromJson(test::j(object)).color), color);
    }

    void readsACategory()
    {
        const ProductCategory deli = ProductCategory::fromJson(categoryRows().at(1));
        QCOMPARE(deli.parentId, std::optional<qint64>(1));
        QCOMPARE(deli.description, u"Cheese"_s);
        QVERIFY(!deli.isActive);
        const ProductCategory bakery = ProductCategory::fromJson(categoryRows().at(0));
        // A top category has no parent id at all, not an id of 0.
        QVERIFY(!bakery.parentId);
        QCOMPARE(bakery.sortOrder, 2);
        QCOMPARE(bakery.productsCount, 3);
    }
};

KELO_TEST_MAIN(TestReferenceListsArea)
#include "test_reference_lists_area.moc"
