#pragma once

#include "demo_data.h"
#include "utils/json.h"

#include <QHash>
#include <QHttpServer>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <deque>
#include <functional>
#include <memory>

class DemoCollection;
enum class DemoVerb;
class QTcpSocket;
class QWebSocket;

// A file part of a multipart request, kept whole (uploads the demo serves back).
struct DemoFile {
    QString field;
    QString fileName;
    QByteArray contentType;
    QByteArray bytes;
};

// One request as the routes see it.
struct DemoRequest {
    QString method;
    QString path;                  // below the origin, e.g. "/api/v1/contacts/3"
    QUrlQuery query;
    Json body;                     // the JSON body, or null
    QList<DemoFile> files;         // the file parts of a multipart body
    QString token;                 // the bearer token, or empty
    QString language;              // the client's UI language ("X-Language"), or empty
    QRegularExpressionMatch match; // captures of the route's path pattern
    const DemoUser *user = nullptr;

    // A query value, decoded and trimmed; empty when absent.
    QString queryText(const char *key) const;
    // The demo company words its own texts in Armenian and English: the Armenian
    // one for a client asking in Armenian (or not saying), else the English one.
    bool wantsArmenian() const;
    QString worded(const QString &armenian, const QString &english) const;
    // The route's captured id (the first capture unless told otherwise).
    qint64 capturedId(int capture = 1) const;
    // Whether the signed-in user holds `permission` ("author" holds every one).
    bool allows(const QString &permission) const;
};

struct DemoReply {
    int status = 200;
    Json body;
    // A reply of raw bytes (a CSV export, a picture) instead of JSON when the type is set.
    QByteArray bytes;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;

    static DemoReply ok(Json data = nullptr);      // {"success": true, "data": data}
    static DemoReply okWith(Json envelope);        // envelope gets "success": true
    static DemoReply fail(int status, const QString &error, const QString &code = QString());
    // The page of `rows` the query's "page" and "limit" ask for, with its pagination.
    static DemoReply page(const DemoRequest &request, const QList<Json> &rows, int defaultLimit, int maxLimit);
    // Bytes of `contentType`; with a file name they come as a download of that name.
    static DemoReply raw(QByteArray bytes, QByteArray contentType, const QString &fileName = QString());
};

// The methods routes are registered under, for `using namespace demo_method;`.
namespace demo_method {
inline const QString GET = QStringLiteral("GET");
inline const QString POST = QStringLiteral("POST");
inline const QString PUT = QStringLiteral("PUT");
inline const QString PATCH = QStringLiteral("PATCH");
inline const QString DEL = QStringLiteral("DELETE");
} // namespace demo_method

// One server-sent event: its name and its JSON data.
struct DemoEvent {
    QString name;
    Json data;
};

// The demo server: routes by method and path pattern, with the bearer token
// checked for every route that is not public.
class DemoServer final
{
public:
    using Handler = std::function<DemoReply(const DemoRequest &)>;
    // The events a new stream starts with.
    using Greeting = std::function<QList<DemoEvent>(const DemoRequest &)>;

    explicit DemoServer(DemoData &data);
    ~DemoServer();

    // A path pattern is matched whole against the path below "/api/v1" (or
    // below "/api" with `apiRoot`).
    void route(const QString &method, const QString &pathPattern, Handler handler,
               bool isPublic = false, bool apiRoot = false);
    // A public GET outside "/api" (pictures, previews): the pattern is matched against the whole path.
    void file(const QString &pathPattern, Handler handler);
    // A GET below "/api/v1" that stays open as a text/event-stream: it starts with
    // the greeting's events, then gets every event published to `name`.
    void eventStream(const QString &name, const QString &pathPattern, Greeting greeting);
    void publish(const QString &name, const DemoEvent &event);
    // The collection served under `path` (below "/api/v1", or below "/api" with `apiRoot`),
    // with the routes of its verbs added (every verb when none are named).
    DemoCollection &collection(const QString &path, const QString &rightPrefix, const QString &noun,
                               const QList<DemoVerb> &verbs = {}, bool apiRoot = false);

    // The collection served under `path`, once its area has made it; null before.
    DemoCollection *findCollection(const QString &path) const;

    quint16 listen(quint16 port);
    // "http://127.0.0.1:<port>" once listening: where the demo's own pages are.
    QString origin() const;
    // Answers a request the way the HTTP side does, for the routes' own tests.
    DemoReply answer(DemoRequest request);

    DemoData &data() { return data_; }

    // Takes over every WebSocket upgrade (whatever its path); without a taker
    // the upgrade is refused.
    void acceptWebSockets(std::function<void(std::unique_ptr<QWebSocket>)> take);

private:
    struct Route {
        QString method;
        QRegularExpression pattern;
        Handler handler;
        bool isPublic;
        QString stream;   // the event stream's name, or empty
        Greeting greeting;
    };
    const Route *match(DemoRequest &request) const;
    void respond(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void openStream(const Route &route, const DemoRequest &request, QTcpSocket *socket);
    void keepStreamsAlive();

    DemoData &data_;
    QHttpServer http_;
    QList<Route> routes_;
    std::deque<std::unique_ptr<DemoCollection>> collections_;
    QHash<QString, QList<QPointer<QTcpSocket>>> streams_;
    QTimer heartbeat_;
    quint16 port_ = 0;
};

// The query of a request's encoded query string, read as form encoding reads it:
// a "+" is a space, a literal plus comes as "%2B".
QUrlQuery formQuery(QString encoded);

// The row of `list` whose "id" is `id`, or null.
Json *rowById(Json &list, qint64 id);
const Json *rowById(const Json &list, qint64 id);
