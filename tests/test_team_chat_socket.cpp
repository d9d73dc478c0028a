// The team-chat socket against the real socket.io server (tests/peers).

#include "await.h"
#include "chat_peer.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "services/realtime.h"
#include "services/socket_io_frames.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// init() makes the server accept the first token only. Tests that need the renewed one widen or
// replace that list themselves, so a report's token tells which one the client sent.
const QString kToken = QStringLiteral("token-first-0123456789");
const QString kRenewed = QStringLiteral("token-renewed-0123456789");

// A hand-written Engine.IO server on loopback, for frames the real server
// never sends: it opens every session with `openPacket`, accepts the namespace
// connect, and sends what a test asks to the newest session.
class RawEnginePeer
{
public:
    explicit RawEnginePeer(QString openPacket) : openPacket_(std::move(openPacket))
    {
        // Port 0 lets the system choose a free port, which origin() reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
            QWebSocket *client = server_.nextPendingConnection();
            client->setParent(&server_);
            sessions_.append(client);
            // "40" is an Engine.IO message (4) holding a Socket.IO connect (0). The reply uses the
            // same prefix and lets the client count itself connected; other frames from the client
            // get no answer.
            QObject::connect(client, &QWebSocket::textMessageReceived, client, [client](const QString &frame) {
                if (frame.startsWith(u"40"))
                    client->sendTextMessage(QStringLiteral("40{\"sid\":\"raw\"}"));
            });
            client->sendTextMessage(openPacket_);
        });
    }

    // The scheme is http because the tests hand this to ApiClient as its base URL, just like the
    // real server's origin.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // Entries are not removed when a session ends, so this counts the sessions opened so far: one
    // drop and reconnect gives 2.
    qsizetype sessions() const { return sessions_.size(); }
    // Does nothing when no session was opened yet or the newest socket is already deleted.
    void send(const QString &frame)
    {
        if (!sessions_.isEmpty() && sessions_.constLast())
            sessions_.constLast()->sendTextMessage(frame);
    }

private:
    QString openPacket_;
    QWebSocketServer server_{QStringLiteral("raw"), QWebSocketServer::NonSecureMode};
    // The sockets belong to the server object; QPointer turns null when one is deleted, which
    // send() checks before use.
    QList<QPointer<QWebSocket>> sessions_;
};

// The leading 0 marks the open packet. Interval and timeout add up to 45 seconds of allowed
// silence, which matters because this peer sends no pings of its own.
const QString kPlainOpen = QStringLiteral(R"(0{"sid":"raw","pingInterval":25000,"pingTimeout":20000})");

// "42" and an event of `name` whose payload carries `body`, exactly `size` bytes long.
QString eventFrameOfSize(const QString &name, qsizetype size)
{
    // The wrapping is ASCII, so as long as the name is too, characters equal UTF-8 bytes. For
    // "message:new" the head takes 26 and the tail 3, leaving size - 29 for the filler; the size
    // must not be smaller than the wrapping.
    const QString head = QStringLiteral("42[\"") + name + QStringLiteral("\",{\"body\":\"");
    const QString tail = QStringLiteral("\"}]");
    return head + QString(size - head.size() - tail.size(), u'x') + tail;
}

// Comparing dumped text makes key order and spacing part of what a test expects.
QByteArray text(const Json &value) { return json::dump(value); }

// The result is the whole argument list of the event, which is why the expected texts have square
// brackets around the object.
QByteArray args(const Json &report) { return text(models::member(report, "args")); }

} // namespace

