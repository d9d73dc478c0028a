/*
 * Lays a round toggle and the chat window it opens over the parent, masked to those shapes so that
 * the rest stays usable. Clicks and the Enter key launch coroutines through start(). The
 * conversation lives in messages_ and files_, the window's state in flags such as open_, busy_ and
 * showSessions_. Widgets only mirror these: after a flag changes, refreshControls() or place()
 * must run. That lets followLook() discard the window and build it again from the same state. An
 * application-wide event filter handles outside presses, header drags and sending by Enter.
 */
#include "widgets/ai_chat/ai_chat_overlay.h"

#include "areas/assistant/assistant_area.h"
#include "areas/assistant/conversation.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/corner.h"
#include "ui/corner_clearance.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/accessible_control.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/tab_order.h"
#include "utils/detached.h"
#include "widgets/ai_chat/changes_table.h"
#include "widgets/ai_chat/exec_views.h"
#include "widgets/ai_chat/reply_view.h"
#include "widgets/dialog_shell.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ai_chat {

namespace {


QToolButton *headerButton(const QString &name, const QString &icon, const char *tooltipKey)
{
    return ui::iconButton(name, icon, i18n::tr(tooltipKey), ui::IconTone::muted, 20);
}

// The one tight corner points at the avatar: lower right for the user, lower left for the
// assistant, matching the sides chosen in buildRow().
QString bubbleStyle(bool user)
{
    if (user) {
        return QStringLiteral("#aiBubble { background: %1; border: none; border-radius: 14px; "
                              "border-bottom-right-radius: 4px; }")
            .arg(theme::css(T::accent));
    }
    return QStringLiteral("#aiBubble { background: %1; border: 1px solid %2; border-radius: 14px; "
                          "border-bottom-left-radius: 4px; }")
        .arg(theme::css(T::field), theme::css(T::border));
}

// White on translucent white, so it needs the accent-coloured user bubble behind it.
QWidget *fileChip(const QString &name)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("aiMessageFile"));
    chip->setStyleSheet(QStringLiteral("#aiMessageFile { background: %1; border-radius: 6px; }")
                            .arg(theme::css(theme::withOpacity(Qt::white, 0.18))));
    auto *line = ui::paddedRow(chip, {6, 2, 6, 2}, 4);
    line->addWidget(new Glyph(QStringLiteral("insert_drive_file"), 12, QColor(Qt::white)));
    QLabel *label = plainLabel(name, 11.5);
    label->setStyleSheet(QStringLiteral("color: white;"));
    line->addWidget(label);
    return chip;
}

} // namespace

AiChatOverlay::AiChatOverlay(QWidget *parent) : QWidget(parent), area_(new AssistantArea(this))
{
    connect(area_, &AssistantArea::sessionsChanged, this, &AiChatOverlay::showSessionsState);
    setObjectName(QStringLiteral("aiChatOverlay"));
    // Pagers and composers keep their controls out from under the toggle.
    corner::setHolder(this);
    // Made once and kept when the look changes. It must exist before buildWindow(), which styles
    // it and, through place(), positions and raises it.
    toggle_ = new QPushButton(this);
    toggle_->setObjectName(QStringLiteral("aiChatToggle"));
    toggle_->setFixedSize(corner::kButtonSize, corner::kButtonSize);
    toggle_->setIconSize(QSize(26, 26));
    connect(toggle_, &QPushButton::clicked, this, &AiChatOverlay::toggle);
    buildWindow();

    // The conversation outlasts the pages; a new theme or language redraws the window around it.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &AiChatOverlay::followLook);
    if (L10n *l10n = L10n::instance())
        connect(l10n, &L10n::changed, this, &AiChatOverlay::followLook);
    // One filter on the application: presses outside the window, the header's
    // drag and the field's Enter key.
    qApp->installEventFilter(this);
}

// Theme and language in one string, for example "dark/en", so a single comparison notices a change
// of either. Without an AppState the theme part is empty.
QString AiChatOverlay::lookKey()
{
    const AppState *state = AppState::instance();
    return (state ? state->themeName() : QString()) + u'/' + L10n::currentLang();
}

