#pragma once
// Counts the replies the client's REST connection has taken in, by method and
// path. The client acts on a reply in the same event that finishes it, so once
// a reply is counted here whatever the client does on it at once has run: a
// test can wait for a stale reply to land and then check it changed nothing.
// It also counts the requests the client has started, the moment it starts
// them: a test proves "nothing was sent" right after the event that would
// have sent it, instead of waiting a while for the server to see nothing.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

namespace test {

class RepliesTaken final : public QObject
{
    Q_OBJECT
public:
    // Watches the network manager of ApiClient::instance().
    explicit RepliesTaken(QObject *parent = nullptr);

    int count() const { return total_; }
    int count(const QString &method, const QString &path) const;
    // Waits (spinning the event loop) until that many replies have been taken in.
    [[nodiscard]] bool waitFor(int count, int timeoutMs = 5000) const;
    [[nodiscard]] bool waitFor(const QString &method, const QString &path, int count,
                               int timeoutMs = 5000) const;

    // Requests the client has started, in all and to one route, and those
    // whose reply has not been taken in yet.
    int started() const;
    int started(const QString &method, const QString &path) const;
    int pending() const;
    // Waits until every request started so far has its reply taken in: the
    // server has recorded each of them and the client has acted on each answer.
    [[nodiscard]] bool waitForNonePending(int timeoutMs = 5000) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(QNetworkReply *reply);
    // Counts the new children of the manager that are replies. A child is
    // seen while it is still being built, so it is read later, once whole.
    void readStarted() const;

    QHash<QString, int> byRoute_;
    int total_ = 0;
    mutable QList<QPointer<QObject>> unread_;
    mutable QList<QPointer<QNetworkReply>> open_;   // started, not yet taken in
    mutable QHash<QString, int> startedByRoute_;
    mutable int startedTotal_ = 0;
};

} // namespace test
