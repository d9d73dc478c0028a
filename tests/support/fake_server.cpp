/*
 * Runs a small HTTP/1 server on a loopback port that answers from scripted replies and records
 * what it was asked. Bytes gather in a per-socket buffer until parseRequest() finds a whole
 * request; processBuffer() records it, dispatch() gets its reply from replyFor(), and answer()
 * writes it at once, after a delay, or when the test releases it. A connection works on one
 * request at a time, guarded by a busy flag that answer() clears. Stream replies keep the socket
 * open behind an EventStream, and tunnelled paths pass the raw bytes to another local port. It all
 * runs on the Qt event loop, which the waiting methods keep turning.
 */
#include "fake_server.h"

#include <algorithm>

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace test {

namespace {

// Applies only while the blank line that ends the headers has not been seen: 65,537 bytes without
// one are malformed, fewer just wait for more.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// On incomplete the buffer is kept and parsed again from its start when more bytes arrive;
// malformed ends the connection with a 400.
enum class Parse { incomplete, complete, malformed };

// Key of the routes and of their counters. The method's case does not matter, the path's does.
// Requests are looked up by their decoded path without the query, so a route is registered in
// plain, not percent-encoded, form.
QString routeKey(const QString &method, const QString &path)
{
    return method.toUpper() + QLatin1Char(' ') + path;
}

// "Name: value" lines into lower-cased names; repeated names are joined.
QHash<QString, QString> parseHeaderLines(const QList<QByteArray> &lines)
{
    QHash<QString, QString> headers;
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(colon).trimmed()).toLower();
        // The callers split at '\n' alone, so trimming also removes the '\r' left at the end of
        // the line.
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        auto it = headers.find(name);
        if (it == headers.end())
            headers.insert(name, value);
        else
            *it += QStringLiteral(", ") + value;
    }
    return headers;
}

// Joins a chunked body that starts at `pos`; on success `pos` ends after it.
Parse decodeChunked(const QByteArray &buffer, qsizetype &pos, QByteArray &body)
{
    // Works on local copies: `pos` and `body` change only on success, so an incomplete body can be
    // decoded afresh later.
    qsizetype at = pos;
    QByteArray joined;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return Parse::incomplete;
        // The size is hexadecimal and may carry an extension: "1A;x=y" is cut to "1A" and means 26
        // bytes.
        QByteArray sizeText = buffer.mid(at, lineEnd - at);
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::malformed;
        at = lineEnd + 2;
        if (size == 0) {
            // Optional trailer lines, then the blank line that ends the body.
            for (;;) {
                const qsizetype end = buffer.indexOf("\r\n", at);
                if (end < 0)
                    return Parse::incomplete;
                const bool blank = end == at;
                at = end + 2;
                if (blank) {
                    body = joined;
                    pos = at;
                    return Parse::complete;
                }
            }
        }
        // The chunk counts as arrived only with the two bytes of its closing line break, which are
        // checked below.
        if (buffer.size() < at + size + 2)
            return Parse::incomplete;
        joined += buffer.mid(at, size);
        at += size;
        if (buffer.mid(at, 2) != "\r\n")
            return Parse::malformed;
        at += 2;
    }
}

// Reads one parameter of a header value, also the boundary of a Content-Type. An absent parameter
// gives nullopt, while filename="" gives an empty string.
std::optional<QString> dispositionParam(const QString &disposition, const QString &param)
{
    // The name must follow the start or a semicolon. In `form-data; filename="a.png"; name="file"`
    // a search for name therefore skips the tail of filename and finds file.
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;]*))")
                                    .arg(QRegularExpression::escape(param)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(disposition);
    if (!match.hasMatch())
        return std::nullopt;
    return match.hasCaptured(1) ? match.captured(1) : match.captured(2).trimmed();
}

