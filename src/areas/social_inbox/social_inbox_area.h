#pragma once
// The social inbox of the company's social-network accounts (page
// "social-messages"): the conversations with their counters and the
// accounts, the conversation open beside them, and the comments under the
// company's posts, which the second tab shows.
//
// Kept current by its own stream "/social-accounts/messages/stream": a burst
// of "new_message" reloads, once it pauses, the counters of both sides, the
// conversations, the open conversation and (while the comments tab is open)
// the comments, all quietly. While the stream is down a slow poll reloads the
// messages side the same way.
//
// Filters: the account (one for both tabs) reloads the open tab's list; the
// platform and the search pick among the loaded conversations. Of
// overlapping loads of a list or its counters only the newest reply applies.

#include "areas/social_inbox/social_comments_area.h"
#include "areas/social_inbox/social_conversation_area.h"
#include "models/social_inbox.h"
#include "services/live_reload.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class SseConnection;
struct SseEvent;

struct SocialInboxTimings {
    std::chrono::milliseconds poll{180000};         // the reload while the stream is down
    std::chrono::milliseconds live{500};            // the pause of live events before a reload
    std::chrono::milliseconds contactSearch{300};   // the screen's contact search, after typing
};

// What an event of the stream tells the inbox: only "new_message" counts.
enum class SocialLiveEvent { newMessage };
std::optional<SocialLiveEvent> socialLiveEvent(const SseEvent &event);

class SocialInboxArea final : public QObject
{
    Q_OBJECT
public:
    enum class Tab { messages, comments };
    Q_ENUM(Tab)

    explicit SocialInboxArea(QObject *parent = nullptr, SocialInboxTimings timings = SocialInboxTimings());
    ~SocialInboxArea() override;

    // The conversations, both sides' counters and the accounts; then the stream and the poll.
    void start();

    SocialConversationArea *conversation() const { return conversation_; }
    SocialCommentsArea *comments() const { return comments_; }

    const QList<SocialConversation> &conversations() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    // The loaded conversations that pass the platform and the search.
    QList<SocialConversation> filtered() const;
    const SocialMessageStats &stats() const { return stats_; }
    const QList<SocialAccount> &accounts() const { return accounts_; }
    // The Facebook account a sync of the comments takes (see socialSyncTarget).
    std::optional<SocialAccount> syncTarget() const;
    Tab tab() const { return tab_; }
    const std::optional<QString> &accountId() const { return accountId_; }
    const std::optional<QString> &platform() const { return platform_; }
    bool isLive() const;
    SseConnection *stream() const { return live_.stream(); }

    // The comments load on a visit of their tab while none are loaded.
    void setTab(Tab tab);
    // The open tab's list reloads (on the comments tab with the counters).
    void setAccount(std::optional<QString> accountId);
    void setPlatform(std::optional<QString> platform);
    void setSearch(const QString &text);
    // The open tab's list and counters, as the user sees it.
    void refresh();
    void loadConversations(bool quiet = false);
    void loadStats();
    QCoro::Task<> loadAccounts();

    // Opens a conversation and loads its messages: the refusal of that load.
    // Its unread badge goes once they are read, and the counters load again.
    QCoro::Task<std::optional<QString>> openConversation(SocialConversation conversation);
    // Leaves the open conversation; the list and the counters load again.
    void closeConversation();
    // The conversation changes at once in the list and when open; the list then loads again quietly.
    QCoro::Task<std::optional<QString>> linkContact(QString conversationId, SocialContact contact);
    QCoro::Task<std::optional<QString>> unlinkContact(QString conversationId);

Q_SIGNALS:
    // The conversations (rows, loading, failure), the filters, the tab or the stream's state.
    void changed();
    void statsChanged();
    void accountsChanged();

private:
    void liveReload();
    void pollTick();
    // Changes that conversation in the list and, when it is open, there too.
    void changeConversation(const QString &conversationId, const std::function<void(SocialConversation &)> &change);

    SocialInboxTimings timings_;
    Tab tab_ = Tab::messages;
    std::optional<QString> accountId_;
    std::optional<QString> platform_;
    QString search_;
    RowList<SocialConversation> list_;
    SocialMessageStats stats_;
    QList<SocialAccount> accounts_;
    SocialConversationArea *conversation_;
    SocialCommentsArea *comments_;
    QTimer pollTimer_;
    utils::LatestLoad statsLoads_;
    LiveReload live_;
};
