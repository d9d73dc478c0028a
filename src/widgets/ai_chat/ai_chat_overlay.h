#pragma once
// The floating AI assistant over every page: a round toggle in the corner and
// the chat window it opens. The overlay covers the whole shell but masks itself
// to the toggle and the window, so the page under it keeps its clicks. To a
// reader the window is a dialog named after the assistant; while it is open
// Tab stays in it, and Escape closes it with the focus back on the toggle.

#include "utils/json.h"
#include "widgets/ai_chat/chat_parts.h"

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class AssistantArea;
struct AssistantReply;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace ai_chat {

class SessionsPanel;

class AiChatOverlay final : public QWidget
{
    Q_OBJECT
public:
    explicit AiChatOverlay(QWidget *parent = nullptr);

    bool isOpen() const { return open_; }
    bool isBusy() const { return busy_; }
    AssistantArea *area() const { return area_; }
    const Json &history() const;
    std::optional<QString> sessionUuid() const;
    // The chat window's place in the overlay, while it is open.
    QRect chatRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    static QString lookKey();
    void buildWindow();
    // Redraws the window in a new theme or language, keeping the conversation.
    void followLook();
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildQuickActions();
    QWidget *buildFooter();
    QWidget *buildRow(int message);
    QWidget *buildAssistantContent(int message);
    QWidget *userContent(const ChatMessage &message);

    void place();
    void refreshControls();
    void refreshFiles();
    void setBusy(bool on);
    void setSessionsShown(bool on);
    // The stored conversations as the area has them: loading, failed or listed.
    void showSessionsState();
    void focusInput();

    void toggle();
    void openChat();
    void close();
    void newChat();
    void appendMessage(ChatMessage message);
    void appendBot(const QString &text);
    void resetMessages();
    void dropTables();
    void dropPending();

    QCoro::Task<> send();
    QCoro::Task<> sendQuick(QString label);
    Json readyFiles() const;
    void takeReply(const AssistantReply &reply);
    QCoro::Task<> attach();
    QCoro::Task<> upload(QString path);
    void removeFile(const AttachmentPtr &file);
    void openSessions();
    QCoro::Task<> loadSession(QString uuid);
    QCoro::Task<> applyChanges();
    QCoro::Task<> rejectChanges();
    QCoro::Task<> reportMessage(QString text);
    void start(QCoro::Task<> task, const char *what);

    bool open_ = false;
    bool fullscreen_ = false;
    bool busy_ = false;
    bool showSessions_ = false;
    bool dialogOpen_ = false;
    bool showQuick_ = true;
    std::vector<ChatMessage> messages_;
    QList<AttachmentPtr> files_;
    std::shared_ptr<Json> pendingChanges_;
    std::set<qint64> selected_;
    std::optional<QPointF> dragOffset_;

    AssistantArea *area_;
    QString look_;   // the theme and language the window was drawn in
    QPushButton *toggle_;
    QFrame *window_;
    QWidget *header_;
    QToolButton *fullscreenButton_;
    QStackedLayout *bodyStack_;
    MessageList *list_;
    QWidget *quick_;
    AttachmentBar *attachments_;
    SessionsPanel *sessionsPanel_;
    QWidget *footer_;
    QPlainTextEdit *input_;
    QToolButton *attachButton_;
    QPushButton *sendButton_;
    std::optional<QPointF> dragFrom_;
};

} // namespace ai_chat