// Walks from delimiter to delimiter. Without a boundary there are no parts, and a part whose
// headers or closing delimiter are missing ends the walk, keeping the parts read before it.
QList<MultipartPart> parseMultipart(const QByteArray &body, const QString &contentType)
{
    const auto boundary = dispositionParam(contentType, QStringLiteral("boundary"));
    if (!boundary || boundary->isEmpty())
        return {};
    const QByteArray delimiter = "--" + boundary->toUtf8();
    QList<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;   // the closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the part's body.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headerEnd + 4);
        if (next < 0)
            break;
        const auto headers = parseHeaderLines(body.mid(pos, headerEnd - pos).split('\n'));
        const QString disposition = headers.value(QStringLiteral("content-disposition"));
        MultipartPart part;
        part.name = dispositionParam(disposition, QStringLiteral("name")).value_or(QString());
        // Stays unset for a plain form field, which tells it from a file sent with an empty name.
        part.fileName = dispositionParam(disposition, QStringLiteral("filename"));
        if (headers.contains(QStringLiteral("content-type")))
            part.contentType = headers.value(QStringLiteral("content-type"));
        part.body = body.mid(headerEnd + 4, next - (headerEnd + 4));
        parts.append(part);
        // Skips only the line break, leaving `pos` on the delimiter as the loop expects.
        pos = next + 2;
    }
    return parts;
}

// Reads the first complete request in `buffer`; `consumed` is its length.
Parse parseRequest(const QByteArray &buffer, RecordedRequest &request, qsizetype &consumed)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return buffer.size() > kMaxHeaderBytes ? Parse::malformed : Parse::incomplete;

    QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
    // Exactly three words are required, so a target with an unencoded space is malformed.
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return Parse::malformed;
    request.method = QString::fromLatin1(requestLine.at(0));
    const QByteArray target = requestLine.at(1);
    const qsizetype question = target.indexOf('?');
    // The raw path keeps the encoding the client sent, for tests that check it; routes are matched
    // on the decoded one.
    request.rawPath = QString::fromLatin1(question < 0 ? target : target.left(question));
    request.path = QUrl::fromPercentEncoding(request.rawPath.toLatin1());
    request.rawQuery = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    // QUrlQuery does not read '+' as a space, so it is rewritten first: "q=a+b" becomes "q=a%20b".
    // An encoded plus, %2B, is untouched.
    request.query = QUrlQuery(QString(request.rawQuery).replace(QLatin1Char('+'), QStringLiteral("%20")));
    request.headers = parseHeaderLines(lines);

    qsizetype end = headerEnd + 4;
    // Chunked encoding takes precedence over Content-Length. With neither header the body is empty
    // and the request ends at the blank line.
    if (request.header(QStringLiteral("transfer-encoding")).contains(QStringLiteral("chunked"), Qt::CaseInsensitive)) {
        const Parse state = decodeChunked(buffer, end, request.body);
        if (state != Parse::complete)
            return state;
    } else {
        bool ok = true;
        const QString lengthText = request.header(QStringLiteral("content-length"));
        const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0)
            return Parse::malformed;
        if (buffer.size() < end + length)
            return Parse::incomplete;
        request.body = buffer.mid(end, length);
        end += length;
    }
    consumed = end;

    // Tried on every body whatever its content type; one that does not parse leaves the json field
    // as it was.
    if (!request.body.isEmpty()) {
        Json decoded = json::parse(request.body);
        if (!decoded.is_discarded())
            request.json = std::move(decoded);
    }
    const QString contentType = request.header(QStringLiteral("content-type"));
    if (contentType.startsWith(QStringLiteral("multipart/"), Qt::CaseInsensitive))
        request.parts = parseMultipart(request.body, contentType);
    return Parse::complete;
}

