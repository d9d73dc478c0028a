#pragma once
// The company's internal messenger as data: the conversations, the company's
// users with their presence, the open conversation's messages page by page,
// who is typing, and what the user sends, edits, reacts to and deletes.
//
// Kept current by the process-wide TeamChatSocket: message events reload the
// open conversation, list events reload the list a moment after the last of a
// burst; while the socket is down a poll does both. A silent reload lays the
// newest page over what is loaded, so older pages read back stay and only the
// page is read.

#include "api/request_types.h"
#include "models/team_chat.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// The area's timers; tests shorten them.
struct TeamChatTimings {
    std::chrono::milliseconds poll{10000};
    std::chrono::milliseconds listReload{400};
    std::chrono::milliseconds typingExpiry{4000};
    std::chrono::milliseconds ownTypingOff{2500};
};

// A message to send: its text; an edit names its message, a new one may answer
// one and carry files and contacts.
struct ChatDraft {
    QString text;
    qint64 editing = 0;
    qint64 replyToId = 0;
    QList<UploadedFile> files;
    QList<ChatContact> contacts;

    // An edit never empties a message; a new one needs something to carry.
    bool isSendable() const;
};

class TeamChatArea final : public QObject
{
    Q_OBJECT
public:
    // A full page of messages; a shorter one means there are no older ones.
    static constexpr int kPageSize = 50;

    // How the loaded messages changed: all anew, in count at the end, older
    // ones above, or only in place.
    enum class MessagesChange { replaced, newer, older, same };
    Q_ENUM(MessagesChange)

    explicit TeamChatArea(QObject *parent = nullptr, TeamChatTimings timings = {});
    ~TeamChatArea() override;

    // Loads the list and the users, starts the poll and follows the socket.
    void start();

    const QList<ChatConversation> &conversations() const { return conversations_; }
    const QList<ChatUser> &users() const { return users_; }
    bool isLoadingConversations() const { return loadingConversations_; }
    const std::optional<QString> &error() const { return error_; }

    const std::optional<ChatConversation> &selected() const { return selected_; }
    qint64 selectedId() const { return selected_ ? selected_->id : 0; }
    const QList<ChatMessage> &messages() const { return messages_; }
    // A loaded message by id, or none.
    const ChatMessage *findMessage(qint64 id) const;
    bool hasMore() const { return hasMore_; }
    bool isLoadingOlder() const { return loadingOlder_; }
    // Who is typing in the open conversation, or none.
    std::optional<QString> typingText() const;
    // The signed-in user, -1 when nobody is.
    static qint64 myId();
    // Where a file's path on the server is fetched from.
    static QUrl publicUrl(const QString &path);

    // Opens a conversation (its messages load anew), or none.
    void select(const ChatConversation &conversation);
    void clearSelection();

    QCoro::Task<> loadConversations(bool silent = false);
    QCoro::Task<> loadUsers();
    QCoro::Task<> loadMessages(bool silent = false);
    QCoro::Task<> loadOlder();
    QCoro::Task<> markRead();
    // Reloads the list, and the open conversation silently.
    void silentReload();
    // The list reloads once a burst of changes has passed.
    void refreshConversationsSoon();

    // Each ends with the server's refusal text or nothing. A message sent
    // tells `taken` once the server has it, before the conversation is read again.
    QCoro::Task<std::optional<QString>> send(ChatDraft draft, std::function<void()> taken = {});
    QCoro::Task<std::optional<QString>> react(qint64 messageId, QString emoji);
    QCoro::Task<std::optional<QString>> removeMessage(qint64 messageId);
    // Creates a conversation and opens it.
    QCoro::Task<std::optional<QString>> createDm(qint64 userId);
    QCoro::Task<std::optional<QString>> createGroup(QString name, QList<qint64> userIds);
    // The files an upload gives for the next message.
    QCoro::Task<Fetched<QList<UploadedFile>>> uploadFile(QString path);
    QCoro::Task<Fetched<QList<UploadedFile>>> uploadPicture(QByteArray png, QString fileName);
    QCoro::Task<Fetched<RawDownload>> download(ChatAttachment attachment);
    // Up to 200 of the company's contacts to share, of a type ("customer",
    // "lead") when one is given; none when the search failed.
    static QCoro::Task<QList<ChatContact>> findContacts(QString type, QString search);

    // The open conversation's settings and members; the list reloads after each.
    enum class Switch { muted, pinned };
    QCoro::Task<std::optional<QString>> setSwitch(Switch which, bool on);
    QCoro::Task<std::optional<QString>> addMember(qint64 userId);
    QCoro::Task<std::optional<QString>> removeMember(qint64 userId);
    // Leaves the open group; the selection goes.
    QCoro::Task<std::optional<QString>> leave();

    // The composer's text changed: the others learn the user types, and that
    // the user stopped once the composer rests.
    void composerChanged(bool hasText);
    // The user sent: the others learn at once.
    void stopOwnTyping();

    void onEvent(const ChatEvent &event);

Q_SIGNALS:
    void changed();
    // The messages, after changed().
    void messagesChanged(TeamChatArea::MessagesChange how);

private:
    QCoro::Task<> fetchConversations(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchMessages(utils::LatestLoad::Ticket ticket, bool silent);
    QCoro::Task<std::optional<QString>> create(Json body);
    // A change of the open conversation below its path; the list reloads once taken.
    QCoro::Task<std::optional<QString>> changeSelected(QString method, QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<Fetched<QList<UploadedFile>>> takeUpload(QCoro::Task<Fetched<Json>> call);
    void onTyping(const ChatEvent &event);
    void setMessages(QList<ChatMessage> messages, MessagesChange how);
    void onPoll();

    TeamChatTimings timings_;
    QList<ChatConversation> conversations_;
    QList<ChatUser> users_;
    bool loadingConversations_ = false;
    bool reportFailure_ = false;   // the next list load shows its failure
    std::optional<QString> error_;
    std::optional<ChatConversation> selected_;
    QList<ChatMessage> messages_;
    QHash<qint64, qsizetype> index_;   // message id to its place in messages_
    bool hasMore_ = true;
    bool loadingOlder_ = false;
    // Conversation id to (user id, first name), in the order they started typing.
    QMap<qint64, QList<std::pair<qint64, QString>>> typing_;
    bool ownTyping_ = false;
    qint64 ownTypingConversation_ = 0;

    utils::LatestLoad conversationLoads_;
    utils::LatestLoad messageLoads_;
    QTimer pollTimer_;
    QTimer refreshTimer_;
    QTimer typingTimer_;
    QTimer ownTypingTimer_;
};
