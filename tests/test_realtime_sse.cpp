// The server-sent-event client against the fake server's event streams.

#include "await.h"
#include "fake_server.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "config/flavor.h"
#include "services/realtime.h"
#include "services/sse_decoder.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// The connection is given the path without the API prefix, and the server sees it with the prefix.
const QString kPath = QStringLiteral("/sse/calls");
const QString kRoute = QStringLiteral("/api/v1/sse/calls");
const QString kGet = QStringLiteral("GET");
// Plus, slash, equals sign and blank can all change or be lost in a query that is not escaped
// correctly. An unescaped plus, for one, is read as a blank.
const QString kToken = QStringLiteral("tok+en/with=signs 123");

// Puts the name and the data into one text, such as call_new {"id":5}, so a list of events can be
// compared with plain strings.
QString describe(const SseEvent &event)
{
    return event.event + QLatin1Char(' ') + QString::fromUtf8(json::dump(event.data));
}

// A data line whose JSON object holds one text, the line `size` bytes long.
QByteArray dataLineOfSize(qsizetype size)
{
    // The start takes 12 bytes and the end 2, so a size of 20 gets 6 filler characters. The size
    // must be at least 14, and the line end is not part of it.
    const QByteArray head = "data: {\"s\":\"";
    const QByteArray tail = "\"}";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// Kept outside the class because a Qt message handler is a plain function and cannot carry an
// object.
QStringList logged;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); }

} // namespace

