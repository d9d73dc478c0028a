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
    // Watches the network manager of ApiClient::instance(). The requests on
    // their way at that moment (an earlier case's leftovers) are never counted.
    explicit RepliesTaken(QObject *parent = nullptr);

    // The counts start again from none, and the requests on their way now are
    // left out as at the start: what follows counts what the client does next.
    void forget();

    int count() const { return total_; }
    int count(const QString &method, const QString &path) const;
    // The requests the client has made whose replies it has not taken in yet.
    int onTheirWay() const;
    int onTheirWay(const QString &method, const QString &path) const;
    // The requests to that route the client has made so far: taken in, or still
    // on their way. A request is made in the handler that asks for it, so read
    // right after that handler it tells what the handler did not ask for.
    int started(const QString &method, const QString &path) const
    {
        return count(method, path) + onTheirWay(method, path);
    }
    // Waits (spinning the event loop) until that many replies have been taken
    // in, then delivers what their handling queued for the next turns.
    [[nodiscard]] bool waitFor(int count, int timeoutMs = 5000) const;
    [[nodiscard]] bool waitFor(const QString &method, const QString &path, int count,
                               int timeoutMs = 5000) const;

private:
    void take(QNetworkReply *reply);
    bool leftOut(const QNetworkReply *reply) const;

    QPointer<QNetworkAccessManager> manager_;
    QList<QPointer<QNetworkReply>> leftOut_;   // on their way when the count started
    QHash<QString, int> byRoute_;
    int total_ = 0;
};

} // namespace test
