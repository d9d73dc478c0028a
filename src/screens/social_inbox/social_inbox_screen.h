#pragma once
// The inbox of the company's social-network accounts (page "social-messages"),
// bound to its SocialInboxArea: conversations beside the open one's chat
// (messages tab) and the comments under the company's posts (comments tab),
// each with counters and filters.
//
// The page is built for its shape (wide or narrow, the tab, whether a
// conversation is open) and its parts follow the area in place: a reload,
// the counters or the stream's state never rebuild it, and each list keeps
// its rows and its scroll place (rows that did not change keep their
// widgets). The inputs and the lists outlive the pages they sit in.

#include "areas/social_inbox/social_inbox_area.h"
#include "screens/social_inbox/social_inbox_views.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class BusyButton;
class GrowingTextEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StatusView;
template <typename Row>
class KeyedRows;

// What a conversation's row shows: the conversation and whether it is the open one.
struct SocialConversationRow {
    SocialConversation conversation;
    bool open = false;

    bool operator==(const SocialConversationRow &) const = default;
};

class SocialMessagesScreen final : public QWidget
{
    Q_OBJECT
public:
    // Two cards side by side from this page width on.
    static constexpr int kWide = 900;

    explicit SocialMessagesScreen(QWidget *parent = nullptr, SocialInboxTimings timings = SocialInboxTimings());
    ~SocialMessagesScreen() override;

    SocialInboxArea *area() const { return area_; }
    bool isWide() const { return width() >= kWide; }
    // 0 the messages, 1 the comments.
    void setTab(int tab);
    void openConversation(const SocialConversation &conversation);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The page's shape: a change of it builds the page again.
    struct Shape {
        bool wide = false;
        SocialInboxArea::Tab tab = SocialInboxArea::Tab::messages;
        bool chat = false;   // a conversation is open
        bool operator==(const Shape &) const = default;
    };
    Shape shape() const;

    QCoro::Task<> open(SocialConversation conversation);
    QCoro::Task<> reloadOpenConversation();
    QCoro::Task<> send();
    QCoro::Task<> replyToComment(qint64 commentId);
    QCoro::Task<> setCommentRead(qint64 commentId);
    QCoro::Task<> syncComments();
    QCoro::Task<> linkContact();
    QCoro::Task<> unlinkContact();
    QCoro::Task<> linkCommentContact(SocialComment comment);
    void run(QCoro::Task<> task, const char *what);

    // The reply box of a comment, made on first use and kept while the screen lives.
    GrowingTextEdit *replyBox(qint64 commentId);

    // The lists and the inputs, made once.
    void buildLasting();
    QWidget *buildConversationRow(const SocialConversationRow &row);
    QWidget *buildCommentCard(const SocialComment &comment);
    QWidget *buildReplyComposer(qint64 commentId);

    // The page for its shape, then every part filled in.
    void rebuild();
    QWidget *buildMessagesTab();
    QWidget *buildCommentsTab();
    QWidget *buildHeader();
    QWidget *buildTabs();
    QWidget *buildStatsSlot();
    QComboBox *buildAccountChoice();
    QWidget *buildFilters(bool stacked);
    QWidget *buildCommentFilters(bool stacked);
    QWidget *buildChat(bool narrow);
    QWidget *buildChatHeader(const SocialConversation &conversation, bool narrow);
    QWidget *buildContactStrip(const SocialConversation &conversation);
    QWidget *buildComposer();

    // Builds the page again when its shape changed (then every part is filled in).
    bool follow();
    // The parts as the area has them.
    void presentList();
    void presentLive();
    void presentStats();
    void presentAccounts();
    void presentChat();
    void presentComments();

    SocialInboxArea *area_;
    SocialInboxTimings timings_;
    Shape shape_;

    // Lasting: they move from page to page.
    QLineEdit *composer_ = nullptr;
    QLineEdit *search_ = nullptr;
    QLineEdit *commentSearch_ = nullptr;
    KeyedRows<SocialConversationRow> *conversationRows_ = nullptr;
    StatusView *listBody_ = nullptr;
    KeyedRows<social_inbox::MessageRow> *messageRows_ = nullptr;
    KeyedRows<SocialComment> *commentRows_ = nullptr;
    StatusView *commentsBody_ = nullptr;
    QHash<qint64, GrowingTextEdit *> replyBoxes_;

    // Parts of the page shown, filled in place.
    QVBoxLayout *column_;
    QPointer<QWidget> content_;
    QPointer<QWidget> live_;
    QPointer<QLabel> liveText_;
    QPointer<QLabel> badge_;
    QPointer<QVBoxLayout> statsSlot_;
    QPointer<QWidget> statsRow_;
    QPointer<QComboBox> accountChoice_;
    QPointer<BusyButton> sync_;
    QPointer<QVBoxLayout> chatHeaderSlot_;
    QPointer<QWidget> chatHeader_;
    std::optional<SocialConversation> headerShown_;   // what chatHeader_ shows
    QPointer<BusyButton> send_;
};
