#pragma once
// An in-process fake of the REST server on 127.0.0.1 (a free port). It records
// every request and answers with scripted replies; it can also hold a request
// open and stream server-sent events on it. Connections are kept alive, so one
// client connection may carry many requests.

#include "utils/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace test {

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    std::optional<QString> fileName;
    std::optional<QString> contentType;
    QByteArray body;
};

struct RecordedRequest {
    QString method;
    QString path;          // without the query, percent-decoded
    QString rawPath;       // the same as sent, still encoded
    QString rawQuery;      // as sent, still encoded
    QUrlQuery query;       // form-decoded ("+" is a space); read it with queryValue()
    QHash<QString, QString> headers;   // names lower-cased
    QByteArray body;                   // chunked bodies already joined
    std::optional<Json> json;          // the body, when it decodes as JSON
    QList<MultipartPart> parts;        // the body, when it is multipart

    bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
    QString header(const QString &name) const { return headers.value(name.toLower()); }
    bool hasQuery(const QString &key) const { return query.hasQueryItem(key); }
    QString queryValue(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    // The first part of that name, when the body is multipart.
    std::optional<MultipartPart> part(const QString &name) const;
};

struct ScriptedReply {
    int status = 200;
    QByteArray body;
    // Sent as given. A Content-Length here replaces the one computed from the body.
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool closeWithoutReply = false;   // drop the connection instead of answering
    bool stream = false;              // hold the connection open as an event stream
    bool hold = false;                // wait for FakeServer::release() instead of a time

    static ScriptedReply json(const Json &value, int status = 200);
    static ScriptedReply raw(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
    static ScriptedReply eventStream(int status = 200);
    static ScriptedReply dropConnection();

    ScriptedReply withHeader(QByteArray name, QByteArray value) const;
    ScriptedReply delayed(int ms) const;
    // Kept back until the test releases it (FakeServer::release), so a test
    // decides when a slow reply lands instead of guessing a delay.
    ScriptedReply held() const;
};

// Builds the reply to one request (for replies that depend on the request).
using Responder = std::function<ScriptedReply(const RecordedRequest &)>;

// A held-open event stream; the test pushes events into it.
class EventStream : public QObject
{
    Q_OBJECT
public:
    // The request that opened the stream.
    const RecordedRequest &request() const { return request_; }

    void send(const QByteArray &rawChunk);   // bytes exactly as given
    // One event: an "event:" line (left out when the name is empty), a "data:"
    // line per line of data, then the blank line that ends the event.
    void sendEvent(const QString &event, const QByteArray &data);
    void close();
    bool isOpen() const;

Q_SIGNALS:
    // The connection ended, from either side.
    void closed();

private:
    friend class FakeServer;
    EventStream(QTcpSocket *socket, RecordedRequest request, QObject *parent);

    QPointer<QTcpSocket> socket_;
    RecordedRequest request_;
};

class FakeServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    quint16 port() const;
    QString origin() const;   // "http://127.0.0.1:<port>"

    // Replies for method + path (path without query). Several replies for one
    // route are used in order; the last one repeats. Routes without a script
    // answer 404 {"success": false, "error": "Not found"}.
    void on(const QString &method, const QString &path, ScriptedReply reply);
    void onJson(const QString &method, const QString &path, const Json &value, int status = 200);
    void respond(const QString &method, const QString &path, Responder responder);
    // Requests matching method + path are held open as event streams: the status
    // line, Content-Type text/event-stream, no Content-Length.
    void onStream(const QString &method, const QString &path, int status = 200);
    // Answers the requests no route scripts, instead of the 404.
    void setFallback(Responder responder);
    // Requests whose path starts with `pathPrefix` go on, bytes as they come, to
    // a server on 127.0.0.1:`port`, and its answer comes back the same way: a
    // WebSocket upgrade reaches a peer through the origin the client knows.
    void tunnel(const QString &pathPrefix, quint16 port);
    void clearRoutes();

    const QList<RecordedRequest> &requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    void clearRequests();
    // Client connections accepted so far (shows whether keep-alive reused one).
    int connectionCount() const { return connectionCount_; }

    // Waits (spinning the event loop) until `count` requests have been recorded.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Replies written so far (after any delay or hold), in all and to one route.
    int repliesSent() const { return repliesSent_; }
    int repliesSentTo(const QString &method, const QString &path) const;
    bool waitForReplies(int count, int timeoutMs = 5000);

    // Replies scripted with held() that wait for their release, oldest first.
    int heldCount() const { return int(held_.size()); }
    int heldCountTo(const QString &method, const QString &path) const;
    bool waitForHeld(int count, int timeoutMs = 5000);
    // Sends the oldest held reply to that route (or of any route); false when none waits.
    bool release(const QString &method, const QString &path);
    bool releaseOldest();
    void releaseAll();

    // The streams opened so far, oldest first.
    QList<EventStream *> streams() const;
    bool waitForStreams(int count, int timeoutMs = 5000);
    // Closes every client connection, open streams included.
    void dropConnections();

Q_SIGNALS:
    void requestRecorded(const test::RecordedRequest &request);
    void replySent(const test::RecordedRequest &request);

private:
    struct HeldReply {
        QPointer<QTcpSocket> socket;
        ScriptedReply reply;
        RecordedRequest request;
    };

    struct Connection {
        QByteArray buffer;
        bool busy = false;        // a reply is still pending
        bool streaming = false;   // the connection now belongs to an event stream
        QPointer<QTcpSocket> tunnel;   // the peer the connection is passed on to
    };

    void onNewConnection();
    void processBuffer(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, const RecordedRequest &request);
    void answer(QTcpSocket *socket, const ScriptedReply &reply, const RecordedRequest &request);
    ScriptedReply replyFor(const RecordedRequest &request);
    void openTunnel(QTcpSocket *socket, quint16 port, const QByteArray &bytes);

    QTcpServer *server_;
    QHash<QString, QList<Responder>> routes_;
    Responder fallback_;
    QList<std::pair<QString, quint16>> tunnels_;
    QHash<QString, int> served_;
    QHash<QTcpSocket *, Connection> connections_;
    QList<RecordedRequest> requests_;
    QList<EventStream *> streams_;
    QList<HeldReply> held_;
    QHash<QString, int> sentTo_;
    int repliesSent_ = 0;
    int connectionCount_ = 0;
};

} // namespace test
