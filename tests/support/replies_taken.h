#pragma once
// Counts the replies the client's REST connection has taken in, by method and
// path. The client acts on a reply in the same event that finishes it, so once
// a reply is counted here whatever the client does on it at once has run: a
// test can wait for a stale reply to land and then check it changed nothing.
// It also tells the requests still out: a request is made the moment the
// client calls, so right after a user action a test can prove nothing was
// sent, instead of waiting a while for the server to see nothing.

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
    // Watches the network manager of ApiClient::instance().
    explicit RepliesTaken(QObject *parent = nullptr);

    // The counts start again from none, and the requests out now are left out
    // as those before the count began: what follows counts what the client does next.
    void forget();

    int count() const { return total_; }
    int count(const QString &method, const QString &path) const;
    // Requests (to that route) the client has sent and not had the reply to yet.
    int pending(const QString &method, const QString &path) const;
    int pending() const;
    // The client's requests so far (to that route): taken in, or still out.
    int sent(const QString &method, const QString &path) const { return count(method, path) + pending(method, path); }
    int sent() const { return count() + pending(); }
    // Waits (spinning the event loop) until that many replies have been taken in.
    [[nodiscard]] bool waitFor(int count, int timeoutMs = 5000) const;
    [[nodiscard]] bool waitFor(const QString &method, const QString &path, int count,
                               int timeoutMs = 5000) const;
    // Waits until none is pending, also once what was queued meanwhile has run
    // (a reply that starts the next load, a load posted for later): whatever
    // the client had started is answered and acted on. A check of "nothing was
    // sent" or "the reply changed nothing" comes after it.
    [[nodiscard]] bool waitForIdle(int timeoutMs = 10000) const;

private:
    void take(QNetworkReply *reply);
    // Out before the count began (of an earlier case's client): not counted.
    bool isEarlier(const QNetworkReply *reply) const;
    QList<QNetworkReply *> open() const;

    QNetworkAccessManager *manager_ = nullptr;
    QList<QPointer<QNetworkReply>> earlier_;
    QHash<QString, int> byRoute_;
    int total_ = 0;
};

} // namespace test
