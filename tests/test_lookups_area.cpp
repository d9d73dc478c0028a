// The search of the pickers without a window: what it asks, how it reads the
// reply, and that only the reply to the newest search is ever applied.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/lookups/lookup_area.h"
#include "models/lookup.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The area is built with "/contacts" but the request arrives here under "/api/v1/contacts", so
// replies must be scripted and recorded requests looked up by the full path.
const QString kPath = u"/api/v1/contacts"_s;

// The last name is fixed, so a row made from "Ani" is expected back with the title "Ani
// Petrosyan", while the mobile number becomes its subtitle.
Json contact(qint64 id, const char *first, const char *mobile)
{
    Json row = Json::object();
    row["id"] = id;
    row["first_name"] = first;
    row["last_name"] = "Petrosyan";
    row["mobile"] = mobile;
    return row;
}

// Comparing bare titles in list order checks which rows are held and their order in one step.
QStringList titlesOf(const QList<LookupRow> &rows)
{
    QStringList titles;
    for (const LookupRow &row : rows)
        titles.append(row.title);
    return titles;
}

} // namespace

class TestLookupsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<LookupArea> area_;

    void make()
    {
        // The limit stands in the area's own query, so a search is expected to add its text after
        // it and not to replace it. The function passed last turns one reply object into a row.
        area_ = std::make_unique<LookupArea>(u"/contacts"_s, Query{{u"limit"_s, u"20"_s}}, &lookup::contactRow);
    }

private Q_SLOTS:
    void init() { startClient(); }

    void cleanup()
    {
        // The area goes before the client is shut down, so it does not outlive the session its
        // searches run in.
        area_.reset();
        endClient();
    }

    void asksWithTheTrimmedTextAfterItsQuery_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        // Three spaces trim to nothing, and then the search item is left out altogether, not sent
        // with an empty value.
        QTest::newRow("blank") << u"   "_s << QStringList{u"limit=20"_s};
        QTest::newRow("text") << u"  Ani "_s << QStringList{u"limit=20"_s, u"search=Ani"_s};
    }

    void asksWithTheTrimmedTextAfterItsQuery()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        server->onJson(GET, kPath, test::envelope(test::arrayOf({contact(1, "Ani", "+37491000001")})));
        make();
        QVERIFY(test::await(area_->search(typed)).ok());
        QCOMPARE(test::queryItemsOf(requests(GET, kPath).first()), sent);
        QCOMPARE(titlesOf(area_->rows()), QStringList{u"Ani Petrosyan"_s});
        QCOMPARE(area_->rows().first().subtitle, u"+37491000001"_s);
        // The picked contact travels inside the row's generic value, so a caller gets the id back
        // only by asking for exactly this type.
        QCOMPARE(area_->rows().first().value.value<PickedContact>().contactId, 1);
        QVERIFY(!area_->isLoading());
    }

    // A reply that is no list, or no reply at all, keeps the rows; no data is no rows.
    void readsTheRowsOrKeepsThem_data()
    {
        QTest::addColumn<Json>("second");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("rows");
        const QStringList kept{u"Ani Petrosyan"_s};
        QTest::newRow("refused") << test::failure("down") << 500 << kept;
        QTest::newRow("data is an object") << test::envelope(test::j(R"({"id": 2})")) << 200 << kept;
        // A null in place of the data counts as an empty list and clears the row of the first
        // search, unlike an object, which counts as unreadable and leaves it.
        QTest::newRow("no data") << test::envelope(nullptr) << 200 << QStringList();
        // The number 5 is passed over without spoiling the reply, so the one real contact beside
        // it still replaces the earlier row.
        QTest::newRow("non-objects skipped")
            << test::envelope(test::arrayOf({Json(5), contact(2, "Aram", "")})) << 200 << QStringList{u"Aram Petrosyan"_s};
    }

    void readsTheRowsOrKeepsThem()
    {
        QFETCH(Json, second);
        QFETCH(int, status);
        QFETCH(QStringList, rows);
        // Two replies scripted for one path are used up in order: the first search gets Ani, the
        // second gets the case under test.
        server->onJson(GET, kPath, test::envelope(test::arrayOf({contact(1, "Ani", "")})));
        server->onJson(GET, kPath, second, status);
        make();
        QVERIFY(test::await(area_->search(QString())).ok());
        // This holds for the 500 case too, so ok() tells that the search ran to its end, not that
        // the server accepted it.
        QVERIFY(test::await(area_->search(u"x"_s)).ok());
        QCOMPARE(titlesOf(area_->rows()), rows);
        QVERIFY(!area_->isLoading());
    }

    // The first search is held; a newer one is asked meanwhile and answers
    // first: the older reply is never shown, and loading lasts until the newest is in.
    void onlyTheNewestSearchApplies()
    {
        server->on(GET, kPath, test::ScriptedReply::json(test::envelope(test::arrayOf({contact(1, "Old", "")}))).held());
        server->on(GET, kPath, test::ScriptedReply::json(test::envelope(test::arrayOf({contact(2, "New", "")}))).held());
        make();
        QList<QPair<bool, QStringList>> shown;
        // A snapshot is taken at each change, because a stale row shown for a moment would be gone
        // from the final state.
        connect(area_.get(), &LookupArea::changed, this,
                [this, &shown] { shown.append({area_->isLoading(), titlesOf(area_->rows())}); });
        // Both searches start before a reply is let go, so the first is already superseded when
        // its answer comes.
        auto first = area_->search(u"o"_s);
        auto second = area_->search(u"n"_s);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kPath));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kPath));
        QVERIFY(test::await(std::move(second)).ok());
        // A superseded search still finishes normally; its caller is not left waiting.
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(titlesOf(area_->rows()), QStringList{u"New Petrosyan"_s});
        for (const auto &[loading, titles] : std::as_const(shown))
            QVERIFY2(!titles.contains(u"Old Petrosyan"_s), "the superseded reply was shown");
        // The last change announced must already have loading off, or a view that redraws on the
        // signal would keep its busy state.
        QVERIFY(!shown.isEmpty() && !shown.last().first);
        // The newer search does not stop the older request from being sent; it is the reply that
        // is ignored.
        QCOMPARE(requests(GET, kPath).size(), 2);
        QCOMPARE(requests(GET, kPath).last().queryValue(u"search"_s), u"n"_s);
    }
};

KELO_TEST_MAIN(TestLookupsArea)
#include "test_lookups_area.moc"
