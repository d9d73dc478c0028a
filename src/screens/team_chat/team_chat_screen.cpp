/*
 * Draws the messenger and turns clicks into calls on a TeamChatArea, which holds the
 * conversations, messages and people. The constructor builds the widgets, connects the area's
 * signals to present() and onMessagesChanged(), and then starts the area. User actions arrive as
 * callbacks and run as detached coroutines: they wait for a dialog or the area, change the draft
 * members and redraw through presentPane(). The screen can be closed during such a wait, so
 * coroutines that go on afterwards hold a QPointer to it and test it before touching members
 * again.
 */
#include "screens/team_chat/team_chat_screen.h"

#include "i18n/i18n.h"
#include "screens/team_chat/chat_dialogs.h"
#include "ui/boxes.h"
#include "widgets/chat_lists.h"
#include "screens/team_chat/chat_pane.h"
#include "screens/team_chat/comms_screens.h"
#include "screens/team_chat/conversation_info_sheet.h"
#include "screens/team_chat/share_contacts_modal.h"
#include "theme.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr int kSideWidth = 300;
// Scroll offset below which onScroll() asks for older messages: 59 does, 60 does not.
constexpr int kOlderTrigger = 60;

QFrame *card(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setProperty("kind", QStringLiteral("card"));
    return frame;
}

} // namespace

// Sets the flag and shows it; off again however the work ends: a reply, a
// failure or a closed screen.
auto TeamChatScreen::busyWhile(bool &flag)
{
    // The return type is deduced from the guard below, so this definition has to stand above its
    // first caller in the file.
    flag = true;
    presentPane();
    // The caller must keep the guard in a named local: a discarded one would end at once and
    // switch the flag off again. The flag is a member of the screen, so it may be written only
    // while self still holds.
    return qScopeGuard([this, self = QPointer(this), &flag] {
        if (self) {
            flag = false;
            presentPane();
        }
    });
}

TeamChatScreen::TeamChatScreen(QWidget *parent, TeamChatTimings timings)
    : QWidget(parent), area_(new TeamChatArea(this, timings))
{
    setObjectName(QStringLiteral("teamChatScreen"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 16}, 12);
    buildHeader(column);

    // The widgets come before the connections further down: those need pane_, which
    // buildChatCard() creates, and the slots draw into both panels.
    panels_ = new QWidget;
    auto *row = ui::bareRow(panels_, 14);
    side_ = buildSidePanel();
    row->addWidget(side_);
    chatCard_ = buildChatCard();
    row->addWidget(chatCard_, 1);
    body_ = new StatusView(QStringLiteral("teamChat"), panels_,
                           [this] { utils::detached(area_->loadConversations(false), "team chat list"); });
    column->addWidget(body_, 1);

    connect(area_, &TeamChatArea::changed, this, &TeamChatScreen::present);
    connect(area_, &TeamChatArea::messagesChanged, this, &TeamChatScreen::onMessagesChanged);
    connect(pane_->composer(), &QLineEdit::textChanged, this,
            [this](const QString &text) { area_->composerChanged(!text.isEmpty()); });
    connect(pane_, &ChatPane::scrolled, this, &TeamChatScreen::onScroll);
    // Shows the area's state from before any loading; the area starts last, when its signals
    // already have their receivers.
    present();
    area_->start();
}

TeamChatScreen::~TeamChatScreen() = default;

// Measures the top-level window, not this page: 920 gives two panes, 919 gives one.
bool TeamChatScreen::isTwoPanes() const { return window()->width() >= kTwoPanes; }

// ---- Following the area ----------------------------------------------------------------------

void TeamChatScreen::select(const ChatConversation &conversation)
{
    // An answer or an edit points at a message of the conversation being left, and the files were
    // meant for it. They go before the area switches, so a redraw set off by the switch does not
    // show them.
    replyTo_.reset();
    editing_.reset();
    attachments_.clear();
    area_->select(conversation);
}

