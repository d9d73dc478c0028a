/*
 * Reads and changes marketing posts through the API and holds the list, two filters and counters
 * for a view. A filter setter stores its value and restarts the list, which calls back into
 * pageQuery for what to send. The counters load apart from the list, each run under a ticket that
 * tells whether it is still the current one. An accepted publish or delete reloads the list, while
 * the static save leaves it as it is.
 */
#include "areas/marketing/posts_area.h"

#include "api/api_client.h"
#include "areas/marketing/marketing_requests.h"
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
    // The list reports through a plain callback, passed on here as the signal.
    list_.changed = [this] { Q_EMIT changed(); };
}

// Page 2 with status "draft" and no type gives page=2, limit=25, status=draft: an unset filter is
// left out, not sent empty.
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
    // Stored before the reload, so that the query built for page 1 already carries it.
    statusFilter_ = std::move(status);
    reload();
}

void PostsArea::setTypeFilter(std::optional<QString> type)
{
    typeFilter_ = std::move(type);
    reload();
}

void PostsArea::reload() { list_.start(1); }

// reload() alone leaves the counters as they are, and so do publish and remove, which call only
// that.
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
    // This object may be destroyed while a reply is awaited; the guarded pointer lets the test
    // below find that out without touching a member.
    QPointer self(this);
    const std::function<bool()> current = [self, ticket] { return self && ticket.current(); };
    // The order is that of counters_: the empty first entry counts all posts, then come published,
    // scheduled and draft.
    const QStringList statuses{QString(), QStringLiteral("published"), QStringLiteral("scheduled"), QStringLiteral("draft")};
    const std::optional<marketing::StatusCounts> counts = co_await marketing::statusCounts(kPosts, statuses, current);
    // None means the object is gone or the ticket is out of date, so leave before any member is
    // used.
    if (!counts)
        co_return;
    counters_ = *counts;
    Q_EMIT statsChanged();
}

QCoro::Task<Fetched<Json>> PostsArea::detailOf(qint64 id) { return marketing::storedObject(postPath(id)); }

QCoro::Task<QList<SocialAccountRow>> PostsArea::publishTargets()
{
    QList<SocialAccountRow> accounts;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/social-accounts"));
        const Json &data = models::member(reply, "data");
        // A reply without an array gives the same empty list as a failed request or a company with
        // no active account; the caller cannot tell them apart.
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

QCoro::Task<std::optional<QString>> PostsArea::publish(qint64 id, QList<qint64> accountIds)
{
    Json ids = Json::array();
    for (qint64 accountId : accountIds)
        ids.push_back(accountId);
    // Accounts 3 and 8 give {"social_account_ids":[3,8]}; no account gives an empty array.
    Json body = Json::object();
    body["social_account_ids"] = ids;
    co_return co_await api::reloadWhenTaken(
        api::refusalOf(ApiClient::instance().post(postPath(id) + QStringLiteral("/publish"), std::move(body))), this,
        [this] { reload(); });
}

QCoro::Task<std::optional<QString>> PostsArea::remove(qint64 id)
{
    co_return co_await api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(postPath(id))), this, [this] { reload(); });
}

Json PostsArea::postBody(const PostInput &input)
{
    Json body = Json::object();
    body["title"] = input.title.trimmed();
    body["content"] = input.content;
    body["post_type"] = input.postType;
    body["status"] = input.status;
    // Without a date the key is still sent, as null.
    body["scheduled_at"] = input.scheduledAt ? Json(models::isoText(*input.scheduledAt)) : Json();
    // Made an array from the start, so a post without hashtags sends [] and not null.
    Json tags = Json::array();
    for (const QString &tag : input.hashtags)
        tags.push_back(tag);
    body["hashtags"] = tags;
    body["link_url"] = input.linkUrl.trimmed();
    body["link_title"] = input.linkTitle.trimmed();
    body["link_description"] = input.linkDescription.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> PostsArea::save(PostInput input, std::optional<qint64> id)
{
    // The body is built before the task is returned, so nothing in it depends on `input`
    // afterwards.
    return marketing::store(kPosts, id, postBody(input));
}
