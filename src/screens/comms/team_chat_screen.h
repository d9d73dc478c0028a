#pragma once
// The company's internal messenger (page "team-chat"): conversations and
// people in a side panel, the open conversation's messages page by page with
// replies, edits, reactions, files and shared contacts, and who is typing.
//
// Kept current by the process-wide TeamChatSocket: message events reload the
// open conversation, list events reload the list 400 ms after the last of a
// burst; while the socket is down a 10 s poll does both. A silent reload merges
// the newest page into what is loaded, so older pages read back stay.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class ChatPane;
class ConversationList;
class PeopleList;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SegmentedControl;

// The screen's timers; tests shorten them.
struct TeamChatTimings {
    std::chrono::milliseconds poll{10000};
    std::chrono::milliseconds listReload{400};
    std::chrono::milliseconds typingExpiry{4000};
    std::chrono::milliseconds ownTypingOff{2500};
};

class TeamChatScreen final : public QWidget
{
    Q_OBJECT
public:
    // Two panels side by side from this window width on.
    static constexpr int kTwoPanes = 920;
    // A full page of messages; a shorter one means there are no older ones.
    static constexpr int kPageSize = 50;

    explicit TeamChatScreen(QWidget *parent = nullptr, TeamChatTimings timings = {});
    ~TeamChatScreen() override;

    const QList<Json> &conversations() const { return conversations_; }
    const QList<Json> &users() const { return users_; }
    const QList<Json> &messages() const { return messages_; }
    const std::optional<Json> &selected() const { return selected_; }
    bool hasMore() const { return hasMore_; }
    bool isTwoPanes() const;
    // Who is typing in the open conversation, or none.
    std::optional<QString> typingText() const;

    void select(const Json &conversation);
    QCoro::Task<> loadConversations(bool silent = false);
    QCoro::Task<> loadMessages(bool silent = false);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qint64 myId() const;
    qint64 selectedId() const;
    QString messagesPath() const;

    QCoro::Task<> loadUsers();
    QCoro::Task<> loadOlder();
    QCoro::Task<> markRead();
    QCoro::Task<> send();
    QCoro::Task<> attachFiles();
    QCoro::Task<> pasteImage();
    // One upload: its files join the waiting ones; false when the server refused it.
    QCoro::Task<bool> addUpload(QCoro::Task<Json> call);
    QCoro::Task<> shareContacts();
    QCoro::Task<> messageMenu(Json message);
    QCoro::Task<> toggleReaction(Json message, QString emoji);
    QCoro::Task<> deleteMessage(Json message);
    QCoro::Task<> newDm();
    QCoro::Task<> newGroup();
    QCoro::Task<> startDm(qint64 userId);
    // Creates a conversation and opens it on the chats tab.
    QCoro::Task<> create(Json body);
    QCoro::Task<> showInfo();
    QCoro::Task<> download(Json attachment);

    void onSocketEvent(const QString &name, const Json &data);
    void onTyping(qint64 conversationId, const Json &data);
    void onComposerChanged();
    void onScroll(int offset);
    void onPoll();
    void refreshConversationsSoon();
    void silentReload();

    void buildHeader(QVBoxLayout *column);
    QWidget *buildSidePanel();
    QWidget *buildChatCard();
    void present();
    void presentLayout();
    void presentLists();
    void presentPane();

    TeamChatTimings timings_;
    QList<Json> conversations_;
    QList<Json> users_;
    int tab_ = 0;
    std::optional<Json> selected_;
    QList<Json> messages_;
    bool loadingConversations_ = true;
    bool loadingOlder_ = false;
    bool hasMore_ = true;
    std::optional<QString> error_;
    bool sending_ = false;
    bool uploading_ = false;
    std::optional<Json> replyTo_;
    std::optional<Json> editing_;
    QList<Json> attachments_;
    QList<Json> sharedContacts_;
    // Conversation id to (user id, first name), in the order they started typing.
    QMap<qint64, QList<std::pair<qint64, QString>>> typing_;
    bool ownTyping_ = false;
    qint64 ownTypingConversation_ = 0;
    quint64 conversationLoads_ = 0;

    QTimer pollTimer_;
    QTimer refreshTimer_;
    QTimer typingTimer_;
    QTimer ownTypingTimer_;

    QToolButton *info_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *errorText_ = nullptr;
    QWidget *panels_ = nullptr;
    QWidget *side_ = nullptr;
    QWidget *chatCard_ = nullptr;
    QWidget *narrowHeader_ = nullptr;
    QLabel *narrowTitle_ = nullptr;
    QStackedWidget *chatBody_ = nullptr;
    QLineEdit *search_ = nullptr;
    SegmentedControl *tabs_ = nullptr;
    QStackedWidget *lists_ = nullptr;
    ConversationList *conversationList_ = nullptr;
    PeopleList *peopleList_ = nullptr;
    ChatPane *pane_ = nullptr;
};

// Registers "team-chat" with the page map.
void registerCommsScreens();
