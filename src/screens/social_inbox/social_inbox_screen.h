#pragma once
// The inbox of the company's social-network accounts (page "social-messages"):
// conversations beside the open one's chat (messages tab) and the comments
// under the company's posts (comments tab), each with counters and filters.
//
// Kept current by the page's own stream "/social-accounts/messages/stream":
// a burst of "new_message" reloads the counters, the list, the open
// conversation and (on the comments tab) the comments once it pauses; while
// the stream is down a slow poll reloads the messages side.
//
// The conversations, the comments and the open conversation's messages are each
// loaded through a utils::LatestLoad: only the newest load's reply is applied,
// so a list always belongs to the filters shown.

#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class GrowingTextEdit;
class QLineEdit;
class QVBoxLayout;
class SseConnection;
struct SseEvent;

// The screen's timers; tests shorten them.
struct SocialInboxTimings {
    std::chrono::milliseconds poll{180000};
    std::chrono::milliseconds live{500};
    std::chrono::milliseconds contactSearch{300};
};

class SocialMessagesScreen final : public QWidget
{
    Q_OBJECT
public:
    // Two cards side by side from this page width on.
    static constexpr int kWide = 900;

    explicit SocialMessagesScreen(QWidget *parent = nullptr, SocialInboxTimings timings = {});
    ~SocialMessagesScreen() override;

    const QList<Json> &conversations() const { return conversations_; }
    const QList<Json> &messages() const { return messages_; }
    const QList<Json> &comments() const { return comments_; }
    const QList<Json> &accounts() const { return accounts_; }
    const std::optional<Json> &selected() const { return selected_; }
    bool isLive() const { return live_; }
    bool isWide() const { return width() >= kWide; }
    int tab() const { return tab_; }
    SseConnection *stream() const { return sse_; }
    // The shown conversations: the loaded ones that pass the platform and search.
    QList<Json> filtered() const;

    void setTab(int tab);
    void setAccount(std::optional<QString> accountId);
    void setPlatform(std::optional<QString> platform);
    void setCommentStatus(std::optional<QString> status);
    void openConversation(const Json &conversation);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> loadAll();
    QCoro::Task<> loadConversations(bool silent = false);
    QCoro::Task<> loadStats();
    QCoro::Task<> loadAccounts();
    QCoro::Task<> fetchConversations(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadComments(bool silent = false);
    QCoro::Task<> fetchComments(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadCommentStats();
    QCoro::Task<> reloadOpenConversation(bool silent = false);
    QCoro::Task<> fetchMessages(utils::LatestLoad::Ticket ticket, bool silent);
    QCoro::Task<> open(Json conversation);
    QCoro::Task<> send();
    QCoro::Task<> replyToComment(Json comment);
    QCoro::Task<> setCommentRead(Json comment);
    QCoro::Task<> syncComments();
    QCoro::Task<> linkContact();
    QCoro::Task<> unlinkContact();
    QCoro::Task<> linkCommentContact(Json comment);
    QCoro::Task<> pullComments();
    void onLiveEvent(const SseEvent &event);
    void liveReload();
    void pollTick();
    void refresh();
    void run(QCoro::Task<> task, const char *what);

    // The reply box of a comment, made on first use and kept while the screen lives.
    GrowingTextEdit *replyBox(qint64 commentId);

    // The whole page is rebuilt from the state; the inputs live on across rebuilds.
    void rebuild();
    QWidget *buildHeader();
    QWidget *buildTabs();
    QWidget *buildStats();
    QWidget *buildAccountChoice();
    QWidget *buildPlatformChoice();
    QWidget *buildFilters(bool stacked);
    QWidget *buildConversationBody(bool framed);
    QWidget *buildConversationRow(const Json &conversation);
    QWidget *buildChat(bool narrow);
    QWidget *buildChatHeader(bool narrow);
    QWidget *buildContactStrip();
    QWidget *buildMessages();
    QWidget *buildComposer();
    QWidget *buildCommentStats();
    QWidget *buildCommentFilters(bool stacked);
    QWidget *buildCommentsBody();
    QWidget *buildCommentCard(const Json &comment);
    QWidget *buildReplyComposer(const Json &comment);
    QWidget *buildMessagesTab();
    QWidget *buildCommentsTab();

    SocialInboxTimings timings_;
    QList<Json> conversations_;
    QList<Json> accounts_;
    QList<Json> messages_;
    QList<Json> comments_;
    Json stats_ = Json::object();
    Json commentStats_ = Json::object();
    std::optional<Json> selected_;
    quint64 selectedSerial_ = 0;   // which opening of a conversation `selected_` is
    bool sending_ = false;
    bool loading_ = true;
    bool live_ = false;
    bool commentsLoading_ = false;
    bool syncing_ = false;
    int tab_ = 0;
    std::optional<QString> error_;
    std::optional<QString> commentsError_;
    std::optional<QString> accountId_;
    std::optional<QString> platform_;
    std::optional<QString> commentStatus_;
    std::optional<qint64> replyingId_;
    utils::LatestLoad conversationLoads_;
    utils::LatestLoad commentLoads_;
    utils::LatestLoad messageLoads_;   // of the open conversation
    QTimer pollTimer_;
    QTimer liveDebounce_;
    SseConnection *sse_;

    QLineEdit *composer_;
    QLineEdit *search_;
    QLineEdit *commentSearch_;
    QHash<qint64, GrowingTextEdit *> replyBoxes_;
    QVBoxLayout *column_;
    QPointer<QWidget> content_;
    std::optional<bool> wide_;
};
