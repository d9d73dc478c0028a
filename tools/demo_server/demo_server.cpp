/*
 * Serves the demo's HTTP interface, its event streams and its WebSocket upgrades on the local
 * machine. Routes are patterns gathered in one list before requests come in; respond() turns each
 * HTTP request into a DemoRequest, finds its route, and either opens a stream or writes the reply
 * that answer() got from the handler. Replies are built by the DemoReply helpers, which share one
 * envelope with a "success" member. Open stream sockets are kept by stream name, and both
 * publish() and the heartbeat write to them.
 */
#include "demo_server.h"

#include "models/readers.h"

#include "demo_collection.h"

#include <algorithm>

#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QWebSocket>

namespace {

// Leaves contentType unset, which is how respond() tells a JSON reply from raw bytes.
DemoReply jsonReply(int status, Json body)
{
    DemoReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// The names must equal the method text given to route(), as match() compares the two. A method
// outside these five becomes "OTHER" and so finds no route registered under a usual name.
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

} // namespace

DemoReply DemoReply::ok(Json data)
{
    Json body = Json::object();
    body["success"] = true;
    body["data"] = std::move(data);
    return jsonReply(200, std::move(body));
}

// For replies that need members beside "data", such as the pagination of page(). The envelope is
// copied over "success", so a member of that name in it would win.
DemoReply DemoReply::okWith(Json envelope)
{
    Json body = Json::object();
    body["success"] = true;
    for (auto &[k, v] : envelope.items())
        body[k] = v;
    return jsonReply(200, std::move(body));
}

DemoReply DemoReply::fail(int status, const QString &error, const QString &code)
{
    Json body = Json::object();
    body["success"] = false;
    body["error"] = error;
    if (!code.isEmpty())
        body["code"] = code;
    return jsonReply(status, std::move(body));
}

// A missing key gives an empty string, the same as an empty value, so callers cannot tell the two
// apart.
QString DemoRequest::queryText(const char *key) const
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
}

// A request that names no language counts as Armenian; any code other than "hy" gets the English
// wording.
bool DemoRequest::wantsArmenian() const { return language.isEmpty() || language == QStringLiteral("hy"); }

QString DemoRequest::worded(const QString &armenian, const QString &english) const
{
    return wantsArmenian() ? armenian : english;
}

// A capture that is missing, not a number or too large for 64 bits gives 0.
qint64 DemoRequest::capturedId(int capture) const { return match.captured(capture).toLongLong(); }

// Without a signed-in user the answer is no, whatever the permission.
bool DemoRequest::allows(const QString &permission) const
{
    return user && (user->role == u"author" || user->permissions.contains(permission));
}

// With 45 rows and a limit of 20, pages is (45 + 19) / 20 = 3; asking for page 9 gives page 3, the
// rows from index 40 to 44.
DemoReply DemoReply::page(const DemoRequest &request, const QList<Json> &rows, int defaultLimit, int maxLimit)
{
    const int asked = request.queryText("limit").toInt();
    // Missing, zero, negative or unreadable limits all end up as the default, and a larger one is
    // cut to maxLimit. The result is at least 1, which the division below relies on.
    const int limit = std::clamp(asked > 0 ? asked : defaultLimit, 1, maxLimit);
    const qsizetype total = rows.size();
    // An empty list still has one page, so the clamp of the current page keeps a valid range.
    const int pages = int(std::max<qsizetype>(1, (total + limit - 1) / limit));
    const int askedPage = request.queryText("page").toInt();
    const int current = std::clamp(askedPage > 0 ? askedPage : 1, 1, pages);
    Json data = Json::array();
    for (const Json &row : rows.mid(qsizetype(current - 1) * limit, limit))
        data.push_back(row);
    Json pagination = Json::object();
    pagination["page"] = current;
    pagination["limit"] = limit;
    pagination["total"] = total;
    pagination["pages"] = pages;
    Json envelope = Json::object();
    envelope["data"] = data;
    envelope["pagination"] = pagination;
    return okWith(envelope);
}

