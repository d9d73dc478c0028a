#pragma once
// The team-chat server of the tests: tests/peers/chat_server.js (the real
// socket.io server from npm) run by node. Commands go to its stdin; its reports
// (one JSON object per line) come back on stdout.

#include "utils/json.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace test {

class ChatPeer
{
public:
    // Starts the server; an empty text once it listens, else what went wrong.
    // It pings every `pingInterval` and drops a client silent `pingTimeout` more.
    QString start(std::chrono::milliseconds pingInterval = std::chrono::milliseconds(200),
                  std::chrono::milliseconds pingTimeout = std::chrono::milliseconds(400));
    void stop();

    quint16 port() const { return port_; }
    QString origin() const;

    // The tokens the server's auth check lets in.
    void accept(const QStringList &tokens);
    // Sends an event to every client; a missing payload sends it without an argument.
    void emitEvent(const QString &event, const std::optional<Json> &payload);
    // Cuts every client's transport.
    void drop();

    QList<Json> reports(const char *type) const;
    bool waitFor(const char *type, qsizetype count, int timeoutMs = 5000);
    void clearReports() { reports_.clear(); }

private:
    void send(const Json &cmd);
    void readReports();

    QProcess process_;
    QByteArray pending_;
    QList<Json> reports_;
    quint16 port_ = 0;
};

} // namespace test
