#pragma once
// The live event clients: one server-sent-event stream per screen, and the one
// socket.io connection of the internal team chat.

#include "services/sse_decoder.h"
#include "utils/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

// One server-sent-event stream below "/api/v1". It never reports failures: it
// says false on connectionState and retries after 2, 4, 8, 16, 32, then 64 s.
// Signals are delivered from the event loop, never from inside the network
// reply, so a listener may dispose of or delete the connection.
class SseConnection final : public QObject
{
    Q_OBJECT
public:
    explicit SseConnection(QString path, QObject *parent = nullptr);
    ~SseConnection() override;

    const QString &path() const { return path_; }
    bool isConnected() const { return connected_; }

    // Starts the stream in the background, replacing an open one. Named so
    // because QObject::connect exists.
    void connectToServer();
    // Ends the connection for good.
    void dispose();

    // Turns a scheduled retry wait into the real one; tests shrink the minutes.
    using RetryWait = std::function<std::chrono::milliseconds(std::chrono::seconds)>;
    void setRetryWait(RetryWait wait) { retryWait_ = std::move(wait); }

Q_SIGNALS:
    void eventReceived(const SseEvent &event);
    // True after a successful connect, false after a failure; only on a change.
    void connectionState(bool connected);

private:
    void run();
    void checkStatus();
    void readBody();
    void onFinished();
    void fail(const QString &reason);
    void closeReply();
    void scheduleReconnect();
    void setConnected(bool value);

    QString path_;
    QNetworkAccessManager *nam_;
    QPointer<QNetworkReply> reply_;
    SseDecoder decoder_;
    bool statusSeen_ = false;
    bool disposed_ = false;
    bool connected_ = false;
    int attempt_ = 0;   // failed attempts since the last successful connect
    QTimer retryTimer_;
    RetryWait retryWait_;
};

// The process-wide socket.io client of the team chat (Engine.IO 4 / Socket.IO 5
// over a WebSocket, default namespace). The auth payload {token} is read afresh
// before every connect and reconnect, so a renewed token is used.
class TeamChatSocket final : public QObject
{
    Q_OBJECT
public:
    static TeamChatSocket &instance();

    bool isConnected() const { return connected_; }

    // Makes sure a connection exists and is connecting or connected. Named so
    // because QObject::connect exists.
    void connectToServer();
    // Asks the server for the events of one conversation.
    void subscribe(qint64 conversationId);
    void emitTyping(qint64 conversationId, bool typing);
    // Drops the connection. Named so because QObject::disconnect exists.
    void disconnectFromServer();

    // The wait before reconnect attempt `attempt` (from 0): 2000 ms doubling, at
    // most 30000 ms, spread by half either way; `random` is in [0, 1).
    static std::chrono::milliseconds reconnectDelay(int attempt, double random);

Q_SIGNALS:
    // One of the thirteen server events; a payload that is not an object
    // arrives as an empty object.
    void eventReceived(const QString &name, const Json &payload);
    // Every change of the connection, and every failure to connect.
    void connectionState(bool connected);

private:
    TeamChatSocket();

    enum class Phase {
        none,           // no connection
        opening,        // transport opening, waiting for the open packet
        handshaking,    // namespace connect sent, waiting for the answer
        connected,
        reconnecting,   // waiting for the next attempt
        stopped,        // the server refused or ended the session: no retries
    };

    void openTransport();
    void onFrame(const QString &frame);
    void onOpen(std::chrono::milliseconds deadline);
    void onConnected();
    void onEvent(const QString &name, const Json &payload);
    void onTransportLost();
    void stop();
    void closeTransport();
    void send(const QString &frame);
    void emitEvent(const QString &name, const Json &payload);
    void setConnected(bool value);

    QPointer<QWebSocket> ws_;
    Phase phase_ = Phase::none;
    bool connected_ = false;
    int reconnectAttempt_ = 0;
    QStringList sendBuffer_;   // events emitted while not connected, sent on connect
    QTimer reconnectTimer_;
    QTimer deadline_;          // opening time-out, then the server's ping deadline
};