DemoReply DemoReply::raw(QByteArray bytes, QByteArray contentType, const QString &fileName)
{
    DemoReply reply;
    reply.bytes = std::move(bytes);
    reply.contentType = std::move(contentType);
    // With a file name the browser is told to download the bytes; without one it may show them in
    // place.
    if (!fileName.isEmpty())
        reply.headers.append({"Content-Disposition", "attachment; filename=\"" + fileName.toUtf8() + '"'});
    return reply;
}

namespace {

QByteArray dispositionValue(const QByteArray &headers, const QByteArray &key)
{
    // The first match counts. In form-data; name="photo"; filename="a.png" the key "name" gives
    // photo, because it stands before filename.
    const QByteArray marker = key + "=\"";
    const qsizetype start = headers.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    return headers.mid(from, headers.indexOf('"', from) - from);
}

// The Content-Type of one part, or empty.
QByteArray partType(const QByteArray &headers)
{
    // The header's name is compared in lower case, while the value keeps its own case.
    for (const QByteArray &line : headers.split('\n')) {
        if (line.trimmed().toLower().startsWith("content-type:"))
            return line.mid(line.indexOf(':') + 1).trimmed();
    }
    return {};
}

// A multipart/form-data body as the service reads it: its text fields as members
// and its files as "attachments" entries of name and size; the files themselves go to `kept`.
Json multipartBody(const QByteArray &contentType, const QByteArray &body, QList<DemoFile> &kept)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return nullptr;
    // 9 is the length of "boundary=". Quotes around the value are dropped, so boundary="abc" and
    // boundary=abc both give the delimiter --abc.
    const QByteArray delimiter = "--" + contentType.mid(at + 9).replace('"', "");
    Json fields = Json::object();
    Json files = Json::array();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        // The 2 skips the line break after the delimiter. After the last delimiter it skips the
        // closing "--" instead; no further delimiter follows, so the check below ends the loop.
        const qsizetype headStart = pos + delimiter.size() + 2;
        const qsizetype next = body.indexOf(delimiter, headStart);
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        if (next < 0 || headEnd < 0 || headEnd > next)
            break;
        const QByteArray headers = body.mid(headStart, headEnd - headStart);
        // The 6 is the 4 bytes of the blank line plus the 2 of the CRLF. With headEnd 50 and next
        // 61, the content starts at 54 and is 61 - 50 - 6 = 5 bytes long.
        const QByteArray content = body.mid(headEnd + 4, next - headEnd - 6); // without the closing CRLF
        const QString name = QString::fromUtf8(dispositionValue(headers, "name"));
        if (headers.contains("filename=\"")) {
            Json file = Json::object();
            file["file_name"] = QString::fromUtf8(dispositionValue(headers, "filename"));
            file["file_size"] = content.size();
            files.push_back(file);
            kept.append({name, QString::fromUtf8(dispositionValue(headers, "filename")), partType(headers), content});
        } else {
            // A field name sent twice keeps its last value.
            fields[name.toStdString()] = QString::fromUtf8(content);
        }
        pos = next;
    }
    if (!files.empty())
        fields["attachments"] = files;
    return fields;
}

} // namespace

// The pointer leads into the list itself and is void once rows are added or removed. Null when no
// row has the id.
const Json *rowById(const Json &list, qint64 id)
{
    for (const Json &row : list) {
        if (models::asInt(models::member(row, "id")) == id)
            return &row;
    }
    return nullptr;
}

// A form writes a space as "+", which QUrlQuery leaves as it is. The text must still be encoded
// here, so that a real plus, sent as %2B, stays apart: a+b%2Bc reads as "a b+c".
QUrlQuery formQuery(QString encoded)
{
    return QUrlQuery(encoded.replace(QLatin1Char('+'), QStringLiteral("%20")));
}

Json *rowById(Json &list, qint64 id)
{
    // The search is shared with the const overload. Casting const away is allowed because the
    // caller's list was not const to begin with.
    return const_cast<Json *>(rowById(std::as_const(list), id));
}