void TeamChatScreen::onMessagesChanged(TeamChatArea::MessagesChange how)
{
    // Where the reader was is measured before the rows change.
    const bool nearBottom = pane_->nearBottom();
    // The extent from before the new rows is what the pane needs to hold the reader's place when
    // older messages come in above it.
    const int extent = pane_->scrollExtent();
    pane_->setMessages(area_->messages(), [this](qint64 id) { return area_->findMessage(id); }, TeamChatArea::myId());
    presentPane();
    switch (how) {
    // Another set of messages: the old scroll position means nothing here, so the view starts at
    // the end.
    case TeamChatArea::MessagesChange::replaced:
        pane_->jumpToEndAfterLayout();
        break;
    // Follows new messages only if the reader was already near the end; someone reading further up
    // is not pulled away.
    case TeamChatArea::MessagesChange::newer:
        if (nearBottom)
            pane_->jumpToEndAfterLayout();
        break;
    case TeamChatArea::MessagesChange::older:
        pane_->keepInViewAfterLayout(extent);
        break;
    // The rows were redrawn in place, so the scroll position is left alone.
    case TeamChatArea::MessagesChange::same:
        break;
    }
}

void TeamChatScreen::onScroll(int offset)
{
    // Scrolling reports many offsets in a row, so a running load blocks the next one. An empty
    // list is left out because its offset of 0 would pass the threshold with no message to go back
    // from.
    if (offset < kOlderTrigger && !area_->isLoadingOlder() && area_->hasMore() && !area_->messages().isEmpty())
        utils::detached(area_->loadOlder(), "older messages");
}

// ---- Writing ---------------------------------------------------------------------------------

QCoro::Task<> TeamChatScreen::send()
{
    ChatDraft draft;
    // Outer spaces go first, so a text of spaces alone counts as empty when isSendable() judges
    // the draft.
    draft.text = pane_->composer()->text().trimmed();
    // An id of 0 means that this is no edit, and below, no answer. messageMenu() resets one when
    // it sets the other, so at most one of the two ids is filled.
    draft.editing = editing_ ? editing_->id : 0;
    draft.replyToId = replyTo_ ? replyTo_->id : 0;
    // The draft takes copies; the members stay as they are until taken() runs, so files and
    // contacts are still there if the message is refused.
    draft.files = attachments_;
    draft.contacts = sharedContacts_;
    // sending_ keeps a second press from sending the same draft again while the first is under
    // way. The test has to come before busyWhile() sets the flag.
    if (!area_->selected() || sending_ || !draft.isSendable())
        co_return;
    QPointer self(this);
    area_->stopOwnTyping();
    const auto idle = busyWhile(sending_);
    // The draft clears once the server took it, before the conversation is read again.
    const auto taken = [this, self] {
        // The area calls this in the middle of its own work, by which time the screen may be
        // closed.
        if (!self)
            return;
        // Clearing the text also fires textChanged, which tells the area that the composer is
        // empty.
        pane_->composer()->clear();
        replyTo_.reset();
        editing_.reset();
        attachments_.clear();
        sharedContacts_.clear();
        presentPane();
    };
    // An empty result means the message was accepted; otherwise it holds the text to show.
    const std::optional<QString> refusal = co_await area_->send(std::move(draft), taken);
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> TeamChatScreen::attachFiles()
{
    QPointer self(this);
    const QStringList paths = co_await file_dialogs::askOpenPaths(this, i18n::tr("chat.attach"));
    if (!self || paths.isEmpty())
        co_return;
    // Set after the file dialog has closed, so the pane does not show an upload while the user is
    // still choosing.
    const auto idle = busyWhile(uploading_);
    // One file at a time, in the chosen order. If the second of three is refused, the first stays
    // attached and the third is not tried.
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const Fetched<QList<UploadedFile>> upload = co_await area_->uploadFile(path);
        if (!self)
            co_return;
        const bool added = co_await addUpload(upload);
        if (!self)
            co_return;
        if (!added)
            break;   // what was uploaded before the failure stays
    }
}

// Uses the members without a test of its own: the callers check that the screen is still there,
// and nothing in here waits. The result tells attachFiles() whether to go on with the next file.
QCoro::Task<bool> TeamChatScreen::addUpload(Fetched<QList<UploadedFile>> upload)
{
    if (upload.failure) {
        SnackBar::enqueue(this, *upload.failure);
        co_return false;
    }
    attachments_ += upload.value;
    presentPane();
    co_return true;
}

