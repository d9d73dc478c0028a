#pragma once
// The comments under the company's posts, as the social inbox's comments tab
// shows them: the newest 50 of the chosen account, status and search, with
// their counters, the replies, the read mark, the contact they are linked to
// and the sync of a Facebook account's comments. One reply runs at a time.

#include "api/request_types.h"
#include "models/social_inbox.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class SocialCommentsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLimit = 50;
    // The account chosen on the inbox (its id as text), read as each load's query is made.
    using AccountOf = std::function<std::optional<QString>()>;

    explicit SocialCommentsArea(AccountOf account, QObject *parent = nullptr);

    const QList<SocialComment> &comments() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const SocialCommentStats &stats() const { return stats_; }
    const std::optional<QString> &status() const { return status_; }
    const QString &search() const { return search_; }
    std::optional<qint64> replyingId() const { return replyingId_; }
    bool isSyncing() const { return syncing_; }
    // The query of a load: the limit, then the account, the status and the search.
    Query query() const;

    // The comments again, as the user sees it (spinner, failure), or quietly.
    void loadComments(bool quiet = false);
    QCoro::Task<> reloadQuietly();
    void loadStats();
    // Each reloads the comments.
    void setStatus(std::optional<QString> status);
    void setSearch(const QString &text);

    // Replies `text` (trimmed, not empty) to the comment while no other reply
    // runs; once sent the comments load again quietly, then their counters.
    QCoro::Task<std::optional<QString>> reply(qint64 commentId, QString text);
    // Marks the comment read: the comment changes in place, the counters load again.
    QCoro::Task<std::optional<QString>> markRead(qint64 commentId);
    QCoro::Task<std::optional<QString>> linkContact(qint64 commentId, qint64 contactId);
    // Fetches the Facebook account's newest comments into the list: what it
    // did, or the refusal. The comments and their counters load again after it.
    QCoro::Task<Fetched<SocialSyncResult>> sync(SocialAccount target);

Q_SIGNALS:
    // The comments (rows, loading, failure), the filters, a reply's or the sync's state.
    void changed();
    void statsChanged();

private:
    AccountOf account_;
    std::optional<QString> status_;
    QString search_;
    RowList<SocialComment> list_;
    SocialCommentStats stats_;
    std::optional<qint64> replyingId_;
    bool syncing_ = false;
    utils::LatestLoad statsLoads_;
};