namespace {

// The blank line at the end is what closes an event; without it the client would keep waiting for
// more lines.
QByteArray eventText(const DemoEvent &event)
{
    return "event: " + event.name.toUtf8() + "\ndata: " + json::dump(event.data) + "\n\n";
}

DemoRequest requestOf(const QHttpServerRequest &request)
{
    DemoRequest req;
    req.method = methodName(request.method());
    req.path = request.url().path();
    req.query = formQuery(request.url().query(QUrl::FullyEncoded));
    const QByteArray contentType = request.value("Content-Type");
    req.body = contentType.startsWith("multipart/form-data") ? multipartBody(contentType, request.body(), req.files)
                                                             : json::parse(request.body());
    // A body that did not parse reaches the handlers as null, so they have one case to check
    // instead of two.
    if (req.body.is_discarded())
        req.body = nullptr;
    const QByteArray auth = request.value("Authorization");
    if (auth.startsWith("Bearer "))
        req.token = QString::fromUtf8(auth.mid(7));
    // The query is the fallback for clients that cannot set headers, such as a browser's
    // EventSource. A token in the header goes first.
    if (req.token.isEmpty())
        req.token = req.query.queryItemValue(QStringLiteral("token"));
    req.language = QString::fromUtf8(request.value("X-Language")).trimmed();
    return req;
}

} // namespace

DemoServer::DemoServer(DemoData &data) : data_(data)
{
    // No routes are registered with the HTTP server for the API itself, so requests fall through
    // to this handler and the list in routes_ decides. The lambdas hold this object's address, so
    // it must stay in place while the server runs.
    http_.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        respond(request, std::move(responder));
    });
    // Proxies and clients drop a silent stream; a comment line now and then keeps it open.
    heartbeat_.setInterval(15000);
    QObject::connect(&heartbeat_, &QTimer::timeout, [this] { keepStreamsAlive(); });
}

// Defined here, where DemoCollection is a complete type, as the unique_ptrs in collections_ need
// that to delete their objects.
DemoServer::~DemoServer() = default;

void DemoServer::route(const QString &method, const QString &pathPattern, Handler handler, bool isPublic,
                       bool apiRoot)
{
    // The pattern must fit the whole path after the prefix: "/contacts/(\d+)" takes
    // /api/v1/contacts/7 but not /api/v1/contacts/7/notes.
    const QString prefix = apiRoot ? QStringLiteral("/api") : QStringLiteral("/api/v1");
    routes_.append({method, QRegularExpression(QRegularExpression::anchoredPattern(prefix + pathPattern)),
                    std::move(handler), isPublic, QString(), nullptr});
}

void DemoServer::file(const QString &pathPattern, Handler handler)
{
    // The pattern stands for the full path, with no prefix, and needs no sign-in.
    routes_.append({QStringLiteral("GET"), QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)),
                    std::move(handler), true, QString(), nullptr});
}

void DemoServer::eventStream(const QString &name, const QString &pathPattern, Greeting greeting)
{
    // A stream route has a name and no handler; respond() knows it by the name, and answer()
    // refuses it by the missing handler.
    routes_.append({QStringLiteral("GET"),
                    QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("/api/v1") + pathPattern)),
                    nullptr, false, name, std::move(greeting)});
}

void DemoServer::publish(const QString &name, const DemoEvent &event)
{
    QList<QPointer<QTcpSocket>> &open = streams_[name];
    // A QPointer turns null when its socket is deleted, so closed clients are dropped before the
    // loop writes to the rest.
    open.removeIf([](const QPointer<QTcpSocket> &socket) { return !socket; });
    for (const QPointer<QTcpSocket> &socket : open)
        socket->write(eventText(event));
}

DemoCollection &DemoServer::collection(const QString &path, const QString &rightPrefix, const QString &noun,
                                       const QList<DemoVerb> &verbs, bool apiRoot)
{
    // Each collection is held by pointer, so the reference returned stays valid when the list
    // grows later.
    collections_.push_back(std::make_unique<DemoCollection>(path, rightPrefix, noun));
    DemoCollection &c = *collections_.back();
    c.serve(*this, verbs.isEmpty() ? DemoCollection::allVerbs() : verbs, apiRoot);
    return c;
}

DemoCollection *DemoServer::findCollection(const QString &path) const
{
    for (const auto &c : collections_) {
        if (c->path() == path)
            return c.get();
    }
    return nullptr;
}