// Each test sets up a reply for the stream's route, calls open() and then plays the server: it
// sends bytes, closes the stream or refuses the request. The connection's signals and its
// requested waits are recorded in events_, states_ and waits_, which the tests compare with what
// they expect. The requested wait and the wait really used are separate, so the schedule can be
// checked in seconds while the tests run in milliseconds. The decoder's limits are also tested
// directly, with small numbers.
class TestRealtimeSse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The server comes first, because useToken points the client at the server's origin.
        server_ = std::make_unique<test::FakeServer>();
        useToken(kToken);
        events_.clear();
        states_.clear();
        waits_.clear();
        realWait_ = 1h;   // a retry a test does not ask for never comes
    }

    void cleanup()
    {
        // The connection goes before the server. The other way round it would see its stream break
        // and begin a retry.
        connection_.reset();
        server_.reset();
        // The flavor and the partner id are global, so a test that changes them must not pass them
        // on to the next one.
        FlavorConfig::flavor = AppFlavor::global;
        ApiClient::instance().setPartnerId(std::nullopt);
    }

    void requestCarriesOnlyTheTokenInItsQuery()
    {
        // Gives the client a partner id, so that its absence from the request below means
        // something.
        FlavorConfig::flavor = AppFlavor::partner;
        ApiClient::instance().setPartnerId(QStringLiteral("partner-1"));
        server_->onStream(kGet, kRoute);
        logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("kelo.sse.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        open();
        // The result is kept and checked only after the old handler is back. A failing QVERIFY
        // returns from the function at once and would leave the capturing handler installed for
        // later tests.
        const bool opened = server_->waitForStreams(1);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(opened);

        const test::RecordedRequest &request = server_->streams()[0]->request();
        QCOMPARE(request.path, kRoute);
        // The token is the only item in the query.
        QCOMPARE(request.query.queryItems().size(), 1);
        // Read the way a web server reads a form-encoded query.
        const QString raw = request.query.queryItemValue(QStringLiteral("token"), QUrl::PrettyDecoded);
        // Plus signs become blanks before the percent codes are decoded. In the other order an
        // escaped plus would first become a plus and then wrongly a blank.
        QCOMPARE(QUrl::fromPercentEncoding(raw.toUtf8().replace('+', ' ')), kToken);
        QCOMPARE(request.header(QStringLiteral("Accept")), QStringLiteral("text/event-stream"));
        QCOMPARE(request.header(QStringLiteral("Cache-Control")), QStringLiteral("no-cache"));
        for (const char *header : {"Authorization", "X-Language", "X-Partner-Id"})
            QVERIFY2(!request.hasHeader(QLatin1String(header)), header);

        // Without any captured line the loop below would prove nothing.
        QVERIFY(!logged.isEmpty());
        for (const QString &line : std::as_const(logged)) {
            // Looks for the token in two forms: "signs" is a part that looks the same escaped or
            // not, and "tok%2B" is the escaped beginning.
            QVERIFY2(!line.contains(u"signs") && !line.contains(u"tok%2B"), qPrintable(line));
        }
        QTRY_COMPARE(states_, QList<bool>{true});
    }

    // The stream follows a redirect on the API origin only: the token in its
    // query never reaches another one, and a refusal is retried as a failure.
    void redirectStaysOnTheOrigin_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<int>("status");
        QTest::newRow("elsewhere 302") << false << 302;
        QTest::newRow("elsewhere 307") << false << 307;
        QTest::newRow("on the origin 302") << true << 302;
        QTest::newRow("on the origin 308") << true << 308;
    }

    void redirectStaysOnTheOrigin()
    {
        QFETCH(bool, sameOrigin);
        QFETCH(int, status);
        // A second server has its own port and is therefore another origin, even on the same
        // machine.
        test::FakeServer other;
        const QString moved = QStringLiteral("/api/v1/sse/moved?token=x");
        // Both servers offer the target, so a redirect followed by mistake would succeed and be
        // recorded, not vanish in an error.
        other.onStream(kGet, QStringLiteral("/api/v1/sse/moved"));
        server_->onStream(kGet, QStringLiteral("/api/v1/sse/moved"));
        const QString target = (sameOrigin ? server_->origin() : other.origin()) + moved;
        server_->on(kGet, kRoute, test::ScriptedReply::raw({}, status).withHeader("Location", target.toUtf8()));
        open();
        if (sameOrigin) {
            QVERIFY(server_->waitForStreams(1));
            QTRY_COMPARE(states_, QList<bool>{true});
        } else {
            // The refused redirect asks for the first retry wait. That retry really lasts an hour
            // here, so the list stays at one entry.
            QTRY_COMPARE(waits_, QList<std::chrono::seconds>{2s});
            // The connection was never up, so neither state is reported.
            QVERIFY(states_.isEmpty());
        }
        QCOMPARE(other.requests().size(), 0);
    }

    void parsesEvents_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("named event")
            << QByteArrayList{"event: call_new\ndata: {\"id\":5}\n\n"}
            << QStringList{QStringLiteral(R"(call_new {"id":5})")};
        // The two data lines are joined before the JSON is read; neither would parse alone. An
        // event without a name is called "message".
        QTest::newRow("object over two data lines")
            << QByteArrayList{"data: {\"a\":\ndata:  1}\n\n"}
            << QStringList{QStringLiteral(R"(message {"a":1})")};
        // A blank line ends the event even when it has no data, so the name "lost" must not pass
        // to the next one.
        QTest::newRow("blank line without data resets the name")
            << QByteArrayList{"event: lost\n\ndata: {\"k\":1}\n\n"}
            << QStringList{QStringLiteral(R"(message {"k":1})")};
        QTest::newRow("empty data lines give no event")
            << QByteArrayList{"event: none\ndata:\ndata:\n\n"} << QStringList{};
        // Data that is not a JSON object does not drop the event. It arrives with an empty object,
        // so a listener is not handed an array or a number.
        QTest::newRow("not JSON, array, number")
            << QByteArrayList{"data: nope\n\ndata: [1,2]\n\nevent: n\ndata: 7\n\n"}
            << QStringList{QStringLiteral("message {}"), QStringLiteral("message {}"), QStringLiteral("n {}")};
        // A CR at the end of one chunk and an LF at the start of the next are one line end. Were
        // the LF counted separately, it would be a blank line, and the name "a" would be lost
        // before its data came.
        QTest::newRow("CRLF and lone CR, split between CR and LF")
            << QByteArrayList{"event: a\r", "\ndata: {\"x\":1}\r", "\r", "event: b\rdata: {\"y\":2}\r\n\r\n"}
            << QStringList{QStringLiteral(R"(a {"x":1})"), QStringLiteral(R"(b {"y":2})")};
        // The cuts fall inside a two-byte and a four-byte character, so the bytes cannot be
        // decoded chunk by chunk.
        QTest::newRow("split anywhere, inside a character too")
            << QByteArrayList{"ev", "ent: s\ndata: {\"n\":\"\xD5", "\xA1\xF0\x9F", "\x91\x8B\"}\n", "\n"}
            << QStringList{QString::fromUtf8("s {\"n\":\"\xD5\xA1\xF0\x9F\x91\x8B\"}")};
        // Field names are case-sensitive, so "Event" and "DATA" are unknown fields and are ignored
        // like the comment.
        QTest::newRow("comments, other fields and other cases ignored")
            << QByteArrayList{": hello\nid: 3\nretry: 10\nEvent: x\nDATA: {\"no\":1}\ndata: {\"k\":2}\n\n"}
            << QStringList{QStringLiteral(R"(message {"k":2})")};
        QTest::newRow("leading byte order mark skipped")
            << QByteArrayList{"\xEF\xBB\xBF" "event: a\ndata: {\"x\":1}\n\n"}
            << QStringList{QStringLiteral(R"(a {"x":1})")};
        // The mark arrives in three pieces and has to be held back until it is complete. What
        // follows it is then a plain blank line.
        QTest::newRow("byte order mark split, then a blank line")
            << QByteArrayList{"\xEF", "\xBB", "\xBF\ndata: {\"x\":1}\n\n"}
            << QStringList{QStringLiteral(R"(message {"x":1})")};
        // A second mark becomes part of the field name, so the line is no longer a "data" line.
        // The same goes for a mark later in the stream.
        QTest::newRow("only the first mark is skipped")
            << QByteArrayList{"\xEF\xBB\xBF\xEF\xBB\xBF" "data: {\"x\":1}\n\n\xEF\xBB\xBF" "data: {\"y\":2}\n\n"}
            << QStringList{};
        // The limit itself is still allowed. sliced(6) removes "data: " and leaves the JSON that
        // the event should carry.
        QTest::newRow("line at the limit")
            << QByteArrayList{dataLineOfSize(SseDecoder::kMaxLineBytes) + "\n\n"}
            << QStringList{QStringLiteral("message ")
                           + QString::fromLatin1(dataLineOfSize(SseDecoder::kMaxLineBytes).sliced(6))};
        QTest::newRow("name trimmed, data trimmed at its start")
            << QByteArrayList{"event:  spaced \t\ndata:\t {\"z\":0}\n\n"}
            << QStringList{QStringLiteral(R"(spaced {"z":0})")};
    }

    void parsesEvents()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QStringList, expected);
        server_->onStream(kGet, kRoute);
        open();
        QVERIFY(server_->waitForStreams(1));
        test::EventStream *stream = server_->streams()[0];
        sendApart(stream, chunks);
        // Marks the end of the input. When it arrives everything sent before has been handled,
        // which is the only way to know that a row expecting no events is finished.
        stream->sendEvent(QStringLiteral("end"), "{}");
        QTRY_VERIFY(!events_.isEmpty() && events_.constLast().event == u"end");
        events_.removeLast();

        QStringList got;
        for (const SseEvent &event : std::as_const(events_))
            got.append(describe(event));
        QCOMPARE(got, expected);
        // Odd input is not a failure of the stream: the connection stays up and asks for no retry.
        QCOMPARE(states_, QList<bool>{true});
        QVERIFY(waits_.isEmpty());
    }

    void streamFailureRetries_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<bool>("serverCloses");

        // The second event has its data line but no blank line, so it is not complete and must be
        // dropped when the stream ends.
        QTest::newRow("server ends the stream mid-event")
            << QByteArrayList{"data: {\"a\":1}\n\n", "data: {\"b\":2}\n"} << true;
        QTest::newRow("invalid UTF-8")
            << QByteArrayList{"data: {\"a\":1}\n\n", "data: {\"b\":\"\xFF\"}\n\n"} << false;
        // The byte D5 opens a two-byte character, but the next byte does not continue it.
        QTest::newRow("character cut by the line end")
            << QByteArrayList{"data: {\"a\":1}\n\n", "data: {\"b\":\"\xD5\"}\n\n"} << false;
        QTest::newRow("line just above the limit")
            << QByteArrayList{"data: {\"a\":1}\n\n", dataLineOfSize(SseDecoder::kMaxLineBytes + 1) + "\n\n"} << false;
        // Neither piece is too long alone and no line end follows. The limit has to act on the
        // unfinished line, or the buffer could grow without end.
        QTest::newRow("line above the limit, no end in sight")
            << QByteArrayList{"data: {\"a\":1}\n\n", QByteArray(SseDecoder::kMaxLineBytes / 2, 'x'),
                              QByteArray(SseDecoder::kMaxLineBytes / 2 + 1, 'x')}
            << false;
        QByteArrayList bigEvent = {"data: {\"a\":1}\n\n"};
        // The loop runs once more than fits into an event, so the data passes the event limit.
        // Each line is exactly at the line limit, so that check does not fire first.
        for (qsizetype sent = 0; sent <= SseDecoder::kMaxEventBytes; sent += SseDecoder::kMaxLineBytes)
            bigEvent.append(dataLineOfSize(SseDecoder::kMaxLineBytes) + '\n');
        QTest::newRow("event just above the limit, no blank line") << bigEvent << false;
    }

    void streamFailureRetries()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(bool, serverCloses);
        server_->onStream(kGet, kRoute);
        // The retry really comes after 10 ms, while the recorded wait is still the 2 seconds of
        // the schedule.
        realWait_ = 10ms;
        open();
        QVERIFY(server_->waitForStreams(1));
        QTRY_COMPARE(states_, QList<bool>{true});
        test::EventStream *first = server_->streams()[0];
        sendApart(first, chunks);
        if (serverCloses)
            first->close();

        QVERIFY(server_->waitForStreams(2));
        QTRY_COMPARE(states_, (QList<bool>{true, false, true}));
        QCOMPARE(waits_, QList<std::chrono::seconds>{2s});
        // In the rows where the server does not close, the client has to give up the faulty stream
        // itself.
        QTRY_VERIFY(!first->isOpen());
        server_->streams()[1]->sendEvent(QStringLiteral("again"), "{\"c\":3}");
        // The good event before the fault and the one on the new stream arrive, and nothing of the
        // faulty event does.
        QTRY_COMPARE(events_.size(), 2);
        QCOMPARE(describe(events_[0]), QStringLiteral(R"(message {"a":1})"));
        QCOMPARE(describe(events_[1]), QStringLiteral(R"(again {"c":3})"));
    }

    void decoderLimits_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<SseDecoder::Error>("error");
        QTest::addColumn<int>("events");
        using Error = SseDecoder::Error;
        // Limits of 16 bytes a line and 24 bytes of data lines an event.
        QTest::newRow("line of 16 bytes") << QByteArrayList{"data: {\"k\":1234}\n\n"} << Error::none << 1;
        QTest::newRow("line of 17 bytes") << QByteArrayList{"data: {\"k\":12345}\n\n"} << Error::lineTooLong << 0;
        // The chunks have 7, 5 and 5 bytes. The third brings the line to 17, and the error comes
        // without waiting for a line end.
        QTest::newRow("17 bytes over three chunks, no end")
            << QByteArrayList{"data: {", "\"k\":1", "2345}"} << Error::lineTooLong << 0;
        // The line is full when the first chunk ends. The CR that follows is a line end and does
        // not count towards the 16.
        QTest::newRow("CR of a 16-byte line in the next chunk")
            << QByteArrayList{"data: {\"k\":1234}", "\r\n\r\n"} << Error::none << 1;
        // The lines have 11 and 13 bytes, 24 together. The "data: " prefix counts and the line
        // ends do not.
        QTest::newRow("event of 24 bytes") << QByteArrayList{"data: {\"k\":\ndata: 123456}\n\n"} << Error::none << 1;
        QTest::newRow("event of 25 bytes")
            << QByteArrayList{"data: {\"k\":\ndata: 1234567}\n\n"} << Error::eventTooLarge << 0;
        // 48 bytes in all, but the count starts again after the blank line.
        QTest::newRow("the limit is per event")
            << QByteArrayList{"data: {\"k\":\ndata: 123456}\n\ndata: {\"k\":\ndata: 123456}\n\n"}
            << Error::none << 2;
        QTest::newRow("events before the fault are kept")
            << QByteArrayList{"data: {\"k\":1}\n\ndata: {\"k\":12345}\n\n"} << Error::lineTooLong << 1;
        // The second chunk is valid by itself. The decoder must still answer with the earlier
        // error and give no event.
        QTest::newRow("an error sticks") << QByteArrayList{"data: \xFF\n", "data: {}\n\n"} << Error::invalidUtf8 << 0;
    }

    void decoderLimits()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(SseDecoder::Error, error);
        QFETCH(int, events);
        SseDecoder decoder(16, 24);
        QList<SseEvent> out;
        SseDecoder::Error last = SseDecoder::Error::none;
        // Only the answer to the last chunk is kept, so a row with several chunks also shows that
        // an error is not forgotten.
        for (const QByteArray &chunk : chunks)
            last = decoder.feed(chunk, out);
        QCOMPARE(last, error);
        QCOMPARE(out.size(), events);
    }

    void retriesOnScheduleAndResetsAfterAConnect()
    {
        int served = 0;
        // The first seven requests are refused with 401 and the eighth gets a stream.
        server_->respond(kGet, kRoute, [&served](const test::RecordedRequest &) {
            return ++served <= 7 ? test::ScriptedReply::json(Json::object(), 401)
                                 : test::ScriptedReply::eventStream();
        });
        realWait_ = 5ms;
        open();
        QVERIFY(server_->waitForStreams(1));
        QTRY_COMPARE(states_, QList<bool>{true});   // no report for failures while not connected
        // The wait doubles from 2 seconds and stays at 64 once it gets there. Seven refusals give
        // seven waits.
        QCOMPARE(waits_, (QList<std::chrono::seconds>{2s, 4s, 8s, 16s, 32s, 64s, 64s}));
        QCOMPARE(server_->requests().size(), 8);

        server_->streams()[0]->close();
        QTRY_COMPARE(waits_.size(), 8);
        // The successful connect has reset the schedule; otherwise this wait would be 64 seconds
        // again.
        QCOMPARE(waits_.constLast(), 2s);
        QTRY_COMPARE(states_, (QList<bool>{true, false, true}));
    }

    void withoutATokenNothingHappens()
    {
        useToken(std::nullopt);
        // The route would answer, so a request sent without a token would be seen.
        server_->onStream(kGet, kRoute);
        open();
        test::drainEvents();
        QVERIFY(!streamReply());   // nothing was asked
        QVERIFY(server_->requests().isEmpty());
        QVERIFY(waits_.isEmpty());
        QVERIFY(states_.isEmpty());
    }

    void disposeEndsItForGood()
    {
        server_->onStream(kGet, kRoute);
        open();
        QVERIFY(server_->waitForStreams(1));
        QTRY_COMPARE(states_, QList<bool>{true});
        connection_->dispose();
        QTRY_VERIFY(!server_->streams()[0]->isOpen());

        // Connecting after dispose must do nothing, because dispose is final.
        connection_->connectToServer();
        test::drainEvents();   // the closed stream's reply is gone; no new one was asked for
        QVERIFY(!streamReply());
        QCOMPARE(server_->requests().size(), 1);
        // Closing on purpose is not reported as a lost connection and starts no retry.
        QCOMPARE(states_, QList<bool>{true});
        QVERIFY(waits_.isEmpty());
        QVERIFY(events_.isEmpty());
    }

    void connectReplacesTheOpenStream()
    {
        server_->onStream(kGet, kRoute);
        open();
        QVERIFY(server_->waitForStreams(1));
        // Called while the first stream is open, so the old stream has to be closed and a new
        // request sent.
        connection_->connectToServer();
        QVERIFY(server_->waitForStreams(2));
        QTRY_VERIFY(!server_->streams()[0]->isOpen());

        server_->streams()[1]->sendEvent(QStringLiteral("fresh"), "{\"n\":2}");
        QTRY_COMPARE(events_.size(), 1);
        QCOMPARE(describe(events_[0]), QStringLiteral(R"(fresh {"n":2})"));
        // The change of streams is silent: there is no false in between and no second true.
        QCOMPARE(states_, QList<bool>{true});
        QVERIFY(waits_.isEmpty());
    }

    void listenerMayDeleteTheConnection()
    {
        server_->onStream(kGet, kRoute);
        open();
        QVERIFY(server_->waitForStreams(1));
        // Qt calls slots in the order they were connected. The recorder from open() runs first, so
        // the first event is stored before this slot deletes the connection.
        QObject::connect(connection_.get(), &SseConnection::eventReceived, this,
                         [this] { connection_.reset(); });
        // Two events in one read: the second must not reach a deleted object.
        server_->streams()[0]->send("data: {\"a\":1}\n\ndata: {\"b\":2}\n\n");
        QTRY_VERIFY(!connection_);
        test::drainEvents();   // the second event, queued, finds no connection
        QCOMPARE(events_.size(), 1);
        QTRY_VERIFY(!server_->streams()[0]->isOpen());
    }