// The socket under test is a singleton and the server runs for the whole class, so state would
// leak from one test to the next. init() sets the accepted tokens, the client and the reports
// anew, and cleanup() ends the session and waits until the server has seen it go.
class TestTeamChatSocket : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // start() reports success as an empty string. A failure here makes Qt Test skip the rest
        // of the class, which could not run without the server.
        const QString error = peer_.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void init()
    {
        // The reports are cleared last, so a test counts from zero and can expect exact numbers.
        peer_.accept({kToken});
        useToken(kToken);
        peer_.clearReports();
    }

    void cleanup()
    {
        // Disconnecting also matters after a test that used the raw peer: that peer is local to
        // the test and already gone, and the socket should not go on trying to reach it.
        socket().disconnectFromServer();
        // Let the server see every session end before the next test counts reports.
        QTRY_COMPARE(peer_.reports("disconnect").size(), peer_.reports("connection").size());
    }

    void cleanupTestCase() { peer_.stop(); }

    void connectsWithTheTokenOverWebSocket()
    {
        useToken(std::nullopt);
        // The shared socket may still hold transports from earlier tests, so the checks compare
        // with this list instead of expecting none.
        const QList<QWebSocket *> transports = socket().findChildren<QWebSocket *>();
        socket().connectToServer();
        QCOMPARE(socket().findChildren<QWebSocket *>(), transports);   // no transport opened
        QVERIFY(peer_.reports("connection").isEmpty());
        QVERIFY(peer_.reports("refused").isEmpty());

        useToken(kToken);
        QSignalSpy state(&socket(), &TeamChatSocket::connectionState);
        socket().connectToServer();
        socket().connectToServer();   // already connecting: nothing more
        // Two calls in a row must open exactly one transport. The single connection report and the
        // single state signal further down confirm it from both ends.
        QCOMPARE(socket().findChildren<QWebSocket *>().size(), transports.size() + 1);
        QTRY_VERIFY(socket().isConnected());
        // isConnected() tells only the client's side, so the server's report is waited for
        // separately before it is read.
        QVERIFY(peer_.waitFor("connection", 1));

        const QList<Json> connections = peer_.reports("connection");
        QCOMPARE(connections.size(), 1);
        QCOMPARE(models::asString(models::member(connections[0], "token")), kToken);
        QCOMPARE(models::asString(models::member(connections[0], "transport")), QStringLiteral("websocket"));
        QCOMPARE(state.size(), 1);
        QCOMPARE(state[0][0].toBool(), true);
    }

    void sendsClientEventsOnlyWhileAConnectionExists()
    {
        socket().subscribe(1);        // no connection yet: dropped
        socket().emitTyping(1, true);
        socket().connectToServer();
        // Between connectToServer() and the finished handshake the event is held back, not dropped
        // as the two calls above are.
        socket().subscribe(7);        // connecting: sent once connected
        QTRY_VERIFY(socket().isConnected());
        socket().emitTyping(7, true);
        socket().emitTyping(7, false);
        QVERIFY(peer_.waitFor("typing", 2));

        // Frames keep their order on a connection, so once both typing events have arrived,
        // anything sent before them has too. A single subscribe, for conversation 7, thus proves
        // that the one for 1 was dropped and not merely late.
        QCOMPARE(peer_.reports("subscribe").size(), 1);
        QCOMPARE(args(peer_.reports("subscribe")[0]), QByteArray(R"([{"conversation_id":7}])"));
        const QList<Json> typing = peer_.reports("typing");
        QCOMPARE(typing.size(), 2);
        QCOMPARE(args(typing[0]), QByteArray(R"([{"conversation_id":7,"is_typing":true}])"));
        QCOMPARE(args(typing[1]), QByteArray(R"([{"conversation_id":7,"is_typing":false}])"));

        socket().disconnectFromServer();
        QVERIFY(!socket().isConnected());
        QVERIFY(peer_.waitFor("disconnect", 1));
        // The server gives this reason when the client sends a Socket.IO disconnect packet; a
        // connection that was merely cut would be reported differently.
        QCOMPARE(models::asString(models::member(peer_.reports("disconnect")[0], "reason")),
                 QStringLiteral("client namespace disconnect"));
        socket().subscribe(8);
        // Connected again, what goes out next comes after anything kept back from then.
        socket().connectToServer();
        QTRY_VERIFY(socket().isConnected());
        socket().emitTyping(9, true);
        // Reports add up over both connections: two typing events from the first and one from the
        // second make 3. Since the last comes after anything kept back, an unchanged subscribe
        // count shows that the call for 8 was dropped.
        QVERIFY(peer_.waitFor("typing", 3));
        QCOMPARE(peer_.reports("subscribe").size(), 1);
    }

    void forwardsServerEvents_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("payload");   // JSON; empty for no argument
        QTest::addColumn<QByteArray>("expected");

        // This list and the set of names the socket forwards must stay in step; an event missing
        // here would simply go untested.
        const QStringList events = {
            QStringLiteral("ready"), QStringLiteral("message:new"), QStringLiteral("message:edited"),
            QStringLiteral("message:deleted"), QStringLiteral("message:reaction"),
            QStringLiteral("message:read"), QStringLiteral("conversation:created"),
            QStringLiteral("conversation:updated"), QStringLiteral("conversation:bump"),
            QStringLiteral("conversation:left"), QStringLiteral("member:left"),
            QStringLiteral("presence"), QStringLiteral("typing")};
        for (const QString &event : events) {
            Json payload = Json::object();
            payload["conversation_id"] = 3;
            payload["user_id"] = 9;
            payload["event"] = event;
            // The same bytes serve as payload and as expectation: an object must come through
            // unchanged. The event's own name inside makes every row's payload distinct.
            const QByteArray object = text(payload);
            QTest::addRow("%s object", qPrintable(event)) << event << object << object;
        }
        QTest::newRow("nested message, UTF-8")
            << QStringLiteral("message:new")
            << QByteArray(R"({"conversation_id":1,"message":{"body":"Բարև 👋"}})")
            << QByteArray(R"({"conversation_id":1,"message":{"body":"Բարև 👋"}})");
        // From here on the payload is not an object, or there is none. The event is still
        // forwarded, with {} in its place, so a receiver can look up members without checking the
        // type first.
        QTest::newRow("presence list") << QStringLiteral("presence") << QByteArray("[1,2]") << QByteArray("{}");
        QTest::newRow("typing text") << QStringLiteral("typing") << QByteArray(R"("yes")") << QByteArray("{}");
        QTest::newRow("message:new number") << QStringLiteral("message:new") << QByteArray("5") << QByteArray("{}");
        QTest::newRow("ready null") << QStringLiteral("ready") << QByteArray("null") << QByteArray("{}");
        QTest::newRow("ready no argument") << QStringLiteral("ready") << QByteArray() << QByteArray("{}");
    }

    void forwardsServerEvents()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QList<std::pair<QString, Json>> received;
        connect(&socket(), &TeamChatSocket::eventReceived, this,
                [&received](const QString &name, const Json &data) { received.append({name, data}); });
        connectAndWait();

        // An event outside the thirteen goes nowhere.
        peer_.emitEvent(QStringLiteral("message:other"), Json::parse(R"({"conversation_id":3})"));
        // The unknown event was sent first on the same connection, so it would have arrived first.
        // One received entry bearing this row's name shows that it was dropped. An empty payload
        // is sent as an event without any argument.
        peer_.emitEvent(event, payload.isEmpty() ? std::nullopt : std::optional<Json>(json::parse(payload)));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].first, event);
        QCOMPARE(text(received[0].second), expected);
        // The socket outlives this slot while the lambda writes to a local list, so the connection
        // is cut before that list goes away.
        disconnect(&socket(), &TeamChatSocket::eventReceived, this, nullptr);
    }

    void answersTheServersPings()
    {
        connectAndWait();
        // Made after the connection is up, so an empty spy means no change at all. With pings 200
        // ms apart a silent client would be dropped at about 600 ms, while the fourth answer comes
        // at about 800 ms.
        QSignalSpy state(&socket(), &TeamChatSocket::connectionState);
        // The server pings every 200 ms and drops a client that stays silent for 400 ms more:
        // four answers take longer than that.
        QVERIFY(peer_.waitFor("pong", 4));
        QVERIFY2(peer_.reports("pong").size() >= 4, qPrintable(QString::number(peer_.reports("pong").size())));
        QVERIFY(peer_.reports("disconnect").isEmpty());
        QVERIFY(socket().isConnected());
        QCOMPARE(state.size(), 0);
    }

    void reconnectsAfterADropWithTheRenewedToken()
    {
        // Both tokens are accepted, so reconnecting with the old one would succeed as well; only
        // the token in the second report can tell them apart.
        peer_.accept({kToken, kRenewed});
        connectAndWait();
        // The token changes while the session is up. The reconnect has to read the current token
        // rather than repeat the one it first connected with.
        useToken(kRenewed);
        QSignalSpy state(&socket(), &TeamChatSocket::connectionState);

        QElapsedTimer sinceDrop;
        peer_.drop();
        sinceDrop.start();
        QTRY_COMPARE(state.size(), 1);
        QCOMPARE(state[0][0].toBool(), false);
        QVERIFY(!socket().isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(socket().isConnected(), 10000);

        // The first wait is 2000 ms spread by half either way.
        const qint64 waited = sinceDrop.elapsed();
        // Half of 2000 either way gives 1000 to 3000 ms. The lower bound allows 50 ms of timer
        // slack, the upper one 1500 ms for noticing the drop and shaking hands again.
        QVERIFY2(waited >= 950 && waited <= 4500, qPrintable(QString::number(waited)));
        QCOMPARE(state.size(), 2);
        QCOMPARE(state[1][0].toBool(), true);
        QVERIFY(peer_.waitFor("connection", 2));
        QCOMPARE(models::asString(models::member(peer_.reports("connection")[1], "token")), kRenewed);
    }

    void refusedTokenWaitsForTheNextConnect()
    {
        // The client still holds the first token from init(), so the server will refuse it.
        peer_.accept({kRenewed});
        QSignalSpy state(&socket(), &TeamChatSocket::connectionState);
        socket().connectToServer();
        QVERIFY(peer_.waitFor("refused", 1));
        // A refusal is signalled as false even though no true came before it, so a listener cannot
        // assume that the two alternate.
        QTRY_COMPARE(state.size(), 1);
        QCOMPARE(state[0][0].toBool(), false);
        // No retry storm against a server that said no: the longest first wait has passed.
        test::waitPast(TeamChatSocket::reconnectDelay(0, 1.0));
        QCOMPARE(peer_.reports("refused").size(), 1);
        QVERIFY(!socket().isConnected());

        useToken(kRenewed);
        // A refusal is not final: an explicit connect with a good token works. Refused attempts
        // are reported apart, so this is the first "connection" report.
        socket().connectToServer();
        QTRY_VERIFY(socket().isConnected());
        QVERIFY(peer_.waitFor("connection", 1));
        QCOMPARE(models::asString(models::member(peer_.reports("connection")[0], "token")), kRenewed);
    }

    void reconnectDelay_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("random");
        QTest::addColumn<int>("expected");
        // The base is 2000 ms doubled per attempt, and the spread is half the base times the
        // random value. For the first attempt 0.25 takes off 250 and 0.375 adds 375; 0.96875 adds
        // 968.75, cut to 968. The side depends on the random value too, not only the amount.
        QTest::newRow("first, no spread") << 0 << 0.0 << 2000;
        QTest::newRow("first, below") << 0 << 0.25 << 1750;
        QTest::newRow("first, above") << 0 << 0.375 << 2375;
        QTest::newRow("first, widest above") << 0 << 0.96875 << 2968;
        QTest::newRow("second doubles") << 1 << 0.0 << 4000;
        // The fourth attempt has a base of 16000, and 16000 × 0.5 × 0.25 = 2000 comes off.
        QTest::newRow("fourth, below") << 3 << 0.25 << 14000;
        QTest::newRow("fifth hits the cap") << 4 << 0.0 << 30000;
        // The base is 64000 and the spread leaves 56000, still over the limit. Capping before the
        // spread would give 26250, so the order of the two steps shows here.
        QTest::newRow("capped even below") << 5 << 0.25 << 30000;
        // Doubling this often overflows any number type, yet the result must still be the cap and
        // not zero or a negative wait.
        QTest::newRow("far later") << 100000 << 0.25 << 30000;
    }

    void reconnectDelay()
    {
        QFETCH(int, attempt);
        QFETCH(double, random);
        QFETCH(int, expected);
        QCOMPARE(TeamChatSocket::reconnectDelay(attempt, random).count(), expected);
    }

    void readsThePingSchedule_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("timeout");
        QTest::newRow("the server's figures") << R"({"pingInterval":200,"pingTimeout":400})" << 200 << 400;
        // The defaults are 25000 and 20000. Each figure is judged by itself, so one bad value does
        // not discard a good one beside it, as the next rows with a timeout of 1 show.
        QTest::newRow("missing") << R"({"sid":"a"})" << 25000 << 20000;
        QTest::newRow("not JSON") << "{pingInterval" << 25000 << 20000;
        QTest::newRow("interval overflows a signed sum")
            << R"({"pingInterval":9223372036854775807,"pingTimeout":1})" << 25000 << 1;
        QTest::newRow("beyond 64 bits") << R"({"pingInterval":18446744073709551615})" << 25000 << 20000;
        // The missing timeout becomes 20000, and -20000 + 20000 would be a deadline of 0: a
        // session that ends as soon as it starts.
        QTest::newRow("sum 0 mod 2^32 by a negative interval") << R"({"pingInterval":-20000})" << 25000 << 20000;
        // 4294947296 + 20000 is 4294967296, exactly 2^32, which is 0 once cut to 32 bits.
        QTest::newRow("sum exactly 2^32")
            << R"({"pingInterval":4294947296,"pingTimeout":20000})" << 25000 << 20000;
        QTest::newRow("sum above INT_MAX")
            << R"({"pingInterval":2147483647,"pingTimeout":1})" << 25000 << 1;
        QTest::newRow("zero") << R"({"pingInterval":0,"pingTimeout":0})" << 25000 << 20000;
        // The limit is inclusive: 600000 is kept as the interval, while a timeout of 600001 falls
        // back to its default.
        QTest::newRow("ten minutes is the longest")
            << R"({"pingInterval":600000,"pingTimeout":600001})" << 600000 << 20000;
        QTest::newRow("not numbers") << R"({"pingInterval":"soon","pingTimeout":[5]})" << 25000 << 20000;
        QTest::newRow("huge float") << R"({"pingInterval":1e300,"pingTimeout":-1e300})" << 25000 << 20000;
        QTest::newRow("fraction cut") << R"({"pingInterval":1500.9,"pingTimeout":300})" << 1500 << 300;
    }

    void readsThePingSchedule()
    {
        QFETCH(QString, open);
        QFETCH(int, interval);
        QFETCH(int, timeout);
        const QString frame = QLatin1Char('0') + open;
        const socket_io::Packet packet = socket_io::decode(frame);
        QCOMPARE(packet.kind, socket_io::Packet::Kind::open);
        QCOMPARE(packet.heartbeat.interval.count(), interval);
        QCOMPARE(packet.heartbeat.timeout.count(), timeout);
        // The sum is widened to 64 bits before adding, so the expectation itself cannot overflow.
        QCOMPARE(packet.heartbeat.deadline().count(), qint64(interval) + timeout);
    }

    void decodesFrames_data()
    {
        using Kind = socket_io::Packet::Kind;
        QTest::addColumn<QString>("frame");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("payload");
        // Only events fill in the name and payload. The other kinds leave an empty name and a null
        // payload, even the connect packet that carries an object.
        QTest::newRow("empty") << "" << Kind::ignored << "" << QByteArray("null");
        // The first digit is the Engine.IO type. After a 4, a message, the second digit is the
        // Socket.IO type, so "40" is a connect, "41" a disconnect, "42" an event and "44" a
        // refusal.
        QTest::newRow("ping") << "2" << Kind::ping << "" << QByteArray("null");
        QTest::newRow("close") << "1" << Kind::close << "" << QByteArray("null");
        QTest::newRow("noop") << "6" << Kind::ignored << "" << QByteArray("null");
        QTest::newRow("connect") << R"(40{"sid":"x"})" << Kind::connected << "" << QByteArray("null");
        // Only the default namespace counts, written as "/," or left out. A connect for another
        // one must not mark this client as connected.
        QTest::newRow("connect of another namespace") << R"(40/admin,{"sid":"x"})" << Kind::ignored << ""
                                                      << QByteArray("null");
        QTest::newRow("connect error") << R"(44{"message":"no"})" << Kind::refused << "" << QByteArray("null");
        QTest::newRow("disconnect") << "41" << Kind::ended << "" << QByteArray("null");
        QTest::newRow("event") << R"(42["typing",{"user_id":2}])" << Kind::event << "typing"
                               << QByteArray(R"({"user_id":2})");
        QTest::newRow("event in the default namespace") << R"(42/,["ready",{"a":1}])" << Kind::event << "ready"
                                                        << QByteArray(R"({"a":1})");
        QTest::newRow("event of another namespace") << R"(42/admin,["ready",{"a":1}])" << Kind::ignored << ""
                                                    << QByteArray("null");
        QTest::newRow("namespace without a comma") << R"(42/admin["ready"])" << Kind::ignored << ""
                                                   << QByteArray("null");
        // Digits between the type and the array are an acknowledgement id. At 400 digits it fits
        // no integer, so it has to be skipped as text rather than parsed as a number.
        QTest::newRow("ack id skipped, however long")
            << QStringLiteral("42") + QString(400, u'9') + QStringLiteral(R"(["ready",{"b":2}])") << Kind::event
            << "ready" << QByteArray(R"({"b":2})");
        QTest::newRow("payload not an object") << R"(42["presence",[1,2]])" << Kind::event << "presence"
                                               << QByteArray("{}");
        QTest::newRow("no payload") << R"(42["ready"])" << Kind::event << "ready" << QByteArray("{}");
        // A wrong payload is replaced by {}, but without a text name there is nothing to dispatch
        // on, so the whole packet is ignored.
        QTest::newRow("name not a string") << R"(42[5,{}])" << Kind::ignored << "" << QByteArray("null");
        QTest::newRow("empty array") << "42[]" << Kind::ignored << "" << QByteArray("null");
        // Broken JSON ends as an ignored packet like the others; decode() must not let a parse
        // error escape.
        QTest::newRow("not JSON") << R"(42["ready",{)" << Kind::ignored << "" << QByteArray("null");
        QTest::newRow("acknowledgement") << R"(431["ok"])" << Kind::ignored << "" << QByteArray("null");
        QTest::newRow("binary event") << R"(451-["x",{"_placeholder":true,"num":0}])" << Kind::ignored << ""
                                      << QByteArray("null");
        QTest::newRow("message without a type") << "4" << Kind::ignored << "" << QByteArray("null");
    }

    void decodesFrames()
    {
        QFETCH(QString, frame);
        QFETCH(socket_io::Packet::Kind, kind);
        QFETCH(QString, name);
        QFETCH(QByteArray, payload);
        const socket_io::Packet packet = socket_io::decode(frame);
        QCOMPARE(packet.kind, kind);
        QCOMPARE(packet.name, name);
        QCOMPARE(text(packet.payload), payload);
    }

    void pingScheduleOutOfRangeKeepsTheConnection_data()
    {
        QTest::addColumn<QString>("open");
        // The same two sums as in readsThePingSchedule, now followed through to a live connection:
        // decoding them well is not enough if the timer then gets another value.
        QTest::newRow("sum 0 mod 2^32 by a negative interval")
            << QStringLiteral(R"(0{"sid":"raw","pingInterval":-20000,"pingTimeout":20000})");
        QTest::newRow("sum exactly 2^32")
            << QStringLiteral(R"(0{"sid":"raw","pingInterval":4294947296,"pingTimeout":20000})");
    }

    void pingScheduleOutOfRangeKeepsTheConnection()
    {
        QFETCH(QString, open);
        RawEnginePeer raw(open);
        // Replaces the origin that init() set. The next init() puts the real server's address back
        // through useToken().
        ApiClient::instance().setBaseUrl(raw.origin());
        QSignalSpy state(&socket(), &TeamChatSocket::connectionState);
        connectAndWait();
        // A deadline of 0 ms would drop the session at once and open the next: a wait
        // many times a timer's slack shows it.
        test::waitOut(6 * test::kTimerSlack);
        QVERIFY(socket().isConnected());
        QCOMPARE(raw.sessions(), 1);
        // The spy was set before connecting, so its one entry is the connect itself. With a single
        // session on the peer's side, the connection neither dropped nor was reopened.
        QCOMPARE(state.size(), 1);
    }

    void oversizedMessageDropsTheTransport_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("delivered");
        // The limit is inclusive: a message of exactly kMaxMessageBytes is delivered, and one byte
        // more ends the transport.
        QTest::newRow("at the limit") << qsizetype(socket_io::kMaxMessageBytes) << true;
        QTest::newRow("just above") << qsizetype(socket_io::kMaxMessageBytes + 1) << false;
    }

    void oversizedMessageDropsTheTransport()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, delivered);
        RawEnginePeer raw(kPlainOpen);
        ApiClient::instance().setBaseUrl(raw.origin());
        QStringList received;
        connect(&socket(), &TeamChatSocket::eventReceived, this,
                [&received](const QString &name) { received.append(name); });
        connectAndWait();
        // Set only after connecting, so that its first entry is the drop and not the connect.
        QSignalSpy state(&socket(), &TeamChatSocket::connectionState);

        raw.send(eventFrameOfSize(QStringLiteral("message:new"), size));
        // A small event right behind the large one. At the limit it must arrive second; above the
        // limit it must be lost together with the connection.
        raw.send(QStringLiteral(R"(42["typing",{}])"));
        if (delivered) {
            QTRY_COMPARE(received, (QStringList{QStringLiteral("message:new"), QStringLiteral("typing")}));
            QCOMPARE(raw.sessions(), 1);
        } else {
            // Closed, and opened again on the usual schedule.
            QTRY_COMPARE(state.size(), 1);
            QCOMPARE(state[0][0].toBool(), false);
            QTRY_VERIFY_WITH_TIMEOUT(socket().isConnected(), 10000);
            QCOMPARE(raw.sessions(), 2);
            // Nothing from the old session may surface, neither the large event nor the small one
            // queued behind it.
            QVERIFY(received.isEmpty());
            // Goes to the newest session, the second, and shows that events flow again after the
            // reconnect.
            raw.send(QStringLiteral(R"(42["typing",{}])"));
            QTRY_COMPARE(received, QStringList{QStringLiteral("typing")});
        }
        disconnect(&socket(), &TeamChatSocket::eventReceived, this, nullptr);
    }

private:
    static TeamChatSocket &socket() { return TeamChatSocket::instance(); }

    // A std::nullopt token leaves the client without one. The base URL always becomes the real
    // server's, so a test with its own peer has to set its address afterwards.
    void useToken(const std::optional<QString> &token) { QVERIFY(test::restartClientWith(token, peer_.origin())); }

    void connectAndWait()
    {
        socket().connectToServer();
        // Waits for the client's side only; a test that reads the server's reports still has to
        // wait for those.
        QTRY_VERIFY(socket().isConnected());
    }

    // One server serves all tests, from initTestCase() to cleanupTestCase(); its accepted tokens
    // and reports carry over until init() resets them.
    test::ChatPeer peer_;
};

KELO_TEST_MAIN(TestTeamChatSocket)
#include "test_team_chat_socket.moc"
