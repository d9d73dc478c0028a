// The team chat's area object without a window: paging the open
// conversation back, the newest page laid over older ones, the latest reply
// winning for the list and the messages, the reload rules of live events,
// typing, refusals of changes, and reading the socket's events.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "team_chat_fixtures.h"
#include "test_main.h"

#include "areas/team_chat/team_chat_area.h"
#include "i18n/i18n.h"
#include "models/team_chat.h"
#include "utils/detached.h"

#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::team_chat;

namespace {

// Reducing messages to their ids lets one comparison check count, order and identity together.
QList<qint64> idsOf(const QList<ChatMessage> &messages)
{
    QList<qint64> ids;
    for (const ChatMessage &m : messages)
        ids.append(m.id);
    return ids;
}

// Test events go through ChatEvent::fromSocket instead of being filled in by hand, so the tests
// that feed onEvent depend on the parsing that readsTheSocketsEvents checks.
ChatEvent socketEvent(const char *name, const char *payload)
{
    return ChatEvent::fromSocket(QString::fromLatin1(name), j(payload));
}

// The pauses are short enough to wait out in a test. The poll is far longer than a test runs, so
// it adds nothing to the request counts compared below.
TeamChatTimings quiet()
{
    TeamChatTimings t;
    t.poll = std::chrono::minutes(10);   // no poll unless a test wants one
    // Also the pause that eventsReloadByTheirRules waits past a second time, so raising it slows
    // each of its rows.
    t.listReload = std::chrono::milliseconds(200);
    // Must stay well below the five seconds that QTRY_VERIFY waits by default, or the lapse at the
    // end of typingFollowsTheOthers would time out.
    t.typingExpiry = std::chrono::milliseconds(300);
    return t;
}

} // namespace

// Qt Test runs init before and cleanup after every test function and every data row, so each row
// gets its own store and starts without an area. QObject has to come first among the bases for
// moc.
class TestTeamChatArea : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::shared_ptr<ChatStore> store;
    // Null until a test builds it: some tests count requests or script replies before the area
    // exists.
    std::unique_ptr<TeamChatArea> area;

    // The list loaded (without the socket), conversation `id` open with its newest page in.
    [[nodiscard]] bool openConversation(qint64 id, int messages)
    {
        // The steps report failure through the bool because QVERIFY returns without a value and so
        // cannot be used in here. Callers must wrap the call in QVERIFY to stop at a failed setup.
        area = std::make_unique<TeamChatArea>(nullptr, quiet());
        if (!test::await(area->loadConversations()).ok())
            return false;
        const auto row = std::find_if(area->conversations().cbegin(), area->conversations().cend(),
                                      [id](const ChatConversation &c) { return c.id == id; });
        if (row == area->conversations().cend())
            return false;
        // select returns before the messages are in, hence the wait on their number. The number
        // must match exactly: a conversation with another count times out and gives false.
        area->select(*row);
        return QTest::qWaitFor([&] { return area->messages().size() == messages; });
    }

    // Requests come in the order they were recorded, so the size serves as a load counter and
    // at(1) is the second load.
    QList<test::RecordedRequest> gets(const QString &path) const { return requests(GET, path); }