// A status outside the table gets a placeholder, so 418 is sent as "418 Status".
QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases = {
        {200, "OK"}, {201, "Created"}, {204, "No Content"}, {400, "Bad Request"},
        {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"}, {409, "Conflict"},
        {422, "Unprocessable Entity"}, {429, "Too Many Requests"}, {500, "Internal Server Error"},
        {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
    };
    return phrases.value(status, "Status");
}

bool hasHeader(const ScriptedReply &reply, const QByteArray &name)
{
    return std::any_of(reply.headers.cbegin(), reply.headers.cend(),
                       [&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Leaves out the blank line that ends the headers, because answer() still adds its own lines.
QByteArray statusAndHeaders(const ScriptedReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    return head;
}

} // namespace

// When several parts share the name, the first is returned.
std::optional<MultipartPart> RecordedRequest::part(const QString &name) const
{
    for (const MultipartPart &p : parts) {
        if (p.name == name)
            return p;
    }
    return std::nullopt;
}

ScriptedReply ScriptedReply::json(const Json &value, int status)
{
    return raw(json::dump(value), status, "application/json; charset=utf-8");
}

ScriptedReply ScriptedReply::raw(QByteArray body, int status, QByteArray contentType)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.append({"Content-Type", std::move(contentType)});
    return reply;
}

// The stream flag makes answer() send only the headers and leave the connection open; a body set
// on such a reply is not sent.
ScriptedReply ScriptedReply::eventStream(int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.stream = true;
    reply.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    return reply;
}

// The request is still recorded, but answer() then aborts the socket without writing or counting a
// reply.
ScriptedReply ScriptedReply::dropConnection()
{
    ScriptedReply reply;
    reply.closeWithoutReply = true;
    return reply;
}

// Returns a changed copy, so one reply can be the base of several. The header is appended, not
// replaced: adding Content-Type to a json() reply sends that header twice.
ScriptedReply ScriptedReply::withHeader(QByteArray name, QByteArray value) const
{
    ScriptedReply copy = *this;
    copy.headers.append({std::move(name), std::move(value)});
    return copy;
}

// Has no effect on a held reply, since dispatch() looks at the hold first and a release answers at
// once.
ScriptedReply ScriptedReply::delayed(int ms) const
{
    ScriptedReply copy = *this;
    copy.delayMs = ms;
    return copy;
}

ScriptedReply ScriptedReply::held() const
{
    ScriptedReply copy = *this;
    copy.hold = true;
    return copy;
}

EventStream::EventStream(QTcpSocket *socket, RecordedRequest request, QObject *parent)
    : QObject(parent), socket_(socket), request_(std::move(request))
{
    connect(socket, &QTcpSocket::disconnected, this, &EventStream::closed);
}

// Does nothing once the connection has closed. The flush pushes the chunk out without waiting for
// the event loop.
void EventStream::send(const QByteArray &rawChunk)
{
    if (isOpen()) {
        socket_->write(rawChunk);
        socket_->flush();
    }
}

void EventStream::sendEvent(const QString &event, const QByteArray &data)
{
    QByteArray chunk;
    if (!event.isEmpty())
        chunk += "event: " + event.toUtf8() + '\n';
    // Each line of the data needs its own prefix, and an empty line ends the event: "a\nb" goes
    // out as "data: a\ndata: b\n\n".
    for (const QByteArray &line : data.split('\n'))
        chunk += "data: " + line + '\n';
    send(chunk + '\n');
}

void EventStream::close()
{
    // Lets data already written go out first, unlike the abort in dropConnections().
    if (isOpen())
        socket_->disconnectFromHost();
}

bool EventStream::isOpen() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

FakeServer::FakeServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &FakeServer::onNewConnection);
    // Port 0 lets the system choose a free port, so servers can run side by side; port() tells
    // which one it was.
    if (!server_->listen(QHostAddress::LocalHost, 0))
        qFatal("fake server cannot listen: %s", qPrintable(server_->errorString()));
}

FakeServer::~FakeServer()
{
    // Closed first, so that every stream reports closed() while the server still exists.
    dropConnections();
}

quint16 FakeServer::port() const { return server_->serverPort(); }

QString FakeServer::origin() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port()); }

void FakeServer::on(const QString &method, const QString &path, ScriptedReply reply)
{
    respond(method, path, [reply](const RecordedRequest &) { return reply; });
}

void FakeServer::onJson(const QString &method, const QString &path, const Json &value, int status)
{
    on(method, path, ScriptedReply::json(value, status));
}

// Appends to the route's queue, so repeated calls script successive replies. The on... methods all
// end up here.
void FakeServer::respond(const QString &method, const QString &path, Responder responder)
{
    routes_[routeKey(method, path)].append(std::move(responder));
}

void FakeServer::onStream(const QString &method, const QString &path, int status)
{
    on(method, path, ScriptedReply::eventStream(status));
}

// Used in place of the built-in 404 for requests without a route.
void FakeServer::setFallback(Responder responder) { fallback_ = std::move(responder); }

void FakeServer::tunnel(const QString &pathPrefix, quint16 port) { tunnels_.append({pathPrefix, port}); }

