#include "replies_taken.h"

#include "api/api_client.h"

#include <QChildEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>
#include <utility>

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
    auto *manager = ApiClient::instance().findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    Q_ASSERT(manager);
    connect(manager, &QNetworkAccessManager::finished, this, &RepliesTaken::take);
    // Every reply is made a child of its manager as it is created.
    manager->installEventFilter(this);
}

bool RepliesTaken::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded)
        unread_.append(static_cast<QChildEvent *>(event)->child());
    return QObject::eventFilter(watched, event);
}

void RepliesTaken::readStarted() const
{
    for (const QPointer<QObject> &child : std::exchange(unread_, {})) {
        if (auto *reply = qobject_cast<QNetworkReply *>(child.data())) {
            open_.append(reply);
            ++startedTotal_;
            ++startedByRoute_[routeOf(methodOf(reply), reply->url().path())];
        }
    }
}

int RepliesTaken::started() const
{
    readStarted();
    return startedTotal_;
}

int RepliesTaken::started(const QString &method, const QString &path) const
{
    readStarted();
    return startedByRoute_.value(routeOf(method, path));
}

int RepliesTaken::pending() const
{
    readStarted();
    open_.removeAll(nullptr);   // a reply gone without finishing is not waited for
    return int(open_.size());
}

bool RepliesTaken::waitForNonePending(int timeoutMs) const
{
    return QTest::qWaitFor([this] { return pending() == 0; }, timeoutMs);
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

void RepliesTaken::take(QNetworkReply *reply)
{
    readStarted();   // before the reply is deleted
    open_.removeAll(reply);
    ++total_;
    ++byRoute_[routeOf(methodOf(reply), reply->url().path())];
}

} // namespace test