private Q_SLOTS:
    void init()
    {
        startClient();
        store = std::make_shared<ChatStore>();
        // The lambda holds its own shared pointer to the store, so the server can answer as long
        // as it keeps the fallback. Tests change the same store later, by adding messages or
        // refusals, and the next answer shows it.
        server->setFallback([store = store](const test::RecordedRequest &r) { return store->answer(r); });
        QVERIFY(signIn(u"manager"_s));
    }

    void cleanup()
    {
        // The area goes before the client is ended, so it never outlives the client that init
        // started.
        area.reset();
        endClient();
    }

    void constructionLoadsNothing()
    {
        // Requests still running from the sign-in would otherwise land after the count was taken
        // and look like the area's own.
        QVERIFY(taken->waitForIdle());
        const qsizetype before = server->requests().size();
        area = std::make_unique<TeamChatArea>(nullptr, quiet());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requests().size(), before);
    }

    // Conversation 3 holds ids 1 to 120 and a page is 50, so the pages are 71 to 120, 21 to 70 and
    // the short one, 1 to 20.
    void pagesBackToTheFirstMessage()
    {
        QVERIFY(openConversation(3, TeamChatArea::kPageSize));
        QCOMPARE(idsOf(area->messages()).constFirst(), 71);
        QVERIFY(area->hasMore());
        QVERIFY(test::await(area->loadOlder()).ok());
        // The cursor is the oldest id loaded so far and is itself excluded: asking before 71
        // brings 70 down to 21, with no message twice.
        QCOMPARE(gets(kMessages3).at(1).queryValue(u"before_id"_s), u"71"_s);
        QCOMPARE(area->messages().size(), 100);
        QCOMPARE(idsOf(area->messages()).constFirst(), 21);
        // The second page was full, which cannot tell whether anything lies before it, so more is
        // still assumed.
        QVERIFY(area->hasMore());
        // A short page is the last one.
        QVERIFY(test::await(area->loadOlder()).ok());
        QCOMPARE(area->messages().size(), 120);
        QCOMPARE(idsOf(area->messages()).constFirst(), 1);
        QVERIFY(!area->hasMore());
        // With nothing more to fetch, loadOlder still finishes normally but sends no request: the
        // count stays at three after four loads.
        QVERIFY(test::await(area->loadOlder()).ok());
        QCOMPARE(gets(kMessages3).size(), 3);
        // Every loaded message is found by id, in order.
        QCOMPARE(area->findMessage(42)->id, 42);
        // 121 is one past the newest id, so the lookup must come back empty and not with a
        // neighbour.
        QVERIFY(!area->findMessage(121));
    }

    void aSilentReloadKeepsOlderPages()
    {
        // Ids 21 to 120 are loaded before the event. The newest page then covers 72 to 121, and
        // laying it over them gives 21 to 121, which is 101 messages. Replacing the list instead
        // would leave 50.
        QVERIFY(openConversation(3, 50));
        QVERIFY(test::await(area->loadOlder()).ok());
        QCOMPARE(area->messages().size(), 100);
        store->messages[3].append(ChatStore::message(121, 8, u"Fresh"_s));
        // Attached only after the older page is in, so that it counts the reload's signals alone.
        QSignalSpy changes(area.get(), &TeamChatArea::messagesChanged);
        area->onEvent(socketEvent("message:new", R"({"conversation_id": 3})"));
        QTRY_COMPARE(area->messages().size(), 101);
        QCOMPARE(area->messages().constFirst().id, 21);
        QCOMPARE(area->messages().constLast().id, 121);
        QCOMPARE(area->messages().constLast().text(), u"Fresh"_s);
        // Ids 1 to 20 are still not loaded, so the reload must not reset what paging back had
        // found out.
        QVERIFY(area->hasMore());
        // The whole merge is announced once, as newer messages, not once per message or as a
        // change of another kind.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.constFirst().constFirst().value<TeamChatArea::MessagesChange>(),
                 TeamChatArea::MessagesChange::newer);
    }

    // A message event reloads the open conversation only when it is that
    // conversation's; every message and list event reloads the list once a
    // burst has passed; presence changes the user in place.
    void eventsReloadByTheirRules_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<qint64>("conversation");
        QTest::addColumn<bool>("messages");
        QTest::newRow("a message of the open one") << QByteArray("message:reaction") << qint64(3) << true;
        QTest::newRow("a message of another") << QByteArray("message:new") << qint64(4) << false;
        QTest::newRow("a changed conversation") << QByteArray("conversation:bump") << qint64(3) << false;
        QTest::newRow("a member left") << QByteArray("member:left") << qint64(3) << false;
    }

    void eventsReloadByTheirRules()
    {
        QFETCH(QByteArray, name);
        QFETCH(qint64, conversation);
        QFETCH(bool, messages);
        QVERIFY(openConversation(3, 50));
        QVERIFY(taken->waitForIdle());
        // Three events in a row add two message loads, not three: the first event starts one, and
        // the second and third share the one that follows it.
        const qsizetype messageLoads = gets(kMessages3).size();
        const qsizetype lists = gets(kConversations).size();
        const QByteArray payload = R"({"conversation_id": )" + QByteArray::number(conversation) + "}";
        // The three events arrive without a turn of the event loop between them, which makes them
        // one burst for the list's pause.
        for (int i = 0; i < 3; ++i)
            area->onEvent(socketEvent(name.constData(), payload.constData()));
        // Nothing has run since the events, so a list request counted here could only have been
        // sent straight from onEvent.
        QCOMPARE(taken->sent(GET, kConversations), int(lists));   // not at once: after a pause
        QTRY_COMPARE(gets(kConversations).size(), lists + 1);
        // Once: another pause brings no second reload.
        test::waitPast(quiet().listReload);
        QCOMPARE(gets(kConversations).size(), lists + 1);
        // The open conversation: the load that runs, then the newest of those asked meanwhile.
        QTRY_COMPARE(gets(kMessages3).size(), messageLoads + (messages ? 2 : 0));
    }

    void presenceChangesTheUserInPlace()
    {
        QVERIFY(openConversation(3, 50));
        QVERIFY(test::await(area->loadUsers()).ok());
        QCOMPARE(area->users().at(1).presence, u"online"_s);
        area->onEvent(socketEvent("presence", R"({"user_id": 8, "status": "away"})"));
        // Checked without waiting: onEvent changes the entry before it returns. The user at index
        // 0 must stay as it was.
        QCOMPARE(area->users().at(1).presence, u"away"_s);
        QCOMPARE(area->users().at(0).presence, u"online"_s);
    }

    // A list reply that a newer load overtook is never shown.
    void onlyTheLatestListApplies()
    {
        int asked = 0;
        // Each reply carries its request's number as id and name, so the list shown tells which
        // reply it came from.
        server->respond(GET, kConversations, [&asked](const test::RecordedRequest &) {
            ++asked;
            Json row = Json::object();
            row["id"] = asked;
            row["name"] = "List " + std::to_string(asked);
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(test::arrayOf({row})));
            // Only the first reply is held back, which keeps the first load unfinished while the
            // second is asked for.
            return asked == 1 ? reply.held() : reply;
        });
        area = std::make_unique<TeamChatArea>(nullptr, quiet());
        QStringList shown;   // what the views were shown, at every change
        connect(area.get(), &TeamChatArea::changed, this, [this, &shown] {
            shown.append(area->conversations().isEmpty() ? u"none"_s : area->conversations().constFirst().shownName());
        });
        // Awaiting here would not end, because the reply is held until the release below.
        utils::detached(area->loadConversations(true), "the first list");
        // The first request must have reached the server before the second load is asked for, or
        // the numbering would not match the order of the calls.
        QVERIFY(server->waitForHeld(1));
        utils::detached(area->loadConversations(true), "the second list");
        QVERIFY(server->release(GET, kConversations));
        QTRY_COMPARE(asked, 2);
        QTRY_COMPARE(area->conversations().size(), 1);
        QCOMPARE(area->conversations().constFirst().shownName(), u"List 2"_s);
        // Exactly one change is expected, with the second list. A flash of "List 1" or of an empty
        // list would add an entry.
        QCOMPARE(shown, QStringList{u"List 2"_s});
    }

    // The messages of a conversation left before they came are never shown.
    void messagesOfAConversationLeftAreDropped()
    {
        area = std::make_unique<TeamChatArea>(nullptr, quiet());
        QVERIFY(test::await(area->loadConversations()).ok());
        // Overrides the store for this path alone, so conversation 4 is still answered at once
        // while the messages of 3 wait.
        server->on(GET, kMessages3, test::ScriptedReply::json(test::envelope(test::arrayOf(store->messages[3]))).held());
        QList<QList<qint64>> shown;
        connect(area.get(), &TeamChatArea::messagesChanged, this, [this, &shown] { shown.append(idsOf(area->messages())); });
        area->select(area->conversations().at(0));
        QVERIFY(server->waitForHeld(1));
        // Leaves conversation 3 while its request is still open, so the release below delivers a
        // reply for a conversation no longer selected.
        area->select(area->conversations().at(1));
        QVERIFY(server->release(GET, kMessages3));
        QTRY_COMPARE(area->messages().size(), 1);
        // Gives the late reply time to arrive, since checking earlier could pass before it had a
        // chance to do harm.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(area->selectedId(), 4);
        QCOMPARE(idsOf(area->messages()), QList<qint64>{1001});
        // Cleared on each choice, then only the second conversation's messages.
        QCOMPARE(shown, (QList<QList<qint64>>{{}, {}, {1001}}));
    }

    void aFailedListShowsItsTextOnlyWhenAskedAloud_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("asked aloud") << false;
        QTest::newRow("silent") << true;
    }

    void aFailedListShowsItsTextOnlyWhenAskedAloud()
    {
        QFETCH(bool, silent);
        // A refusal is written as method, space and path, the same form as the rows of
        // changesEndWithTheRefusal.
        store->refused << GET + u' ' + kConversations;
        area = std::make_unique<TeamChatArea>(nullptr, quiet());
        // The task itself ends well even when the server refuses; the refusal is found in error().
        QVERIFY(test::await(area->loadConversations(silent)).ok());
        QVERIFY(!area->isLoadingConversations());
        QCOMPARE(area->error().value_or(QString()), silent ? QString() : u"Refused"_s);
    }

    // Each change ends with the server's text when refused, and then reads nothing again.
    void changesEndWithTheRefusal_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("change");
        QTest::newRow("send") << u"POST /api/company/team-chat/conversations/3/messages"_s << 0;
        QTest::newRow("edit") << u"PUT /api/company/team-chat/messages/120"_s << 1;
        QTest::newRow("react") << u"POST /api/company/team-chat/messages/120/react"_s << 2;
        QTest::newRow("delete") << u"DELETE /api/company/team-chat/messages/120"_s << 3;
        QTest::newRow("a direct conversation") << u"POST /api/company/team-chat/conversations"_s << 4;
    }

    void changesEndWithTheRefusal()
    {
        QFETCH(QString, refused);
        QFETCH(int, change);
        QVERIFY(openConversation(3, 50));
        QVERIFY(taken->waitForIdle());
        // Added only after the conversation is open, so the setup requests are answered normally.
        store->refused << refused;
        const qsizetype messageLoads = gets(kMessages3).size();
        const qsizetype lists = gets(kConversations).size();
        ChatDraft draft;
        draft.text = u"Hi"_s;
        // A message id here makes send edit that message with PUT, while 0 posts a new one, so
        // changes 0 and 1 share one call.
        draft.editing = change == 1 ? 120 : 0;
        bool tookIt = false;
        const auto took = [&tookIt] { tookIt = true; };
        // Only the chosen branch is evaluated, so each row sends a single change.
        QCoro::Task<std::optional<QString>> call = change <= 1   ? area->send(draft, took)
                                                   : change == 2 ? area->react(120, u"👍"_s)
                                                   : change == 3 ? area->removeMessage(120)
                                                                 : area->createDm(8);
        const test::Outcome<std::optional<QString>> done = test::await(std::move(call));
        QVERIFY(done.ok());
        // Two layers: the outcome says whether the task finished, and the optional inside holds
        // the server's text, or nothing on success.
        QCOMPARE(done.value->value_or(QString()), u"Refused"_s);
        // The callback must not run for a refused draft; a caller that relies on it still has the
        // text.
        QVERIFY(!tookIt);
        // Lets a reload started by mistake reach the server before the counts are compared.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(gets(kMessages3).size(), messageLoads);
        QCOMPARE(gets(kConversations).size(), lists);
        QCOMPARE(area->selectedId(), 3);
    }

    void aSentMessageIsReadBackWithTheList()
    {
        QVERIFY(openConversation(3, 50));
        QVERIFY(taken->waitForIdle());
        ChatDraft draft;
        draft.text = u"Hi"_s;
        draft.replyToId = 119;
        draft.contacts = {ChatContact::fromJson(j(R"({"id": 31})"))};
        draft.files = {UploadedFile::fromJson(j(R"({"name": "a.pdf", "kind": "file", "size": 3})"))};
        const test::Outcome<std::optional<QString>> done = test::await(area->send(draft));
        QVERIFY(done.ok());
        QVERIFY(!*done.value);
        const QString posted = kMessages3;
        // The whole body is compared as text: files go as objects with their details, contacts as
        // bare ids, and both lists sit beside the reply's id.
        QCOMPARE(test::dumped(*requests(POST, posted).constFirst().json),
                 uR"({"body":"Hi","reply_to_id":119,"attachments":[{"name":"a.pdf","kind":"file","size":3}],"contact_ids":[31]})"_s);
        // Two loads each: one from opening the conversation, one after the send.
        QTRY_COMPARE(gets(kMessages3).size(), 2);
        QTRY_COMPARE(taken->sent(GET, kConversations), 2);
    }

    void typingFollowsTheOthers()
    {
        QVERIFY(openConversation(3, 50));
        QVERIFY(!area->typingText());
        area->onEvent(socketEvent("typing", R"({"conversation_id": 3, "user_id": 8, "first_name": "Bob", "is_typing": true})"));
        area->onEvent(socketEvent("typing", R"({"conversation_id": 3, "user_id": 9, "first_name": "Cid", "is_typing": true})"));
        area->onEvent(socketEvent("typing", R"({"conversation_id": 4, "user_id": 5, "first_name": "Dan", "is_typing": true})"));
        area->onEvent(socketEvent("typing", R"({"conversation_id": 3, "user_id": 7, "first_name": "Ann", "is_typing": true})"));
        // Dan is missing because he types in conversation 4. Ann, user 7, types in conversation 3
        // but is left out as well.
        QCOMPARE(area->typingText().value_or(QString()), u"Bob, Cid "_s + i18n::tr("chat.isTyping"));
        // The stop event carries no name, so the entry has to be found by user id.
        area->onEvent(socketEvent("typing", R"({"conversation_id": 3, "user_id": 8, "is_typing": false})"));
        QCOMPARE(area->typingText().value_or(QString()), u"Cid "_s + i18n::tr("chat.isTyping"));
        // The entries lapse when no typing event came for a while.
        QTRY_VERIFY(!area->typingText());
    }

    void readsTheSocketsEvents_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("typing");
        // Kinds travel through the data table as plain ints, so the enum needs no registration as
        // a metatype.
        const int message = int(ChatEvent::Kind::message);
        QTest::newRow("new") << QByteArray("message:new") << QByteArray("{}") << message << false;
        QTest::newRow("read") << QByteArray("message:read") << QByteArray("{}") << message << false;
        QTest::newRow("created") << QByteArray("conversation:created") << QByteArray("{}")
                                 << int(ChatEvent::Kind::created) << false;
        QTest::newRow("left") << QByteArray("conversation:left") << QByteArray("{}")
                              << int(ChatEvent::Kind::listChanged) << false;
        QTest::newRow("typing") << QByteArray("typing") << QByteArray(R"({"is_typing": true})")
                                << int(ChatEvent::Kind::typing) << true;
        // Only a JSON boolean counts: the text "true" gives false, though the event keeps its
        // typing kind.
        QTest::newRow("typing as text is no typing") << QByteArray("typing") << QByteArray(R"({"is_typing": "true"})")
                                                     << int(ChatEvent::Kind::typing) << false;
        // The "message:" prefix alone is not enough, so an unlisted name must not pass for a
        // message and trigger reloads.
        QTest::newRow("unknown") << QByteArray("message:pinned") << QByteArray("{}") << int(ChatEvent::Kind::other)
                                 << false;
    }

    void readsTheSocketsEvents()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, payload);
        QFETCH(int, kind);
        QFETCH(bool, typing);
        const ChatEvent e = socketEvent(name.constData(), payload.constData());
        QCOMPARE(int(e.kind), kind);
        QCOMPARE(e.isTyping, typing);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in this .cpp and not
// in a header.
KELO_TEST_MAIN(TestTeamChatArea)
#include "test_team_chat_area.moc"