void FakeServer::openTunnel(QTcpSocket *socket, quint16 port, const QByteArray &bytes)
{
    auto *peer = new QTcpSocket(socket);   // goes with the client's connection
    // From now on processBuffer() forwards this socket's bytes unread instead of parsing them.
    connections_[socket].tunnel = peer;
    connect(peer, &QTcpSocket::readyRead, socket, [socket, peer] { socket->write(peer->readAll()); });
    // When the far side hangs up, the client's connection is closed too.
    connect(peer, &QTcpSocket::disconnected, socket, &QTcpSocket::disconnectFromHost);
    peer->connectToHost(QHostAddress::LocalHost, port);
    peer->write(bytes);   // kept until the connection is up
}

void FakeServer::clearRoutes()
{
    routes_.clear();
    // The counters must go with the routes: after three requests, a newly scripted pair of replies
    // would otherwise start with its second. The fallback, the tunnels and the recorded requests
    // stay.
    served_.clear();
}

QList<RecordedRequest> FakeServer::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : requests_) {
        // The method is compared exactly here, unlike in the route lookup, and the path in its
        // decoded form.
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeServer::clearRequests() { requests_.clear(); }

// The count is the total since the last clearRequests(), not the number of further requests.
bool FakeServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return requests_.size() >= count; }, timeoutMs);
}

int FakeServer::repliesSentTo(const QString &method, const QString &path) const
{
    return sentTo_.value(routeKey(method, path));
}

// Counts all replies since the server began; clearing routes or requests does not reset it.
// Streams, dropped connections and 400 answers are not included.
bool FakeServer::waitForReplies(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return repliesSent_ >= count; }, timeoutMs);
}

// A held reply stays listed when its client disconnects, so the count can include replies that
// will reach nobody.
int FakeServer::heldCountTo(const QString &method, const QString &path) const
{
    return int(std::count_if(held_.cbegin(), held_.cend(), [&](const HeldReply &h) {
        return h.request.method == method && h.request.path == path;
    }));
}

bool FakeServer::waitForHeld(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return held_.size() >= count; }, timeoutMs);
}

// Releases the oldest held reply of the route. True means that one was taken off the list, even if
// its client had already gone.
bool FakeServer::release(const QString &method, const QString &path)
{
    const auto it = std::find_if(held_.begin(), held_.end(), [&](const HeldReply &h) {
        return h.request.method == method && h.request.path == path;
    });
    if (it == held_.end())
        return false;
    // Copied and removed before answering, because answer() emits a signal whose slots may change
    // the list.
    const HeldReply reply = *it;
    held_.erase(it);
    if (reply.socket)
        answer(reply.socket, reply.reply, reply.request);
    return true;
}

bool FakeServer::releaseOldest()
{
    if (held_.isEmpty())
        return false;
    const HeldReply reply = held_.takeFirst();
    if (reply.socket)
        answer(reply.socket, reply.reply, reply.request);
    return true;
}

void FakeServer::releaseAll()
{
    // A request waiting behind a released one is read later from the event loop; if its reply is
    // held as well, it stays held after this call.
    while (releaseOldest()) {
    }
}

// Nothing here takes ended streams off the list, so they still count in waitForStreams().
QList<EventStream *> FakeServer::streams() const { return streams_; }

bool FakeServer::waitForStreams(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return streams_.size() >= count; }, timeoutMs);
}

void FakeServer::dropConnections()
{
    // Iterates over a copy of the keys, because abort() triggers the disconnected handler, which
    // removes the socket from the table.
    const QList<QTcpSocket *> sockets = connections_.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

void FakeServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        ++connectionCount_;
        connections_.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { processBuffer(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            // Deleted later because this runs inside the socket's own signal.
            socket->deleteLater();
        });
    }
}

