/*
 * Counts finished replies by listening to the client's network manager, and finds unfinished ones
 * by reading that manager's child objects. Both views leave out the replies listed in earlier_,
 * which the constructor fills and forget() refills. The waits re-check these figures while the
 * event loop runs.
 */
#include "replies_taken.h"

#include "await.h"

#include "api/api_client.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>
#include <algorithm>

namespace test {

namespace {

QString routeOf(const QString &method, const QString &path) { return method + u' ' + path; }

QString methodOf(const QNetworkReply *reply)
{
    switch (reply->operation()) {
    case QNetworkAccessManager::HeadOperation: return QStringLiteral("HEAD");
    case QNetworkAccessManager::GetOperation: return QStringLiteral("GET");
    case QNetworkAccessManager::PutOperation: return QStringLiteral("PUT");
    case QNetworkAccessManager::PostOperation: return QStringLiteral("POST");
    case QNetworkAccessManager::DeleteOperation: return QStringLiteral("DELETE");
    default:
        // A verb such as PATCH has no operation value of its own, so its name is read from the
        // request; without the attribute the method comes out empty.
        return QString::fromLatin1(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    }
}

} // namespace

RepliesTaken::RepliesTaken(QObject *parent) : QObject(parent)
{
    manager_ = ApiClient::instance().findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    Q_ASSERT(manager_);
    for (QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly))
        earlier_.append(reply);
    connect(manager_, &QNetworkAccessManager::finished, this, &RepliesTaken::take);
}

bool RepliesTaken::isEarlier(const QNetworkReply *reply) const
{
    // A QPointer turns null when its reply is deleted, so a new reply that happens to reuse the
    // address does not match an old entry.
    return std::any_of(earlier_.cbegin(), earlier_.cend(), [reply](const QPointer<QNetworkReply> &e) { return e == reply; });
}

QList<QNetworkReply *> RepliesTaken::open() const
{
    // The manager parents every reply it makes, until the reply is deleted.
    QList<QNetworkReply *> out;
    for (QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Finished replies stay children of the manager until deleted, so being a child does not
        // alone mean being out.
        if (!reply->isFinished() && !isEarlier(reply))
            out.append(reply);
    }
    return out;
}

int RepliesTaken::pending(const QString &method, const QString &path) const
{
    const QList<QNetworkReply *> replies = open();
    return int(std::count_if(replies.cbegin(), replies.cend(), [&](const QNetworkReply *reply) {
        // path() leaves out the query: "/api/v1/users?page=2" is matched as "/api/v1/users".
        // take() builds its key the same way, so sent() can add the two figures.
        return methodOf(reply) == method && reply->url().path() == path;
    }));
}

int RepliesTaken::pending() const { return int(open().size()); }

void RepliesTaken::forget()
{
    byRoute_.clear();
    total_ = 0;
    earlier_.clear();
    for (QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly))
        earlier_.append(reply);
}

int RepliesTaken::count(const QString &method, const QString &path) const
{
    return byRoute_.value(routeOf(method, path));
}

bool RepliesTaken::waitFor(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return total_ >= count; }, timeoutMs);
}

bool RepliesTaken::waitFor(const QString &method, const QString &path, int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return this->count(method, path) >= count; }, timeoutMs);
}

bool RepliesTaken::waitForIdle(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // True is returned only when nothing is out right after a drain, because the last reply may
    // have queued another load. The rounds share one deadline: if 4000 of 10000 ms are used, the
    // next wait gets at most 6000.
    for (;;) {
        test::drainEvents();
        if (pending() == 0)
            return true;
        if (!QTest::qWaitFor([this] { return pending() == 0; }, int(deadline.remainingTime())))
            return false;
    }
}

void RepliesTaken::take(QNetworkReply *reply)
{
    if (isEarlier(reply))
        return;
    ++total_;
    ++byRoute_[routeOf(methodOf(reply), reply->url().path())];
}

} // namespace test
