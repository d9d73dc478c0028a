// The social inbox's area objects without a window: the start (four loads and
// the live stream), the reload rules of live events and of the poll, the
// filters, the latest reply winning for the lists, the counters and the open
// conversation, opening, sending and linking a conversation, the comments'
// loads, replies, read marks, sync and links, and the models' readers.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "social_inbox_fixtures.h"
#include "test_main.h"

#include "areas/social_inbox/social_inbox_area.h"
#include "areas/social_inbox/social_requests.h"
#include "services/realtime.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::social;

namespace {

using Tab = SocialInboxArea::Tab;

// Ids in list order, so one comparison checks both which conversations are there and how they are
// sorted.
QStringList idsOf(const QList<SocialConversation> &conversations)
{
    QStringList ids;
    for (const SocialConversation &conversation : conversations)
        ids.append(conversation.conversationId);
    return ids;
}

// Takes displayName(), so the names follow the linked contact where there is one, not the raw
// sender.
QStringList namesOf(const QList<SocialConversation> &conversations)
{
    QStringList names;
    for (const SocialConversation &conversation : conversations)
        names.append(conversation.displayName());
    return names;
}

QList<qint64> idsOf(const QList<SocialComment> &comments)
{
    QList<qint64> ids;
    for (const SocialComment &comment : comments)
        ids.append(comment.id);
    return ids;
}

// Reads the text the model settled on, so a message waiting to be sent is listed beside those
// loaded.
QStringList messageTexts(const QList<SocialMessage> &messages)
{
    QStringList texts;
    for (const SocialMessage &message : messages)
        texts.append(message.text);
    return texts;
}

// Wraps the data in the server's envelope. It serves single objects, such as counters, as well as
// lists.
test::ScriptedReply rowsReply(const Json &rows) { return test::ScriptedReply::json(test::envelope(rows)); }

// The refusal a change ended with; one that threw reads as such.
std::optional<QString> refusalOf(const test::Outcome<std::optional<QString>> &outcome)
{
    // An outcome that threw has no value to read. It becomes a refusal starting with "threw: ",
    // which cannot equal kTaken, so the comparison fails and prints the reason.
    return outcome.ok() ? *outcome.value : std::optional<QString>(u"threw: "_s + outcome.failure());
}

// Declared as an optional string, since QCOMPARE needs both sides to be of one type and a bare
// std::nullopt would not do.
const std::optional<QString> kTaken;   // no refusal

} // namespace

// Drives SocialInboxArea directly, with no window, and checks its state, its signals and the
// requests the fake server recorded. Tests about overlap hold one reply, start something newer and
// then release the held one, which fixes an order that timing alone would not. Where a passing
// state would be wrong, a slot on changed() records what a view would have seen, because the final
// state cannot show it.
class TestSocialInboxArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<SocialInboxArea> inbox_;

    // A started inbox whose first loads are in and whose stream is live.
    void start(SocialInboxTimings timings = {})
    {
        // Made without a parent, so the unique_ptr is the sole owner. The two periods come from
        // the test: how often to poll, and how long to wait after a live event.
        inbox_ = std::make_unique<SocialInboxArea>(nullptr, timings);
        inbox_->start();
        QTRY_COMPARE(inbox_->conversations().size(), 2);
        QTRY_COMPARE(inbox_->accounts().size(), 2);
        // Waits for the counters' values and not just for their requests, so no first reply can
        // arrive later and be mistaken for the result of a reload.
        QTRY_VERIFY(!inbox_->stats().empty);
        QTRY_VERIFY(!inbox_->comments()->stats().empty);
        QVERIFY(server->waitForStreams(1));
        QTRY_VERIFY(inbox_->isLive());
    }

    // How many requests the server recorded for a path; the start's own load is included, so a
    // reload makes 2.
    int count(const QString &path, const QString &method = GET) const { return int(requests(method, path).size()); }

    // Opens the first conversation and waits for its messages and its read mark.
    void openFirst()
    {
        // Awaits the whole opening, so the messages are in when it returns. Opening also asks for
        // the message counters again, which later counts have to allow for.
        QCOMPARE(refusalOf(test::await(inbox_->openConversation(inbox_->conversations().first()))), kTaken);
        QCOMPARE(inbox_->conversation()->conversation()->unreadCount, 0);
    }