void FakeServer::processBuffer(QTcpSocket *socket)
{
    auto it = connections_.find(socket);
    if (it == connections_.end())
        return;
    if (it->tunnel) {
        it->tunnel->write(socket->readAll());
        return;
    }
    it->buffer += socket->readAll();
    // One request at a time: the next is read once this one is answered.
    while (!it->busy && !it->streaming && !it->buffer.isEmpty()) {
        RecordedRequest request;
        qsizetype consumed = 0;
        const Parse state = parseRequest(it->buffer, request, consumed);
        if (state == Parse::incomplete)
            return;
        if (state == Parse::malformed) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // Tunnels are looked at before routes, and the first registered prefix that matches wins.
        // Only the request that opens the tunnel is recorded, without the requestRecorded signal.
        const auto tunnel = std::find_if(tunnels_.cbegin(), tunnels_.cend(),
                                         [&request](const auto &t) { return request.path.startsWith(t.first); });
        if (tunnel != tunnels_.cend()) {
            requests_.append(request);
            // The whole buffer goes along, the parsed request included, so that the other server
            // sees the connection from its first byte.
            openTunnel(socket, tunnel->second, std::exchange(it->buffer, QByteArray()));
            return;
        }
        // Removed and marked busy before the signal and the dispatch: a slot that runs the event
        // loop can then neither read this request again nor start the next one.
        it->buffer.remove(0, consumed);
        it->busy = true;
        requests_.append(request);
        Q_EMIT requestRecorded(request);
        dispatch(socket, request);
        it = connections_.find(socket);   // the slot above may have changed the table
        if (it == connections_.end())
            return;
    }
}

ScriptedReply FakeServer::replyFor(const RecordedRequest &request)
{
    const QString key = routeKey(request.method, request.path);
    const auto route = routes_.constFind(key);
    // A path without a scripted reply goes to the fallback, or else gets a 404 with a JSON body.
    if (route == routes_.constEnd() || route->isEmpty()) {
        if (fallback_)
            return fallback_(request);
        Json notFound = Json::object();
        notFound["success"] = false;
        notFound["error"] = "Not found";
        return ScriptedReply::json(notFound, 404);
    }
    int &served = served_[key];
    // The last reply repeats. With two scripted, requests 1, 2 and 3 get the first, the second and
    // the second again. The responder is copied and the count raised before the call, since it may
    // itself change the routes.
    const Responder responder = route->at(std::min<qsizetype>(served, route->size() - 1));
    ++served;
    return responder(request);
}

void FakeServer::dispatch(QTcpSocket *socket, const RecordedRequest &request)
{
    const ScriptedReply reply = replyFor(request);
    // The connection stays busy while its reply is held, so further requests on it wait in the
    // buffer.
    if (reply.hold) {
        held_.append({socket, reply, request});
        return;
    }
    if (reply.delayMs <= 0) {
        answer(socket, reply, request);
        return;
    }
    // The socket is the timer's context: a connection closed meanwhile gets nothing.
    QTimer::singleShot(reply.delayMs, socket, [this, socket, reply, request] { answer(socket, reply, request); });
}

void FakeServer::answer(QTcpSocket *socket, const ScriptedReply &reply, const RecordedRequest &request)
{
    // Looked up afresh, since the client may have left while the reply was delayed or held.
    auto it = connections_.find(socket);
    if (it == connections_.end() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (reply.closeWithoutReply) {
        socket->abort();
        return;
    }
    if (reply.stream) {
        // Neither this flag nor busy is cleared again, so no further request is read from a
        // streaming connection.
        it->streaming = true;
        socket->write(statusAndHeaders(reply) + "Connection: keep-alive\r\n\r\n");
        socket->flush();
        streams_.append(new EventStream(socket, request, this));
        return;
    }

    const bool closeAfter = request.header(QStringLiteral("connection")).compare(u"close", Qt::CaseInsensitive) == 0;
    QByteArray head = statusAndHeaders(reply);
    // A scripted Content-Length is sent as it is, even if it does not match the body.
    if (!hasHeader(reply, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    socket->write(head + "\r\n" + reply.body);
    // Cleared before disconnecting, which may remove the table entry; `it` must not be used after
    // that.
    it->busy = false;
    if (closeAfter)
        socket->disconnectFromHost();
    else if (!it->buffer.isEmpty())   // a request that came while this one waited
        QTimer::singleShot(0, socket, [this, socket] { processBuffer(socket); });
    // Reached only by ordinary replies handed to the socket, which is what waitForReplies() and
    // repliesSentTo() count.
    ++repliesSent_;
    ++sentTo_[routeKey(request.method, request.path)];
    emit replySent(request);
}

} // namespace test
