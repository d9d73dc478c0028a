/*
 * Speaks just enough of the socket.io protocol, in WebSocket text frames, to carry chat events.
 * Each upgrade the server hands over becomes a session with user 0. A connect frame whose token
 * finds a user fills in the id, and only then do the client's events reach the handler and
 * emitTo() reach the client. The ping timer, the frame handler and the sender share one session
 * list, which a socket leaves when it disconnects.
 */
#include "demo_socket_io.h"

#include "demo_data.h"
#include "demo_server.h"

#include "models/readers.h"

#include <QUuid>
#include <QWebSocket>

namespace {

constexpr int kPingIntervalMs = 25000;
const QString kPath = QStringLiteral("/socket.io/");

QString openPacket()
{
    // "upgrades" is empty because the client is already on WebSocket, and "pingInterval" shares
    // its constant with the ping timer so that both sides agree.
    Json open = Json::object();
    open["sid"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
    open["upgrades"] = Json::array();
    open["pingInterval"] = kPingIntervalMs;
    open["pingTimeout"] = 20000;
    open["maxPayload"] = 1000000;
    return QStringLiteral("0") + QString::fromUtf8(json::dump(open));
}

} // namespace

DemoSocketIo::DemoSocketIo(DemoServer &server, ClientEvent onEvent) : data_(server.data()), onEvent_(std::move(onEvent))
{
    server.acceptWebSockets([this](std::unique_ptr<QWebSocket> socket) { take(std::move(socket)); });
    ping_.setInterval(kPingIntervalMs);
    connect(&ping_, &QTimer::timeout, this, [this] {
        for (const Session &s : std::as_const(sessions_)) {
            if (s.socket)
                s.socket->sendTextMessage(QStringLiteral("2"));
        }
    });
    ping_.start();
}

void DemoSocketIo::take(std::unique_ptr<QWebSocket> owned)
{
    QWebSocket *socket = owned.release();
    socket->setParent(this);
    // The server passes on upgrades for any path, so the others are closed here before a session
    // exists.
    if (socket->requestUrl().path() != kPath) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        socket->deleteLater();
        return;
    }
    sessions_.append({socket, 0});
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &frame) { onFrame(socket, frame); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // Sessions whose socket is already gone are swept out too.
        sessions_.removeIf([socket](const Session &s) { return !s.socket || s.socket == socket; });
        socket->deleteLater();
    });
    socket->sendTextMessage(openPacket());
}

DemoSocketIo::Session *DemoSocketIo::sessionOf(QWebSocket *socket)
{
    for (Session &s : sessions_) {
        if (s.socket == socket)
            return &s;
    }
    return nullptr;
}

// The first digit is the Engine.IO type (4 is a message) and the second the Socket.IO type: 0
// connect, 1 disconnect, 2 event. For example, 42["typing",{"chat":3}] calls the handler with
// "typing" and {"chat":3}; without a second element the handler gets an empty object.
void DemoSocketIo::onFrame(QWebSocket *socket, const QString &frame)
{
    Session *session = sessionOf(socket);
    if (!session || !frame.startsWith(u'4'))
        return;   // a pong ("3") or an unknown packet
    const QString packet = frame.mid(1);
    if (packet.startsWith(u"0")) {
        const Json auth = json::parse(packet.mid(1).toUtf8());
        const DemoUser *user = data_.userForToken(models::textAt(auth, "token"));
        if (!user) {
            socket->sendTextMessage(QStringLiteral("44{\"message\":\"unauthorized\"}"));
            return;
        }
        session->userId = user->id;
        socket->sendTextMessage(QStringLiteral("40{\"sid\":\"") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                + QStringLiteral("\"}"));
    } else if (packet.startsWith(u"1")) {
        socket->close();
    } else if (packet.startsWith(u"2") && session->userId) {
        const Json args = json::parse(packet.mid(1).toUtf8());
        if (args.is_array() && !args.empty() && args[0].is_string())
            onEvent_(session->userId, QString::fromStdString(args[0].get<std::string>()),
                     args.size() > 1 ? args[1] : Json::object());
    }
}

void DemoSocketIo::emitTo(const QList<qint64> &userIds, const QString &name, const Json &data)
{
    Json packet = Json::array();
    packet.push_back(name);
    packet.push_back(data);
    const QString frame = QStringLiteral("42") + QString::fromUtf8(json::dump(packet));
    // A user with several open sessions gets the frame on each.
    for (const Session &s : std::as_const(sessions_)) {
        if (s.socket && s.userId && userIds.contains(s.userId))
            s.socket->sendTextMessage(frame);
    }
}
