// The fake server itself: what later tests rely on (kept-alive connections,
// chunked bodies, scripted sequences, held-open event streams).
#include "await.h"
#include "fake_server.h"
#include "replies_taken.h"
#include "test_main.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using test::ScriptedReply;

namespace {

// Reads one whole reply (headers and a Content-Length body) from a raw socket.
QByteArray readReply(QTcpSocket &socket)
{
    QByteArray data;
    // Header names may come in either case, so the search runs on a lower-cased copy; its offsets
    // still fit `data`. The 15 skips `content-length:` itself, so `Content-Length: 6` gives " 6",
    // trimmed to 6, and the reply is whole at `end` + 4 + 6 bytes. The reply must carry that
    // header, so streams cannot be read this way.
    const auto complete = [&] {
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const qsizetype at = data.toLower().indexOf("content-length:");
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        const qsizetype length = data.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
        return data.size() >= end + 4 + length;
    };
    // A reply may arrive in several pieces, so each poll appends what is there and tests the whole
    // again.
    const bool whole = QTest::qWaitFor([&] {
        data += socket.readAll();
        return complete();
    }, 5000);
    // A timeout gives an empty array, never half a reply, so the callers' checks on the text fail.
    return whole ? data : QByteArray();
}

} // namespace

// Each test builds its own server, so connection and request counts start at zero.
class TestFakeServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawConnectionCarriesSeveralRequests()
    {
        test::FakeServer server;
        // Two replies on one route form a sequence: the first request gets `n` 1, the second gets
        // the raw 201.
        server.onJson(u"POST"_s, u"/api/v1/items"_s, json::parse(R"({"success":true,"n":1})"));
        server.on(u"POST"_s, u"/api/v1/items"_s, ScriptedReply::raw("second", 201));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(5000));
        // The server's end of the connection: its reads show the body came in pieces.
        QTcpSocket *accepted = nullptr;
        // The accepted socket appears only after the event loop has run, hence the retry. The
        // inner parentheses mark the assignment as meant.
        QTRY_VERIFY((accepted = server.findChild<QTcpSocket *>()));
        QSignalSpy reads(accepted, &QIODevice::readyRead);

        // The chunk size is hexadecimal and counts bytes: `{"name"` is 7.
        socket.write("POST /api/v1/items?q=a+b&x=%C3%A9 HTTP/1.1\r\nHost: x\r\nX-Mixed-Case: v\r\n"
                     "Transfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\n"
                     "7\r\n{\"name\"\r\n");
        QTRY_VERIFY(reads.count() > 0);   // the first piece is in before the rest is sent
        // Size `a` is 10 bytes: two before the name, two for each of its three letters, two after.
        // The `;ext=1` is a chunk extension and no part of the size; the 0 chunk ends the body.
        socket.write("a;ext=1\r\n:\"Անի\"}\r\n0\r\n\r\n");
        QVERIFY(readReply(socket).contains(R"("n":1)"));

        for (int round = 0; round < 2; ++round) {   // the last reply repeats
            // Sent on the same socket, so the server must have found the exact end of the chunked
            // body; bytes left over would spoil this request line.
            socket.write("POST /api/v1/items HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
            const QByteArray second = readReply(socket);
            QVERIFY(second.startsWith("HTTP/1.1 201 "));
            QVERIFY(second.endsWith("second"));
        }
        // A route with no script gets a JSON 404, and the connection still serves it.
        socket.write("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
        const QByteArray missing = readReply(socket);
        QVERIFY(missing.startsWith("HTTP/1.1 404 "));
        QVERIFY(missing.endsWith(R"({"success":false,"error":"Not found"})"));

        QCOMPARE(server.connectionCount(), 1);
        // One chunked POST, two from the loop and the GET.
        QCOMPARE(server.requests().size(), 4);
        const test::RecordedRequest first = server.requests().at(0);
        // The recorded body has the chunk sizes and the extension taken out.
        QCOMPARE(first.body, QByteArray("{\"name\":\"Անի\"}"));
        QCOMPARE(first.json, std::optional<Json>(json::parse(R"({"name":"Անի"})")));
        // The raw query stays as sent; only `queryValue` decodes it, turning `+` into a space and
        // `%C3%A9` into é.
        QCOMPARE(first.rawQuery, u"q=a+b&x=%C3%A9"_s);
        QCOMPARE(first.queryValue(u"q"_s), u"a b"_s);
        QCOMPARE(first.queryValue(u"x"_s), u"é"_s);
        // Sent as `X-Mixed-Case`, found by its lower-case name.
        QCOMPARE(first.header(u"x-mixed-case"_s), u"v"_s);
        QCOMPARE(server.requestsTo(u"GET"_s, u"/nowhere"_s).size(), 1);
    }

    void responderSeesTheRequest()
    {
        test::FakeServer server;
        server.respond(u"GET"_s, u"/api/v1/echo"_s, [](const test::RecordedRequest &request) {
            return ScriptedReply::raw(request.queryValue(u"say"_s).toUtf8());
        });
        QNetworkAccessManager nam;
        for (const QByteArray &say : {QByteArray("one"), QByteArray("two")}) {
            QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.origin() + u"/api/v1/echo?say="_s
                                                                + QString::fromLatin1(say))));
            // The first reply has to finish before the next request goes out, or the manager would
            // open a second connection.
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->readAll(), say);
            reply->deleteLater();
        }
        QCOMPARE(server.connectionCount(), 1);   // kept alive between the two
    }

    // A held reply goes only when released, the oldest of its route first, and
    // the counts on both sides tell when a reply has been sent and taken in.
    void heldRepliesWaitForTheirRelease()
    {
        test::FakeServer server;
        // The client is shared by the whole process and keeps this address after the test. It is
        // asked for `/slow` and the route is `/api/v1/slow`, so the prefix comes from the client.
        ApiClient::instance().setBaseUrl(server.origin());
        test::RepliesTaken taken;
        server.respond(u"GET"_s, u"/api/v1/slow"_s, [](const test::RecordedRequest &request) {
            return ScriptedReply::json(Json{{"success", true}, {"n", request.queryValue(u"n"_s)}}).held();
        });
        server.onJson(u"GET"_s, u"/api/v1/fast"_s, Json{{"success", true}});

        std::optional<Json> first, second;
        // `n` is taken by value so that it lives in the coroutine's frame across the `co_await`.
        // `into` points at a local of the test, which has to outlive the reply.
        const auto fetch = [](QString n, std::optional<Json> *into) -> QCoro::Task<> {
            const Query query{{u"n"_s, n}};
            *into = co_await ApiClient::instance().get(u"/slow"_s, query);
        };
        fetch(u"1"_s, &first);
        // Waiting here fixes the order of arrival: request 1 is surely the oldest when one reply
        // is released.
        QVERIFY(server.waitForHeld(1));
        fetch(u"2"_s, &second);
        QVERIFY(server.waitForHeld(2));
        // A held reply does not block other routes: this one completes while two wait.
        QVERIFY(test::await(ApiClient::instance().get(u"/fast"_s)).ok());
        QCOMPARE(server.heldCountTo(u"GET"_s, u"/api/v1/slow"_s), 2);
        QCOMPARE(server.repliesSentTo(u"GET"_s, u"/api/v1/slow"_s), 0);
        QCOMPARE(taken.count(u"GET"_s, u"/api/v1/fast"_s), 1);
        QVERIFY(!first && !second);

        QVERIFY(server.release(u"GET"_s, u"/api/v1/slow"_s));
        QVERIFY(taken.waitFor(u"GET"_s, u"/api/v1/slow"_s, 1));
        QVERIFY(first && !second);   // taken in means acted on
        QCOMPARE(first->value("n", ""), "1");
        QCOMPARE(server.repliesSentTo(u"GET"_s, u"/api/v1/slow"_s), 1);

        server.releaseAll();
        // The total covers all routes: one fast reply and two slow ones.
        QVERIFY(taken.waitFor(3));
        QVERIFY(second);
        QCOMPARE(second->value("n", ""), "2");
        // With nothing left to release, the call reports false.
        QVERIFY(!server.release(u"GET"_s, u"/api/v1/slow"_s));
        QCOMPARE(server.repliesSent(), 3);
    }

    void eventStreamStaysOpenUntilClosed()
    {
        test::FakeServer server;
        server.onStream(u"GET"_s, u"/api/v1/events"_s);
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.origin() + u"/api/v1/events?token=t-1"_s)));
        QByteArray received;
        // The reply does not finish while the stream is open, so the body is gathered as it comes.
        connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });

        QVERIFY(server.waitForStreams(1));
        test::EventStream *stream = server.streams().at(0);
        QCOMPARE(stream->request().queryValue(u"token"_s), u"t-1"_s);
        stream->sendEvent(u"message"_s, R"({"id":1})");
        // An empty event name leaves out the `event:` line, and each line of the data gets its own
        // `data:` prefix.
        stream->sendEvent(QString(), "line one\nline two");
        stream->send(": keep-alive\n\n");
        const QByteArray expected = "event: message\ndata: {\"id\":1}\n\n"
                                    "data: line one\ndata: line two\n\n"
                                    ": keep-alive\n\n";
        QTRY_COMPARE(received, expected);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"text/event-stream"_s);
        // With no length announced, the end of the stream is known only when it comes, and it must
        // count as a normal end, not an error.
        QVERIFY(!reply->hasRawHeader("Content-Length"));
        QVERIFY(!reply->isFinished());

        // The spy is in place before the close, so a signal sent from within `close()` is caught
        // too.
        QSignalSpy closed(stream, &test::EventStream::closed);
        stream->close();
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!stream->isOpen());
        reply->deleteLater();
    }

    void clientLeavingClosesTheStream()
    {
        test::FakeServer server;
        // The third argument is the status; even an error status opens a stream that stays open.
        server.onStream(u"GET"_s, u"/events"_s, 503);
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.origin() + u"/events"_s)));
        QVERIFY(server.waitForStreams(1));
        test::EventStream *stream = server.streams().at(0);
        // The attribute is invalid until the headers are in, so this wait makes sure the abort
        // hits a running reply.
        QTRY_VERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);

        QSignalSpy closed(stream, &test::EventStream::closed);
        reply->abort();
        reply->deleteLater();
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!stream->isOpen());
        stream->sendEvent(u"late"_s, "ignored");   // harmless once closed
    }
};

KELO_TEST_MAIN(TestFakeServer)
#include "test_fake_server.moc"
