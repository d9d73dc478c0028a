#pragma once
// The open conversation of the team chat: its messages (a day separator above
// each new calendar day, oldest on top), the typing line, the reply or edit
// banner, the files and contacts waiting to go, and the composer row. The pane
// keeps no state of its own: the screen gives it every value and every action.
// A message's row is a placeholder until it comes near the visible part; only
// then is its bubble built.

#include "screens/team_chat/chat_bubbles.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QScrollBar;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class ProgressSpinner;

struct ChatPaneActions {
    std::function<void()> send;
    std::function<void()> attach;
    std::function<void()> shareContacts;
    std::function<void()> paste;
    std::function<void()> cancelReplyEdit;
    std::function<void(qsizetype index)> removeAttachment;
    std::function<void(qsizetype index)> removeContact;
    BubbleActions bubble;   // the message menu, the reaction toggle, a file's download
};

// What the pane shows besides the messages.
struct ChatPaneState {
    bool sending = false;
    bool uploading = false;
    bool loadingOlder = false;
    std::optional<ChatMessage> replyTo;
    std::optional<ChatMessage> editing;
    QList<UploadedFile> attachments;
    QList<ChatContact> sharedContacts;
    std::optional<QString> typingText;
};

class ChatPane final : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPane(ChatPaneActions actions, QWidget *parent = nullptr);

    QLineEdit *composer() const { return composer_; }
    QScrollBar *scrollBar() const;
    // Whether new rows are still being laid out: the view follows each step
    // (to the end, or to keep the rows in place) until the layout is done.
    bool isLayingOut() const { return bool(pendingStep_); }

    // The messages, oldest first; `quoted` finds a loaded message by id. Rows
    // whose message, day line and quote did not change are kept.
    void setMessages(const QList<ChatMessage> &messages, const std::function<const ChatMessage *(qint64)> &quoted,
                     qint64 myUserId);
    void present(const ChatPaneState &state);

    // Within 80 px of the end (also when nothing scrolls yet).
    bool nearBottom() const;
    int scrollExtent() const;
    // Once the list has been laid out anew: to its end, or down by the growth
    // of its extent since `oldExtent`, so the same messages stay in view.
    void jumpToEndAfterLayout();
    void keepInViewAfterLayout(int oldExtent);

Q_SIGNALS:
    void scrolled(int offset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What a row shows; its bubble once it has come near the visible part.
    struct Row {
        ChatMessage message;
        std::optional<QDate> day;   // the message's local day
        bool dayAbove = false;
        std::optional<ChatMessage> quoted;
        QWidget *holder = nullptr;
        bool built = false;
    };
    void buildRow(Row &row);
    void clearRow(Row &row);
    // Back to a placeholder of the row's height.
    void releaseRow(Row &row);
    // Puts the rows in this order: new ones above or below those laid out, else all anew.
    void layOut(QList<qint64> order);
    void buildVisible();
    // Builds the rows near the visible part once; true when some are not laid out yet.
    bool buildPass();
    QWidget *buildComposerRow();
    void presentBanner(const ChatPaneState &state);
    void presentPending(const ChatPaneState &state);
    void afterLayout(std::function<void()> step);

    ChatPaneActions actions_;
    ProgressSpinner *olderSpinner_;
    QScrollArea *scroll_;
    QWidget *list_;
    QVBoxLayout *rows_;
    QHash<qint64, Row> rowsById_;
    QList<qint64> order_;   // the rows in the layout, top to bottom
    qint64 myUserId_ = 0;
    bool building_ = false;
    bool atEnd_ = false;   // the view follows the end as it moves
    QLabel *typing_;
    QWidget *typingLine_;
    QWidget *banner_;
    QLabel *bannerIcon_;
    QLabel *bannerText_;
    QWidget *pending_;
    QStackedLayout *attachSlot_ = nullptr;
    QToolButton *attach_ = nullptr;
    QToolButton *emoji_ = nullptr;
    QToolButton *share_ = nullptr;
    QLineEdit *composer_ = nullptr;
    QToolButton *send_ = nullptr;
    std::function<void()> pendingStep_;
};
