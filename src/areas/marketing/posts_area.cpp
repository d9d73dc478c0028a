#include "areas/marketing/posts_area.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>
#include <exception>

namespace {

const QString kPosts = QStringLiteral("/marketing-posts");

QString postPath(qint64 id) { return kPosts + u'/' + QString::number(id); }

} // namespace

PostsArea::PostsArea(QObject *parent)
    : QObject(parent),
      list_(kPosts, [this](int page) { return pageQuery(page); }, &MarketingPost::fromJson, ListLoader::Paging::append)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

Query PostsArea::pageQuery(int page) const
{
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
    if (statusFilter_)
        query.append({QStringLiteral("status"), *statusFilter_});
    if (typeFilter_)
        query.append({QStringLiteral("post_type"), *typeFilter_});
    return query;
}

void PostsArea::setStatusFilter(std::optional<QString> status)
{
    statusFilter_ = std::move(status);
    reload();
}

void PostsArea::setTypeFilter(std::optional<QString> type)
{
    typeFilter_ = std::move(type);
    reload();
}

void PostsArea::reload() { list_.start(1); }

void PostsArea::refreshAll()
{
    reload();
    loadStats();
}

void PostsArea::fetchNext() { list_.startNext(); }

void PostsArea::loadStats()
{
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); }, "post counters");
}

QCoro::Task<> PostsArea::fetchStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    QList<std::optional<qint64>> counts;
    for (const QString &status : {QString(), QStringLiteral("published"), QStringLiteral("scheduled"), QStringLiteral("draft")}) {
        Query query{{QStringLiteral("limit"), QStringLiteral("1")}};
        if (!status.isEmpty())
            query.append({QStringLiteral("status"), status});
        std::optional<qint64> count;
        try {
            const Json reply = co_await ApiClient::instance().get(kPosts, query);
            const Json &pagination = models::member(reply, "pagination");
            if (pagination.is_object())
                count = models::asInt(models::member(pagination, "total"));
        } catch (const std::exception &) {
            // A counter that cannot be had shows "…".
        }
        if (!self || !ticket.current())
            co_return;
        counts.append(count);
    }
    counters_ = counts;
    Q_EMIT statsChanged();
}

QCoro::Task<Fetched<Json>> PostsArea::detailOf(qint64 id)
{
    Fetched<Json> detail;
    try {
        const Json reply = co_await ApiClient::instance().get(postPath(id));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            detail.value = data;
        else
            detail.failure = i18n::tr("common.noData");
    } catch (const std::exception &e) {
        detail.failure = api::failureText(e);
    }
    co_return detail;
}

QCoro::Task<QList<SocialAccountRow>> PostsArea::publishTargets()
{
    QList<SocialAccountRow> accounts;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/social-accounts"));
        const Json &data = models::member(reply, "data");
        if (data.is_array()) {
            for (const Json &account : data)
                if (account.is_object() && models::asBool(models::member(account, "is_active")))
                    accounts.append(SocialAccountRow::fromJson(account));
        }
    } catch (const std::exception &) {
        // No account to offer.
    }
    co_return accounts;
}

QCoro::Task<std::optional<QString>> PostsArea::sendThenReload(QCoro::Task<Json> request)
{
    QPointer self(this);
    try {
        co_await std::move(request);
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    if (self)
        reload();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PostsArea::publish(qint64 id, QList<qint64> accountIds)
{
    Json ids = Json::array();
    for (qint64 accountId : accountIds)
        ids.push_back(accountId);
    Json body = Json::object();
    body["social_account_ids"] = ids;
    co_return co_await sendThenReload(ApiClient::instance().post(postPath(id) + QStringLiteral("/publish"), std::move(body)));
}

QCoro::Task<std::optional<QString>> PostsArea::remove(qint64 id)
{
    co_return co_await sendThenReload(ApiClient::instance().del(postPath(id)));
}