// Runs at construction and again from followLook(). It replaces window_ and the members pointing
// inside it, so pointers to the old controls must not be kept across a call.
void AiChatOverlay::buildWindow()
{
    look_ = lookKey();
    toggle_->setToolTip(i18n::tr("ai.tooltip"));
    toggle_->setAccessibleName(i18n::tr("ai.tooltip"));
    toggle_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 28px; padding: 0; }"
                                          "QPushButton:hover { background: %2; }")
                               .arg(theme::css(T::accent), theme::css(T::accentDark)));
    window_ = new QFrame(this);
    window_->setObjectName(QStringLiteral("aiChatWindow"));
    window_->setAccessibleName(i18n::tr("ai.title"));
    AccessibleControl::exposeAsDialog(window_);
    auto *column = ui::paddedColumn(window_, {1, 1, 1, 1}, 0);
    header_ = buildHeader();
    column->addWidget(header_);
    column->addWidget(makeDivider());
    column->addWidget(buildBody(), 1);
    // Starts hidden; place() shows it again if open_ is set, as it is when the look changes during
    // a chat.
    window_->hide();
    // Comes after buildBody(), because it touches the field, the buttons, the quick actions and
    // the page stack made there.
    refreshControls();
    place();
}

void AiChatOverlay::followLook()
{
    // AppState::changed can come for other reasons than the theme, and a rebuild would cost the
    // caret and the scroll position, so an unchanged look ends here.
    if (lookKey() == look_)
        return;
    // The unsent text exists only in the old field, so it is read before buildWindow() points
    // input_ at a new one.
    const QString typed = input_->toPlainText();
    window_->hide();
    // Deleted once control returns to the event loop; by then the members already point at the new
    // window.
    window_->deleteLater();
    buildWindow();
    input_->setPlainText(typed);
    // append() carries no content: the rows come from buildRow(), which reads messages_ by index,
    // so one call per message restores the list.
    for (size_t i = 0; i < messages_.size(); ++i)
        list_->append();
    list_->setTyping(busy_);
    refreshFiles();
    showSessionsState();
    list_->scrollToBottom();
}

const Json &AiChatOverlay::history() const { return area_->history(); }
std::optional<QString> AiChatOverlay::sessionUuid() const { return area_->sessionUuid(); }

// Loading is asked first, so it wins should both states hold. Also called after a rebuild, since
// the new panel starts without the sessions.
void AiChatOverlay::showSessionsState()
{
    if (area_->sessionsLoading())
        sessionsPanel_->showLoading();
    else if (area_->sessionsFailed())
        sessionsPanel_->showFailed();
    else
        sessionsPanel_->showSessions(area_->sessions(), area_->sessionUuid());
}

// The bar doubles as the drag handle: eventFilter() compares receivers with header_, which
// buildWindow() sets to this widget.
QWidget *AiChatOverlay::buildHeader()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("aiChatHeader"));
    bar->setCursor(Qt::SizeAllCursor);
    auto *line = ui::paddedRow(bar, {14, 10, 8, 10}, 10);
    line->addWidget(chatAvatar(false, 19));
    auto *titles = ui::columnIn(line, 2, 1);
    auto *title = new ElidedLabel(i18n::tr("ai.title"));
    title->setFont(theme::font(15, QFont::Bold));
    titles->addWidget(title);
    auto *online = ui::rowIn(titles, 5);
    auto *dot = new QWidget;
    dot->setFixedSize(7, 7);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(theme::css(palette::green)));
    online->addWidget(dot);
    online->addWidget(mutedLabel(i18n::tr("ai.online"), 11.5));
    online->addStretch(1);

    QToolButton *history = headerButton(QStringLiteral("aiChatHistory"), QStringLiteral("history"), "ai.history");
    connect(history, &QToolButton::clicked, this, &AiChatOverlay::openSessions);
    QToolButton *fresh = headerButton(QStringLiteral("aiChatNew"), QStringLiteral("add"), "ai.newChat");
    connect(fresh, &QToolButton::clicked, this, &AiChatOverlay::newChat);
    fullscreenButton_ = headerButton(QStringLiteral("aiChatFullscreen"), QStringLiteral("fullscreen"), "ai.fullscreen");
    connect(fullscreenButton_, &QToolButton::clicked, this, [this] {
        // Only the flag changes here; place() works out the geometry, the corners and the button's
        // icon from it.
        fullscreen_ = !fullscreen_;
        place();
    });
    QToolButton *closeButton = headerButton(QStringLiteral("aiChatClose"), QStringLiteral("close"), "common.close");
    connect(closeButton, &QToolButton::clicked, this, &AiChatOverlay::close);
    for (QToolButton *button : {history, fresh, fullscreenButton_, closeButton}) {
        // A child without a cursor of its own shows its parent's, so the buttons would otherwise
        // carry the bar's move cursor.
        button->setCursor(Qt::PointingHandCursor);
        line->addWidget(button);
    }
    return bar;
}

