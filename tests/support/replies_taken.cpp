#include "replies_taken.h"

#include "await.h"

#include "api/api_client.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>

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
        return QString::fromLatin1(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    }
}

} // namespace

RepliesTaken::RepliesTaken(QObject *parent)
    : QObject(parent),
      manager_(ApiClient::instance().findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly))
{
    Q_ASSERT(manager_);
    for (QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (reply->isRunning())
            earlier_.append(reply);
    }
    connect(manager_, &QNetworkAccessManager::finished, this, &RepliesTaken::take);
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

int RepliesTaken::running() const
{
    // A reply is the manager's child from its request until it is deleted.
    int open = 0;
    for (const QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly))
        open += reply->isRunning() ? 1 : 0;
    return open;
}

bool RepliesTaken::waitForIdle(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        test::drainEvents();
        if (running() == 0)
            return true;
        if (!QTest::qWaitFor([this] { return running() == 0; }, int(deadline.remainingTime())))
            return false;
    }
}

void RepliesTaken::take(QNetworkReply *reply)
{
    if (earlier_.removeAll(reply) > 0)
        return;
    ++total_;
    ++byRoute_[routeOf(methodOf(reply), reply->url().path())];
}

} // namespace test