QCoro::Task<> TeamChatScreen::pasteImage()
{
    if (!area_->selected())
        co_return;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QImage image = clipboard->image();
    // An image wins when the clipboard holds both image and text. Without an image this acts as a
    // plain text paste, and an empty clipboard does nothing.
    if (image.isNull()) {
        const QString text = clipboard->text();
        if (!text.isEmpty())
            pane_->composer()->insert(text);   // in place of the selection, the caret after it
        co_return;
    }
    // The picture is encoded to PNG in memory. The buffer writes into this array, which therefore
    // has to be declared first and outlive it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QPointer self(this);
    const auto idle = busyWhile(uploading_);
    // The clock in milliseconds keeps the names of successive pastes apart.
    const QString name = QStringLiteral("screenshot-") + QString::number(QDateTime::currentMSecsSinceEpoch())
                         + QStringLiteral(".png");
    const Fetched<QList<UploadedFile>> upload = co_await area_->uploadPicture(png, name);
    if (self)
        co_await addUpload(upload);
}

QCoro::Task<> TeamChatScreen::shareContacts()
{
    QPointer self(this);
    const std::optional<QList<ChatContact>> chosen = co_await ShareContactsModal::open(this, sharedContacts_);
    if (!self || !chosen)
        co_return;
    // The choice replaces the former contacts instead of adding to them, as the dialog was given
    // those to start from. An empty choice therefore removes them all, while a dismissed dialog
    // has already returned above and changes nothing.
    sharedContacts_ = *chosen;
    presentPane();
}

// Takes the message by value: the bubble's callback passes a reference, which may be gone by the
// time the menu is answered.
QCoro::Task<> TeamChatScreen::messageMenu(ChatMessage message)
{
    if (message.isDeleted)
        co_return;
    QPointer self(this);
    const bool own = message.senderId == TeamChatArea::myId();
    const std::optional<QString> choice = co_await chat_dialogs::messageMenu(this, own);
    if (!self || !choice)
        co_return;
    // The reaction comes as one string with its emoji behind the prefix; "react:" has six
    // characters, so mid(6) leaves the emoji alone.
    if (choice->startsWith(u"react:")) {
        utils::detached(toggleReaction(message.id, choice->mid(6)), "reaction");
    } else if (*choice == u"reply") {
        replyTo_ = message;
        // Answering and editing exclude each other, here and in the edit branch below; send()
        // relies on it.
        editing_.reset();
        presentPane();
    } else if (*choice == u"edit" && own) {
        // own is tested again for edit and delete, so the rule holds here whatever the menu
        // returned. The message's text then replaces anything already typed in the composer.
        editing_ = message;
        replyTo_.reset();
        pane_->composer()->setText(message.text());
        presentPane();
    } else if (*choice == u"delete" && own) {
        co_await deleteMessage(message.id);
    }
}

QCoro::Task<> TeamChatScreen::deleteMessage(qint64 messageId)
{
    // The dialog runs the deletion later, so it gets a guarded pointer to the area and not the
    // screen itself. If the area is gone, the empty result reports no refusal.
    QPointer area(area_);
    const app_dialog::Delete remove = [area, messageId]() -> QCoro::Task<std::optional<QString>> {
        if (!area)
            co_return std::nullopt;
        co_return co_await area->removeMessage(messageId);
    };
    co_await app_dialog::confirmedDelete(this, i18n::tr("chat.deleteMessageConfirm"), remove);
}

// Serves both the message menu and a click on a reaction in the bubble. The emoji is taken by
// value because it has to last through the wait.
QCoro::Task<> TeamChatScreen::toggleReaction(qint64 messageId, QString emoji)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->react(messageId, emoji);
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> TeamChatScreen::download(ChatAttachment attachment)
{
    QPointer self(this);
    // The bytes are fetched completely before the user is asked where to save them, so a failed
    // download ends without a save dialog.
    const QString name = attachment.shownName();
    const Fetched<RawDownload> file = co_await area_->download(attachment);
    if (!self)
        co_return;
    if (file.failure) {
        SnackBar::enqueue(this, *file.failure);
        co_return;
    }
    co_await file_dialogs::saveBytes(this, name, name, file.value.bytes);
}