QWidget *AiChatOverlay::buildBody()
{
    auto *body = new QWidget;
    // The order of the pages matters: refreshControls() picks 0 for the conversation and 1 for the
    // sessions by number.
    bodyStack_ = new QStackedLayout(body);

    auto *talk = new QWidget;
    auto *column = ui::bareColumn(talk);
    // The list asks for its rows through this callback and gets the index in messages_, so both
    // must keep the same count and order.
    list_ = new MessageList([this](int message) { return buildRow(message); });
    column->addWidget(list_, 1);
    quick_ = buildQuickActions();
    column->addWidget(quick_);
    attachments_ = new AttachmentBar([this](const AttachmentPtr &file) { removeFile(file); });
    attachments_->hide();
    column->addWidget(attachments_);
    column->addWidget(makeDivider());
    column->addWidget(buildFooter());
    bodyStack_->addWidget(talk);

    sessionsPanel_ = new SessionsPanel([this](const QString &uuid) { start(loadSession(uuid), "chat session"); },
                                       [this] { setSessionsShown(false); });
    bodyStack_->addWidget(sessionsPanel_);
    return body;
}

QWidget *AiChatOverlay::buildQuickActions()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("aiQuickActions"));
    FlowLayout *flow = ui::paddedFlow(row, {12, 6, 12, 8}, 6, 6);
    for (const char *key : {"ai.quickWhatIs", "ai.quickModules", "ai.quickPricing", "ai.quickHowToStart"}) {
        auto *button = new QPushButton(i18n::tr(key));
        button->setObjectName(QStringLiteral("aiQuickAction"));
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 15px; padding: 6px 12px; font-size: 12px; }"));
        // The translated label is itself the message handed to sendQuick(). A language change
        // rebuilds the buttons and so the captured text too.
        const QString label = i18n::tr(key);
        connect(button, &QPushButton::clicked, this, [this, label] { start(sendQuick(label), "chat quick action"); });
        flow->addWidget(button);
    }
    return row;
}

QWidget *AiChatOverlay::buildFooter()
{
    // Kept as a member because place() changes its right margin when the window is full.
    footer_ = new QWidget;
    auto *line = ui::paddedRow(footer_, {10, 8, 10, 10}, 8);
    attachButton_ = headerButton(QStringLiteral("aiChatAttach"), QStringLiteral("attach_file"), "ai.attachFile");
    connect(attachButton_, &QToolButton::clicked, this, [this] { start(attach(), "chat attachment"); });
    line->addWidget(attachButton_, 0, Qt::AlignBottom);

    input_ = new QPlainTextEdit;
    input_->setObjectName(QStringLiteral("aiChatInput"));
    input_->setPlaceholderText(i18n::tr("ai.inputHint"));
    input_->setAccessibleName(i18n::tr("ai.inputHint"));
    // Otherwise the field would take Tab as text and keyboard users could not leave it.
    input_->setTabChangesFocus(true);
    // Room for four lines plus 16 px for the frame and margins: a line spacing of 17 gives 84.
    input_->setFixedHeight(4 * QFontMetrics(input_->font()).lineSpacing() + 16);
    line->addWidget(input_, 1);

    sendButton_ = new QPushButton;
    sendButton_->setObjectName(QStringLiteral("aiChatSend"));
    sendButton_->setFixedSize(40, 40);
    sendButton_->setIcon(icons::icon(QStringLiteral("send"), QColor(Qt::white)));
    sendButton_->setIconSize(QSize(18, 18));
    sendButton_->setAccessibleName(i18n::tr("ai.send"));
    sendButton_->setToolTip(i18n::tr("ai.send"));
    connect(sendButton_, &QPushButton::clicked, this, [this] { start(send(), "chat send"); });
    line->addWidget(sendButton_, 0, Qt::AlignBottom);
    return footer_;
}

// ---- Window -------------------------------------------------------------

QRect AiChatOverlay::chatRect() const { return open_ ? window_->geometry() : QRect(); }

void AiChatOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Brings geometry, visibility and mask in line with open_, fullscreen_ and dragOffset_. Call it
// after changing any of them or when the size changes; it changes none of them itself.
void AiChatOverlay::place()
{
    const QRect toggleRect = corner::buttonRect(size());
    toggle_->setGeometry(toggleRect);
    // Outside the mask the overlay neither paints nor takes the mouse, so the pages below stay
    // usable. eventFilter() also uses it to tell an outside press from an inside one.
    QRegion mask(toggleRect, QRegion::Ellipse);
    if (open_) {
        const WindowPlace where = windowPlace(size(), fullscreen_, dragOffset_);
        window_->setGeometry(where.rect);
        // The toggle stays above a full window: the send button moves out from under it.
        footer_->layout()->setContentsMargins(10, 8, where.full ? corner::kInset + corner::kButtonSize + 8 : 10, 10);
        ui::styleRoundedBox(window_, T::card, T::border, where.full ? 0 : 18);
        mask += where.rect;
    }
    window_->setVisible(open_);
    fullscreenButton_->setIcon(
        icons::icon(fullscreen_ ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen"), &T::muted));
    // A window built later stacks above its older siblings, so the toggle has to be raised again
    // after a rebuild.
    toggle_->raise();
    setMask(mask);
    // Bubbles may take 78% of the top-level window's width, not the chat's: 1000 px gives 780.
    // buildRow() reads the limit back for new rows.
    if (const QWidget *top = window())
        list_->setBubbleLimit(int(top->width() * 0.78));
}

// Copies the flags into the controls and changes no flag, so it can be repeated freely once
// buildWindow() has made the widgets.
void AiChatOverlay::refreshControls()
{
    toggle_->setIcon(icons::icon(open_ ? QStringLiteral("close") : QStringLiteral("headset_mic"), QColor(Qt::white)));
    input_->setEnabled(!busy_);
    attachButton_->setEnabled(!busy_);
    sendButton_->setEnabled(!busy_);
    sendButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; padding: 0; "
                                              "min-height: 40px; max-height: 40px; min-width: 40px; max-width: 40px; }")
                                   .arg(theme::css(busy_ ? T::border : T::accent)));
    quick_->setVisible(showQuick_);
    bodyStack_->setCurrentIndex(showSessions_ ? 1 : 0);
}

void AiChatOverlay::setBusy(bool on)
{
    busy_ = on;
    list_->setTyping(on);
    refreshControls();
}

void AiChatOverlay::setSessionsShown(bool on)
{
    showSessions_ = on;
    refreshControls();
}

void AiChatOverlay::focusInput() { input_->setFocus(Qt::OtherFocusReason); }

