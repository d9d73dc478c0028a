/*
 * Drives a node child process with one-line JSON commands and collects what it prints as a growing
 * list of reports. A test sends a command, then waits until enough reports of a type have arrived;
 * that wait runs the event loop, which is what lets the output be read. start() has to succeed
 * before origin() names a usable port.
 */
#include "chat_peer.h"

#include "await.h"

#include "models/readers.h"

#include <QTest>

namespace test {

QString ChatPeer::start(std::chrono::milliseconds pingInterval, std::chrono::milliseconds pingTimeout)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readReports(); });
    process_.setWorkingDirectory(QStringLiteral(KELO_PEERS_DIR));
    process_.start(QStringLiteral(KELO_NODE), {QStringLiteral(KELO_PEERS_DIR "/chat_server.js"),
                                               QString::number(pingInterval.count()), QString::number(pingTimeout.count())});
    if (!process_.waitForStarted(10000))
        return QStringLiteral("cannot start node (%1): %2").arg(QStringLiteral(KELO_NODE), process_.errorString());
    if (!waitFor("listening", 1, 15000))
        return QStringLiteral("the chat server did not start; run `npm ci` in tests/peers");
    port_ = quint16(models::asInt(models::member(reports("listening").constFirst(), "port")));
    return QString();
}

void ChatPeer::stop()
{
    process_.closeWriteChannel();   // the server exits when its stdin ends
    if (!process_.waitForFinished(5000))
        process_.kill();
}

QString ChatPeer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void ChatPeer::accept(const QStringList &tokens)
{
    Json cmd = Json::object();
    cmd["cmd"] = "accept";
    cmd["tokens"] = Json::array();
    for (const QString &token : tokens)
        cmd["tokens"].push_back(token);
    send(cmd);
}

void ChatPeer::emitEvent(const QString &event, const std::optional<Json> &payload)
{
    Json cmd = Json::object();
    cmd["cmd"] = "emit";
    cmd["event"] = event;
    // A payload of JSON null still sets the key; only an empty optional leaves it out.
    if (payload)
        cmd["payload"] = *payload;
    send(cmd);
}

void ChatPeer::drop()
{
    Json cmd = Json::object();
    cmd["cmd"] = "drop";
    send(cmd);
}

QList<Json> ChatPeer::reports(const char *type) const
{
    QList<Json> matching;
    for (const Json &report : reports_) {
        if (models::asString(models::member(report, "type")) == QLatin1String(type))
            matching.append(report);
    }
    return matching;
}

// Counts every report of the type kept since the last clearReports(), earlier ones included: once
// one is in, waiting for the next takes a count of 2.
bool ChatPeer::waitFor(const char *type, qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return reports(type).size() >= count; }, timeoutMs);
}

void ChatPeer::send(const Json &cmd) { process_.write(json::dump(cmd) + '\n'); }

void ChatPeer::readReports()
{
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    // A read can end in the middle of a line, so only text before a newline is parsed: {"a":1}, a
    // newline and {"b" add one report and leave {"b" for the next read.
    while ((end = pending_.indexOf('\n')) >= 0) {
        reports_.append(json::parse(pending_.first(end)));
        pending_.remove(0, end + 1);
    }
}

} // namespace test