// ---- New conversations and the info sheet -----------------------------------------------------

QCoro::Task<> TeamChatScreen::newDm()
{
    QPointer self(this);
    // People are fetched only if none are known yet. If the list is still empty afterwards there
    // is nobody to choose, and the dialog is not opened.
    if (area_->users().isEmpty())
        co_await area_->loadUsers();
    if (!self || area_->users().isEmpty())
        co_return;
    const QString title = i18n::tr("act.newDm");
    const std::optional<qint64> userId = co_await chat_dialogs::pickUser(this, title, area_->users(), true);
    if (self && userId)
        co_await startDm(*userId);
}

// Shared by the picker in newDm() and the people list in the side panel.
QCoro::Task<> TeamChatScreen::startDm(qint64 userId) { co_await created(area_->createDm(userId)); }

QCoro::Task<> TeamChatScreen::newGroup()
{
    QPointer self(this);
    if (area_->users().isEmpty())
        co_await area_->loadUsers();
    if (!self || area_->users().isEmpty())
        co_return;
    const std::optional<chat_dialogs::NewGroup> group = co_await chat_dialogs::askNewGroup(this, area_->users());
    if (self && group)
        co_await created(area_->createGroup(group->name, group->userIds));
}

// Common ending for direct messages and groups. The task is held by value, so it lives in this
// coroutine until its answer is in.
QCoro::Task<> TeamChatScreen::created(QCoro::Task<std::optional<QString>> create)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await std::move(create);
    if (!self)
        co_return;
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    // As in select(), the answer, edit and files are dropped with the conversation they belonged
    // to. On a refusal the return above leaves them in place.
    replyTo_.reset();
    editing_.reset();
    attachments_.clear();
    // Tab 0 is the conversation list; present() carries the number over to the tabs and the stack.
    tab_ = 0;
    present();
}

QCoro::Task<> TeamChatScreen::showInfo()
{
    if (!area_->selected())
        co_return;
    QPointer self(this);
    co_await ConversationInfoSheet::open(this, area_);
    // The sheet works on the same area and may have changed the conversation, so the list is read
    // again once it closes.
    if (self)
        utils::detached(area_->loadConversations(true), "team chat list");
}

// ---- Building ------------------------------------------------------------------------------

void TeamChatScreen::buildHeader(QVBoxLayout *column)
{
    auto *row = ui::rowIn(column, 8);
    QLabel *title = plainLabel(i18n::tr("nav.comms.team_chat"), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("teamChatTitle"));
    row->addWidget(title, 1);
    // Kept as a member because presentLayout() hides it while no conversation is selected.
    info_ = ui::iconButton(QStringLiteral("teamChatInfo"), QStringLiteral("info_outline"), i18n::tr("chat.info"));
    connect(info_, &QToolButton::clicked, this, [this] { utils::detached(showInfo(), "conversation info"); });
    row->addWidget(info_);
    auto *group = new QPushButton(i18n::tr("chat.newGroup"));
    group->setObjectName(QStringLiteral("teamChatNewGroup"));
    group->setAccessibleName(group->text());
    group->setProperty("variant", QStringLiteral("outlined"));
    group->setIcon(icons::icon(QStringLiteral("group_add"), &T::text));
    connect(group, &QPushButton::clicked, this, [this] { utils::detached(newGroup(), "new group"); });
    row->addWidget(group);
    auto *dm = new QPushButton(i18n::tr("act.newDm"));
    dm->setObjectName(QStringLiteral("teamChatNewDm"));
    dm->setAccessibleName(dm->text());
    dm->setIcon(icons::icon(QStringLiteral("add_comment"), Qt::white));
    connect(dm, &QPushButton::clicked, this, [this] { utils::detached(newDm(), "new direct message"); });
    row->addWidget(dm);
}