void AiChatOverlay::keyPressEvent(QKeyEvent *event)
{
    // What the window's controls leave of Escape closes it.
    if (open_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returning without the base class leaves the event accepted, so the same Escape does not
        // go on to a parent.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AiChatOverlay::focusNextPrevChild(bool next)
{
    // Round the window's own controls while it is open.
    QWidget *focus = window()->focusWidget();
    // Keeps Tab inside the open window. If the focus is elsewhere, or step() finds no place to go,
    // Qt's usual order applies.
    if (open_ && focus && window_->isAncestorOf(focus) && tab_order::step(tab_order::stopsIn(window_), focus, next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void AiChatOverlay::refreshFiles() { attachments_->setFiles(files_); }

// Installed on the application, so it sees events of all its widgets, not just the chat's. It must
// return false for whatever it does not mean to swallow.
bool AiChatOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *target = qobject_cast<QWidget *>(watched);
        // Skips receivers that are not widgets and presses in other top-level windows, such as
        // menus and dialogs.
        if (!target || target->window() != window())
            break;
        // An open edit is stored before the pressed control (Apply, another row) reacts.
        for (ChangesTable *table : findChildren<ChangesTable *>()) {
            // A press inside the open editor only moves its caret, so that one does not store the
            // edit.
            if (QWidget *editor = table->editor(); editor && target != editor)
                table->storeEdit();
        }
        // By where it was pressed, not by the receiver: a press the receiver
        // ignores goes on to its parents, up to the shell.
        const QPoint at = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        // The toggle lies inside the mask, so a press on it does not close here; otherwise its
        // click would open the chat again straight away. An ignored press comes by once for each
        // parent it climbs to, but open_ is false after the first close().
        if (open_ && !dialogOpen_ && !mask().contains(at))
            close();
        // A press on a header label climbs to the bar and starts a drag; the buttons accept
        // theirs, so it never arrives with the bar as receiver.
        if (watched == header_) {
            dragFrom_ = static_cast<QMouseEvent *>(event)->globalPosition();
            return false;
        }
        break;
    }
    case QEvent::MouseMove:
        if (watched == header_ && dragFrom_) {
            const QPointF at = static_cast<QMouseEvent *>(event)->globalPosition();
            const QPointF delta = at - *dragFrom_;
            // Moved along each time, so delta covers only the step since the last move: from (100,
            // 100) to (110, 95) it is (10, -5).
            dragFrom_ = at;
            if (!fullscreen_) {
                // The first drag starts from the default corner; later ones go on from the stored
                // offset. A full window follows the pointer but leaves the offset alone.
                dragOffset_ = dragOffset_.value_or(defaultTopLeft(size())) + delta;
                place();
            }
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == header_)
            dragFrom_.reset();
        break;
    case QEvent::KeyPress:
        if (watched == input_) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Only Shift is tested: Shift+Enter goes on to the field as a line break, and Enter on
            // the number pad sends too, despite its keypad modifier.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & Qt::ShiftModifier)) {
                start(send(), "chat send");
                // Swallowed, so the field does not add a line break as well.
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Opening, closing, new chat -----------------------------------------

void AiChatOverlay::toggle()
{
    if (open_)
        close();
    else
        openChat();
}

void AiChatOverlay::openChat()
{
    // Set first, because refreshControls() and place() below read it.
    open_ = true;
    // Closing keeps the messages, so the welcome appears only when there is no conversation to
    // return to.
    if (messages_.empty())
        appendBot(i18n::tr("ai.welcome"));
    refreshControls();
    place();
    QAccessibleEvent started(window_, QAccessible::DialogStart);
    QAccessible::updateAccessibility(&started);
    // The chat may be closed again within the 250 ms, hence the second look at open_; with `this`
    // as context the timer does nothing once the overlay is gone.
    QTimer::singleShot(250, this, [this] {
        if (open_)
            focusInput();
    });
}

void AiChatOverlay::close()
{
    // Read before place() hides the window, because hiding a widget takes the focus away from it.
    const bool hadFocus = window_->isAncestorOf(window()->focusWidget());
    if (open_) {
        QAccessibleEvent ended(window_, QAccessible::DialogEnd);
        QAccessible::updateAccessibility(&ended);
    }
    open_ = false;
    fullscreen_ = false;
    showSessions_ = false;
    // Proposed changes do not survive closing; the messages themselves stay.
    dropPending();
    // Files already "ready" wait for the next opening; those in any other state are dropped.
    files_.removeIf([](const AttachmentPtr &file) { return file->status != u"ready"; });
    refreshFiles();
    setBusy(false);
    place();
    // Only focus that was inside the window goes to the toggle. After a press elsewhere, the focus
    // the user chose is left alone.
    if (hadFocus)
        toggle_->setFocus(Qt::OtherFocusReason);
}

// Unlike close(), this keeps the window open, drops the ready files too and brings the quick
// actions back.
void AiChatOverlay::newChat()
{
    area_->startConversation();
    resetMessages();
    dropPending();
    files_.clear();
    refreshFiles();
    showQuick_ = true;
    showSessions_ = false;
    setBusy(false);
    appendBot(i18n::tr("ai.welcome"));
    focusInput();
}

// ---- Messages -----------------------------------------------------------

void AiChatOverlay::appendMessage(ChatMessage message)
{
    // Stored before the list is told, so that the index exists when the list asks buildRow() for
    // it.
    messages_.push_back(std::move(message));
    list_->append();
}

void AiChatOverlay::appendBot(const QString &text)
{
    ChatMessage message;
    message.text = text;
    appendMessage(std::move(message));
    list_->scrollToBottom();
}

// Both are emptied together; rows left in the list would refer to indexes that messages_ no longer
// has.
void AiChatOverlay::resetMessages()
{
    messages_.clear();
    list_->clear();
}

void AiChatOverlay::dropTables()
{
    // Without this, the next rebuild by followLook() would make the tables again from the
    // messages.
    for (ChatMessage &message : messages_)
        message.changes.reset();
    for (ChangesTable *table : findChildren<ChangesTable *>()) {
        table->hide();
        // Deferred, because the call may come from a table's own signal while that table is still
        // on the stack; hide() makes it vanish at once.
        table->deleteLater();
    }
}

void AiChatOverlay::dropPending()
{
    pendingChanges_.reset();
    dropTables();
}

// Builds the row for messages_[index] from scratch and stores nothing, so it serves new messages
// and rebuilt windows alike.
QWidget *AiChatOverlay::buildRow(int index)
{
    const ChatMessage &message = messages_[size_t(index)];
    auto *row = new QWidget;
    auto *line = ui::bareRow(row, 8);
    auto *bubble = new QFrame;
    bubble->setObjectName(QStringLiteral("aiBubble"));
    bubble->setProperty("user", message.isUser);
    bubble->setStyleSheet(bubbleStyle(message.isUser));
    bubble->setMaximumWidth(list_->bubbleLimit());
    auto *inside = ui::paddedColumn(bubble, {14, 10, 14, 10}, 8);
    // Results come first: a message carrying them shows only those, whoever sent it, and its text
    // is not used.
    if (message.results)
        inside->addWidget(new ExecResultsView(*message.results));
    else if (message.isUser)
        inside->addWidget(userContent(message));
    else
        inside->addWidget(buildAssistantContent(index));
    // The stretch goes on the free side, which pushes bubble and avatar to the right for the user
    // and to the left otherwise.
    if (message.isUser) {
        line->addStretch(1);
        line->addWidget(bubble, 0);
        line->addWidget(chatAvatar(true, 14), 0, Qt::AlignBottom);
    } else {
        line->addWidget(chatAvatar(false, 14), 0, Qt::AlignBottom);
        line->addWidget(bubble, 0);
        line->addStretch(1);
    }
    return row;
}

QWidget *AiChatOverlay::userContent(const ChatMessage &message)
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 6);
    // Plain text, so a typed "<b>" shows as typed; only the assistant's text goes through
    // renderChatHtml().
    auto *text = new FitLabel(Qt::PlainText);
    text->setText(message.text);
    text->setFont(theme::font(13.5));
    text->setObjectName(QStringLiteral("aiUserText"));
    text->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(text);
    // Both no list and an empty list leave out the row of chips, and with it the spacing it would
    // add.
    if (message.files && !message.files->isEmpty()) {
        auto *chips = new QWidget;
        FlowLayout *flow = ui::paddedFlow(chips, {}, 6, 6);
        for (const QString &name : *message.files)
            flow->addWidget(fileChip(name));
        column->addWidget(chips);
    }
    return content;
}

QWidget *AiChatOverlay::buildAssistantContent(int index)
{
    const ChatMessage &message = messages_[size_t(index)];
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 8);
    for (QWidget *view : renderChatHtml(message.text, T::text))
        column->addWidget(view);
    if (message.changes) {
        // The table is given the address of selected_, a member of the overlay, so the pointer
        // stays valid when the table is replaced in a rebuild.
        auto *table = new ChangesTable(message.changes, &selected_);
        connect(table, &ChangesTable::applyRequested, this, [this] { start(applyChanges(), "chat apply"); });
        connect(table, &ChangesTable::rejectRequested, this, [this] { start(rejectChanges(), "chat reject"); });
        column->addWidget(table);
    }
    // A message without text, such as one that only brings a table of changes, has nothing to
    // report.
    if (!message.text.trimmed().isEmpty()) {
        auto *report = new QPushButton(i18n::tr("ai.report"));
        report->setObjectName(QStringLiteral("aiReport"));
        report->setProperty("variant", QStringLiteral("text"));
        report->setIcon(icons::icon(QStringLiteral("outlined_flag"), &T::muted));
        report->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 2px 4px; font-size: 11.5px; }")
                                  .arg(theme::css(T::muted)));
        // Copied, because `message` refers into messages_ and newChat() may clear that long before
        // the button is pressed.
        const QString text = message.text;
        connect(report, &QPushButton::clicked, this, [this, text] { start(reportMessage(text), "chat report"); });
        column->addWidget(report, 0, Qt::AlignLeft);
    }
    return content;
}

// Lets signal handlers, which cannot await, launch a coroutine and return at once. `what` names
// the task; the callers here pass string literals, which stay valid however long it runs.
void AiChatOverlay::start(QCoro::Task<> task, const char *what) { utils::detached(std::move(task), what); }

} // namespace ai_chat
