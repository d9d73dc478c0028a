#pragma once
// Counts the replies the client's REST connection has taken in, by method and
// path. The client acts on a reply in the same event that finishes it, so once
// a reply is counted here whatever the client does on it at once has run: a
// test can wait for a stale reply to land and then check it changed nothing.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace test {

class RepliesTaken final : public QObject
{
    Q_OBJECT
public:
    // Watches the network manager of ApiClient::instance(). Requests already
    // running (left by an earlier case) are not counted when they end.
    explicit RepliesTaken(QObject *parent = nullptr);

    int count() const { return total_; }
    int count(const QString &method, const QString &path) const;
    // Waits (spinning the event loop) until that many replies have been taken in.
    [[nodiscard]] bool waitFor(int count, int timeoutMs = 5000) const;
    [[nodiscard]] bool waitFor(const QString &method, const QString &path, int count,
                               int timeoutMs = 5000) const;

    // The requests the client has sent that wait for their reply.
    int running() const;
    // Waits until none runs, also once what was queued meanwhile has run (a
    // reply that starts the next load, a load posted for later): whatever the
    // client had started is answered and acted on. A check of "nothing was
    // sent" or "the reply changed nothing" comes after it.
    [[nodiscard]] bool waitForIdle(int timeoutMs = 10000) const;

private:
    void take(QNetworkReply *reply);

    QNetworkAccessManager *manager_;
    QList<QPointer<QNetworkReply>> earlier_;   // running when this was made

    QHash<QString, int> byRoute_;
    int total_ = 0;
};

} // namespace test
