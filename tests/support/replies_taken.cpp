#include "replies_taken.h"

#include "await.h"

#include "api/api_client.h"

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
        return QString::fromLatin1(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    }
}

} // namespace

RepliesTaken::RepliesTaken(QObject *parent) : QObject(parent)
{
    manager_ = ApiClient::instance().findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    Q_ASSERT(manager_);
    connect(manager_, &QNetworkAccessManager::finished, this, &RepliesTaken::take);
    forget();
}

void RepliesTaken::forget()
{
    byRoute_.clear();
    total_ = 0;
    leftOut_.clear();
    if (!manager_)
        return;
    for (QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished())
            leftOut_.append(reply);
    }
}

bool RepliesTaken::leftOut(const QNetworkReply *reply) const
{
    return std::any_of(leftOut_.begin(), leftOut_.end(), [reply](const QPointer<QNetworkReply> &r) { return r == reply; });
}

int RepliesTaken::count(const QString &method, const QString &path) const
{
    return byRoute_.value(routeOf(method, path));
}

int RepliesTaken::onTheirWay() const { return onTheirWay(QString(), QString()); }

int RepliesTaken::onTheirWay(const QString &method, const QString &path) const
{
    // A reply is the manager's child from the moment its request is made.
    int open = 0;
    if (manager_) {
        for (const QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (reply->isFinished() || leftOut(reply))
                continue;
            if (method.isNull() || (methodOf(reply) == method && reply->url().path() == path))
                ++open;
        }
    }
    return open;
}

bool RepliesTaken::waitFor(int count, int timeoutMs) const
{
    const bool taken = QTest::qWaitFor([&] { return total_ >= count; }, timeoutMs);
    deliverPosted();
    return taken;
}

bool RepliesTaken::waitFor(const QString &method, const QString &path, int count, int timeoutMs) const
{
    const bool taken = QTest::qWaitFor([&] { return this->count(method, path) >= count; }, timeoutMs);
    deliverPosted();
    return taken;
}

void RepliesTaken::take(QNetworkReply *reply)
{
    if (leftOut(reply))
        return;
    ++total_;
    ++byRoute_[routeOf(methodOf(reply), reply->url().path())];
}

} // namespace test