QWidget *TeamChatScreen::buildSidePanel()
{
    QFrame *panel = card(QStringLiteral("teamChatSide"));
    auto *column = ui::paddedColumn(panel, {10, 10, 10, 10}, 8);
    search_ = ui::searchField(QStringLiteral("teamChatSearch"), i18n::tr("chat.searchHint"));
    // Typing filters what the area already holds; no request is made.
    connect(search_, &QLineEdit::textChanged, this, &TeamChatScreen::presentLists);
    column->addWidget(search_);
    // The values "0" and "1" are also the positions in lists_: tab_ is read from them as a number
    // and used as the stack's index. Tabs and pages have to keep the same order.
    tabs_ = new SegmentedControl({{QStringLiteral("0"), i18n::tr("chat.chats"), QString()},
                                  {QStringLiteral("1"), i18n::tr("chat.people"), QString()}},
                                 QStringLiteral("0"));
    tabs_->setObjectName(QStringLiteral("teamChatTabs"));
    connect(tabs_, &SegmentedControl::currentChanged, this, [this](const QString &value) {
        tab_ = value.toInt();
        presentLists();
    });
    column->addWidget(tabs_);
    lists_ = new QStackedWidget;
    conversationList_ = new ConversationList([this](const ChatConversation &conversation) { select(conversation); });
    lists_->addWidget(conversationList_);
    peopleList_ = new PeopleList([this](qint64 userId) { utils::detached(startDm(userId), "direct message"); });
    lists_->addWidget(peopleList_);
    column->addWidget(lists_, 1);
    return panel;
}

QWidget *TeamChatScreen::buildChatCard()
{
    QFrame *frame = card(QStringLiteral("teamChatCard"));
    auto *column = ui::bareColumn(frame);

    narrowHeader_ = new QWidget;
    auto *head = new QHBoxLayout(narrowHeader_);
    head->setContentsMargins(6, 4, 6, 4);
    QToolButton *back = ui::iconButton(QStringLiteral("teamChatBack"), QStringLiteral("arrow_back"),
                                       i18n::tr("common.back"));
    // In the narrow layout, having no selection is what brings the side panel back, so going back
    // means clearing it.
    connect(back, &QToolButton::clicked, this, [this] { area_->clearSelection(); });
    head->addWidget(back);
    narrowTitle_ = plainLabel(QString(), 14.5, QFont::DemiBold);
    narrowTitle_->setObjectName(QStringLiteral("teamChatNarrowTitle"));
    head->addWidget(narrowTitle_, 1);
    QToolButton *info = ui::iconButton(QStringLiteral("teamChatNarrowInfo"), QStringLiteral("info_outline"),
                                       i18n::tr("chat.info"));
    connect(info, &QToolButton::clicked, this, [this] { utils::detached(showInfo(), "conversation info"); });
    head->addWidget(info);
    auto *headBox = new QWidget;
    auto *headColumn = ui::bareColumn(headBox);
    headColumn->addWidget(narrowHeader_);
    headColumn->addWidget(makeDivider());
    // From here on the member means the box around the bar and its divider, so presentLayout()
    // hides both together.
    narrowHeader_ = headBox;
    column->addWidget(headBox);

    chatBody_ = new QStackedWidget;
    QLabel *none = mutedLabel(i18n::tr("chat.selectConversation"), 14);
    none->setObjectName(QStringLiteral("teamChatNone"));
    none->setAlignment(Qt::AlignCenter);
    // Page 0 is the hint and page 1 the pane; presentPane() picks them by number.
    chatBody_->addWidget(none);
    ChatPaneActions actions;
    actions.send = [this] { utils::detached(send(), "send message"); };
    actions.attach = [this] { utils::detached(attachFiles(), "attach files"); };
    actions.shareContacts = [this] { utils::detached(shareContacts(), "share contacts"); };
    actions.paste = [this] { utils::detached(pasteImage(), "paste"); };
    // Leaves the answer or edit and empties the composer too, since an edit had put the old
    // message's text there. Files and contacts stay.
    actions.cancelReplyEdit = [this] {
        replyTo_.reset();
        editing_.reset();
        pane_->composer()->clear();
        presentPane();
    };
    actions.removeAttachment = [this](qsizetype index) {
        // An index past the end is ignored: with two files, 2 removes nothing. The pane is redrawn
        // in either case.
        if (index < attachments_.size())
            attachments_.removeAt(index);
        presentPane();
    };
    actions.removeContact = [this](qsizetype index) {
        if (index < sharedContacts_.size())
            sharedContacts_.removeAt(index);
        presentPane();
    };
    actions.bubble.menu = [this](const ChatMessage &message) { utils::detached(messageMenu(message), "message menu"); };
    actions.bubble.toggleReaction = [this](const ChatMessage &message, const QString &emoji) {
        utils::detached(toggleReaction(message.id, emoji), "reaction");
    };
    actions.bubble.download = [this](const ChatAttachment &attachment) {
        utils::detached(download(attachment), "download");
    };
    // The callbacks read pane_ when they run, not when they are made, so they could be set up
    // before it exists.
    pane_ = new ChatPane(std::move(actions));
    chatBody_->addWidget(pane_);
    column->addWidget(chatBody_, 1);
    return frame;
}