void DemoServer::acceptWebSockets(std::function<void(std::unique_ptr<QWebSocket>)> take)
{
    // The HTTP server hands an upgrade over only when a route says it handled
    // the request; this one writes nothing, so the WebSocket handshake follows.
    http_.route(QStringLiteral("/socket.io/"), [](const QHttpServerRequest &, QHttpServerResponder &&) {});
    QObject::connect(&http_, &QAbstractHttpServer::newWebSocketConnection, [this, take] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (http_.hasPendingWebSocketConnections())
            take(http_.nextPendingWebSocketConnection());
    });
}

quint16 DemoServer::listen(quint16 port)
{
    // Port 0 lets the system choose, so the port actually taken is kept for origin(), which is of
    // use only after this call. Only the loopback address is listened on.
    port_ = http_.listen(QHostAddress::LocalHost, port);
    return port_;
}

QString DemoServer::origin() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_); }

const DemoServer::Route *DemoServer::match(DemoRequest &request) const
{
    for (const Route &r : routes_) {
        if (r.method != request.method)
            continue;
        // The captures are left in the request for the handler's capturedId(). Routes are tried in
        // the order they were registered and the first fit wins, so a narrow pattern must come
        // before a wider one that also fits.
        request.match = r.pattern.match(request.path);
        if (request.match.hasMatch())
            return &r;
    }
    return nullptr;
}

DemoReply DemoServer::answer(DemoRequest request)
{
    const Route *r = match(request);
    if (!r)
        return DemoReply::fail(404, QStringLiteral("Not found: ") + request.method + u' ' + request.path);
    // Looked up for public routes too, so their handlers can see who is asking; there the user may
    // be null.
    request.user = data_.userForToken(request.token);
    if (!r->isPublic && !request.user)
        return DemoReply::fail(401, QStringLiteral("Unauthorized"));
    // respond() opens a stream for a signed-in client before coming here, so this is for a stream
    // route asked in any other way.
    if (!r->handler)
        return DemoReply::fail(406, QStringLiteral("This address answers an event stream only"));
    return r->handler(request);
}

void DemoServer::respond(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    DemoRequest req = requestOf(request);
    const Route *stream = match(req);
    // A stream request with an unknown token falls through to answer(), which gives it the
    // ordinary 401 in JSON.
    if (stream && !stream->stream.isEmpty() && data_.userForToken(req.token)) {
        req.user = data_.userForToken(req.token);
        openStream(*stream, req, responder.socket());
        return;
    }
    const DemoReply reply = answer(req);
    const bool isRaw = !reply.contentType.isEmpty();
    const QByteArray body = isRaw ? reply.bytes : json::dump(reply.body);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader("Content-Type", isRaw ? reply.contentType : QByteArray("application/json"));
    // Counted on the encoded bytes, not on characters, since Armenian letters take two bytes each
    // in UTF-8.
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    for (const auto &[key, value] : reply.headers)
        responder.writeHeader(key, value);
    responder.writeBody(body);
}

// The answer is left open without a length, so every later event is one more part of its body.
void DemoServer::openStream(const Route &route, const DemoRequest &request, QTcpSocket *socket)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                      "Connection: keep-alive\r\n\r\n";
    // The greeting goes out in the same write as the head, before the socket joins the stream, so
    // a client gets its opening events ahead of any published one.
    for (const DemoEvent &event : route.greeting(request))
        head += eventText(event);
    socket->write(head);
    streams_[route.stream].append(socket);
    // The timer starts with the first stream; restarting it for each new client would put off the
    // next beat for those already connected.
    if (!heartbeat_.isActive())
        heartbeat_.start();
}

void DemoServer::keepStreamsAlive()
{
    for (QList<QPointer<QTcpSocket>> &open : streams_) {
        open.removeIf([](const QPointer<QTcpSocket> &socket) { return !socket; });
        // A line that starts with a colon is a comment in the event stream format, so clients skip
        // it and no event is raised.
        for (const QPointer<QTcpSocket> &socket : open)
            socket->write(": keep-alive\n\n");
    }
}
