#pragma once
// A small socket.io endpoint (Engine.IO 4 over WebSocket, Socket.IO 5, default
// namespace) on the demo server's own port, enough for the team chat: the
// auth payload's token picks the user, the server pings, events go to the
// sessions of the users named, and the client's events reach a handler.

#include "utils/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class DemoData;
class DemoServer;
class QWebSocket;

class DemoSocketIo final : public QObject
{
    Q_OBJECT
public:
    // An event a signed-in client sent: its user, the name and the first argument.
    using ClientEvent = std::function<void(qint64 userId, const QString &name, const Json &data)>;

    DemoSocketIo(DemoServer &server, ClientEvent onEvent);

    // Sends the event to every session of those users.
    void emitTo(const QList<qint64> &userIds, const QString &name, const Json &data);

private:
    struct Session {
        QPointer<QWebSocket> socket;
        qint64 userId = 0;   // 0 until the namespace connect is accepted
    };
    void take(std::unique_ptr<QWebSocket> socket);
    void onFrame(QWebSocket *socket, const QString &frame);
    Session *sessionOf(QWebSocket *socket);

    DemoData &data_;
    ClientEvent onEvent_;
    QList<Session> sessions_;
    QTimer ping_;
};
