#pragma once
// An in-process fake of the REST server on 127.0.0.1 (a free port). It records
// every request and answers with scripted replies; it can also hold a request
// open and stream server-sent events on it.

#include "utils/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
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
    QString rawQuery;      // as sent, still encoded
    QUrlQuery query;
    QHash<QString, QString> headers;   // names lower-cased
    QByteArray body;
    std::optional<Json> json;          // the body, when it decodes as JSON
    QList<MultipartPart> parts;        // the body, when it is multipart

    bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
    QString header(const QString &name) const { return headers.value(name.toLower()); }
};

struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool closeWithoutReply = false;   // drop the connection instead of answering

    static ScriptedReply json(const Json &value, int status = 200);
    static ScriptedReply raw(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
};

// A held-open event stream; the test pushes events into it.
class EventStream : public QObject
{
    Q_OBJECT
public:
    void send(const QByteArray &rawChunk);             // bytes exactly as given
    void sendEvent(const QString &event, const QByteArray &data);
    void close();
    bool isOpen() const;

private:
    friend class FakeServer;
    QPointer<QTcpSocket> socket_;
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
    // route are used in order; the last one repeats.
    void on(const QString &method, const QString &path, ScriptedReply reply);
    void onJson(const QString &method, const QString &path, const Json &value, int status = 200);
    // Requests matching method + path are held open as event streams (status 200,
    // text/event-stream unless another status is given).
    void onStream(const QString &method, const QString &path, int status = 200);
    void clearRoutes();

    const QList<RecordedRequest> &requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    void clearRequests();

    // Waits (spinning the event loop) until `count` requests have been recorded.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // The streams opened so far, oldest first.
    QList<EventStream *> streams() const;
    bool waitForStreams(int count, int timeoutMs = 5000);

    // Routes without a script answer 404 {"success": false, "error": "Not found"}.

Q_SIGNALS:
    void requestRecorded(const test::RecordedRequest &request);

private:
    struct Route;
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const RecordedRequest &request);

    QTcpServer *server_;
    QHash<QString, QList<ScriptedReply>> replies_;
    QHash<QString, int> streamStatus_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<RecordedRequest> requests_;
    QList<EventStream *> streams_;
};

} // namespace test
