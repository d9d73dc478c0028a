// The session's area pieces without a window: the team-chat unread counter
// (which socket events read it again and when, a failed read, the latest read
// winning, the message to show) and the sign-up and password-reset requests.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/session/sign_in_requests.h"
#include "areas/session/team_chat_badge_area.h"

#include <QElapsedTimer>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kUnread = u"/api"_s + TeamChatBadgeArea::unreadPath();
constexpr qint64 kMe = 7;

Json unreadReply(int total)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["total"] = total;
    return reply;
}

Json object(const QByteArray &text) { return test::j(text); }

SignUpInput signUp()
{
    return {u"Ani"_s, u"Petrosyan"_s, u"ani@kelo.am"_s, u"Ararat LLC"_s, u"secret 1"_s, u"+37491000001"_s};
}

} // namespace

Q_DECLARE_METATYPE(std::optional<TeamChatNotice>)

class TestSessionArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<TeamChatBadgeArea> badge_;

    int unreadRequests() const { return int(server->requestsTo(GET, kUnread).size()); }

    // A counter whose first read (4) is in.
    void started(const test::ScriptedReply &next)
    {
        server->onJson(GET, kUnread, unreadReply(4));
        server->on(GET, kUnread, next);
        badge_ = std::make_unique<TeamChatBadgeArea>();
        QCOMPARE(unreadRequests(), 0);   // construction asks nothing
        badge_->reload();
        QTRY_COMPARE(badge_->unread(), 4);
    }