// ---- Showing -------------------------------------------------------------------------------

void TeamChatScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the arrangement depends on the width; the lists and the pane's state need no redraw.
    presentLayout();
}

void TeamChatScreen::present()
{
    body_->present(area_->isLoadingConversations(), area_->error());
    presentLayout();
    presentLists();
    presentPane();
}

void TeamChatScreen::presentLayout()
{
    const bool two = isTwoPanes();
    const std::optional<ChatConversation> &selected = area_->selected();
    info_->setVisible(selected.has_value());
    // setFixedWidth() sets minimum and maximum alike. With two panes both are 300; with one, the
    // maximum is opened up and the next line has to take the minimum back to 0, or the panel would
    // demand the largest possible width.
    side_->setFixedWidth(two ? kSideWidth : QWIDGETSIZE_MAX);
    side_->setMinimumWidth(two ? kSideWidth : 0);
    // With one pane exactly one of the two is visible: the chat if something is selected,
    // otherwise the side panel.
    side_->setVisible(two || !selected);
    chatCard_->setVisible(two || selected);
    narrowHeader_->setVisible(!two && selected);
    narrowTitle_->setText(selected ? selected->shownName() : QString());
}

void TeamChatScreen::presentLists()
{
    // Query and texts are compared in lower case, anywhere in the text: " Ann " becomes "ann" and
    // finds "Joanna". People are also found by e-mail, conversations by their last message.
    const QString query = search_->text().trimmed().toLower();
    const auto holds = [&query](const QString &text) { return text.toLower().contains(query); };
    QList<ChatConversation> conversations;
    for (const ChatConversation &c : area_->conversations()) {
        if (query.isEmpty() || holds(c.searchName()) || holds(c.lastMessagePreview))
            conversations.append(c);
    }
    QList<ChatUser> users;
    for (const ChatUser &u : area_->users()) {
        if (query.isEmpty() || holds(u.fullName()) || holds(u.email))
            users.append(u);
    }
    // The filter touches only the rows shown: a selected conversation that it hides stays selected
    // in the area.
    const std::optional<qint64> selected = area_->selected() ? std::optional<qint64>(area_->selectedId()) : std::nullopt;
    conversationList_->present(conversations, selected);
    peopleList_->present(users);
    tabs_->setCurrent(QString::number(tab_));
    lists_->setCurrentIndex(tab_);
}

// Hands the pane a full snapshot of the draft and the busy flags. The pane does not watch these
// members, so code that changes one has to call this afterwards.
void TeamChatScreen::presentPane()
{
    chatBody_->setCurrentIndex(area_->selected() ? 1 : 0);
    ChatPaneState state;
    state.sending = sending_;
    state.uploading = uploading_;
    state.loadingOlder = area_->isLoadingOlder();
    state.replyTo = replyTo_;
    state.editing = editing_;
    state.attachments = attachments_;
    state.sharedContacts = sharedContacts_;
    state.typingText = area_->typingText();
    pane_->present(state);
}
