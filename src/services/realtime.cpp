/*
 * Runs two independent live clients that take the token from ApiClient anew for each attempt. In
 * SseConnection, run() opens a reply, checkStatus() judges its status and readBody() feeds the
 * decoder; failures and a plain end of stream meet in fail(), whose timer leads back to run().
 * TeamChatSocket is driven by phase_: openTransport(), onOpen() and onConnected() move it forward,
 * onTransportLost() schedules another round, and stop() waits for a new connectToServer(). Both
 * cut the signals of an old transport before letting it go, so its late reports cannot disturb the
 * next one.
 */
#include "services/realtime.h"

#include "api/api_client.h"
#include "api/redirect_policy.h"
#include "services/socket_io_frames.h"
#include "utils/log_redaction.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <cmath>

// The warning threshold keeps the qCDebug lines below silent until logging rules enable the
// category.
Q_LOGGING_CATEGORY(lcSse, "kelo.sse", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSocket, "kelo.socket", QtWarningMsg)

using namespace std::chrono_literals;

namespace {

// An empty token counts as none, so callers have a single case to test.
std::optional<QString> currentToken()
{
    const std::optional<QString> token = ApiClient::instance().token();
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

} // namespace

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
    // A retry still pending would fire later and replace the stream opened here. attempt_ is left
    // alone, since only a 200 status sets it back.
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
    // A half-received event of the previous stream must not run into the first bytes of the new
    // one.
    decoder_ = SseDecoder();
    statusSeen_ = false;

    QUrl url(ApiClient::instance().baseUrl() + QStringLiteral("/api/v1") + path_);
    // Encoding keeps the token a single query value: "&" becomes %26 and "+" becomes %2B.
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(*token)),
                 QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // The token rides in the query: a redirect must not carry it elsewhere.
    redirect_policy::askBeforeRedirects(request);
    // Qt counts this time from the last bytes transferred, so a stream that keeps sending is not
    // cut. On expiry the reply finishes with an error, and onFinished() leads to a retry.
    request.setTransferTimeout(int(std::chrono::milliseconds(kStreamIdleTimeout).count()));
    qCDebug(lcSse).noquote() << "open" << log_redaction::maskUrl(url);

    QNetworkReply *reply = nam_->get(request);
    redirect_policy::guard(reply);
    reply_ = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, &SseConnection::checkStatus);
    QObject::connect(reply, &QNetworkReply::readyRead, this, &SseConnection::readBody);
    QObject::connect(reply, &QNetworkReply::finished, this, &SseConnection::onFinished);
}

