#pragma once
// The company's social-media posts: 25 to a page, added page by page, by
// status and type; the four counters (all, published, scheduled, draft); one
// post's stored object for the form; publishing to chosen accounts; delete.
//
// A first page asked for while a page loads supersedes it and runs after it,
// with the newest filters; the next page is asked for only while nothing
// loads. Of overlapping counter runs only the latest applies; a counter that
// could not be had is none, not zero.

#include "api/request_types.h"
#include "models/marketing_post.h"
#include "models/social_account.h"
#include "services/row_list.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// What the post form holds when the user saves.
struct PostInput {
    QString title;
    QString content;
    QString postType;
    QString status;
    std::optional<QDateTime> scheduledAt;
    QStringList hashtags;
    QString linkUrl;
    QString linkTitle;
    QString linkDescription;
};

class PostsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit PostsArea(QObject *parent = nullptr);

    const QList<MarketingPost> &posts() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    std::optional<QString> error() const { return list_.loader().error(); }
    // All, published, scheduled, draft.
    const QList<std::optional<qint64>> &counters() const { return counters_; }

    const std::optional<QString> &statusFilter() const { return statusFilter_; }
    const std::optional<QString> &typeFilter() const { return typeFilter_; }
    void setStatusFilter(std::optional<QString> status);
    void setTypeFilter(std::optional<QString> type);

    // The first page again.
    void reload();
    // The first page and the counters.
    void refreshAll();
    void fetchNext();
    void loadStats();

    // The stored post (the list lacks its hashtags and link, which a save
    // would overwrite), or the refusal.
    static QCoro::Task<Fetched<Json>> detailOf(qint64 id);
    // The active accounts a post can be published to; none to offer when they cannot be had.
    static QCoro::Task<QList<SocialAccountRow>> publishTargets();
    // Each ends with the refusal text or nothing; one that worked reloads the list.
    QCoro::Task<std::optional<QString>> publish(qint64 id, QList<qint64> accountIds);
    QCoro::Task<std::optional<QString>> remove(qint64 id);

    static Json postBody(const PostInput &input);
    // Creates (no id) or changes a post: the refusal text or nothing.
    static QCoro::Task<std::optional<QString>> save(PostInput input, std::optional<qint64> id);

Q_SIGNALS:
    // The list (its rows, loading, failure or pages).
    void changed();
    void statsChanged();

private:
    Query pageQuery(int page) const;
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);

    std::optional<QString> statusFilter_;
    std::optional<QString> typeFilter_;
    RowList<MarketingPost> list_;
    QList<std::optional<qint64>> counters_{std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    utils::LatestLoad statsLoads_;
};
