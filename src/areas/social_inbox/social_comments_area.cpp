/*
 * Holds the comment list, its filters and its counters, and sends the actions on single comments.
 * Each load asks query() for the filters as they stand at that moment, so a setter stores its
 * value first and then loads. Actions post first and refresh after a success: reply() and sync()
 * reload rows and counters, markRead() edits the row and reloads the counters, and linkContact()
 * reloads only the rows. The coroutines check that the area still exists after a wait before they
 * use its members.
 */
#include "areas/social_inbox/social_comments_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "areas/social_inbox/social_requests.h"
#include "models/readers.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSocialComments, "kelo.social", QtWarningMsg)

namespace {

const QString kCommentStatsPath = QStringLiteral("/social-accounts/comments/stats");

QString commentPath(qint64 commentId, const char *action)
{
    return social_inbox::kCommentsPath + u'/' + QString::number(commentId) + u'/' + QString::fromLatin1(action);
}

} // namespace

SocialCommentsArea::SocialCommentsArea(AccountOf account, QObject *parent)
    : QObject(parent), account_(std::move(account)),
      list_(social_inbox::kCommentsPath, [this](int) { return query(); }, &SocialComment::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

Query SocialCommentsArea::query() const
{
    // With account "3" and status "read" chosen, the query starts with limit=50, account_id=3,
    // status=read. An unset filter adds no entry.
    Query query{{QStringLiteral("limit"), QString::number(kLimit)}};
    if (const std::optional<QString> account = account_())
        query.append({QStringLiteral("account_id"), *account});
    if (status_)
        query.append({QStringLiteral("status"), *status_});
    api::appendTyped(query, "search", search_);
    return query;
}

void SocialCommentsArea::loadComments(bool quiet)
{
    if (quiet)
        list_.startQuietly(1);
    else
        list_.start(1);
}

QCoro::Task<> SocialCommentsArea::reloadQuietly()
{
    try {
        co_await list_.loadQuietly(1);
    } catch (const std::exception &e) {
        // The failure is logged and goes no further, so an action the server already accepted is
        // not reported as failed because of its reload.
        qCWarning(lcSocialComments) << "comments reload failed:" << e.what();
    }
}

void SocialCommentsArea::loadStats()
{
    const utils::LatestLoad::Load load = [this](utils::LatestLoad::Ticket ticket) {
        return social_inbox::fetchCounters(kCommentStatsPath, std::move(ticket), this, &stats_,
                                           [this] { Q_EMIT statsChanged(); });
    };
    statsLoads_.start(load, "social comment counters");
}

void SocialCommentsArea::setStatus(std::optional<QString> status)
{
    status_ = std::move(status);
    loadComments();
}

void SocialCommentsArea::setSearch(const QString &text)
{
    search_ = text.trimmed();
    loadComments();
}

QCoro::Task<std::optional<QString>> SocialCommentsArea::reply(qint64 commentId, QString text)
{
    text = text.trimmed();
    // A blank text or a reply already running ends with no refusal, the same result as a reply
    // that was sent.
    if (text.isEmpty() || replyingId_)
        co_return std::nullopt;
    QPointer self(this);
    // Set before the first wait, so a second call made meanwhile is turned away by the check
    // above.
    replyingId_ = commentId;
    Q_EMIT changed();
    Json body = Json::object();
    body["message"] = text;
    const std::optional<QString> failure = co_await social_inbox::post(commentPath(commentId, "reply"), body);
    if (!self)
        co_return failure;
    if (!failure) {
        co_await reloadQuietly();
        // The reload was another wait, so the area has to be checked again.
        if (!self)
            co_return failure;
        loadStats();
    }
    // Cleared only after the reload, so the comment shows as being replied to until the fresh rows
    // are in.
    replyingId_.reset();
    Q_EMIT changed();
    co_return failure;
}

QCoro::Task<std::optional<QString>> SocialCommentsArea::markRead(qint64 commentId)
{
    QPointer self(this);
    Json body = Json::object();
    body["status"] = "read";
    const std::optional<QString> failure = co_await social_inbox::post(commentPath(commentId, "status"), body);
    if (!self || failure)
        co_return failure;
    // The row is edited without a reload, so it stays in the list even when the status filter
    // would no longer match it, until the next load.
    list_.editRows([commentId](SocialComment &comment) {
        if (comment.id == commentId)
            comment.status = QStringLiteral("read");
    });
    loadStats();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SocialCommentsArea::linkContact(qint64 commentId, qint64 contactId)
{
    QPointer self(this);
    Json body = Json::object();
    body["contact_id"] = contactId;
    const std::optional<QString> failure = co_await social_inbox::post(commentPath(commentId, "link-contact"), body);
    if (self && !failure)
        co_await reloadQuietly();
    co_return failure;
}

QCoro::Task<Fetched<SocialSyncResult>> SocialCommentsArea::sync(SocialAccount target)
{
    QPointer self(this);
    syncing_ = true;
    Q_EMIT changed();
    const QString path = QStringLiteral("/social-accounts/%1/facebook/sync-comments").arg(target.id);
    // Asks for 25 posts and 50 comments, the second figure being the list's own limit.
    std::optional<Json> body = Json::object();
    (*body)["posts_limit"] = 25;
    (*body)["comments_limit"] = kLimit;
    Fetched<SocialSyncResult> result;
    try {
        const Json reply = co_await ApiClient::instance().post(path, body);
        result.value = SocialSyncResult::fromJson(models::member(reply, "data"));
    } catch (const ApiException &e) {
        // A refusal by the server becomes part of the result; the rows and counters are then left
        // as they are.
        result.failure = e.error;
    }
    if (!self)
        co_return result;
    if (result.ok()) {
        co_await reloadQuietly();
        if (!self)
            co_return result;
        loadStats();
    }
    // The sync counts as running until the rows have been read again, so its end is announced with
    // the new comments in place.
    syncing_ = false;
    Q_EMIT changed();
    co_return result;
}