private Q_SLOTS:
    // Runs before every test and every data row, so the counts start from zero. The area is not
    // made here, because the routes must be set first.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, kViewer));
    }

    // The area goes first: its loads and its stream run on the client that endClient() takes down.
    void cleanup()
    {
        inbox_.reset();
        endClient();
    }

    // ---- The page ------------------------------------------------------------------------------

    void startAsksFourAndOpensTheStream()
    {
        inboxRoutes(*server);
        // The area is made here and not by start(), so that the time between making and starting
        // it can be checked.
        inbox_ = std::make_unique<SocialInboxArea>();
        // Made, it asks nothing: start() begins.
        for (const QString &path : {kConversations, kStats, kAccounts, kCommentStats})
            QCOMPARE(taken->sent(GET, path), 0);
        inbox_->start();
        // The first load is shown as a load at once, before any reply; later reloads are quiet.
        QVERIFY(inbox_->list().isLoadingShown());
        QTRY_COMPARE(inbox_->conversations().size(), 2);
        QTRY_COMPARE(inbox_->accounts().size(), 2);
        QTRY_COMPARE(count(kCommentStats), 1);
        QTRY_COMPARE(count(kStats), 1);
        QVERIFY(server->waitForStreams(1));
        QTRY_VERIFY(inbox_->isLive());
        QCOMPARE(count(kConversations), 1);
        QCOMPARE(count(kAccounts), 1);
        // With no account chosen, the query is left out altogether rather than sent empty.
        QVERIFY(lastRequest(GET, kConversations)->rawQuery.isEmpty());
        QVERIFY(lastRequest(GET, kStats)->rawQuery.isEmpty());
        QCOMPARE(server->streams().first()->request().header(u"accept"_s), u"text/event-stream"_s);
        // Comments wait for the first visit to their tab, though their counters are among the four
        // loads of the start.
        QCOMPARE(count(kComments), 0);
        // The server has the counters' requests; their replies may still be on the way.
        QTRY_COMPARE(inbox_->stats().totalMessages, 9);
        QTRY_COMPARE(inbox_->comments()->stats().newComments, 1);
        QCOMPARE(inbox_->accounts().at(1).id, 3);
        QCOMPARE(inbox_->accounts().at(1).name, u"Bot"_s);
        // Ties the fixtures together: the second conversation belongs to account 3, the "Bot"
        // checked above.
        QCOMPARE(inbox_->conversations().at(1).socialAccountId, 3);
    }

    // A burst of "new_message" reloads once, a pause after its last event, and quietly.
    void liveBurstReloadsOnceQuietly_data()
    {
        // The rows differ in what a refresh covers beyond the conversations and the two counters:
        // the open conversation's messages, or the comments when their tab is shown.
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<bool>("open");
        QTest::newRow("messages tab, none open") << Tab::messages << false;
        QTest::newRow("messages tab, one open") << Tab::messages << true;
        QTest::newRow("comments tab") << Tab::comments << false;
    }
    void liveBurstReloadsOnceQuietly()
    {
        QFETCH(Tab, tab);
        QFETCH(bool, open);
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        // The pause is long enough for a loaded machine to deliver each event of
        // the burst within it: a late delivery would end the pause early.
        const SocialInboxTimings timings{.poll = std::chrono::hours(1), .live = std::chrono::milliseconds(1200)};
        // The poll is an hour away, so any reload seen below comes from the live events.
        start(timings);
        if (open)
            openFirst();
        inbox_->setTab(tab);
        QTRY_COMPARE(count(kStats), open ? 2 : 1);   // opening reloads the counters
        QTRY_COMPARE(count(kComments), tab == Tab::comments ? 1 : 0);   // the first visit of the comments tab loads them
        // Everything asked so far has to be in before the baselines are read, or a late first load
        // would count as part of the refresh.
        QVERIFY(taken->waitForIdle());
        const int stats = count(kStats), conversations = count(kConversations), comments = count(kComments);
        const int opened = count(kOpen + u"fb-1"_s);
        // What the views are shown while the reload runs: never a spinner, never an empty list.
        bool shownLoading = false, emptied = false;
        // Both slots keep a fault once seen, so a loading state or an empty list that lasts for a
        // single signal is still caught.
        connect(inbox_.get(), &SocialInboxArea::changed, this, [&] {
            shownLoading = shownLoading || inbox_->list().isLoadingShown();
            emptied = emptied || inbox_->conversations().isEmpty();
        });
        connect(inbox_->comments(), &SocialCommentsArea::changed, this, [&] {
            shownLoading = shownLoading || inbox_->comments()->list().isLoadingShown();
        });
        test::EventStream *stream = server->streams().first();
        // Counts what the client has received, as opposed to what the server has sent; the pause
        // runs from receipt.
        QSignalSpy received(inbox_->stream(), &SseConnection::eventReceived);
        // Five events a sixth of the pause apart, each restarting it, then one of another name.
        QElapsedTimer sinceLast;
        // With a pause of 1200 ms the events are 200 ms apart, so the fifth comes at least 800 ms
        // after the first. Waiting for each to be received keeps a slow delivery from bunching
        // them.
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                test::waitOut(timings.live / 6);
            stream->sendEvent(u"new_message"_s, "{}");
            QTRY_COMPARE(received.size(), i + 1);
            sinceLast.start();
        }
        // An event of another name must neither start a refresh nor restart the pause, so
        // sinceLast is not restarted for it.
        stream->sendEvent(u"typing"_s, "{}");
        QTRY_COMPARE(received.size(), 6);
        // Well past a pause after the first event, short of one after the last: nothing yet.
        test::waitOut(timings.live * 3 / 5 - std::chrono::milliseconds(sinceLast.elapsed()));
        // The check comes about 720 ms after the last event, three fifths of the pause, and so at
        // least 1520 ms after the first. A pause of 1200 ms counted from the first event would
        // have ended by now; counted from the last it has not.
        QCOMPARE(count(kStats), stats);
        QTRY_COMPARE(count(kStats), stats + 1);
        QTRY_COMPARE(count(kConversations), conversations + 1);
        // The comments' counters are refreshed on either tab: one load from the start and one from
        // here.
        QTRY_COMPARE(count(kCommentStats), 2);
        // Once: another pause brings no second refresh.
        test::waitPast(timings.live);
        QCOMPARE(count(kStats), stats + 1);
        QCOMPARE(count(kConversations), conversations + 1);
        QCOMPARE(count(kCommentStats), 2);
        // The messages are read again only when a conversation is open, and the comments only when
        // their tab is. The conversations are read again in every row.
        QCOMPARE(count(kOpen + u"fb-1"_s), opened + (open ? 1 : 0));
        QCOMPARE(count(kComments), comments + (tab == Tab::comments ? 1 : 0));
        QVERIFY(taken->waitForIdle());
        QVERIFY2(!shownLoading, "a live reload was shown as a load");
        QVERIFY2(!emptied, "a live reload emptied the list");
    }

    // Sends an event with another name and one with none; neither may lead to a refresh.
    void otherEventNamesChangeNothing()
    {
        inboxRoutes(*server);
        const SocialInboxTimings timings{.poll = std::chrono::hours(1), .live = std::chrono::milliseconds(50)};
        start(timings);
        QSignalSpy received(inbox_->stream(), &SseConnection::eventReceived);
        server->streams().first()->sendEvent(u"message"_s, "{}");
        server->streams().first()->sendEvent(QString(), "{}");
        // Both must have arrived, or the unchanged counts below would prove nothing.
        QTRY_COMPARE(received.size(), 2);
        // The mapping is checked on its own as well: an unknown name gives no live event,
        // "new_message" gives the one there is.
        QVERIFY(!socialLiveEvent(SseEvent{u"message"_s, Json::object()}));
        QVERIFY(socialLiveEvent(SseEvent{u"new_message"_s, Json::object()}) == SocialLiveEvent::newMessage);
        // A refresh would come a pause after them.
        test::waitPast(timings.live);
        QCOMPARE(count(kStats), 1);
        QCOMPARE(count(kConversations), 1);
    }

    void pollIdlesWhileLiveAndReloadsAfterADrop()
    {
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        // The poll is short enough for three periods, 450 ms, to pass in the test.
        const SocialInboxTimings timings{.poll = std::chrono::milliseconds(150), .live = std::chrono::milliseconds(500)};
        start(timings);
        openFirst();
        // Puts the next try an hour off, so after the drop the stream stays down and the poll
        // keeps loading.
        inbox_->stream()->setRetryWait([](std::chrono::seconds) { return std::chrono::hours(1); });
        QVERIFY(taken->waitForIdle());
        const int stats = count(kStats);
        // Three polls while live load nothing.
        test::waitPast(3 * timings.poll);
        // These counts are exact because a live stream makes the poll skip its turn: the
        // conversations still have the one load of the start, the messages the one of the opening.
        QCOMPARE(count(kConversations), 1);
        QCOMPARE(count(kStats), stats);
        QCOMPARE(count(kOpen + u"fb-1"_s), 1);
        QSignalSpy changed(inbox_.get(), &SocialInboxArea::changed);
        server->dropConnections();
        QTRY_VERIFY(!inbox_->isLive());
        // The views hear of it from the event loop, a turn after the stream knows.
        QTRY_VERIFY(!changed.isEmpty());
        // At least, not exactly: offline the poll repeats every 150 ms, and the count may have
        // gone past 2 before it is looked at.
        QTRY_VERIFY(count(kConversations) >= 2);
        QTRY_VERIFY(count(kStats) >= stats + 1);
        QTRY_VERIFY(count(kOpen + u"fb-1"_s) >= 2);
        // With the messages tab shown, the poll leaves the comments and their counters alone.
        QCOMPARE(count(kComments), 0);
        QCOMPARE(count(kCommentStats), 1);
    }

    // The platform and the search pick among the loaded conversations, asking nothing.
    void filtersPickAmongTheLoaded_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("names");
        // An empty platform in the table is passed on as no platform, not as an empty name.
        QTest::newRow("all") << QString() << QString() << QStringList{u"Ani Petrosyan"_s, u"Gor Sargsyan"_s};
        QTest::newRow("trimmed, any case, name") << u"  GOR "_s << QString() << QStringList{u"Gor Sargsyan"_s};
        // The search reads the last message as well as the name: "oak" stands in Ani's last
        // message.
        QTest::newRow("last message") << u"oak"_s << QString() << QStringList{u"Ani Petrosyan"_s};
        // The platform's name is not searched, so typing "telegram" finds nothing although Gor's
        // conversation is there.
        QTest::newRow("not the platform") << u"telegram"_s << QString() << QStringList{};
        QTest::newRow("platform") << QString() << u"telegram"_s << QStringList{u"Gor Sargsyan"_s};
        QTest::newRow("both, none pass") << u"oak"_s << u"telegram"_s << QStringList{};
    }
    void filtersPickAmongTheLoaded()
    {
        QFETCH(QString, search);
        QFETCH(QString, platform);
        QFETCH(QStringList, names);
        inboxRoutes(*server);
        start();
        QSignalSpy changed(inbox_.get(), &SocialInboxArea::changed);
        inbox_->setSearch(search);
        inbox_->setPlatform(platform.isEmpty() ? std::nullopt : std::optional<QString>(platform));
        // One signal per setter, sent before it returns. In the first row neither value filters
        // anything, and both are still announced.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(namesOf(inbox_->filtered()), names);
        // Filtering makes a separate list; the loaded conversations stay whole, so clearing a
        // filter needs no load.
        QCOMPARE(inbox_->conversations().size(), 2);
        QCOMPARE(taken->pending(), 0);   // a load would be on its way
        QCOMPARE(count(kConversations), 1);
    }

    // The account reloads the open tab's list: the conversations, or the comments with their counters.
    void accountReloadsTheOpenTabsList_data()
    {
        QTest::addColumn<Tab>("tab");
        QTest::newRow("messages") << Tab::messages;
        QTest::newRow("comments") << Tab::comments;
    }
    // Only the side the user is looking at is loaded again when the account changes.
    void accountReloadsTheOpenTabsList()
    {
        QFETCH(Tab, tab);
        inboxRoutes(*server);
        start();
        inbox_->setTab(tab);
        // On the comments tab the first visit has just started a load; it has to be in before the
        // counts are noted.
        QVERIFY(taken->waitForIdle());
        const int comments = count(kComments), commentStats = count(kCommentStats);
        inbox_->setAccount(u"3"_s);
        QCOMPARE(inbox_->accountId(), std::optional<QString>(u"3"_s));
        QVERIFY(taken->waitForIdle());
        const bool messages = tab == Tab::messages;
        // On the messages tab the conversations go from 1 to 2 and the comments stay. On the
        // comments tab it is the other way round, and the comments' counters go up by one with
        // them. The message counters stay at 1 on both.
        QCOMPARE(count(kConversations), messages ? 2 : 1);
        QCOMPARE(count(kComments), comments + (messages ? 0 : 1));
        QCOMPARE(count(kCommentStats), commentStats + (messages ? 0 : 1));
        QCOMPARE(count(kStats), 1);
        const QString path = messages ? kConversations : kComments;
        QCOMPARE(lastRequest(GET, path)->queryValue(u"account_id"_s), u"3"_s);
    }

    // An older reply landing after a newer load was asked for is dropped, never shown.
    void overlappingListLoadsKeepTheNewest()
    {
        inboxRoutes(*server);
        start();
        // Set after start(), so it answers just the two reloads: account 1 gets the held "old"
        // row, account 3 gets "new" at once.
        server->respond(GET, kConversations, [](const test::RecordedRequest &r) {
            const bool old = r.queryValue(u"account_id"_s) == u"1"_s;
            const Json rows = test::arrayOf({test::j(old ? R"({"conversation_id": "old", "sender_name": "Old"})"
                                                         : R"({"conversation_id": "new", "sender_name": "New"})")});
            return old ? rowsReply(rows).held() : rowsReply(rows);
        });
        // What the views are shown, at every change.
        QList<QStringList> seen;
        connect(inbox_.get(), &SocialInboxArea::changed, this, [this, &seen] { seen.append(idsOf(inbox_->conversations())); });
        inbox_->setAccount(u"1"_s);
        // The first request must have reached the server before the second is made, or they could
        // arrive in the other order and release() would have nothing to free.
        QVERIFY(server->waitForHeld(1));
        inbox_->setAccount(u"3"_s);
        QVERIFY(server->release(GET, kConversations));
        QVERIFY(taken->waitFor(GET, kConversations, 2));
        // The start's load counts as the first, so the second to finish is one of the reloads;
        // whatever landed with it, the "old" row has not replaced the list.
        QCOMPARE(inbox_->conversations().size(), 2);
        QVERIFY(taken->waitFor(GET, kConversations, 3));
        QTRY_VERIFY(!inbox_->list().isLoading());
        QCOMPARE(taken->sent(GET, kConversations), 3);
        QCOMPARE(idsOf(inbox_->conversations()), QStringList{u"new"_s});
        // The last state would be right even if "old" had been shown for a moment, so every state
        // announced is looked through.
        for (const QStringList &ids : std::as_const(seen))
            QVERIFY2(!ids.contains(u"old"_s), "a superseded reply was shown");
    }

    // Of overlapping loads of a side's counters only the newest reply applies.
    void onlyTheLatestCountersApply_data()
    {
        QTest::addColumn<bool>("comments");
        QTest::newRow("messages") << false;
        QTest::newRow("comments") << true;
    }
    // The same rule for both sides: two loads are asked for back to back, the first is answered
    // last, and its numbers must not be applied.
    void onlyTheLatestCountersApply()
    {
        QFETCH(bool, comments);
        const QString path = comments ? kCommentStats : kStats;
        const char *key = comments ? "total_comments" : "total_messages";
        inboxRoutes(*server);
        // After the first counters, the reloads count: the first of them is held.
        int asked = 0;
        // The start still gets the fixture's counters, so the handler's first request is the first
        // reload. It is held with 101; the second is answered at once with 102.
        server->respond(GET, path, [&asked, key](const test::RecordedRequest &) {
            Json stats = Json::object();
            stats[key] = 100 + ++asked;
            return asked == 1 ? rowsReply(stats).held() : rowsReply(stats);
        });
        start();
        // Reads the total of whichever side the row is about, so the checks below are written
        // once.
        const auto total = [this, comments] {
            return comments ? inbox_->comments()->stats().totalComments : inbox_->stats().totalMessages;
        };
        // The fixture's totals, 4 comments or 9 messages, show that the start did not use up the
        // handler's first reply.
        QCOMPARE(total(), comments ? 4 : 9);
        // The counters the views are shown, at every change.
        QList<qint64> shown;
        const auto seen = [&shown, &total] { shown.append(total()); };
        if (comments)
            connect(inbox_->comments(), &SocialCommentsArea::statsChanged, this, seen);
        else
            connect(inbox_.get(), &SocialInboxArea::statsChanged, this, seen);
        const auto load = [this, comments] { comments ? inbox_->comments()->loadStats() : inbox_->loadStats(); };
        // Called twice with no turn of the event loop between them, so both loads are running at
        // once.
        load();
        load();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, path));
        // 102 is 100 plus the second request; had the older reply been applied, the total would
        // have been 101.
        QTRY_COMPARE(total(), 102);
        // The first reload's reply was superseded while it ran: it was never shown.
        QCOMPARE(shown, QList<qint64>{102});
        // The start and both reloads reached the server: a load that is overtaken still goes out,
        // and just its reply is passed over.
        QCOMPARE(count(path), 3);
    }

    // ---- The open conversation ------------------------------------------------------------------

    void openingEncodesTheIdAndReadsItAfterTheLoad()
    {
        inboxRoutes(*server);
        // Held, so the conversation is open while its messages are still to come.
        server->on(GET, kOpen + u"fb-1"_s, rowsReply(test::j(R"([{"id": 1, "direction": "inbound", "content": "Hi"}])")).held());
        start();
        // A copy, not a reference into the list, which the area may replace while the opening
        // runs.
        const SocialConversation ani = inbox_->conversations().first();
        auto opening = inbox_->openConversation(ani);
        QVERIFY(server->waitForHeld(1));
        // The conversation is open from the moment it is chosen; the views need not wait for the
        // messages to show its title.
        QCOMPARE(inbox_->conversation()->conversation()->conversationId, u"fb-1"_s);
        // The badge stays until the messages are read.
        QCOMPARE(inbox_->conversations().first().unreadCount, 2);
        // The list and the open conversation each hold their own copy of the unread count, so both
        // are checked, before and after.
        QCOMPARE(inbox_->conversation()->conversation()->unreadCount, 2);
        QVERIFY(server->release(GET, kOpen + u"fb-1"_s));
        QCOMPARE(refusalOf(test::await(std::move(opening))), kTaken);
        QCOMPARE(messageTexts(inbox_->conversation()->messages()), QStringList{u"Hi"_s});
        QCOMPARE(inbox_->conversations().first().unreadCount, 0);
        QCOMPARE(inbox_->conversation()->conversation()->unreadCount, 0);
        // Reading the messages changes what is unread, so the message counters are asked for a
        // second time.
        QTRY_COMPARE(count(kStats), 2);

        // The second conversation is refused, to see what an opening leaves behind when it fails.
        server->onJson(GET, kOpen + u"a/b c"_s, test::failure("Conversation gone"), 404);
        QCOMPARE(refusalOf(test::await(inbox_->openConversation(inbox_->conversations().at(1)))),
                 std::optional<QString>(u"Conversation gone"_s));
        // The id is one segment of the path: its slash becomes %2F and its space %20. Left as it
        // is, the slash would split the segment in two. The route itself is given with the plain
        // id.
        QCOMPARE(lastRequest(GET, kOpen + u"a/b c"_s)->rawPath, kOpen + u"a%2Fb%20c"_s);
        // Ani's message must not stay under Gor's name when his own messages cannot be loaded.
        QVERIFY(inbox_->conversation()->messages().isEmpty());
        // The counters are asked for again after a refused opening as well.
        QTRY_COMPARE(count(kStats), 3);
    }

    // Opening another conversation drops the reply still on its way for the first.
    void aSupersededConversationsMessagesAreDropped()
    {
        inboxRoutes(*server);
        // Ani's reply is held until Gor's conversation has been opened, so it comes in too late.
        server->on(GET, kOpen + u"fb-1"_s, rowsReply(test::j(R"([{"id": 1, "content": "Ani's"}])")).held());
        server->onJson(GET, kOpen + u"a/b c"_s, test::envelope(test::j(R"([{"id": 2, "content": "Gor's"}])")));
        start();
        // What the views are shown, at every change.
        QList<QStringList> seen;
        connect(inbox_->conversation(), &SocialConversationArea::changed, this,
                [this, &seen] { seen.append(messageTexts(inbox_->conversation()->messages())); });
        auto first = inbox_->openConversation(inbox_->conversations().at(0));
        QVERIFY(server->waitForHeld(1));
        auto second = inbox_->openConversation(inbox_->conversations().at(1));
        QVERIFY(server->release(GET, kOpen + u"fb-1"_s));
        QVERIFY(taken->waitFor(GET, kOpen + u"fb-1"_s, 1));
        // An overtaken opening ends normally rather than with an exception, so a caller waiting
        // for it needs no special case.
        QVERIFY(test::await(std::move(first)).ok());
        QVERIFY(test::await(std::move(second)).ok());
        QCOMPARE(inbox_->conversation()->conversation()->conversationId, u"a/b c"_s);
        QCOMPARE(messageTexts(inbox_->conversation()->messages()), QStringList{u"Gor's"_s});
        // Ani's text in any announced state would mean it had stood under Gor's name for a moment.
        for (const QStringList &texts : std::as_const(seen))
            QVERIFY2(!texts.contains(u"Ani's"_s), "the messages of a conversation no longer open were shown");
        // Ani's badge went all the same: her messages were read.
        QCOMPARE(inbox_->conversations().at(0).unreadCount, 0);
    }

    void sendPostsTheBodyAndReloads()
    {
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        server->on(POST, kSend, rowsReply(Json::object()).held());
        start();
        openFirst();
        SocialConversationArea *open = inbox_->conversation();
        // Text made of spaces alone ends the send at once, with no refusal and no request.
        QVERIFY(test::await(open->send(u"   "_s)).ok());
        QCOMPARE(taken->sent(POST, kSend), 0);   // a send would be on its way
        // Replaces the empty list for the reload after the send, so the server's copy of the
        // message can be told from the local one by its id, 40.
        server->onJson(GET, kOpen + u"fb-1"_s,
                       test::envelope(test::j(R"([{"id": 40, "direction": "outbound", "content": "On its way", "status": "sent"}])")));
        auto sending = open->send(u"  On its way  "_s);
        // Checked straight after the call, with no waiting: the sending state and the local
        // message are set before the request is answered.
        QVERIFY(open->isSending());
        QCOMPARE(open->messages().size(), 1);
        QVERIFY(open->messages().first().local);
        // The local message carries the trimmed text, the same that is posted.
        QCOMPARE(open->messages().first().status, u"pending"_s);
        QCOMPARE(open->messages().first().text, u"On its way"_s);
        // A second send while one runs does nothing.
        QVERIFY(test::await(open->send(u"again"_s)).ok());
        QVERIFY(server->waitForHeld(1));
        // The second send leaves no trace: one request, and "again" is neither posted nor kept for
        // later.
        QCOMPARE(count(kSend, POST), 1);
        // The body is compared whole, so a field added or lost shows. The account, recipient and
        // platform come from the open conversation, not from the caller.
        QCOMPARE(test::dumped(lastBody(POST, kSend)),
                 test::dumped(test::j(R"({"social_account_id": 1, "conversation_id": "fb-1", "recipient_id": "9001",
                                          "platform": "facebook", "content": "On its way", "message_type": "text"})")));
        QVERIFY(server->release(POST, kSend));
        QCOMPARE(refusalOf(test::await(std::move(sending))), kTaken);
        QCOMPARE(count(kOpen + u"fb-1"_s), 2);   // the reload, not the message shown as sent
        QCOMPARE(open->messages().size(), 1);
        // The server gives the id as a number and the model keeps it as text. The local message is
        // gone, not kept beside this one, so the list still has one entry.
        QCOMPARE(open->messages().first().id, u"40"_s);
        QVERIFY(!open->messages().first().local);
        QVERIFY(!open->isSending());
    }

    void aRefusedSendTurnsItsMessageFailed()
    {
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(test::j(R"([{"id": 1, "direction": "inbound", "content": "Hi"}])")));
        // Refused at once; what matters here is the state that is left, not the time in between.
        server->onJson(POST, kSend, test::j(R"({"success": false, "error": "Window closed"})"), 422);
        start();
        openFirst();
        SocialConversationArea *open = inbox_->conversation();
        QCOMPARE(refusalOf(test::await(open->send(u"Price?"_s))), std::optional<QString>(u"Window closed"_s));
        // The failed message stays after the loaded ones, so the user can still see what was not
        // sent.
        QCOMPARE(messageTexts(open->messages()), (QStringList{u"Hi"_s, u"Price?"_s}));
        QCOMPARE(open->messages().last().status, u"failed"_s);
        // There is no reload after a refusal, which keeps the failed message: it exists in the
        // client alone.
        QCOMPARE(count(kOpen + u"fb-1"_s), 1);
        // The sending state has to end on a refusal too, or every later send would do nothing.
        QVERIFY(!open->isSending());
    }

    // Linking changes the conversation at once, in the list and open, before the list is read again.
    void linkingChangesTheConversationAtOnce()
    {
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        server->onJson(POST, kLink, test::envelope(Json::object()));
        server->onJson(POST, kUnlink, test::envelope(Json::object()));
        start();
        openFirst();
        // Held, so the checks below see what the link itself changed and not what the list brought
        // back.
        server->on(GET, kConversations, rowsReply(test::j(kConversationRows)).held());
        // The fixture's first contact, whose id 55 is the one posted below.
        const SocialContact gor = SocialContact::fromJson(test::j(kContactRows).at(0));
        QCOMPARE(refusalOf(test::await(inbox_->linkContact(u"fb-1"_s, gor))), kTaken);
        QCOMPARE(lastBody(POST, kLink), test::j(R"({"conversation_id": "fb-1", "contact_id": 55})"));
        // Goes over copies of both, the open conversation and its entry in the list. A change made
        // to just one of them would show the old name in the other.
        for (const SocialConversation &shown : {*inbox_->conversation()->conversation(), inbox_->conversations().first()}) {
            QVERIFY(shown.isLinked());
            // Once linked, the contact's name takes the place of the sender's, Ani Petrosyan.
            QCOMPARE(shown.displayName(), u"Gor Sargsyan"_s);
            QCOMPARE(shown.contactEmail, u"gor@mail.am"_s);
            QCOMPARE(shown.contactMobile, u"+37491000000"_s);
        }
        QVERIFY(server->waitForHeld(1));   // the list is read again
        // The reload after linking is quiet, with the rows left in place.
        QVERIFY(!inbox_->list().isLoadingShown());
        QVERIFY(server->release(GET, kConversations));
        QVERIFY(taken->waitFor(GET, kConversations, 2));

        QCOMPARE(refusalOf(test::await(inbox_->unlinkContact(u"fb-1"_s))), kTaken);
        QCOMPARE(lastBody(POST, kUnlink), test::j(R"({"conversation_id": "fb-1"})"));
        QVERIFY(!inbox_->conversation()->conversation()->isLinked());
        // The sender's name was kept under the contact's, so unlinking brings it back.
        QCOMPARE(inbox_->conversation()->conversation()->displayName(), u"Ani Petrosyan"_s);
        // One load from the start, one from linking and one from unlinking.
        QTRY_COMPARE(count(kConversations), 3);
    }

    // Closing empties the open conversation and reads the list and the counters again, without
    // showing a load.
    void closingDropsTheOpenConversation()
    {
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        start();
        openFirst();
        const quint64 serial = inbox_->conversation()->serial();
        inbox_->closeConversation();
        QVERIFY(!inbox_->conversation()->conversation());
        // The serial changes on closing, so work that noted the old one can tell that its
        // conversation is no longer the open one.
        QVERIFY(inbox_->conversation()->serial() != serial);
        QTRY_COMPARE(count(kConversations), 2);
        QVERIFY(!inbox_->list().isLoadingShown());
        // The start, the opening and the closing each asked for the message counters.
        QTRY_COMPARE(count(kStats), 3);
    }

    // ---- The comments ---------------------------------------------------------------------------

    void commentsLoadOnTheFirstVisitWithTheQuery()
    {
        inboxRoutes(*server);
        start();
        SocialCommentsArea *comments = inbox_->comments();
        QCOMPARE(count(kComments), 0);
        inbox_->setTab(Tab::comments);
        // The first visit shows its load, as the list has nothing to show yet.
        QVERIFY(comments->list().isLoadingShown());
        QTRY_COMPARE(comments->comments().size(), 4);
        // With no filter set, the limit is the whole query; the other items join it when they have
        // a value.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kComments)), QStringList{u"limit=50"_s});
        inbox_->setTab(Tab::messages);
        inbox_->setTab(Tab::comments);
        QCOMPARE(taken->sent(GET, kComments), 1);   // a load would go out as the tab shows
        // Unlike the search among conversations, this one is done by the server, so it costs a
        // load. The text is trimmed before it is sent.
        comments->setSearch(u" oak "_s);
        QVERIFY(taken->waitFor(GET, kComments, 2));
        comments->setStatus(u"new"_s);
        QVERIFY(taken->waitFor(GET, kComments, 3));
        inbox_->setAccount(u"3"_s);
        QVERIFY(taken->waitFor(GET, kComments, 4));
        // Each filter stays in force when the next is set, so the last request carries all three.
        // The items are compared in order.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kComments)),
                 (QStringList{u"limit=50"_s, u"account_id=3"_s, u"status=new"_s, u"search=oak"_s}));
        // The counters went up by one for the account; the search and the status did not touch
        // them.
        QTRY_COMPARE(count(kCommentStats), 2);
        QCOMPARE(count(kConversations), 1);
    }

    void overlappingCommentLoadsKeepTheNewest()
    {
        inboxRoutes(*server);
        start();
        inbox_->setTab(Tab::comments);
        QTRY_COMPARE(inbox_->comments()->comments().size(), 4);
        // The names cross here: status "new" gets the held reply with comment 90, the outdated
        // one, and status "read" gets comment 91.
        server->respond(GET, kComments, [](const test::RecordedRequest &r) {
            const bool old = r.queryValue(u"status"_s) == u"new"_s;
            const Json rows = test::j(old ? R"([{"id": 90, "content": "old"}])" : R"([{"id": 91, "content": "new"}])");
            return old ? rowsReply(rows).held() : rowsReply(rows);
        });
        SocialCommentsArea *comments = inbox_->comments();
        // What the views are shown, at every change.
        QList<QList<qint64>> seen;
        connect(comments, &SocialCommentsArea::changed, this, [comments, &seen] { seen.append(idsOf(comments->comments())); });
        comments->setStatus(u"new"_s);
        // The first request has to be at the server before the second is made, so that release()
        // frees the outdated one.
        QVERIFY(server->waitForHeld(1));
        comments->setStatus(u"read"_s);
        QVERIFY(server->release(GET, kComments));
        // The third load counts the first visit to the tab, which ran before the handler was set.
        QVERIFY(taken->waitFor(GET, kComments, 3));
        QTRY_VERIFY(!comments->list().isLoading());
        QCOMPARE(idsOf(comments->comments()), QList<qint64>{91});
        // A brief appearance of comment 90 would be gone from the final list, so the recorded
        // states are checked too.
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(!ids.contains(90), "a superseded reply was shown");
    }

    // One reply at a time; a reply the server took reloads the comments quietly, then their counters.
    void repliesRunOneAtATime_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("taken") << false;
        QTest::newRow("refused") << true;
    }
    // Both rows take the same steps; they differ in the server's answer and so in whether anything
    // is loaded afterwards.
    void repliesRunOneAtATime()
    {
        QFETCH(bool, refused);
        const QString reply1 = kComments + u"/1/reply"_s;
        inboxRoutes(*server);
        // Held in both rows, so the second reply below is tried while the first is still running.
        server->on(POST, reply1, test::ScriptedReply::json(refused ? test::failure("Token expired") : test::envelope(Json::object()),
                                                           refused ? 400 : 200).held());
        start();
        SocialCommentsArea *comments = inbox_->comments();
        inbox_->setTab(Tab::comments);
        QTRY_COMPARE(comments->comments().size(), 4);
        QVERIFY(taken->waitForIdle());
        // A blank reply ends at once without a refusal, as a blank message does.
        QVERIFY(test::await(comments->reply(1, u"  "_s)).ok());
        QCOMPARE(taken->sent(POST, reply1), 0);   // a blank reply would be on its way
        bool shownLoading = false;
        connect(comments, &SocialCommentsArea::changed, this,
                [comments, &shownLoading] { shownLoading = shownLoading || comments->list().isLoadingShown(); });
        auto replying = comments->reply(1, u"  From 120 000 AMD  "_s);
        // The area names the comment being answered, so a view can show progress on that one
        // alone. It is set before the request is answered.
        QCOMPARE(comments->replyingId(), std::optional<qint64>(1));
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(lastBody(POST, reply1), test::j(R"({"message": "From 120 000 AMD"})"));
        // Refused silently while comment 1 is being answered: no request goes out for comment 4
        // and the text is not kept for later.
        QVERIFY(test::await(comments->reply(4, u"No"_s)).ok());
        QCOMPARE(taken->sent(POST, kComments + u"/4/reply"_s), 0);
        QVERIFY(server->release(POST, reply1));
        QCOMPARE(refusalOf(test::await(std::move(replying))), refused ? std::optional<QString>(u"Token expired"_s) : kTaken);
        // The mark has to go in both rows, or no further reply could be sent.
        QVERIFY(!comments->replyingId());
        // The counters come last: asked for before the reply ends.
        QCOMPARE(count(kComments), refused ? 1 : 2);
        QCOMPARE(taken->sent(GET, kCommentStats), refused ? 1 : 2);
        QVERIFY(!shownLoading);
    }

    // Marking as read changes the comment held in the client instead of loading the list, and only
    // after the server has agreed.
    void markReadChangesTheCommentInPlace()
    {
        inboxRoutes(*server);
        server->onJson(POST, kComments + u"/1/status"_s, test::envelope(Json::object()));
        server->onJson(POST, kComments + u"/4/status"_s, test::failure("Not yours"), 403);
        start();
        SocialCommentsArea *comments = inbox_->comments();
        inbox_->setTab(Tab::comments);
        QTRY_COMPARE(comments->comments().size(), 4);
        QVERIFY(taken->waitForIdle());
        // The first comment is new, so the action is offered; once it is read, the offer goes.
        QVERIFY(comments->comments().first().offersMarkRead());
        QCOMPARE(refusalOf(test::await(comments->markRead(1))), kTaken);
        QCOMPARE(lastBody(POST, kComments + u"/1/status"_s), test::j(R"({"status": "read"})"));
        QCOMPARE(comments->comments().first().status, u"read"_s);
        QVERIFY(!comments->comments().first().offersMarkRead());
        QTRY_COMPARE(count(kCommentStats), 2);
        // The counters were loaded again, since there is one new comment fewer, but the comments
        // were not.
        QCOMPARE(count(kComments), 1);
        QCOMPARE(refusalOf(test::await(comments->markRead(4))), std::optional<QString>(u"Not yours"_s));
        // Comment 4 is the last one; after the refusal it still has the status it was loaded with.
        QCOMPARE(comments->comments().last().status, u"hidden"_s);
    }

    void syncPostsAndReadsTheResult_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("posts");
        QTest::addColumn<qint64>("replied");
        QTest::newRow("counts") << QByteArray(R"({"success": true, "data": {"posts_scanned": 7, "comments_created": 3, "comments_updated": 1, "replies_matched": 2}})")
                                << qint64(7) << qint64(2);
        // A success without counts is still a success and reads as zeros; the same goes for data
        // of the wrong kind, here a list.
        QTest::newRow("no data: zeros") << QByteArray(R"({"success": true})") << qint64(0) << qint64(0);
        QTest::newRow("data no object: zeros") << QByteArray(R"({"success": true, "data": [7]})") << qint64(0) << qint64(0);
    }
    void syncPostsAndReadsTheResult()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, posts);
        QFETCH(qint64, replied);
        inboxRoutes(*server);
        // The path names the account's id and its platform.
        server->onJson(POST, kAccounts + u"/1/facebook/sync-comments"_s, test::j(reply));
        start();
        SocialCommentsArea *comments = inbox_->comments();
        const std::optional<SocialAccount> target = inbox_->syncTarget();
        // No account was chosen, so a target here means that the fixture's accounts leave just one
        // to pick.
        QVERIFY(target);
        QVERIFY(taken->waitForIdle());
        auto syncing = comments->sync(*target);
        // Set before the reply, so a view can block a second sync at once.
        QVERIFY(comments->isSyncing());
        const auto done = test::await(std::move(syncing));
        QVERIFY2(done.ok(), qPrintable(done.failure()));
        // Two layers are checked: done.ok() says that nothing was thrown, the inner ok() that the
        // server did not refuse.
        QVERIFY(done.value->ok());
        QCOMPARE(done.value->value.postsScanned, posts);
        QCOMPARE(done.value->value.repliesMatched, replied);
        QCOMPARE(lastBody(POST, kAccounts + u"/1/facebook/sync-comments"_s), test::j(R"({"posts_limit": 25, "comments_limit": 50})"));
        // The tab was never opened, so this one load of the comments comes from the sync itself.
        // The counters had their first load at the start and the second here.
        QCOMPARE(count(kComments), 1);
        QCOMPARE(taken->sent(GET, kCommentStats), 2);
        QVERIFY(!comments->isSyncing());
    }

    void commentLinkPostsThenReloadsQuietly()
    {
        inboxRoutes(*server);
        server->onJson(POST, kComments + u"/1/link-contact"_s, test::envelope(Json::object()));
        start();
        SocialCommentsArea *comments = inbox_->comments();
        inbox_->setTab(Tab::comments);
        QTRY_COMPARE(comments->comments().size(), 4);
        QVERIFY(taken->waitForIdle());
        // Set after the first visit has loaded, so the reload that follows the link is the one
        // held.
        server->on(GET, kComments, rowsReply(test::j(kCommentRows)).held());
        auto linking = comments->linkContact(1, 55);
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(lastBody(POST, kComments + u"/1/link-contact"_s), test::j(R"({"contact_id": 55})"));
        // While the reload runs, the four comments stay and no load is shown.
        QVERIFY(!comments->list().isLoadingShown());
        QCOMPARE(comments->comments().size(), 4);
        QVERIFY(server->release(GET, kComments));
        QCOMPARE(refusalOf(test::await(std::move(linking))), kTaken);
        QCOMPARE(count(kComments), 2);
    }

    // ---- The models' readers --------------------------------------------------------------------

    void displayNames_data()
    {
        QTest::addColumn<QByteArray>("conversation");
        QTest::addColumn<QString>("name");
        // A contact id of 0 means not linked, so the contact's name is passed over although it is
        // there.
        QTest::newRow("not linked: sender") << QByteArray(R"({"contact_id": 0, "sender_name": "Ani", "contact_first_name": "Gor"})") << u"Ani"_s;
        QTest::newRow("linked: contact") << QByteArray(R"({"contact_id": 4, "sender_name": "Ani", "contact_first_name": "Gor", "contact_last_name": "S"})") << u"Gor S"_s;
        // A link without a contact name falls back to the sender rather than showing a dash.
        QTest::newRow("linked, no contact name") << QByteArray(R"({"contact_id": 4, "sender_name": "Ani"})") << u"Ani"_s;
        // Without a link the contact's name still serves when the sender's key is missing.
        QTest::newRow("no sender key: contact") << QByteArray(R"({"contact_id": 0, "contact_last_name": "Sargsyan"})") << u"Sargsyan"_s;
        QTest::newRow("neither") << QByteArray(R"({"contact_id": 0})") << u"—"_s;
        // An empty sender name is a value, unlike a missing key: it is used as it is and the
        // contact's name is not tried.
        QTest::newRow("empty sender counts") << QByteArray(R"({"sender_name": "", "contact_first_name": "Gor"})") << QString();
    }
    void displayNames()
    {
        QFETCH(QByteArray, conversation);
        QFETCH(QString, name);
        QCOMPARE(SocialConversation::fromJson(test::j(conversation)).displayName(), name);
    }

    void avatarAddresses_data()
    {
        QTest::addColumn<QByteArray>("conversation");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("picture");   // the address is the server's
        QTest::newRow("sender's") << QByteArray(R"({"sender_avatar_url": "/u/a.png", "contact_avatar_url": "/u/c.png"})") << u"/u/a.png"_s << true;
        // The same distinction for pictures: an empty sender address counts as "no picture" and
        // hides the contact's, while a missing or null one lets the contact's through.
        QTest::newRow("empty sender hides contact's") << QByteArray(R"({"sender_avatar_url": "", "contact_avatar_url": "/u/c.png"})") << QString() << false;
        // The address is written as two literals, which the compiler joins into one.
        QTest::newRow("missing sender: contact's") << QByteArray("{\"contact_avatar_url\": \"https:/" "/cdn.am/c.png\"}") << u"https:/" "/cdn.am/c.png"_s << true;
        QTest::newRow("null sender: contact's") << QByteArray(R"({"sender_avatar_url": null, "contact_avatar_url": "/c.png"})") << u"/c.png"_s << true;
    }
    void avatarAddresses()
    {
        QFETCH(QByteArray, conversation);
        QFETCH(QString, address);
        QFETCH(bool, picture);
        QCOMPARE(SocialConversation::fromJson(test::j(conversation)).avatarAddress, address);
        // With true, the server's own relative addresses are accepted as well as full ones; an
        // empty address gives no picture.
        QCOMPARE(social_inbox::pictureUrl(address, true).has_value(), picture);
    }

    // With false, http and https addresses pass, and other schemes and blank text give nothing. So
    // an address that came with the data cannot make the client open a local file.
    void picturesAsTheyAreOnlyOverHttp()
    {
        QVERIFY(social_inbox::pictureUrl(u"https:/" "/cdn.am/a.png"_s, false));
        QVERIFY(social_inbox::pictureUrl(u"http:/" "/cdn.am/a.png"_s, false));
        QVERIFY(!social_inbox::pictureUrl(u"ftp:/" "/cdn.am/a.png"_s, false));
        QVERIFY(!social_inbox::pictureUrl(u"file:/" "/etc/passwd"_s, false));
        QVERIFY(!social_inbox::pictureUrl(u"  "_s, false));
    }

    // Finds the account a comment sync runs for: it has to be a Facebook one, and there must be no
    // doubt which.
    void syncTargets_data()
    {
        QTest::addColumn<QByteArray>("accounts");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("target");
        const QByteArray two = R"([{"id": 1, "platform": "facebook"}, {"id": 2, "platform": "facebook"},
                                   {"id": 3, "platform": "telegram"}])";
        QTest::newRow("no Facebook") << QByteArray(R"([{"id": 3, "platform": "telegram"}])") << QString() << QString();
        // A single Facebook account needs no choice, whatever other platforms are there.
        QTest::newRow("one Facebook") << QByteArray(R"([{"id": 1, "platform": "facebook"}, {"id": 3, "platform": "telegram"}])") << QString() << u"1"_s;
        // With two of them and none chosen the result is empty, not the first of the list.
        QTest::newRow("two, none chosen") << two << QString() << QString();
        QTest::newRow("two, one chosen") << two << u"2"_s << u"2"_s;
        // A chosen account of another platform gives none; the Facebook accounts are not tried in
        // its place.
        QTest::newRow("chosen not Facebook") << two << u"3"_s << QString();
    }
    void syncTargets()
    {
        QFETCH(QByteArray, accounts);
        QFETCH(QString, chosen);
        QFETCH(QString, target);
        QList<SocialAccount> rows;
        for (const Json &row : test::j(accounts))
            rows.append(SocialAccount::fromJson(row));
        const auto found = socialSyncTarget(rows, chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
        // No target is turned into an empty string, so the table can hold both outcomes in one
        // text column.
        QCOMPARE(found ? QString::number(found->id) : QString(), target);
    }

    // What a comment reads as when the server leaves things out.
    void commentsReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("post");
        QTest::addColumn<bool>("dated");
        // A comment with no fields at all still reads: status "new", dashes for the author and the
        // post, and no date.
        QTest::newRow("nothing") << QByteArray("{}") << u"new"_s << u"—"_s << u"—"_s << u"—"_s << false;
        // An empty author is kept as empty, while the initial becomes "?" so that there is
        // something to draw. The numeric post id 5 is read as the text "5".
        QTest::newRow("empty author") << QByteArray(R"({"author_name": "", "status": "read", "post_id": 5})")
                                      << u"read"_s << QString() << u"?"_s << u"5"_s << false;
        // The platform's time is taken first: "x" could not be read as a date, so being dated
        // proves which of the two was used. The initial is put in upper case.
        QTest::newRow("platform time first") << QByteArray(R"({"author_name": "ani", "platform_timestamp": "2026-12-14T08:00:00Z", "created_at": "x"})")
                                             << u"new"_s << u"ani"_s << u"A"_s << u"—"_s << true;
        // A platform time that cannot be read falls back to created_at. The emoji takes two UTF-16
        // units, and the initial must hold both; cutting at one QChar would leave half a
        // character.
        QTest::newRow("bad platform time: created") << QByteArray(R"({"author_name": "😀 x", "platform_timestamp": "soon", "created_at": "2026-12-14T08:00:00Z"})")
                                                    << u"new"_s << u"😀 x"_s << u"😀"_s << u"—"_s << true;
    }
    void commentsReadLeniently()
    {
        QFETCH(QByteArray, comment);
        QFETCH(QString, status);
        QFETCH(QString, author);
        QFETCH(QString, initial);
        QFETCH(QString, post);
        QFETCH(bool, dated);
        const SocialComment read = SocialComment::fromJson(test::j(comment));
        QCOMPARE(read.status, status);
        QCOMPARE(read.shownAuthor(), author);
        QCOMPARE(read.authorInitial(), initial);
        QCOMPARE(read.postId, post);
        // Checks just whether a time was found, not which one; the rows are made so that this is
        // enough to tell the source.
        QCOMPARE(read.at.has_value(), dated);
    }
};

// As the test class is declared in this source file, its moc output is included right after.
KELO_TEST_MAIN(TestSocialInboxArea)
#include "test_social_inbox_area.moc"
