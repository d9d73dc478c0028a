#include "services/realtime.h"

#include "api/api_client.h"
#include "models/models.h"
#include "utils/log_redaction.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSse, "kelo.sse", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSocket, "kelo.socket", QtWarningMsg)

using namespace std::chrono_literals;

namespace {

std::optional<QString> currentToken()
{
    const std::optional<QString> token = ApiClient::instance().token();
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

} // namespace

// ---------------------------------------------------------------------------
// SseDecoder

bool SseDecoder::feed(QByteArrayView chunk, QList<SseEvent> &out)
{
    qsizetype start = 0;
    if (skipLf_ && !chunk.isEmpty()) {
        skipLf_ = false;
        if (chunk.front() == '\n')
            start = 1;
    }
    for (qsizetype i = start; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c != '\n' && c != '\r')
            continue;
        QByteArray line = partial_ + chunk.sliced(start, i - start).toByteArray();
        partial_.clear();
        if (c == '\r') {
            if (i + 1 == chunk.size())
                skipLf_ = true;
            else if (chunk[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
        if (!takeLine(line, out))
            return false;
    }
    partial_ += chunk.sliced(start).toByteArray();
    return true;
}

bool SseDecoder::takeLine(const QByteArray &bytes, QList<SseEvent> &out)
{
    // Invalid or truncated sequences do not survive the round trip.
    const QString line = QString::fromUtf8(bytes);
    if (line.toUtf8() != bytes)
        return false;

    if (line.isEmpty()) {
        const QString text = std::exchange(data_, QString());
        if (!text.isEmpty()) {
            Json data = json::parse(text.toUtf8());
            if (!data.is_object())
                data = Json::object();
            out.append(SseEvent{event_, std::move(data)});
        }
        event_ = QStringLiteral("message");
    } else if (line.startsWith(u"event:")) {
        event_ = line.sliced(6).trimmed();
    } else if (line.startsWith(u"data:")) {
        QStringView rest = QStringView(line).sliced(5);
        while (!rest.isEmpty() && rest.front().isSpace())
            rest = rest.sliced(1);
        if (!data_.isEmpty())
            data_ += QLatin1Char('\n');
        data_ += rest;
    }
    // Comments (":...") and the other fields (id, retry) are ignored.
    return true;
}

// ---------------------------------------------------------------------------
// SseConnection

namespace {

// A stream silent this long is taken as dead: a half-open connection never
// ends by itself.
constexpr auto kStreamIdleTimeout = 5min;

} // namespace

SseConnection::SseConnection(QString path, QObject *parent)
    : QObject(parent), path_(std::move(path)), nam_(new QNetworkAccessManager(this)),
      retryWait_([](std::chrono::seconds wait) { return std::chrono::milliseconds(wait); })
{
    retryTimer_.setSingleShot(true);
    QObject::connect(&retryTimer_, &QTimer::timeout, this, &SseConnection::run);
}

SseConnection::~SseConnection() { dispose(); }

void SseConnection::connectToServer()
{
    if (disposed_)
        return;
    retryTimer_.stop();
    run();
}

void SseConnection::dispose()
{
    disposed_ = true;
    retryTimer_.stop();
    closeReply();
}

void SseConnection::run()
{
    const std::optional<QString> token = currentToken();
    if (!token || disposed_)
        return;   // idle until connectToServer is called again
    closeReply();
    decoder_ = SseDecoder();
    statusSeen_ = false;

    QUrl url(ApiClient::instance().baseUrl() + QStringLiteral("/api/v1") + path_);
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(*token)),
                 QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // The token rides in the query: a redirect must not carry it elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(std::chrono::milliseconds(kStreamIdleTimeout).count()));
    qCDebug(lcSse).noquote() << "open" << log_redaction::maskUrl(url);

    QNetworkReply *reply = nam_->get(request);
    reply_ = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, &SseConnection::checkStatus);
    QObject::connect(reply, &QNetworkReply::readyRead, this, &SseConnection::readBody);
    QObject::connect(reply, &QNetworkReply::finished, this, &SseConnection::onFinished);
}

void SseConnection::checkStatus()
{
    if (!reply_ || statusSeen_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    statusSeen_ = true;
    if (status.toInt() != 200) {
        fail(QStringLiteral("SSE HTTP ") + QString::number(status.toInt()));
        return;
    }
    setConnected(true);
    attempt_ = 0;
}

void SseConnection::readBody()
{
    checkStatus();
    if (!reply_)
        return;
    QList<SseEvent> events;
    const bool valid = decoder_.feed(reply_->readAll(), events);
    for (const SseEvent &event : std::as_const(events)) {
        QMetaObject::invokeMethod(this, [this, event] {
            if (!disposed_)
                Q_EMIT eventReceived(event);
        }, Qt::QueuedConnection);
    }
    if (!valid)
        fail(QStringLiteral("SSE stream is not valid UTF-8"));
}

void SseConnection::onFinished()
{
    readBody();
    if (!reply_)
        return;
    // An event whose blank line has not arrived is dropped with the decoder.
    fail(reply_->error() == QNetworkReply::NoError ? QStringLiteral("SSE stream ended")
                                                   : reply_->errorString());
}

void SseConnection::fail(const QString &reason)
{
    closeReply();
    if (disposed_)
        return;
    qCDebug(lcSse).noquote() << path_ << reason;
    setConnected(false);
    scheduleReconnect();
}

void SseConnection::closeReply()
{
    // A reply that is no longer current reports nothing more. It is aborted from
    // the event loop: aborting inside its own header signal upsets Qt.
    if (QNetworkReply *reply = reply_.data()) {
        reply_ = nullptr;
        QObject::disconnect(reply, nullptr, this, nullptr);
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        reply->deleteLater();
    }
}

void SseConnection::scheduleReconnect()
{
    if (disposed_)
        return;
    attempt_ = std::clamp(attempt_ + 1, 1, 6);
    retryTimer_.start(retryWait_(std::chrono::seconds(1 << attempt_)));
}

void SseConnection::setConnected(bool value)
{
    if (value == connected_)
        return;
    connected_ = value;
    QMetaObject::invokeMethod(this, [this, value] {
        if (!disposed_)
            Q_EMIT connectionState(value);
    }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// TeamChatSocket

namespace {

constexpr auto kOpenTimeout = 20s;
constexpr auto kReconnectDelay = 2000ms;
constexpr auto kReconnectDelayMax = 30000ms;

// The server events that reach listeners.
const QStringList &serverEvents()
{
    static const QStringList names = {
        QStringLiteral("ready"),
        QStringLiteral("message:new"),
        QStringLiteral("message:edited"),
        QStringLiteral("message:deleted"),
        QStringLiteral("message:reaction"),
        QStringLiteral("message:read"),
        QStringLiteral("conversation:created"),
        QStringLiteral("conversation:updated"),
        QStringLiteral("conversation:bump"),
        QStringLiteral("conversation:left"),
        QStringLiteral("member:left"),
        QStringLiteral("presence"),
        QStringLiteral("typing"),
    };
    return names;
}

// Engine.IO packet types (the first character of a frame) and Socket.IO packet
// types (the character after an Engine.IO "message").
namespace engine {
constexpr char16_t open = u'0';
constexpr char16_t close = u'1';
constexpr char16_t ping = u'2';
constexpr char16_t pong = u'3';
constexpr char16_t message = u'4';
} // namespace engine

namespace sio {
constexpr char16_t connect = u'0';
constexpr char16_t disconnect = u'1';
constexpr char16_t event = u'2';
constexpr char16_t connectError = u'4';
} // namespace sio

QString messageFrame(char16_t socketType, const QByteArray &body = {})
{
    return QString(QChar(engine::message)) + QChar(socketType) + QString::fromUtf8(body);
}

QUrl socketUrl()
{
    const QUrl origin(ApiClient::instance().baseUrl());
    QUrl url;
    url.setScheme(origin.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(origin.host());
    url.setPort(origin.port());
    url.setPath(QStringLiteral("/socket.io/"));
    url.setQuery(QStringLiteral("EIO=4&transport=websocket"));
    return url;
}

} // namespace

TeamChatSocket &TeamChatSocket::instance()
{
    static TeamChatSocket *socket = new TeamChatSocket;   // lives until the process ends
    return *socket;
}

TeamChatSocket::TeamChatSocket()
{
    reconnectTimer_.setSingleShot(true);
    deadline_.setSingleShot(true);
    QObject::connect(&reconnectTimer_, &QTimer::timeout, this, &TeamChatSocket::openTransport);
    QObject::connect(&deadline_, &QTimer::timeout, this, [this] {
        qCDebug(lcSocket) << "no answer from the server in time";
        onTransportLost();
    });
}

std::chrono::milliseconds TeamChatSocket::reconnectDelay(int attempt, double random)
{
    // From attempt 5 on even the lowest spread exceeds the cap: the clamp only
    // keeps the power finite.
    const double base = double(kReconnectDelay.count()) * std::pow(2.0, std::clamp(attempt, 0, 5));
    const double deviation = std::floor(random * 0.5 * base);
    const bool below = (int(std::floor(random * 10)) & 1) == 0;
    const double delay = below ? base - deviation : base + deviation;
    return std::chrono::milliseconds(qint64(std::min(delay, double(kReconnectDelayMax.count()))));
}

void TeamChatSocket::connectToServer()
{
    if (!currentToken())
        return;
    if (phase_ == Phase::none || phase_ == Phase::stopped)
        openTransport();
    // Otherwise it is connected, or connecting, or will reconnect by itself.
}

void TeamChatSocket::openTransport()
{
    closeTransport();
    if (!currentToken()) {
        stop();   // signed out meanwhile: wait for the next connectToServer
        return;
    }
    phase_ = Phase::opening;
    ws_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QObject::connect(ws_, &QWebSocket::textMessageReceived, this, &TeamChatSocket::onFrame);
    QObject::connect(ws_, &QWebSocket::disconnected, this, &TeamChatSocket::onTransportLost);
    QObject::connect(ws_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     &TeamChatSocket::onTransportLost);
    deadline_.start(kOpenTimeout);
    const QUrl url = socketUrl();
    qCDebug(lcSocket).noquote() << "open" << log_redaction::maskUrl(url);
    ws_->open(url);
}

void TeamChatSocket::onFrame(const QString &frame)
{
    if (frame.isEmpty())
        return;
    const QStringView body = QStringView(frame).sliced(1);
    switch (frame.front().unicode()) {
    case engine::open:
        onOpenPacket(body);
        break;
    case engine::ping:
        send(QString(QChar(engine::pong)));
        deadline_.start();   // the same interval again
        break;
    case engine::message:
        onSocketPacket(body);
        break;
    case engine::close:
        onTransportLost();
        break;
    default:
        break;   // noop, or a packet of a transport we do not use
    }
}

void TeamChatSocket::onOpenPacket(QStringView body)
{
    const Json open = json::parse(body.toUtf8());
    const qint64 interval = models::asInt(models::member(open, "pingInterval"), 25000);
    const qint64 timeout = models::asInt(models::member(open, "pingTimeout"), 20000);
    deadline_.start(std::chrono::milliseconds(interval + timeout));
    reconnectAttempt_ = 0;

    // Read now, not when the connection was made: a renewed token is used.
    Json auth = Json::object();
    auth["token"] = currentToken().value_or(QString());
    phase_ = Phase::handshaking;
    send(messageFrame(sio::connect, json::dump(auth)));
}

void TeamChatSocket::onSocketPacket(QStringView packet)
{
    if (packet.isEmpty())
        return;
    const char16_t type = packet.front().unicode();
    QStringView rest = packet.sliced(1);
    if (rest.startsWith(u'/')) {
        // A packet of another namespace: not ours.
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0 || rest.first(comma) != u"/")
            return;
        rest = rest.sliced(comma + 1);
    }
    while (!rest.isEmpty() && rest.front().isDigit())
        rest = rest.sliced(1);   // an acknowledgement id: the client acknowledges nothing

    switch (type) {
    case sio::connect: {
        phase_ = Phase::connected;
        setConnected(true);
        const QStringList pending = std::exchange(sendBuffer_, {});
        for (const QString &frame : pending)
            send(frame);
        break;
    }
    case sio::event:
        onEvent(rest);
        break;
    case sio::connectError:
        qCDebug(lcSocket) << "the server refused the connection";
        stop();
        break;
    case sio::disconnect:
        qCDebug(lcSocket) << "the server ended the session";
        stop();
        break;
    default:
        break;   // acknowledgements and binary packets are not used
    }
}

void TeamChatSocket::onEvent(QStringView body)
{
    const Json packet = json::parse(body.toUtf8());
    if (!packet.is_array() || packet.empty() || !packet[0].is_string())
        return;
    const QString name = models::asString(packet[0]);
    if (!serverEvents().contains(name))
        return;
    const bool isObject = packet.size() > 1 && packet[1].is_object();
    Q_EMIT eventReceived(name, isObject ? packet[1] : Json::object());
}

void TeamChatSocket::onTransportLost()
{
    if (phase_ == Phase::none || phase_ == Phase::stopped || phase_ == Phase::reconnecting)
        return;
    closeTransport();
    phase_ = Phase::reconnecting;
    const auto delay = reconnectDelay(reconnectAttempt_++, QRandomGenerator::global()->generateDouble());
    qCDebug(lcSocket) << "transport lost; reconnecting in" << delay.count() << "ms";
    reconnectTimer_.start(delay);
    setConnected(false);
}

void TeamChatSocket::stop()
{
    closeTransport();
    reconnectTimer_.stop();
    phase_ = Phase::stopped;
    setConnected(false);
}

void TeamChatSocket::disconnectFromServer()
{
    if (phase_ == Phase::connected)
        send(messageFrame(sio::disconnect));
    closeTransport();
    reconnectTimer_.stop();
    sendBuffer_.clear();
    reconnectAttempt_ = 0;
    phase_ = Phase::none;
    setConnected(false);
}

void TeamChatSocket::closeTransport()
{
    deadline_.stop();
    QWebSocket *ws = ws_.data();
    if (!ws)
        return;
    ws_ = nullptr;
    QObject::disconnect(ws, nullptr, this, nullptr);
    // Closed gracefully so that frames already written still reach the server.
    QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    QTimer::singleShot(5s, ws, &QObject::deleteLater);
    ws->close();
}

void TeamChatSocket::send(const QString &frame)
{
    if (ws_)
        ws_->sendTextMessage(frame);
}

void TeamChatSocket::emitEvent(const QString &name, const Json &payload)
{
    if (phase_ == Phase::none)
        return;
    Json packet = Json::array();
    packet.push_back(name);
    packet.push_back(payload);
    const QString frame = messageFrame(sio::event, json::dump(packet));
    if (phase_ == Phase::connected)
        send(frame);
    else
        sendBuffer_.append(frame);
}

void TeamChatSocket::subscribe(qint64 conversationId)
{
    Json payload = Json::object();
    payload["conversation_id"] = conversationId;
    emitEvent(QStringLiteral("subscribe"), payload);
}

void TeamChatSocket::emitTyping(qint64 conversationId, bool typing)
{
    Json payload = Json::object();
    payload["conversation_id"] = conversationId;
    payload["is_typing"] = typing;
    emitEvent(QStringLiteral("typing"), payload);
}

void TeamChatSocket::setConnected(bool value)
{
    connected_ = value;
    Q_EMIT connectionState(value);
}