private:
    // The connection's stream request, while one is open.
    QNetworkReply *streamReply() const { return connection_ ? connection_->findChild<QNetworkReply *>() : nullptr; }

    // Sends the chunks so that the client reads each on its own: the next goes
    // once the client has read what came before.
    void sendApart(test::EventStream *stream, const QByteArrayList &chunks)
    {
        // The client may delete its reply while the helper waits. The guarded pointer then turns
        // null instead of dangling.
        const QPointer<QNetworkReply> reply = streamReply();
        QVERIFY(reply);
        // The spy has to exist before the first chunk goes out, or an early read would be missed.
        QSignalSpy reads(reply.data(), &QIODevice::readyRead);
        // Each chunk but the last is waited for, so two chunks cannot merge into one read and hide
        // a split. The caller waits for the effect of the last one.
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const qsizetype before = reads.count();
            stream->send(chunks.at(i));
            // Unless the client has given the stream up.
            if (i + 1 < chunks.size())
                QTRY_VERIFY(reads.count() > before || !reply || reply->isFinished());
        }
    }

    void useToken(const std::optional<QString> &token) { QVERIFY(test::restartClientWith(token, server_->origin())); }

    // A connection to kPath whose events, states and retry waits are recorded.
    void open()
    {
        connection_ = std::make_unique<SseConnection>(kPath);
        // The signals and the retry hook are connected before the connect call, so the first state
        // and the first wait are recorded too.
        QObject::connect(connection_.get(), &SseConnection::eventReceived, this,
                         [this](const SseEvent &event) { events_.append(event); });
        QObject::connect(connection_.get(), &SseConnection::connectionState, this,
                         [this](bool connected) { states_.append(connected); });
        // The hook receives the wait that the schedule asks for and returns the one to use.
        connection_->setRetryWait([this](std::chrono::seconds wait) {
            waits_.append(wait);
            return realWait_;
        });
        connection_->connectToServer();
    }

    // Declared before the connection: members are destroyed in reverse order, so the connection
    // goes first here as well.
    std::unique_ptr<test::FakeServer> server_;
    std::unique_ptr<SseConnection> connection_;
    QList<SseEvent> events_;
    QList<bool> states_;
    QList<std::chrono::seconds> waits_;
    std::chrono::milliseconds realWait_ = 1h;
};

KELO_TEST_MAIN(TestRealtimeSse)
#include "test_realtime_sse.moc"