// Reached from both metaDataChanged and readBody(), whichever comes first; statusSeen_ makes the
// final status count once per reply.
void SseConnection::checkStatus()
{
    if (!reply_ || statusSeen_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect is the guard's to follow or refuse; the status that counts comes after it.
    if (!status.isValid() || (status.toInt() >= 300 && status.toInt() < 400))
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
    // On a status other than 200 this closes the reply and clears reply_, so the body of an error
    // answer never reaches the decoder.
    checkStatus();
    if (!reply_)
        return;
    QList<SseEvent> events;
    const SseDecoder::Error error = decoder_.feed(reply_->readAll(), events);
    for (const SseEvent &event : std::as_const(events)) {
        // disposed_ is tested at delivery because dispose() may run after the event was queued.
        // Events decoded ahead of an error still arrive, and before the false state, which is
        // queued behind them.
        QMetaObject::invokeMethod(this, [this, event] {
            if (!disposed_)
                Q_EMIT eventReceived(event);
        }, Qt::QueuedConnection);
    }
    // Past a limit as for bad bytes: closed, and opened again on the usual schedule.
    if (error != SseDecoder::Error::none)
        fail(SseDecoder::describe(error));
}

void SseConnection::onFinished()
{
    // Takes the last bytes before judging the end. If that already called fail(), reply_ is null
    // and the return below prevents a second failure from raising attempt_ twice.
    readBody();
    if (!reply_)
        return;
    // An event whose blank line has not arrived is dropped with the decoder.
    if (redirect_policy::refused(reply_))
        fail(redirect_policy::refusalText());
    else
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
        // Cleared first, so the slots that test reply_ see at once that no stream is current,
        // although the abort itself runs later.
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
    // Raised before use: the first failure shifts 1 by 1 for 2 s, the sixth by 6 for 64 s, and the
    // clamp holds later ones there.
    attempt_ = std::clamp(attempt_ + 1, 1, 6);
    retryTimer_.start(retryWait_(std::chrono::seconds(1 << attempt_)));
}

void SseConnection::setConnected(bool value)
{
    if (value == connected_)
        return;
    // The flag changes at once but the signal follows from the event loop, so isConnected() can be
    // ahead of what listeners have been told.
    connected_ = value;
    QMetaObject::invokeMethod(this, [this, value] {
        if (!disposed_)
            Q_EMIT connectionState(value);
    }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// TeamChatSocket

namespace {

// Covers the time from opening the socket to the server's open packet; onOpen() then puts the
// server's own deadline in its place.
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

// The packet types the client sends: Engine.IO pong and message, and inside a
// message the Socket.IO connect, disconnect and event.
constexpr char16_t kEnginePong = u'3';
constexpr char16_t kEngineMessage = u'4';
constexpr char16_t kSocketConnect = u'0';
constexpr char16_t kSocketDisconnect = u'1';
constexpr char16_t kSocketEvent = u'2';

// Puts the message digit before the socket digit: a connect starts with "40", an event with "42",
// and a disconnect is just "41".
QString messageFrame(char16_t socketType, const QByteArray &body = {})
{
    return QString(QChar(kEngineMessage)) + QChar(socketType) + QString::fromUtf8(body);
}

// Takes only scheme, host and port from the base URL; a path there is dropped. Without an explicit
// port, port() is -1, which leaves the scheme's default. The token is not in this URL but goes in
// the connect packet.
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
    // With attempt 1 and random 0.25 the base is 4000 and the deviation 500; the first decimal, 2,
    // is even, so the wait is 3500 ms. With 0.75 the deviation is 1500 and the odd 7 adds it: 5500
    // ms.
    const double deviation = std::floor(random * 0.5 * base);
    const bool below = (int(std::floor(random * 10)) & 1) == 0;
    const double delay = below ? base - deviation : base + deviation;
    return std::chrono::milliseconds(qint64(std::min(delay, double(kReconnectDelayMax.count()))));
}

void TeamChatSocket::connectToServer()
{
    if (!currentToken())
        return;
    // The stopped phase is left only here or through disconnectFromServer(). A call while
    // reconnecting does not shorten the wait.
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
    // Must precede open(): onTransportLost() ignores reports in the none, stopped and reconnecting
    // phases, and one of those may still hold until this line.
    phase_ = Phase::opening;
    ws_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A larger message closes the transport (and a reconnect follows) instead
    // of being gathered in memory.
    ws_->setMaxAllowedIncomingMessageSize(socket_io::kMaxMessageBytes);
    ws_->setMaxAllowedIncomingFrameSize(socket_io::kMaxMessageBytes);
    QObject::connect(ws_, &QWebSocket::textMessageReceived, this, &TeamChatSocket::onFrame);
    QObject::connect(ws_, &QWebSocket::disconnected, this, &TeamChatSocket::onTransportLost);
    QObject::connect(ws_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     &TeamChatSocket::onTransportLost);
    deadline_.start(kOpenTimeout);
    const QUrl url = socketUrl();
    qCDebug(lcSocket).noquote() << "open" << log_redaction::maskUrl(url);
    ws_->open(url);
}

// A transport closed by the server is retried, whereas a refused or ended session stops without a
// retry.
void TeamChatSocket::onFrame(const QString &frame)
{
    const socket_io::Packet packet = socket_io::decode(frame);
    using Kind = socket_io::Packet::Kind;
    switch (packet.kind) {
    case Kind::open:
        onOpen(packet.heartbeat.deadline());
        break;
    case Kind::ping:
        send(QString(QChar(kEnginePong)));
        deadline_.start();   // the same interval again
        break;
    case Kind::close:
        onTransportLost();
        break;
    case Kind::connected:
        onConnected();
        break;
    case Kind::event:
        onEvent(packet.name, packet.payload);
        break;
    case Kind::refused:
        qCDebug(lcSocket) << "the server refused the connection";
        stop();
        break;
    case Kind::ended:
        qCDebug(lcSocket) << "the server ended the session";
        stop();
        break;
    case Kind::ignored:
        break;
    }
}

void TeamChatSocket::onOpen(std::chrono::milliseconds deadline)
{
    deadline_.start(deadline);
    // The open packet already ends the back-off, before the namespace answer: a loss after this
    // point waits from the 2000 ms base again.
    reconnectAttempt_ = 0;

    // Read now, not when the connection was made: a renewed token is used.
    Json auth = Json::object();
    auth["token"] = currentToken().value_or(QString());
    phase_ = Phase::handshaking;
    send(messageFrame(kSocketConnect, json::dump(auth)));
}

void TeamChatSocket::onConnected()
{
    // Set before the signal, so an event that a listener emits in response is sent directly, ahead
    // of the buffered ones.
    phase_ = Phase::connected;
    setConnected(true);
    // The buffer is emptied as it is taken, so no frame goes out again on the next connect.
    const QStringList pending = std::exchange(sendBuffer_, {});
    for (const QString &frame : pending)
        send(frame);
}

void TeamChatSocket::onEvent(const QString &name, const Json &payload)
{
    if (serverEvents().contains(name))
        Q_EMIT eventReceived(name, payload);
}

// One failure can raise both error and disconnected, and the deadline may expire too. The phase
// test lets only the first of them schedule a reconnect.
void TeamChatSocket::onTransportLost()
{
    if (phase_ == Phase::none || phase_ == Phase::stopped || phase_ == Phase::reconnecting)
        return;
    closeTransport();
    phase_ = Phase::reconnecting;
    // The counter is raised after use, so the first loss computes with attempt 0. sendBuffer_ is
    // kept, and events emitted during the wait go out after the reconnect.
    const auto delay = reconnectDelay(reconnectAttempt_++, QRandomGenerator::global()->generateDouble());
    qCDebug(lcSocket) << "transport lost; reconnecting in" << delay.count() << "ms";
    reconnectTimer_.start(delay);
    // Comes last because listeners run inside this call: a disconnectFromServer() from one of them
    // must find the timer already started in order to stop it.
    setConnected(false);
}

// Unlike disconnectFromServer() this keeps sendBuffer_, and emitEvent() goes on adding to it while
// the phase is stopped.
void TeamChatSocket::stop()
{
    closeTransport();
    reconnectTimer_.stop();
    phase_ = Phase::stopped;
    setConnected(false);
}

void TeamChatSocket::disconnectFromServer()
{
    // Written before closeTransport() clears ws_, after which send() would drop it.
    if (phase_ == Phase::connected)
        send(messageFrame(kSocketDisconnect));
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
    // Cut before close(), or the disconnected signal of this deliberate close would be taken for a
    // lost transport.
    QObject::disconnect(ws, nullptr, this, nullptr);
    // Closed gracefully so that frames already written still reach the server.
    QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    // A fallback for a peer that never completes the close. With ws as the context, the timer does
    // nothing if the socket is gone earlier.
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
    // Before connectToServer() and after disconnectFromServer() events are dropped, not buffered;
    // in the other unconnected phases they wait in order for onConnected().
    if (phase_ == Phase::none)
        return;
    Json packet = Json::array();
    packet.push_back(name);
    packet.push_back(payload);
    const QString frame = messageFrame(kSocketEvent, json::dump(packet));
    if (phase_ == Phase::connected)
        send(frame);
    else
        sendBuffer_.append(frame);
}

// No record of subscriptions is kept: one still buffered goes out on connect, but one already sent
// is not repeated after a reconnect.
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

// Emits on every call, even when the value is unchanged, and directly instead of through the event
// loop. Callers therefore settle phase_ and the timers first, as a listener may call back into
// this object.
void TeamChatSocket::setConnected(bool value)
{
    connected_ = value;
    Q_EMIT connectionState(value);
}
