#pragma once
// The company's internal messenger (page "team-chat"): conversations and
// people in a side panel, the open conversation's messages page by page with
// replies, edits, reactions, files and shared contacts, and who is typing.
//
// The data and its live updates are the TeamChatArea's; the screen keeps the
// draft (its answer, edit, files and contacts) and what only widgets need.

#include "areas/team_chat/team_chat_area.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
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
class StatusView;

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

    TeamChatArea *area() const { return area_; }
    bool isTwoPanes() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> send();
    QCoro::Task<> attachFiles();
    QCoro::Task<> pasteImage();
    // One upload's files join the waiting ones; false when the server refused it.
    QCoro::Task<bool> addUpload(Fetched<QList<UploadedFile>> upload);
    QCoro::Task<> shareContacts();
    QCoro::Task<> messageMenu(ChatMessage message);
    QCoro::Task<> toggleReaction(qint64 messageId, QString emoji);
    QCoro::Task<> deleteMessage(qint64 messageId);
    QCoro::Task<> newDm();
    QCoro::Task<> newGroup();
    QCoro::Task<> startDm(qint64 userId);
    // The area's refusal as a snack bar; opens the chats tab once made.
    QCoro::Task<> created(QCoro::Task<std::optional<QString>> create);
    QCoro::Task<> showInfo();
    QCoro::Task<> download(ChatAttachment attachment);

    auto busyWhile(bool &flag);
    void select(const ChatConversation &conversation);
    void onMessagesChanged(TeamChatArea::MessagesChange how);
    void onScroll(int offset);

    void buildHeader(QVBoxLayout *column);
    QWidget *buildSidePanel();
    QWidget *buildChatCard();
    void present();
    void presentLayout();
    void presentLists();
    void presentPane();

    TeamChatArea *area_;
    int tab_ = 0;
    bool sending_ = false;
    bool uploading_ = false;
    std::optional<ChatMessage> replyTo_;
    std::optional<ChatMessage> editing_;
    QList<UploadedFile> attachments_;
    QList<ChatContact> sharedContacts_;

    QToolButton *info_ = nullptr;
    StatusView *body_ = nullptr;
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