private Q_SLOTS:
    void init() { startClient(); }

    void cleanup()
    {
        badge_.reset();
        endClient();
    }

    void aQuietBurstIsOneRead_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("replyStatus");
        QTest::addColumn<int>("expected");
        const QStringList five(5, u"message:read"_s);
        QTest::newRow("a burst of five is one read") << five << 1 << 200 << 6;
        QTest::newRow("every counting event")
            << QStringList{u"conversation:bump"_s, u"conversation:created"_s, u"conversation:left"_s,
                           u"message:new"_s}
            << 1 << 200 << 6;
        QTest::newRow("presence and typing change nothing")
            << QStringList{u"presence"_s, u"typing"_s} << 0 << 200 << 4;
        QTest::newRow("a failed read keeps the count") << QStringList{u"message:read"_s} << 1 << 500 << 4;
    }

    void aQuietBurstIsOneRead()
    {
        QFETCH(QStringList, events);
        QFETCH(int, requests);
        QFETCH(int, replyStatus);
        QFETCH(int, expected);
        started(test::ScriptedReply::json(replyStatus == 200 ? unreadReply(6) : Json::object(), replyStatus));
        QElapsedTimer sinceLastEvent;
        qint64 readAfter = -1;
        QObject watching;
        connect(server.get(), &test::FakeServer::requestRecorded, &watching, [&](const test::RecordedRequest &r) {
            if (r.path == kUnread && readAfter < 0)
                readAfter = sinceLastEvent.elapsed();
        });
        QList<std::function<void()>> burst;
        for (const QString &name : events)
            burst.append([this, name, &sinceLastEvent] {
                badge_->onEvent(name, object(R"({"message": {"sender_id": 7}})"), kMe, false);
                sinceLastEvent.start();
            });
        // A sixth of the delay apart: each event comes while the read still waits.
        QVERIFY(test::atIntervals(TeamChatBadgeArea::kRefreshDelayMs / 6, burst));
        QCOMPARE(unreadRequests(), 1);   // nothing while the burst may go on
        QTRY_COMPARE(unreadRequests(), 1 + requests);
        if (requests > 0)   // read only once the burst has been quiet for the delay
            QVERIFY2(readAfter >= test::earliestFire(TeamChatBadgeArea::kRefreshDelayMs), qPrintable(QString::number(readAfter)));
        test::waitPast(TeamChatBadgeArea::kRefreshDelayMs);   // no second read after it
        QCOMPARE(unreadRequests(), 1 + requests);
        QTRY_COMPARE(badge_->unread(), expected);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(badge_->unread(), expected);
    }

    void staleUnreadReplyIsDropped()
    {
        // The first read answers late, after a newer one was asked for.
        server->on(GET, kUnread, test::ScriptedReply::json(unreadReply(9)).held());
        server->on(GET, kUnread, test::ScriptedReply::json(unreadReply(2)));
        badge_ = std::make_unique<TeamChatBadgeArea>();
        QList<int> shown;
        connect(badge_.get(), &TeamChatBadgeArea::changed, this, [this, &shown] { shown.append(badge_->unread()); });
        badge_->reload();
        QVERIFY(server->waitForHeld(1));
        badge_->onEvent(u"message:read"_s, Json::object(), kMe, false);
        QTRY_VERIFY(!badge_->isRefreshPending());   // the newer read is asked for
        QVERIFY(server->release(GET, kUnread));
        QVERIFY(taken->waitFor(GET, kUnread, 1));   // the late reply is in
        QCOMPARE(badge_->unread(), 0);
        QTRY_COMPARE(badge_->unread(), 2);
        QTRY_COMPARE(unreadRequests(), 2);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(shown, QList<int>{2});
    }

    void aNewMessageIsShownOnlyFromOthersOutsideTheChat_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("chatOpen");
        QTest::addColumn<QString>("name");   // "-": no notice
        QTest::addColumn<QString>("body");
        QTest::newRow("another user") << QByteArray(R"({"message": {"sender_id": 9, "first_name": "Lena",
                                                     "last_name": "Orr", "body": "hi there"}})")
                                      << false << u"Lena Orr"_s << u"hi there"_s;
        QTest::newRow("flat payload without body") << QByteArray(R"({"sender_id": "9", "last_name": "Orr"})") << false
                                                   << u"Orr"_s << QString();
        QTest::newRow("no names") << QByteArray(R"({"message": {"sender_id": 9, "body": "x"}})") << false << QString()
                                  << u"x"_s;
        QTest::newRow("own message") << QByteArray(R"({"message": {"sender_id": 7, "body": "x"}})") << false << u"-"_s
                                     << QString();
        QTest::newRow("while team chat is open") << QByteArray(R"({"message": {"sender_id": 9, "body": "x"}})") << true
                                                 << u"-"_s << QString();
    }

    void aNewMessageIsShownOnlyFromOthersOutsideTheChat()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, chatOpen);
        QFETCH(QString, name);
        QFETCH(QString, body);
        started(test::ScriptedReply::json(unreadReply(5)));
        const std::optional<TeamChatNotice> notice = badge_->onEvent(u"message:new"_s, object(payload), kMe, chatOpen);
        QCOMPARE(notice.has_value(), name != u"-");
        if (notice) {
            QCOMPARE(notice->senderName, name);
            QCOMPARE(notice->body, body);
        }
        QVERIFY(badge_->isRefreshPending());   // the count is read either way
        QTRY_COMPARE(badge_->unread(), 5);
    }

    void signUpSendsTheCodeThenVerifies()
    {
        Json sent = Json::object();
        sent["success"] = true;
        sent["verificationId"] = "41";
        sent["message"] = "Code sent to +374 91 ***001";
        server->onJson(POST, u"/api/v1/register/send-otp"_s, sent);
        server->onJson(POST, u"/api/v1/register/verify"_s, test::failure("Wrong code"), 422);
        const test::Outcome<Fetched<SignUpCode>> code = test::await(session::sendSignUpCode(signUp(), u"sms"_s));
        QVERIFY(code.ok() && code.value->ok());
        QCOMPARE(code.value->value.verificationId, std::optional<qint64>(41));
        QCOMPARE(code.value->value.message, u"Code sent to +374 91 ***001"_s);
        QCOMPARE(test::dumped(*requests(POST, u"/api/v1/register/send-otp"_s).first().json),
                 uR"({"first_name":"Ani","last_name":"Petrosyan","email":"ani@kelo.am","company_name":"Ararat LLC","password":"secret 1","phone":"+37491000001","channel":"sms"})"_s);
        const test::Outcome<std::optional<QString>> verified = test::await(session::verifySignUp(signUp(), 41, u"1234"_s));
        QCOMPARE(*verified.value, std::optional<QString>(u"Wrong code"_s));
        QCOMPARE(test::dumped(*requests(POST, u"/api/v1/register/verify"_s).first().json),
                 uR"({"first_name":"Ani","last_name":"Petrosyan","email":"ani@kelo.am","company_name":"Ararat LLC","password":"secret 1","phone":"+37491000001","verificationId":41,"otp":"1234"})"_s);
    }

    void passwordResetSendsTheTypedDetails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("refusal");
        QTest::newRow("taken") << 200 << std::optional<QString>();
        QTest::newRow("refused") << 404 << std::optional<QString>(u"No such user"_s);
    }

    void passwordResetSendsTheTypedDetails()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, refusal);
        server->onJson(POST, u"/api/v1/auth/forgot-password"_s,
                       status == 200 ? test::envelope(nullptr) : test::failure("No such user"), status);
        const PasswordResetInput input{u"ani@kelo.am"_s, u"Ani"_s, u"Petrosyan"_s, u"+37491000001"_s};
        const test::Outcome<std::optional<QString>> done = test::await(session::requestPasswordReset(input));
        QCOMPARE(*done.value, refusal);
        QCOMPARE(test::dumped(*requests(POST, u"/api/v1/auth/forgot-password"_s).first().json),
                 uR"({"email":"ani@kelo.am","first_name":"Ani","last_name":"Petrosyan","phone":"+37491000001"})"_s);
    }
};

KELO_TEST_MAIN(TestSessionArea)
#include "test_session_area.moc"
