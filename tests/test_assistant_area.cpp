// The assistant's area object without a window: a message in one or two
// rounds (never a third), a reply for a conversation that was left, the
// stored conversations (the latest reply winning), a stored conversation
// opened, a change batch applied, and a report's refusal.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/assistant/assistant_area.h"
#include "i18n/i18n.h"

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kMessage = u"/api/chat/message"_s;
const QString kSessions = u"/api/chat/sessions"_s;
const QString kExecute = u"/api/chat/execute-batch"_s;
const QString kReport = u"/api/chat/report"_s;

// Joins the roles in order with spaces, so one comparison checks both the length and the order of
// a history. An empty history gives an empty string.
QString rolesOf(const Json &history)
{
    QStringList roles;
    for (const Json &entry : history)
        roles << QString::fromStdString(entry.value("role", std::string()));
    return roles.join(u' ');
}

// Copies the ids in list order, so a result kept by the caller does not change when the area's
// list does.
QStringList uuidsOf(const QList<ChatSessionRow> &sessions)
{
    QStringList out;
    for (const ChatSessionRow &session : sessions)
        out << session.uuid;
    return out;
}

Json sessionsReply(const char *uuid)
{
    Json session = Json::object();
    session["session_uuid"] = uuid;
    Json reply = test::j(R"({"success": true})");
    reply["sessions"] = Json::array({session});
    return reply;
}

} // namespace

