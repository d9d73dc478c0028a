// The marketing area objects without a window: the posts' pages (what they
// ask by filter, append paging, a filter changed during a load), the
// campaigns' rows and pages (what they ask by search and filter, a page in
// place of the last, a search changed during a load, a refused page), the
// counters of posts and campaigns (a failed count is none, the latest run
// wins), publish and delete with their refusals and reloads, and the id an AI
// generation names.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "marketing_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/marketing/ai_generation.h"
#include "areas/marketing/campaigns_area.h"
#include "areas/marketing/posts_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::marketing;

namespace {

// Reduces posts to their ids in the order shown, so one comparison covers which posts are held and
// how they are sorted.
QList<qint64> idsOf(const QList<MarketingPost> &posts)
{
    QList<qint64> ids;
    for (const MarketingPost &post : posts)
        ids.append(post.id);
    return ids;
}

using Counters = QList<std::optional<qint64>>;

// The fixed fields fit any campaign; id and name are set per row so that tests can tell rows
// apart.
Json campaignRow(int id, const char *name)
{
    Json row = test::j(R"({"campaign_type": "email", "status": "active", "budget": 1500})");
    row["id"] = id;
    row["campaign_name"] = name;
    return row;
}

// Ids run from 1 in order, which lets a test name the rows of a page: with 25 to a page, 30 rows
// put ids 26 to 30 on page 2.
QList<Json> campaignRows(int count)
{
    QList<Json> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(campaignRow(i, "Campaign"));
    return rows;
}

QList<qint64> idsOf(const QList<CampaignRow> &campaigns)
{
    QList<qint64> ids;
    for (const CampaignRow &campaign : campaigns)
        ids.append(campaign.id);
    return ids;
}

} // namespace

class TestMarketingArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<PostsArea> posts_;

    // Pages and counters are asked of the same path and differ in their limit: a counter asks for
    // 1, a page for 25. Without this split the number of page loads could not be checked.
    QList<test::RecordedRequest> pageLoads(const QString &path = kPosts) const
    {
        QList<test::RecordedRequest> out;
        for (const test::RecordedRequest &r : requests(GET, path))
            if (r.queryValue(u"limit"_s) != u"1")
                out.append(r);
        return out;
    }

    // The other half of the split: the status of each counter request, in the order sent. The
    // total has no status filter and shows up as an empty text.
    QStringList countsAsked(const QString &path) const
    {
        QStringList out;
        for (const test::RecordedRequest &r : requests(GET, path))
            if (r.queryValue(u"limit"_s) == u"1")
                out.append(r.queryValue(u"status"_s));
        return out;
    }

    // The list answers `rows` by page; a count answers its status's length
    // (9 for all), the `failing` status's count 500.
    void serve(const QString &path, const QList<Json> &rows, const QString &failing = QString())
    {
        // The rows and the failing status are captured by value, because the handler answers
        // requests long after this function has returned.
        server->respond(GET, path, [rows, failing](const test::RecordedRequest &request) -> test::ScriptedReply {
            if (request.queryValue(u"limit"_s) != u"1")
                return test::ScriptedReply::json(test::pageOf(rows, request));
            const QString status = request.queryValue(u"status"_s);
            if (!failing.isEmpty() && status == failing)
                return test::ScriptedReply::json(test::failure("boom"), 500);
            // The length of the status stands in as its count, so a counter filled from the wrong
            // reply is mostly noticed: "draft" gives 5 and "active" 6, while "published" and
            // "scheduled" both give 9, as does the total.
            return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, status.isEmpty() ? qint64(9) : qint64(status.size())));
        });
    }

    // Leaves the area with its first page loaded, so tests that use it must count that page among
    // the recorded loads.
    void startPosts(const QList<Json> &rows = postRows(3))
    {
        serve(kPosts, rows);
        posts_ = std::make_unique<PostsArea>();
        posts_->reload();
        QTRY_VERIFY(!posts_->isLoading());
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"manager"_s, {u"marketing_posts.edit"_s}));
    }

    void cleanup()
    {
        // The area is destroyed while the client is still up, before the session it works in is
        // ended.
        posts_.reset();
        endClient();
    }

    // ---- Posts -----------------------------------------------------------------------------

    void postsConstructionLoadsNothing()
    {
        serve(kPosts, postRows(3));
        PostsArea area;
        // Waits until no request is under way, since a load started by the constructor might
        // otherwise be recorded just after the check.
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(GET, kPosts).isEmpty());
    }

    void filtersMakeThePageQuery_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("query");
        QTest::newRow("none") << QString() << QString() << QStringList{u"page=1"_s, u"limit=25"_s};
        QTest::newRow("status") << u"published"_s << QString() << QStringList{u"page=1"_s, u"limit=25"_s, u"status=published"_s};
        QTest::newRow("both") << u"failed"_s << u"link"_s
                              << QStringList{u"page=1"_s, u"limit=25"_s, u"status=failed"_s, u"post_type=link"_s};
    }
    void filtersMakeThePageQuery()
    {
        QFETCH(QString, status);
        QFETCH(QString, type);
        QFETCH(QStringList, query);
        serve(kPosts, postRows(3));
        posts_ = std::make_unique<PostsArea>();
        // The filter setters start a load by themselves, so an explicit reload is needed only in
        // the case without filters. Type is set before status, yet the query must name status
        // first: its order does not follow the order of the calls.
        if (!type.isEmpty())
            posts_->setTypeFilter(type);
        if (!status.isEmpty())
            posts_->setStatusFilter(status);
        if (status.isEmpty() && type.isEmpty())
            posts_->reload();
        QTRY_VERIFY(!posts_->isLoading());
        QVERIFY(taken->waitForIdle());
        // With both filters set, more than one load may have been sent, and only the last must
        // carry them both.
        QCOMPARE(test::queryItemsOf(pageLoads().constLast()), query);
        QCOMPARE(posts_->posts().size(), 3);
        // One field of a row is checked as well, to show that the rows are read into posts and not
        // just counted.
        QCOMPARE(posts_->posts().first().targetPlatforms, QStringList{u"facebook"_s});
    }

    // Pages are added; page 1 starts over; no next page once the last came.
    void pagesAreAdded()
    {
        // Thirty rows at 25 to a page: the first page is full and leaves five for the second,
        // after which there is no next page.
        startPosts(postRows(30));
        QCOMPARE(posts_->posts().size(), 25);
        QVERIFY(posts_->list().hasMore());
        posts_->fetchNext();
        QTRY_COMPARE(posts_->posts().size(), 30);
        QVERIFY(!posts_->list().hasMore());
        QCOMPARE(pageLoads().constLast().queryValue(u"page"_s), u"2"_s);
        // With no page left this must send nothing, so the number of loads stays at two. The wait
        // for idle gives a wrongly sent request the time to be recorded.
        posts_->fetchNext();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(pageLoads().size(), 2);
        posts_->reload();
        QTRY_VERIFY(!posts_->isLoading());
        // Had the reload added to the rows instead of starting over, there would be more than 25
        // here.
        QCOMPARE(posts_->posts().size(), 25);
    }

    // A filter changed while a page loads: the running reply is dropped and
    // the new filter loads; what the area showed never held the stale rows.
    void aFilterChangedDuringALoadReloadsWithIt()
    {
        // Only the unfiltered reply is held, so the filter can be changed while it is pending; the
        // draft reply comes without a release.
        server->respond(GET, kPosts, [](const test::RecordedRequest &r) {
            const bool drafts = r.queryValue(u"status"_s) == u"draft"_s;
            const Json rows = test::arrayOf(drafts ? QList<Json>{postRow(77, "Draft")}
                                                   : QList<Json>{postRow(41, "Stale"), postRow(42, "Stale")});
            const test::ScriptedReply reply = test::ScriptedReply::json(test::pageReply(rows, 1, 1, 1));
            return drafts ? reply : reply.held();
        });
        posts_ = std::make_unique<PostsArea>();
        QList<qint64> everShown;
        // Gathers the ids held at each change, because stale rows that were soon replaced would
        // not be seen in the final list.
        connect(posts_.get(), &PostsArea::changed, this, [this, &everShown] { everShown << idsOf(posts_->posts()); });
        posts_->reload();
        QVERIFY(server->waitForHeld(1));
        // Set while the first load is still unanswered, so that reply is already outdated when it
        // is released on the next line.
        posts_->setStatusFilter(u"draft"_s);
        QVERIFY(server->release(GET, kPosts));
        // Waiting for the second load first matters: loading could otherwise be seen as over
        // before the filtered page was asked for.
        QTRY_COMPARE(pageLoads().size(), 2);
        QTRY_VERIFY(!posts_->isLoading());
        QCOMPARE(idsOf(posts_->posts()), QList<qint64>{77});
        QVERIFY2(!everShown.contains(41) && !everShown.contains(42), qPrintable(QString::number(everShown.size())));
        QCOMPARE(pageLoads().constLast().queryValue(u"status"_s), u"draft"_s);
    }

    void countersInTurn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<Counters>("counters");
        // The empty status comes first and stands for the total; the counters are held in this
        // same order.
        const QStringList posts{QString(), u"published"_s, u"scheduled"_s, u"draft"_s};
        const QStringList campaigns{QString(), u"active"_s, u"scheduled"_s, u"draft"_s};
        QTest::newRow("posts") << kPosts << QString() << posts << Counters{9, 9, 9, 5};
        // A failed count leaves its own place empty and the run goes on: draft, asked after it,
        // still gets its 5.
        QTest::newRow("posts, a failed count") << kPosts << u"scheduled"_s << posts << Counters{9, 9, std::nullopt, 5};
        QTest::newRow("campaigns") << kCampaigns << QString() << campaigns << Counters{9, 6, 9, 5};
        QTest::newRow("campaigns, a failed count") << kCampaigns << u"active"_s << campaigns << Counters{9, std::nullopt, 9, 5};
    }
    void countersInTurn()
    {
        QFETCH(QString, path);
        QFETCH(QString, failing);
        QFETCH(QStringList, asked);
        QFETCH(Counters, counters);
        serve(path, {}, failing);
        Counters shown;
        // The two areas differ in how a run is followed: for posts the test waits for the first
        // counter to appear, for campaigns the run itself can be awaited. Neither failing case
        // touches the first counter, so that wait can end.
        if (path == kPosts) {
            PostsArea area;
            area.loadStats();
            QTRY_VERIFY(area.counters()[0].has_value());
            shown = area.counters();
        } else {
            CampaignsArea area;
            const auto outcome = test::await(area.loadStats());
            // Holds for a run with a failed count too; the failure shows in the counters, not in
            // the outcome.
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
            shown = area.counters();
        }
        QCOMPARE(countsAsked(path), asked);
        QCOMPARE(shown, counters);
    }

    // Of two counter runs only the latest applies: the first run's counts,
    // answered after the second was asked for, never show.
    void theLatestCounterRunWins()
    {
        int asked = 0;
        // Only the very first request is held and answers 100, a number no later request gives, so
        // it marks the outdated run if that were ever applied.
        server->respond(GET, kCampaigns, [&asked](const test::RecordedRequest &) {
            ++asked;
            const test::ScriptedReply reply = test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, asked == 1 ? 100 : 3));
            return asked == 1 ? reply.held() : reply;
        });
        CampaignsArea area;
        QList<Counters> seen;
        // Records the counters at each announcement, so both a wrong value and an extra
        // announcement are caught.
        connect(&area, &CampaignsArea::statsChanged, this, [&] { seen.append(area.counters()); });
        // Started without being awaited, as its first request stays held until the second run has
        // begun. The returned pointer leads to a flag that is set when the run ends.
        const auto first = test::launch(area.loadStats());
        QVERIFY(server->waitForHeld(1));
        const auto second = test::launch(area.loadStats());
        QVERIFY(server->release(GET, kCampaigns));
        // Both runs must end, the outdated one too, though it has nothing to apply.
        QTRY_VERIFY(*first && *second);
        QVERIFY(taken->waitForIdle());
        // One entry in all: the outdated run announces nothing, and the newest announces its four
        // counters together instead of one by one.
        QCOMPARE(seen, (QList<Counters>{Counters{3, 3, 3, 3}}));
    }

    // ---- Campaigns -------------------------------------------------------------------------

    // `audienceText`, when given, is sent as the text of the audience.
    void campaignRowsAreRead_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("audienceText");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("budgetMinor");
        QTest::addColumn<QByteArray>("audience");
        QTest::addColumn<QByteArray>("goals");
        // The budget is kept in hundredths, so 1500 is read as 150000.
        QTest::newRow("objects") << QByteArray(R"({"status": "paused", "budget": 1500, "target_audience": {"age": "18-24"},
            "goals": {"reach": 10}})") << QByteArray() << u"paused"_s << qint64(150000) << QByteArray(R"({"age": "18-24"})")
                                 << QByteArray(R"({"reach": 10})");
        // A number sent as text is read like a number, 1250.5 becoming 125050, and a missing
        // status falls back to draft. An audience sent as JSON text is parsed, while goals that do
        // not parse become an empty object.
        QTest::newRow("texts") << QByteArray(R"({"budget": "1250.5", "goals": "not json"})")
                               << QByteArray(R"({"region": "north"})") << u"draft"_s << qint64(125050)
                               << QByteArray(R"({"region": "north"})") << QByteArray("{}");
        // Values of the wrong kind do not fail the row: the status falls back to draft, the budget
        // to 0, and both maps to empty objects.
        QTest::newRow("wrong kinds") << QByteArray(R"({"status": null, "budget": [1], "target_audience": [1], "goals": 7})")
                                     << QByteArray() << u"draft"_s << qint64(0) << QByteArray("{}") << QByteArray("{}");
    }
    void campaignRowsAreRead()
    {
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, audienceText);
        QFETCH(QString, status);
        QFETCH(qint64, budgetMinor);
        QFETCH(QByteArray, audience);
        QFETCH(QByteArray, goals);
        Json sent = test::j(row);
        // Stored as a JSON string and not as an object, which is the form this case is about.
        if (!audienceText.isEmpty())
            sent["target_audience"] = audienceText.toStdString();
        const CampaignRow read = CampaignRow::fromJson(sent);
        QCOMPARE(read.status, status);
        QCOMPARE(read.budgetMinor, budgetMinor);
        QCOMPARE(test::dumped(read.audience), test::dumped(test::j(audience)));
        QCOMPARE(test::dumped(read.goals), test::dumped(test::j(goals)));
    }

    void campaignsConstructionLoadsNothing()
    {
        serve(kCampaigns, campaignRows(3));
        CampaignsArea area;
        // As with posts, the wait is what makes the empty request list below mean something.
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(GET, kCampaigns).isEmpty());
    }

    void campaignFiltersMakeThePageQuery_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("query");
        const QStringList first{u"page=1"_s, u"limit=25"_s};
        QTest::newRow("none") << QString() << QString() << QString() << first;
        // The search is trimmed before it is sent, so "  Spring " goes out as "Spring", and a
        // blank one is left out of the query.
        QTest::newRow("search, trimmed") << u"  Spring "_s << QString() << QString() << first + QStringList{u"search=Spring"_s};
        QTest::newRow("blank search") << u"   "_s << QString() << QString() << first;
        QTest::newRow("status") << QString() << u"paused"_s << QString() << first + QStringList{u"status=paused"_s};
        QTest::newRow("type") << QString() << QString() << u"sms"_s << first + QStringList{u"campaign_type=sms"_s};
        // The expected order is type, search, status, though the test sets search, status, type;
        // the order of the calls has no effect on the query.
        QTest::newRow("all three") << u"Spring"_s << u"active"_s << u"email"_s
                                   << first + QStringList{u"campaign_type=email"_s, u"search=Spring"_s, u"status=active"_s};
    }
    void campaignFiltersMakeThePageQuery()
    {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QString, type);
        QFETCH(QStringList, query);
        serve(kCampaigns, campaignRows(3));
        CampaignsArea area;
        // Called even with an empty text. In the case without filters this is the one call that
        // can start a load, so setting an empty search has to load the page too.
        area.setSearch(search);
        if (!status.isEmpty())
            area.setStatusFilter(status);
        if (!type.isEmpty())
            area.setTypeFilter(type);
        QTRY_VERIFY(!area.isLoading());
        QVERIFY(taken->waitForIdle());
        // Each setter may send a load of its own, and the last one carries all the filters.
        QCOMPARE(test::queryItemsOf(pageLoads(kCampaigns).constLast()), query);
        QCOMPARE(idsOf(area.rows()), (QList<qint64>{1, 2, 3}));
        QCOMPARE(area.rows().first().name, u"Campaign"_s);
    }

    // A page takes the place of the one shown, and the counters are read again after each.
    void campaignPagesReplaceAndCountAfterEach()
    {
        serve(kCampaigns, campaignRows(30));
        CampaignsArea area;
        area.reload();
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(area.rows().size(), 25);
        // Thirty rows at 25 to a page make two pages.
        QCOMPARE(area.list().pages(), 2);
        // One page load is followed by four counter requests: the total and three statuses.
        QCOMPARE(countsAsked(kCampaigns).size(), 4);
        QCOMPARE(area.counters()[0], std::optional<qint64>(9));
        area.loadPage(2);
        QTRY_VERIFY(!area.isLoading());
        // Only the five rows of page 2 are held. Posts, by contrast, would have added them to the
        // 25 already there.
        QCOMPARE(idsOf(area.rows()), (QList<qint64>{26, 27, 28, 29, 30}));
        QCOMPARE(pageLoads(kCampaigns).constLast().queryValue(u"page"_s), u"2"_s);
        QCOMPARE(area.list().page(), 2);
        QVERIFY(taken->waitForIdle());
        // Four counters after each of the two pages make eight.
        QCOMPARE(countsAsked(kCampaigns).size(), 8);
    }

    // A search typed while a page loads: the running reply is dropped, the
    // search's page loads, and the stale rows are never shown.
    void theLatestCampaignQueryWins()
    {
        // Counters share the path with the pages, so they are answered at once here; holding them
        // as well would leave the release below unable to tell which reply it lets go.
        server->respond(GET, kCampaigns, [](const test::RecordedRequest &r) {
            if (r.queryValue(u"limit"_s) == u"1")
                return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, 1));
            const bool searched = r.queryValue(u"search"_s) == u"Autumn"_s;
            const Json rows = test::arrayOf(searched ? QList<Json>{campaignRow(77, "Autumn")}
                                                     : QList<Json>{campaignRow(41, "Stale"), campaignRow(42, "Stale")});
            const test::ScriptedReply reply = test::ScriptedReply::json(test::pageReply(rows, 1, 1, 1));
            return searched ? reply : reply.held();
        });
        CampaignsArea area;
        QList<qint64> everShown;
        // Watches the rows at each change, since the two stale campaigns might be shown briefly
        // and then replaced.
        connect(&area, &CampaignsArea::changed, this, [&] { everShown << idsOf(area.rows()); });
        area.reload();
        QVERIFY(server->waitForHeld(1));
        // The search is set while the unfiltered page is still held, which makes its reply
        // outdated before it arrives.
        area.setSearch(u"Autumn"_s);
        QVERIFY(server->release(GET, kCampaigns));
        // Two loads in all, the outdated one and that of the search. Waiting for the second keeps
        // the loading check below from passing too early.
        QTRY_COMPARE(pageLoads(kCampaigns).size(), 2);
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(idsOf(area.rows()), QList<qint64>{77});
        QVERIFY2(!everShown.contains(41) && !everShown.contains(42), qPrintable(QString::number(everShown.size())));
    }

    // A refused page keeps no rows and says why; the counters are not read for it.
    void aRefusedCampaignPageShowsTheRefusal()
    {
        // This reply would answer a counter request as well, so that none was sent is checked from
        // the recorded requests.
        server->onJson(GET, kCampaigns, test::failure("Not allowed"), 403);
        CampaignsArea area;
        area.reload();
        QTRY_VERIFY(!area.isLoading());
        // The server's own text is kept as the error, for the view to show as it is.
        QCOMPARE(area.list().error(), std::optional<QString>(u"Not allowed"_s));
        QVERIFY(area.rows().isEmpty());
        QVERIFY(countsAsked(kCampaigns).isEmpty());
        // Counters never read are empty, which is not the same as zero.
        QCOMPARE(area.counters(), (Counters{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    }

    void campaignDeleteAndItsRefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("refusal");
        // An empty refusal means the delete went through; otherwise it holds the server's text.
        QTest::newRow("deleted") << 200 << std::optional<QString>();
        QTest::newRow("refused") << 409 << std::optional<QString>(u"In use"_s);
    }
    void campaignDeleteAndItsRefusal()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, refusal);
        server->onJson(DELETE, kCampaigns + u"/5"_s, status == 200 ? test::envelope(nullptr) : test::failure("In use"), status);
        // Called on the class, without an area, so the reload after a delete is not part of this
        // test.
        const auto outcome = test::await(CampaignsArea::remove(5));
        // A 409 is a normal outcome here: the call itself succeeds and hands the refusal back as
        // its value.
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, refusal);
        QCOMPARE(requests(DELETE, kCampaigns + u"/5"_s).size(), 1);
    }

    // The body a campaign form's input makes: the kept audience and goal keys
    // first, the typed fields over them, interests split at commas, goals as
    // numbers where they are numbers; a map left empty is null.
    void campaignBodyFromItsInput()
    {
        CampaignInput input;
        input.name = u" Fall "_s;
        input.type = u"email"_s;
        input.status = u"draft"_s;
        input.budget = 250.5;
        // Covers the ways a field is cleaned: the age loses its outer spaces, the interests "a,
        // b,,c " become three items with the empty one dropped, and the blank location is left
        // out.
        input.audience = {{u"age"_s, u" 25-34 "_s}, {u"interests"_s, u"a, b,,c "_s}, {u"location"_s, u"  "_s}};
        // "1000" and "3.5" are sent as numbers, "abc" stays text because it is not one, and the
        // empty impressions are left out.
        input.goals = {{u"reach"_s, u"1000"_s}, {u"clicks"_s, u"3.5"_s}, {u"roi"_s, u"abc"_s}, {u"impressions"_s, QString()}};
        // Keys the form has no field for are kept from the stored campaign; without this, saving
        // the form would drop them.
        input.keptAudience = test::j(R"({"region": "north"})");
        input.keptGoals = test::j(R"({"custom": 7})");
        // Compared as text, so the order of keys counts too: "region" and "custom" stand before
        // the typed fields. The description and dates, not set in the input, are sent as null and
        // not left out.
        QCOMPARE(test::dumped(CampaignsArea::campaignBody(input)),
                 uR"({"campaign_name":"Fall","description":null,"campaign_type":"email","status":"draft","budget":250.5,)"
                 uR"("start_date":null,"end_date":null,"target_audience":{"region":"north","age":"25-34",)"
                 uR"("interests":["a","b","c"]},"goals":{"custom":7,"reach":1000,"clicks":3.5,"roi":"abc"}})"_s);
        // The typed and the kept maps must all be emptied, since one kept key such as "region"
        // would be enough to make the audience an object again.
        input.audience.clear();
        input.goals.clear();
        input.keptAudience = Json::object();
        input.keptGoals = Json::object();
        const Json empty = CampaignsArea::campaignBody(input);
        QVERIFY(empty["target_audience"].is_null() && empty["goals"].is_null());
    }

    void changesReload_data()
    {
        QTest::addColumn<bool>("publish");
        QTest::addColumn<int>("status");
        QTest::newRow("publish") << true << 200;
        QTest::newRow("publish refused") << true << 422;
        QTest::newRow("delete") << false << 200;
        QTest::newRow("delete refused") << false << 403;
    }
    void changesReload()
    {
        QFETCH(bool, publish);
        QFETCH(int, status);
        // Loads the first page, which is the one load expected when the change is refused.
        startPosts();
        const QString method = publish ? POST : DELETE;
        const QString path = kPosts + (publish ? u"/2/publish"_s : u"/2"_s);
        server->onJson(method, path, status == 200 ? test::envelope(nullptr) : test::failure("Not now"), status);
        const auto outcome = test::await(publish ? posts_->publish(2, {7, 3}) : posts_->remove(2));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // A refusal comes back as the server's text in the value, and no value means the change
        // was made.
        QCOMPARE(*outcome.value, status == 200 ? std::nullopt : std::optional<QString>(u"Not now"_s));
        // The chosen accounts are sent as numbers in the order given, so 7 stays before 3.
        if (publish)
            QCOMPARE(test::dumped(*lastRequest(POST, path)->json), test::dumped(test::j(R"({"social_account_ids": [7, 3]})")));
        QTRY_VERIFY(!posts_->isLoading());
        // A reload wrongly started after a refusal would be recorded by the time this returns, so
        // the count below can be relied on.
        QVERIFY(taken->waitForIdle());
        // A change that was made reloads the list, giving two loads; a refused one changed nothing
        // on the server and leaves it at one.
        QCOMPARE(pageLoads().size(), status == 200 ? 2 : 1);
    }

    // Only active accounts are offered to publish to; none when they cannot be had.
    void publishTargets()
    {
        // The active flag is accepted both as 1 and as true. Account 2 is inactive and the number
        // 5 is no account, which leaves the first and the last.
        server->onJson(GET, kAccounts, test::envelope(test::j(R"([{"id": 1, "account_name": "Shop", "is_active": 1},
            {"id": 2, "account_name": "Old", "is_active": 0}, 5, {"id": 3, "platform": "telegram", "is_active": true}])")));
        auto outcome = test::await(PostsArea::publishTargets());
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->size(), 2);
        QCOMPARE(outcome.value->at(0).accountName, u"Shop"_s);
        QCOMPARE(outcome.value->at(1).platform, u"telegram"_s);
        server->onJson(GET, kAccounts, test::failure("Down"), 503);
        outcome = test::await(PostsArea::publishTargets());
        // A failed request is turned into an empty list, so a caller cannot tell it from having no
        // active accounts.
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QVERIFY(outcome.value->isEmpty());
    }

    void detailOf_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("stored") << QByteArray(R"({"success": true, "data": {"id": 5, "title": "Lamps"}})") << 200 << QString();
        // The reply reports success but its data is a list, so there is nothing to show and a text
        // of the app itself is used. The table holds the key of that text, which the test
        // translates.
        QTest::newRow("no object") << QByteArray(R"({"success": true, "data": []})") << 200 << u"common.noData"_s;
        // Here the server gave a reason, and that text is passed on unchanged.
        QTest::newRow("refused") << QByteArray(R"({"success": false, "error": "Gone"})") << 404 << u"Gone"_s;
    }
    void detailOf()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, failure);
        // Posts and campaigns get the same reply under their own paths, so one table covers both.
        server->onJson(GET, kPosts + u"/5"_s, test::j(reply), status);
        server->onJson(GET, kCampaigns + u"/5"_s, test::j(reply), status);
        const std::optional<QString> expected =
            failure.isEmpty() ? std::nullopt : std::optional<QString>(failure == u"common.noData" ? i18n::tr("common.noData") : failure);
        // The first pass reads the post and the second the campaign; both functions are called
        // without an area and must give the same result.
        for (const bool post : {true, false}) {
            const auto outcome = test::await(post ? PostsArea::detailOf(5) : CampaignsArea::detailOf(5));
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
            QCOMPARE(outcome.value->failure, expected);
            // The value is read only where no failure is expected, as a failed detail has no title
            // to compare.
            if (!expected)
                QCOMPARE(models::textAt(outcome.value->value, "title"), u"Lamps"_s);
        }
    }

    void createdId_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("an id") << QByteArray(R"({"data": {"id": 12}})") << std::optional<qint64>(12);
        // An id sent as text counts like a number, so "12" gives 12.
        QTest::newRow("as text") << QByteArray(R"({"data": {"id": "12"}})") << std::optional<qint64>(12);
        // Zero is not taken as an id, so the caller gets none instead of a record that cannot be
        // opened.
        QTest::newRow("zero") << QByteArray(R"({"data": {"id": 0}})") << std::optional<qint64>();
        QTest::newRow("no object") << QByteArray(R"({"data": [12]})") << std::optional<qint64>();
    }
    void createdId()
    {
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<qint64>, id);
        // Works on the reply alone, with no request sent; data that is a list, even one holding
        // 12, names no id.
        QCOMPARE(ai_generation::createdId(test::j(reply)), id);
    }
};

KELO_TEST_MAIN(TestMarketingArea)
#include "test_marketing_area.moc"