// QObject has to be the first base for moc. The server and the reply tracker used in the cases
// come from the fixture, which is set up and torn down around each case.
class TestAssistantArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"manager"_s, {}));
        // Signing in makes requests of its own. Dropping them lets the cases count only what the
        // area sends.
        server->clearRequests();
    }

    void cleanup() { endClient(); }

    void aSecondRoundAtMostAndTheSessionTaken()
    {
        // This one reply answers both rounds. It always asks for more and never has a text, so
        // only the area's own limit can end the exchange.
        server->onJson(POST, kMessage, test::j(R"({"success": true, "session_uuid": "s-9", "needs": []})"));
        AssistantArea area;
        area.addToHistory(u"user"_s, u"Summarise"_s);
        const test::Outcome<std::optional<AssistantReply>> reply = test::await(area.send(u"Summarise"_s, Json::array()));
        QVERIFY(reply.ok());
        QVERIFY(*reply.value);
        QVERIFY(taken->waitForIdle());
        const QList<test::RecordedRequest> sent = server->requestsTo(POST, kMessage);
        QCOMPARE(sent.size(), 2);   // a second round that still needs something is the last
        QVERIFY(!sent[0].json->contains("round"));
        // The second request carries the round number and the conversation id learned from the
        // first reply; the first has no round field at all.
        QCOMPARE((*sent[1].json)["round"], Json(2));
        QCOMPARE((*sent[1].json)["session_uuid"], Json("s-9"));
        // The single entry is the one added by hand above: send() does not put the question into
        // the history before sending it.
        QCOMPARE(rolesOf((*sent[0].json)["history"]), u"user"_s);
        QCOMPARE(area.sessionUuid().value_or(QString()), u"s-9"_s);
        QCOMPARE((*reply.value)->text, QString());
    }

    void theReplyOfALeftConversationIsDropped()
    {
        server->on(POST, kMessage, test::ScriptedReply::json(test::j(R"({"success": true, "session_uuid": "late",
            "reply": "Late"})")).held());
        AssistantArea area;
        std::optional<test::Outcome<std::optional<AssistantReply>>> outcome;
        // The task is started but not awaited yet, so that the conversation can be left while the
        // reply is held back.
        QCoro::Task<std::optional<AssistantReply>> sending = area.send(u"Question"_s, Json::array());
        QVERIFY(server->waitForHeld(1));
        area.startConversation();
        QVERIFY(server->release(POST, kMessage));
        outcome = test::await(std::move(sending));
        QVERIFY(outcome->ok());
        // Being dropped is not an error: the call succeeds with an empty optional. The id "late"
        // must not be taken either, or the next message would continue the conversation that was
        // left.
        QVERIFY(!*outcome->value);
        QVERIFY(!area.sessionUuid());
        QCOMPARE(rolesOf(area.history()), QString());
    }

    // Of two loads of the stored conversations only the newer shows: checked at every change.
    void onlyTheNewestSessionsApply()
    {
        // The replies are used in the order they are scripted, "old" for the first load and "new"
        // for the second.
        server->on(GET, kSessions, test::ScriptedReply::json(sessionsReply("old")).held());
        server->on(GET, kSessions, test::ScriptedReply::json(sessionsReply("new")).held());
        AssistantArea area;
        QList<QStringList> seen;
        connect(&area, &AssistantArea::sessionsChanged, this, [&seen, &area] { seen.append(uuidsOf(area.sessions())); });
        area.loadSessions();
        QVERIFY(area.sessionsLoading());
        area.loadSessions();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kSessions));
        QVERIFY(taken->waitFor(GET, kSessions, 1));
        // The outdated reply has arrived and been ignored. The area still counts as loading,
        // because the newer request is open.
        QVERIFY(area.sessions().isEmpty());
        QVERIFY(area.sessionsLoading());
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kSessions));
        QTRY_VERIFY(!area.sessionsLoading());
        QCOMPARE(uuidsOf(area.sessions()), QStringList{u"new"_s});
        for (const QStringList &uuids : std::as_const(seen))
            QVERIFY2(!uuids.contains(u"old"_s), qPrintable(uuids.join(u',')));
    }

    // One entry that is no object fails the whole list; the area does not show the readable rest
    // of such a reply.
    void storedConversationsThatCannotBeReadFail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::newRow("refused") << 500 << test::failure("down");
        QTest::newRow("a session that is no object") << 200 << test::j(R"({"success": true, "sessions": [5]})");
    }
    void storedConversationsThatCannotBeReadFail()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        server->onJson(GET, kSessions, reply, status);
        AssistantArea area;
        area.loadSessions();
        // loadSessions() returns before the reply is in, so the end is polled for. The failure
        // flag is only read after that.
        QTRY_VERIFY(!area.sessionsLoading());
        QVERIFY(area.sessionsFailed());
        QVERIFY(area.sessions().isEmpty());
    }

    void aStoredConversationContinues()
    {
        // The marker for executed actions is cut from the end of a text, so "A [Executed actions:
        // x]" becomes "A". A message that consists of nothing else is left out, which turns three
        // messages into two.
        server->onJson(GET, kSessions + u"/a-1/messages"_s, test::j(R"({"success": true, "messages": [
            {"role": "user", "message": "Q"}, {"role": "model", "message": "A [Executed actions: x]"},
            {"role": "model", "message": "[Executed actions]"}]})"));
        AssistantArea area;
        area.addToHistory(u"user"_s, u"Before"_s);
        const auto stored = test::await(area.openSession(u"a-1"_s));
        QVERIFY(stored.ok());
        // Three layers are checked in turn: the call ended without an exception, the optional
        // holds a result, and that result was readable.
        QVERIFY(*stored.value);
        QVERIFY((*stored.value)->ok());
        QCOMPARE((*stored.value)->value.size(), 2);
        QCOMPARE((*stored.value)->value.last().text, u"A"_s);
        QCOMPARE(area.sessionUuid().value_or(QString()), u"a-1"_s);
        // The stored conversation replaces the history. Had the entry "Before" been kept, this
        // would read "user user model".
        QCOMPARE(rolesOf(area.history()), u"user model"_s);
    }

    void anAppliedBatchNamesItsItems()
    {
        server->onJson(POST, kExecute, test::j(R"({"success": true, "results": [
            {"index": 0, "status": "success"}, {"index": 2, "status": "success", "description": "Kept"}]})"));
        AssistantArea area;
        // Supplies descriptions for results that have none: index 0 gets "Customer: Anna" from
        // here, while index 2 keeps the server's "Kept" over "Payment".
        const Json items = test::j(R"([{"index": 0, "description": "Customer: Anna"}, {"index": 2, "description": "Payment"}])");
        const auto applied = test::await(area.applyBatch(Json("b-1"), Json::array({0, 2}), Json::object(), items));
        QVERIFY(applied.ok());
        QVERIFY(applied.value->ok());
        QStringList results;
        for (const ChangeBatchResult &result : applied.value->value)
            results.append(QString::number(result.index) + u' ' + result.status + u' ' + result.description);
        QCOMPARE(results, (QStringList{u"0 success Customer: Anna"_s, u"2 success Kept"_s}));
        // No conversation was opened, so the session id is sent as an explicit null rather than
        // being left out.
        QCOMPARE(test::dumped(*server->requestsTo(POST, kExecute).first().json),
                 test::dumped(test::j(R"({"batch_id": "b-1", "selected_indices": [0, 2], "session_uuid": null,
                     "params_overrides": {}})")));
    }

    // A refusal shows the server's own words. A reply that can't be read has none to show and
    // falls back to the translated general message.
    void aBatchThatFailsSaysWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << 409 << test::failure("Already applied") << u"Already applied"_s;
        QTest::newRow("a result that is no object") << 200 << test::j(R"({"success": true, "results": [3]})")
                                                   << i18n::tr("ai.applyError");
    }
    void aBatchThatFailsSaysWhy()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, failure);
        server->onJson(POST, kExecute, reply, status);
        AssistantArea area;
        const auto applied = test::await(area.applyBatch(Json("b-1"), Json::array({0}), Json::object(), Json::array()));
        // In both rows the call itself ends normally; the reason is carried inside the returned
        // result.
        QVERIFY(applied.ok());
        QCOMPARE(applied.value->failure.value_or(QString()), failure);
    }

    void aReportGivesItsRefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("sent") << 200 << test::j(R"({"success": true})") << QString();
        QTest::newRow("refused") << 429 << test::failure("Too many reports") << u"Too many reports"_s;
    }
    // The returned optional is the refusal, so an accepted report gives no text and a refused one
    // gives the server's message.
    void aReportGivesItsRefusal()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, refusal);
        server->onJson(POST, kReport, reply, status);
        AssistantArea area;
        const auto sent = test::await(area.report(u"inaccurate"_s, QString(), u"Revenue rose"_s));
        QVERIFY(sent.ok());
        QCOMPARE(sent.value->value_or(QString()), refusal);
    }
};

KELO_TEST_MAIN(TestAssistantArea)
#include "test_assistant_area.moc"
