/*
 * Shows the team chat: a side panel with conversations and people next to the open conversation.
 * Members hold all the state; coroutines fetch over the API, store the result there, and the
 * present functions push it into the widgets, so a change shows only once one of them has run.
 * Message and list events from the socket carry no content into the page but trigger a fresh read,
 * while presence and typing are applied directly. The selected conversation steers most of the
 * work and can change, or the whole screen can be destroyed, during a wait, so coroutines hold a
 * QPointer and test it before touching members again.
 */
#include "screens/comms/team_chat_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/comms/chat_dialogs.h"
#include "screens/comms/chat_lists.h"
#include "screens/comms/chat_pane.h"
#include "screens/comms/comms_screens.h"
#include "screens/comms/conversation_info_sheet.h"
#include "screens/comms/share_contacts_modal.h"
#include "services/realtime.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"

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

using namespace models;
using comms_screens::idOf;

namespace {

// Width of the side panel when both panes show; with a single pane the panel may take the full
// width.
constexpr int kSideWidth = 300;
// Older messages are asked for once the scroll offset drops below this, a little before the reader
// reaches the very top.
constexpr int kOlderTrigger = 60;

// The events after which the open conversation's messages are read again.
const QStringList kMessageEvents = {QStringLiteral("message:new"), QStringLiteral("message:edited"),
                                    QStringLiteral("message:deleted"), QStringLiteral("message:reaction"),
                                    QStringLiteral("message:read")};
// These events refresh the conversation list alone; the open conversation's messages are not read
// again for them.
const QStringList kListEvents = {QStringLiteral("conversation:updated"), QStringLiteral("conversation:bump"),
                                 QStringLiteral("conversation:left"), QStringLiteral("member:left")};

QString conversationPath(qint64 id) { return QStringLiteral("/conversations/") + QString::number(id); }
QString messagePath(const Json &message) { return QStringLiteral("/messages/") + QString::number(idOf(message)); }

// The newest page laid over what is loaded: the loaded messages older than the
// page stay, the page replaces the rest.
QList<Json> mergeNewest(const QList<Json> &loaded, const QList<Json> &page)
{
    // An empty page replaces everything loaded, and the early return also keeps constFirst() below
    // from running on an empty list.
    if (page.isEmpty())
        return page;
    // Relies on pages being sorted with the oldest message first. With 1 to 60 loaded and a page
    // of 11 to 70, messages 1 to 10 are kept and the page supplies 11 to 70, so edits inside its
    // range come through and nothing appears twice.
    const qint64 oldestOfPage = idOf(page.constFirst());
    QList<Json> merged;
    for (const Json &message : loaded) {
        if (idOf(message) < oldestOfPage)
            merged.append(message);
    }
    merged.append(page);
    return merged;
}

QFrame *card(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setProperty("kind", QStringLiteral("card"));
    return frame;
}

} // namespace

// Builds all widgets before the first present(), which reaches into the header, both panels and
// the pane. The loads start only after that, because they present as well.
TeamChatScreen::TeamChatScreen(QWidget *parent, TeamChatTimings timings) : QWidget(parent), timings_(timings)
{
    setObjectName(QStringLiteral("teamChatScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    buildHeader(column);

    // The order of adding is the index order that present() uses: 0 the spinner, 1 the error text,
    // 2 the panels.
    body_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    auto *spinner = new ProgressSpinner;
    spinner->setObjectName(QStringLiteral("teamChatLoading"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(spinnerBox);
    errorText_ = mutedLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("teamChatError"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    body_->addWidget(errorText_);
    panels_ = new QWidget;
    auto *row = new QHBoxLayout(panels_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    side_ = buildSidePanel();
    row->addWidget(side_);
    chatCard_ = buildChatCard();
    row->addWidget(chatCard_, 1);
    body_->addWidget(panels_);
    column->addWidget(body_, 1);

    pollTimer_.setInterval(timings_.poll);
    connect(&pollTimer_, &QTimer::timeout, this, &TeamChatScreen::onPoll);
    // Single shot and restarted by each request, so a burst of events ends in one reload of the
    // list after the last of them.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(timings_.listReload);
    connect(&refreshTimer_, &QTimer::timeout, this,
            [this] { utils::detached(loadConversations(true), "team chat list"); });
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(timings_.typingExpiry);
    // One timer serves all conversations and people: when no typing event has come for the whole
    // interval, every entry is dropped together. This also clears people whose end of typing never
    // arrived.
    connect(&typingTimer_, &QTimer::timeout, this, [this] {
        if (typing_.isEmpty())
            return;
        typing_.clear();
        presentPane();
    });
    ownTypingTimer_.setSingleShot(true);
    ownTypingTimer_.setInterval(timings_.ownTypingOff);
    // Runs when the composer has not changed for a while. The end goes to the conversation noted
    // at the last change, as another one may be open by now.
    connect(&ownTypingTimer_, &QTimer::timeout, this, [this] {
        ownTyping_ = false;
        TeamChatSocket::instance().emitTyping(ownTypingConversation_, false);
    });

    present();
    // Not silent, so the first load shows the spinner and, on failure, the error text in place of
    // the panels.
    utils::detached(loadConversations(false), "team chat list");
    utils::detached(loadUsers(), "team chat users");
    pollTimer_.start();
    TeamChatSocket &socket = TeamChatSocket::instance();
    socket.connectToServer();
    // The socket object is shared and outlives this page; with this screen as the receiver, Qt
    // drops the connection when the screen is destroyed.
    connect(&socket, &TeamChatSocket::eventReceived, this, &TeamChatScreen::onSocketEvent);
    // These two need pane_, which buildChatCard() creates.
    connect(pane_->composer(), &QLineEdit::textChanged, this, &TeamChatScreen::onComposerChanged);
    connect(pane_, &ChatPane::scrolled, this, &TeamChatScreen::onScroll);
}

// Leaving the page leaves the socket to the shell and sends no typing end:
// the others' entries lapse by themselves.
TeamChatScreen::~TeamChatScreen() = default;

// ---- Reading the state ---------------------------------------------------------------------

qint64 TeamChatScreen::myId() const
{
    // Gives -1 while there is no app state or bootstrap, an id meant to match no sender.
    const AppState *state = AppState::instance();
    return state && state->bootstrap() ? state->bootstrap()->user.id : -1;
}

// 0 means that nothing is open. Paths built from this id are only meaningful with a selection, so
// callers test selected_ first.
qint64 TeamChatScreen::selectedId() const { return selected_ ? idOf(*selected_) : 0; }

QString TeamChatScreen::messagesPath() const { return conversationPath(selectedId()) + QStringLiteral("/messages"); }

// Measures the whole window and not this widget, so the room taken by anything around the page
// counts too.
bool TeamChatScreen::isTwoPanes() const { return window()->width() >= kTwoPanes; }

std::optional<QString> TeamChatScreen::typingText() const
{
    if (!selected_)
        return std::nullopt;
    // An entry can exist with nobody in it, since onTyping() creates it on first use and later
    // removes people but not the entry. Both cases mean that no one is typing.
    const auto entry = typing_.constFind(selectedId());
    if (entry == typing_.constEnd() || entry->isEmpty())
        return std::nullopt;
    QStringList names;
    // Two people typing give "Ana, Ben" followed by a space and the translated phrase.
    for (const auto &who : *entry)
        names << who.second;
    return names.join(QStringLiteral(", ")) + u' ' + i18n::tr("chat.isTyping");
}

// ---- Loading -------------------------------------------------------------------------------

QCoro::Task<> TeamChatScreen::loadConversations(bool silent)
{
    QPointer self(this);
    // A silent load leaves the current page up while it runs and keeps quiet if it fails; the
    // other kind shows the spinner and may end on the error text.
    if (!silent) {
        loadingConversations_ = true;
        present();
    }
    // Loads overlap (a poll, an event, an action); the newest request's reply is the one kept.
    const quint64 load = ++conversationLoads_;
    try {
        const Json reply = co_await comms_screens::tcGet(QStringLiteral("/conversations"));
        if (!self)
            co_return;
        // If a poll took number 4 and an action then took 5, the reply to 4 is dropped even when
        // it arrives last, so older rows cannot overwrite newer ones.
        if (load == conversationLoads_) {
            conversations_ = comms_screens::dataRows(reply);
            // A silent success clears an earlier error as well, which brings the panels back
            // without any action by the user.
            error_.reset();
            if (selected_) {
                const qint64 id = selectedId();
                // selected_ is a copy of its row, so it has to be renewed to pick up a new name or
                // unread count. If the conversation is no longer listed, the old copy stays open.
                for (const Json &row : std::as_const(conversations_)) {
                    if (idOf(row) == id)
                        selected_ = row;
                }
                // What came in while the conversation was open is read already.
                if (!messages_.isEmpty() && asInt(member(*selected_, "unread_count")) != 0)
                    utils::detached(markRead(), "team chat read mark");
            }
        }
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        // After a silent failure the rows already shown remain, and a later poll or event can
        // replace them.
        if (!silent)
            error_ = e.error;
    } catch (...) {
        // Errors other than ApiException are passed on, but the spinner has to be taken down first
        // or it would stay for good.
        if (self && !silent) {
            loadingConversations_ = false;
            present();
        }
        throw;
    }
    // A reply that was dropped as outdated gets here too, so its load still ends the spinner it
    // started.
    if (!silent)
        loadingConversations_ = false;
    present();
}

// Failures stay silent here. newDm() and newGroup() therefore look at users_ afterwards to learn
// whether there is anyone to choose from.
QCoro::Task<> TeamChatScreen::loadUsers()
{
    QPointer self(this);
    try {
        const Json reply = co_await comms_screens::tcGet(QStringLiteral("/users"));
        if (!self)
            co_return;
        users_ = comms_screens::dataRows(reply);
        presentLists();
    } catch (...) {
        // The people list keeps what it had.
    }
}

// Reads the newest page of the open conversation. The silent form lays it over what is loaded and
// respects the reader's position; the other form, used on opening, replaces the messages and goes
// to the end.
QCoro::Task<> TeamChatScreen::loadMessages(bool silent)
{
    if (!selected_)
        co_return;
    QPointer self(this);
    const qint64 id = selectedId();
    QList<Json> page;
    try {
        page = comms_screens::dataRows(co_await comms_screens::tcGet(messagesPath()));
    } catch (...) {
        co_return;
    }
    // If another conversation was opened during the wait, this page belongs to the old one and
    // must not be stored.
    if (!self || !selected_ || selectedId() != id)
        co_return;
    // Both values are taken before presentPane() changes the pane; measured afterwards, the new
    // rows could already have moved the reader away from the bottom.
    const bool nearBottom = pane_->nearBottom();
    const qsizetype before = messages_.size();
    // Equal sizes mean that no older message was kept, so the page alone tells whether there is
    // more: a full one suggests it, a shorter one is the end. Otherwise the answer loadOlder()
    // gave last stays.
    const QList<Json> merged = silent ? mergeNewest(messages_, page) : page;
    // Older pages the reader went back to still decide whether more exist.
    if (merged.size() == page.size())
        hasMore_ = page.size() >= kPageSize;
    messages_ = merged;
    presentPane();
    // A silent reload follows new messages only for a reader who is already near the bottom. An
    // edit or reaction leaves the count unchanged and so does not move the view.
    if (!silent || (messages_.size() != before && nearBottom))
        pane_->jumpToEndAfterLayout();
    utils::detached(markRead(), "team chat read mark");
}

// Puts the page before the oldest loaded message in front of the list. Started by onScroll(),
// which also makes sure that only one such load runs at a time.
QCoro::Task<> TeamChatScreen::loadOlder()
{
    if (!selected_ || messages_.isEmpty())
        co_return;
    QPointer self(this);
    const qint64 id = selectedId();
    const qint64 oldest = idOf(messages_.constFirst());
    loadingOlder_ = true;
    presentPane();
    try {
        const Query query = {{QStringLiteral("before_id"), QString::number(oldest)}};
        const QList<Json> page = comms_screens::dataRows(co_await comms_screens::tcGet(messagesPath(), query));
        if (self && selected_ && selectedId() == id) {
            // The extent has to be read before the rows are added, as the pane needs the old value
            // to keep the same messages in view once the content has grown above them.
            const int extent = pane_->scrollExtent();
            // The list may have changed during the wait, so the oldest message is looked up again.
            // If it is now 101, only messages up to 100 are put in front and none is doubled.
            const qint64 first = messages_.isEmpty() ? oldest : idOf(messages_.constFirst());
            QList<Json> older;
            for (const Json &message : page) {
                if (idOf(message) < first)
                    older.append(message);
            }
            messages_ = older + messages_;
            hasMore_ = page.size() >= kPageSize;
            presentPane();
            pane_->keepInViewAfterLayout(extent);
        }
    } catch (...) {
        // Scrolling up again tries once more.
    }
    if (!self)
        co_return;
    // Reset after a failure or a change of conversation as well; left on, it would make onScroll()
    // refuse all further older pages.
    loadingOlder_ = false;
    presentPane();
}

// Reports the open conversation as read up to its last loaded message. It does nothing when the
// unread count is already 0, so loads can call it freely without causing a request each time.
QCoro::Task<> TeamChatScreen::markRead()
{
    if (!selected_ || messages_.isEmpty() || asInt(member(*selected_, "unread_count")) == 0)
        co_return;
    QPointer self(this);
    // Kept from before the wait, because the reply concerns this conversation even if another is
    // open by then.
    const qint64 id = selectedId();
    Json body = Json::object();
    body["up_to_message_id"] = idOf(messages_.constLast());
    try {
        co_await comms_screens::tcPost(conversationPath(id) + QStringLiteral("/read"), body);
    } catch (...) {
        // The unread count stays as it was, so the next successful load of the messages or the
        // list tries again.
        co_return;
    }
    if (!self)
        co_return;
    // The badge goes at once, before the list is read again.
    if (selected_ && selectedId() == id)
        (*selected_)["unread_count"] = 0;
    // The listed row is separate from selected_, so both need the 0: the row for its badge, the
    // copy for the test at the top of this method.
    for (Json &row : conversations_) {
        if (idOf(row) == id)
            row["unread_count"] = 0;
    }
    presentLists();
}

// Opens a conversation. The previous one's messages, reply, edit and attachments go before the
// first present(), so they never show under the new name.
void TeamChatScreen::select(const Json &conversation)
{
    selected_ = conversation;
    messages_.clear();
    // Assumed until the first page tells. It cannot start an early load of older messages, since
    // onScroll() also requires loaded ones.
    hasMore_ = true;
    replyTo_.reset();
    editing_.reset();
    attachments_.clear();
    present();
    utils::detached(loadMessages(false), "team chat messages");
}

// ---- Live events and timers ------------------------------------------------------------------

void TeamChatScreen::onSocketEvent(const QString &name, const Json &data)
{
    const qint64 conversationId = asInt(member(data, "conversation_id"));
    if (kMessageEvents.contains(name)) {
        // Messages of other conversations matter only for the list, with its previews and unread
        // counts, which is refreshed in either case.
        if (selected_ && selectedId() == conversationId)
            utils::detached(loadMessages(true), "team chat messages");
        refreshConversationsSoon();
    } else if (name == u"conversation:created") {
        refreshConversationsSoon();
        // Subscribes to the new conversation, using the id from the event and without waiting for
        // the list to be read again.
        TeamChatSocket::instance().subscribe(conversationId);
    } else if (kListEvents.contains(name)) {
        refreshConversationsSoon();
    } else if (name == u"presence") {
        const qint64 userId = asInt(member(data, "user_id"));
        const QString status = textAt(data, "status");
        // The status is written straight into the loaded user, with no request. An id that is not
        // loaded changes nothing.
        for (Json &user : users_) {
            if (idOf(user) == userId)
                user["presence_status"] = status;
        }
        presentLists();
    } else if (name == u"typing") {
        onTyping(conversationId, data);
    }
}

void TeamChatScreen::onTyping(qint64 conversationId, const Json &data)
{
    const qint64 userId = asInt(member(data, "user_id"));
    // The user's own typing is not shown back to them.
    if (userId == myId())
        return;
    QList<std::pair<qint64, QString>> &who = typing_[conversationId];
    const auto it = std::find_if(who.begin(), who.end(), [userId](const auto &e) { return e.first == userId; });
    // Only a real boolean true counts as typing; false, a missing flag or another type ends the
    // entry.
    const Json &flag = member(data, "is_typing");
    if (flag.is_boolean() && flag.get<bool>()) {
        const QString firstName = textAt(data, "first_name");
        // A repeated start updates the name in place, so a person is never listed twice.
        if (it != who.end())
            it->second = firstName;
        else
            who.append({userId, firstName});
    } else if (it != who.end()) {
        who.erase(it);
    }
    // Any such event, an end included, extends the time for everyone still listed.
    typingTimer_.start();
    presentPane();
}

// Announces typing once at the start and then merely restarts the timer at each change, so the end
// is sent after a pause and not per key.
void TeamChatScreen::onComposerChanged()
{
    if (!selected_)
        return;
    const qint64 id = selectedId();
    // Emptying the composer is a change as well but does not count as starting to type.
    if (!pane_->composer()->text().isEmpty() && !ownTyping_) {
        ownTyping_ = true;
        TeamChatSocket::instance().emitTyping(id, true);
    }
    ownTypingConversation_ = id;
    ownTypingTimer_.start();
}

// Scroll signals come in quick succession. The loading flag lets just one of them start a request,
// and hasMore_ stops requests once the first message is reached.
void TeamChatScreen::onScroll(int offset)
{
    if (offset < kOlderTrigger && !loadingOlder_ && hasMore_ && !messages_.isEmpty())
        utils::detached(loadOlder(), "older messages");
}

// Polling is the fallback for a lost connection; while the socket is connected, its events start
// the reloads.
void TeamChatScreen::onPoll()
{
    if (TeamChatSocket::instance().isConnected())
        return;
    silentReload();
}

void TeamChatScreen::silentReload()
{
    utils::detached(loadConversations(true), "team chat list");
    if (selected_)
        utils::detached(loadMessages(true), "team chat messages");
}

// start() on a running timer begins the interval anew, so the reload waits for a quiet moment.
void TeamChatScreen::refreshConversationsSoon() { refreshTimer_.start(); }

// ---- Writing ---------------------------------------------------------------------------------

QCoro::Task<> TeamChatScreen::send()
{
    // Sends the composer's content as a new message or, while editing, as the new text of the old
    // one. A second call during a running one returns at once, so a double press does not send
    // twice.
    const QString text = pane_->composer()->text().trimmed();
    if (!selected_ || sending_)
        co_return;
    if (editing_ ? text.isEmpty() : text.isEmpty() && attachments_.isEmpty() && sharedContacts_.isEmpty())
        co_return;   // an edit never empties a message; a new one needs something to carry
    QPointer self(this);
    const qint64 id = selectedId();
    // Stopped first, so that the timer cannot fire during the request and send a second end of
    // typing after the one below.
    ownTypingTimer_.stop();
    if (ownTyping_) {
        ownTyping_ = false;
        TeamChatSocket::instance().emitTyping(id, false);
    }
    sending_ = true;
    presentPane();
    // Off again however the work ends: a reply, a failure or a closed screen.
    const auto idle = qScopeGuard([this, self] {
        if (self) {
            sending_ = false;
            presentPane();
        }
    });
    try {
        Json body = Json::object();
        body["body"] = text;
        // An edit carries only the text; reply, attachments and contacts are sent with new
        // messages alone.
        if (editing_) {
            co_await comms_screens::tcPut(messagePath(*editing_), body);
        } else {
            if (replyTo_)
                body["reply_to_id"] = idOf(*replyTo_);
            if (!attachments_.isEmpty())
                body["attachments"] = comms_screens::arrayOf(attachments_);
            if (!sharedContacts_.isEmpty()) {
                Json ids = Json::array();
                // Only the ids go out, in the order in which the contacts were chosen.
                for (const Json &contact : std::as_const(sharedContacts_))
                    ids.push_back(idOf(contact));
                body["contact_ids"] = ids;
            }
            co_await comms_screens::tcPost(conversationPath(id) + QStringLiteral("/messages"), body);
        }
        if (!self)
            co_return;
        // Cleared only after success. When the request fails, the text, attachments and contacts
        // remain in place for another try.
        pane_->composer()->clear();
        replyTo_.reset();
        editing_.reset();
        attachments_.clear();
        sharedContacts_.clear();
        presentPane();
        // Waited for, so the pane stays in its sending state until the reload has ended.
        co_await loadMessages(true);
        if (!self)
            co_return;
        utils::detached(loadConversations(true), "team chat list");
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
    }
}

// Uploads the chosen files one after the other, and each appears among the attachments as soon as
// its own upload is done.
QCoro::Task<> TeamChatScreen::attachFiles()
{
    QPointer self(this);
    const QStringList paths = co_await file_dialogs::askOpenPaths(this, i18n::tr("chat.attach"));
    if (!self || paths.isEmpty())
        co_return;
    uploading_ = true;
    presentPane();
    // Off again however the work ends: a reply, a failure or a closed screen.
    const auto idle = qScopeGuard([this, self] {
        if (self) {
            uploading_ = false;
            presentPane();
        }
    });
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        auto call = ApiClient::instance().uploadFile(comms_screens::tcPath(QStringLiteral("/upload")), path, {},
                                                     QStringLiteral("files"), true);
        const bool added = co_await addUpload(std::move(call));
        if (!self)
            co_return;
        if (!added)
            break;   // what was uploaded before the failure stays
    }
}

// Adds the files named in an upload's reply to those already attached. Returns false when there is
// no reply or the screen is gone, which tells attachFiles() to stop.
QCoro::Task<bool> TeamChatScreen::addUpload(QCoro::Task<Json> call)
{
    QPointer self(this);
    const std::optional<Json> reply = co_await comms_screens::orNotice(this, std::move(call));
    if (!self || !reply)
        co_return false;
    attachments_ += comms_screens::dataRows(*reply);
    presentPane();
    co_return true;
}

QCoro::Task<> TeamChatScreen::pasteImage()
{
    if (!selected_)
        co_return;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // An image wins over text when the clipboard holds both.
    const QImage image = clipboard->image();
    if (image.isNull()) {
        const QString text = clipboard->text();
        if (!text.isEmpty())
            pane_->composer()->insert(text);   // in place of the selection, the caret after it
        co_return;
    }
    // The image is encoded as PNG in memory, without a temporary file. The buffer must be open for
    // writing before save() can use it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QPointer self(this);
    uploading_ = true;
    presentPane();
    // Off again however the work ends: a reply, a failure or a closed screen.
    const auto idle = qScopeGuard([this, self] {
        if (self) {
            uploading_ = false;
            presentPane();
        }
    });
    // The time in milliseconds keeps the names of successive pastes apart, as in
    // screenshot-1700000000000.png.
    const QString name = QStringLiteral("screenshot-") + QString::number(QDateTime::currentMSecsSinceEpoch())
                         + QStringLiteral(".png");
    auto call = ApiClient::instance().uploadBytes(comms_screens::tcPath(QStringLiteral("/upload")), png, name,
                                                  QStringLiteral("image/png"), {}, QStringLiteral("files"), true);
    co_await addUpload(std::move(call));
}

QCoro::Task<> TeamChatScreen::shareContacts()
{
    QPointer self(this);
    const std::optional<QList<Json>> chosen = co_await ShareContactsModal::open(this, sharedContacts_);
    // No value means the picker was closed without a choice, and the earlier contacts stay. An
    // empty list is a choice and removes them all.
    if (!self || !chosen)
        co_return;
    sharedContacts_ = *chosen;
    presentPane();
}

// Takes the message by value, as do the other coroutines started from a bubble: the reference the
// callback received may be gone by the time a wait ends. Deleted messages have no menu.
QCoro::Task<> TeamChatScreen::messageMenu(Json message)
{
    if (asBool(member(message, "is_deleted")))
        co_return;
    QPointer self(this);
    const bool own = asInt(member(message, "sender_id")) == myId();
    const std::optional<QString> choice = co_await chat_dialogs::messageMenu(this, own);
    if (!self || !choice)
        co_return;
    // The prefix has six characters, so "react:x" leaves "x" as the emoji to send.
    if (choice->startsWith(u"react:")) {
        utils::detached(toggleReaction(message, choice->mid(6)), "reaction");
    } else if (*choice == u"reply") {
        // Reply and edit exclude each other, so setting one resets the other here and in the next
        // branch.
        replyTo_ = message;
        editing_.reset();
        presentPane();
    } else if (*choice == u"edit" && own) {
        // Ownership is tested again here and for deleting, independently of what the menu offered.
        editing_ = message;
        replyTo_.reset();
        pane_->composer()->setText(textAt(message, "body"));
        presentPane();
    } else if (*choice == u"delete" && own) {
        co_await deleteMessage(message);
    }
}

// Asks for confirmation, then deletes on the server and reads the messages again; the loaded list
// is not changed by hand.
QCoro::Task<> TeamChatScreen::deleteMessage(Json message)
{
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.type = ConfirmType::danger;
    const bool confirmed = co_await app_dialog::showAppConfirm(this, i18n::tr("chat.deleteMessageConfirm"),
                                                               i18n::tr("common.delete"), options);
    if (!self || !confirmed)
        co_return;
    auto call = comms_screens::tcDelete(messagePath(message));
    const std::optional<Json> done = co_await comms_screens::orNotice(this, std::move(call));
    if (self && done)
        utils::detached(loadMessages(true), "team chat messages");
}

// Sends the same request whether the reaction is to be added or taken back; the reload then shows
// the outcome.
QCoro::Task<> TeamChatScreen::toggleReaction(Json message, QString emoji)
{
    QPointer self(this);
    Json body = Json::object();
    body["emoji"] = emoji;
    auto call = comms_screens::tcPost(messagePath(message) + QStringLiteral("/react"), body);
    const std::optional<Json> done = co_await comms_screens::orNotice(this, std::move(call));
    if (self && done)
        utils::detached(loadMessages(true), "team chat messages");
}

QCoro::Task<> TeamChatScreen::download(Json attachment)
{
    QPointer self(this);
    // The name "file" is used when the attachment carries no usable one.
    const QString name = asString(member(attachment, "name"), QStringLiteral("file"));
    RawDownload file;
    try {
        file = co_await ApiClient::instance().getPublicBytes(textAt(attachment, "url"));
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    // The whole file is in memory before saving starts, so a failed download never gets as far as
    // the save step.
    co_await file_dialogs::saveBytes(this, name, name, file.bytes);
}

// ---- New conversations and the info sheet -----------------------------------------------------

QCoro::Task<> TeamChatScreen::newDm()
{
    QPointer self(this);
    // The load started with the page may have failed or still be running, so it is tried again
    // here. If there is still nobody, no dialog opens.
    if (users_.isEmpty())
        co_await loadUsers();
    if (!self || users_.isEmpty())
        co_return;
    const std::optional<qint64> userId = co_await chat_dialogs::pickUser(this, i18n::tr("act.newDm"), users_, true);
    if (self && userId)
        co_await startDm(*userId);
}

// Serves both the button's dialog and a click in the people list. A direct message is created like
// a group, but with one user id and no name.
QCoro::Task<> TeamChatScreen::startDm(qint64 userId)
{
    Json ids = Json::array();
    ids.push_back(userId);
    Json body = Json::object();
    body["type"] = "dm";
    body["user_ids"] = ids;
    co_await create(body);
}

QCoro::Task<> TeamChatScreen::newGroup()
{
    QPointer self(this);
    if (users_.isEmpty())
        co_await loadUsers();
    if (!self || users_.isEmpty())
        co_return;
    const std::optional<chat_dialogs::NewGroup> group = co_await chat_dialogs::askNewGroup(this, users_);
    if (!self || !group)
        co_return;
    // The chosen ids become a JSON array, in the order the dialog returned them.
    Json ids = Json::array();
    for (const qint64 id : group->userIds)
        ids.push_back(id);
    Json body = Json::object();
    body["type"] = "group";
    body["name"] = group->name;
    body["user_ids"] = ids;
    co_await create(body);
}

// Creates the conversation, then opens it. The list is read first so that the opened conversation
// can be the listed row.
QCoro::Task<> TeamChatScreen::create(Json body)
{
    QPointer self(this);
    auto call = comms_screens::tcPost(QStringLiteral("/conversations"), body);
    const std::optional<Json> reply = co_await comms_screens::orNotice(this, std::move(call));
    if (!self || !reply)
        co_return;
    co_await loadConversations(true);
    if (!self)
        co_return;
    const Json &data = member(*reply, "data");
    if (data.is_object()) {
        const qint64 id = idOf(data);
        const auto row = std::find_if(conversations_.cbegin(), conversations_.cend(),
                                      [id](const Json &c) { return idOf(c) == id; });
        // The reply's own data stands in when the list does not hold the new conversation, for
        // instance because that reload failed.
        select(row != conversations_.cend() ? *row : data);
    }
    // Shows the chats even if the creation began in the people list; present() passes the value on
    // to the tabs.
    tab_ = 0;
    present();
}

QCoro::Task<> TeamChatScreen::showInfo()
{
    if (!selected_)
        co_return;
    QPointer self(this);
    ConversationInfoSheet::Callbacks callbacks;
    // Both callbacks hold only the guarded pointer, so a call after the screen has gone does
    // nothing.
    callbacks.changed = [self] {
        if (self)
            utils::detached(self->loadConversations(true), "team chat list");
    };
    callbacks.left = [self] {
        if (!self)
            return;
        // The selection goes before the reload, because loadConversations() would otherwise keep
        // the left conversation open from its old copy.
        self->selected_.reset();
        self->present();
        utils::detached(self->loadConversations(true), "team chat list");
    };
    co_await ConversationInfoSheet::open(this, *selected_, users_, callbacks);
    // Read again on closing in any case, whether or not a change was reported.
    if (self)
        utils::detached(loadConversations(true), "team chat list");
}

// ---- Building ------------------------------------------------------------------------------

void TeamChatScreen::buildHeader(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *title = plainLabel(i18n::tr("nav.comms.team_chat"), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("teamChatTitle"));
    row->addWidget(title, 1);
    // Kept as a member because presentLayout() hides it while no conversation is open.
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
    column->addLayout(row);
}

QWidget *TeamChatScreen::buildSidePanel()
{
    QFrame *panel = card(QStringLiteral("teamChatSide"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("teamChatSearch"));
    search_->setPlaceholderText(i18n::tr("chat.searchHint"));
    search_->setAccessibleName(i18n::tr("chat.searchHint"));
    ui::addSearchIcon(search_);
    // Filtering works on the loaded rows, so each key only presents the lists again and sends no
    // request.
    connect(search_, &QLineEdit::textChanged, this, &TeamChatScreen::presentLists);
    column->addWidget(search_);
    // The values "0" and "1" double as page indexes of lists_, so the conversations have to be
    // added before the people.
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
    conversationList_ = new ConversationList([this](const Json &conversation) { select(conversation); });
    lists_->addWidget(conversationList_);
    peopleList_ = new PeopleList([this](qint64 userId) { utils::detached(startDm(userId), "direct message"); });
    lists_->addWidget(peopleList_);
    column->addWidget(lists_, 1);
    return panel;
}

QWidget *TeamChatScreen::buildChatCard()
{
    QFrame *frame = card(QStringLiteral("teamChatCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header for the single-pane view, where the side panel is hidden and the way back to it has
    // to come from here.
    narrowHeader_ = new QWidget;
    auto *head = new QHBoxLayout(narrowHeader_);
    head->setContentsMargins(6, 4, 6, 4);
    QToolButton *back = ui::iconButton(QStringLiteral("teamChatBack"), QStringLiteral("arrow_back"),
                                       i18n::tr("common.back"));
    connect(back, &QToolButton::clicked, this, [this] {
        // With nothing selected, presentLayout() swaps the chat card for the side panel when there
        // is room for only one.
        selected_.reset();
        present();
    });
    head->addWidget(back);
    narrowTitle_ = plainLabel(QString(), 14.5, QFont::DemiBold);
    narrowTitle_->setObjectName(QStringLiteral("teamChatNarrowTitle"));
    head->addWidget(narrowTitle_, 1);
    QToolButton *info = ui::iconButton(QStringLiteral("teamChatNarrowInfo"), QStringLiteral("info_outline"),
                                       i18n::tr("chat.info"));
    connect(info, &QToolButton::clicked, this, [this] { utils::detached(showInfo(), "conversation info"); });
    head->addWidget(info);
    auto *headBox = new QWidget;
    auto *headColumn = new QVBoxLayout(headBox);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(0);
    headColumn->addWidget(narrowHeader_);
    headColumn->addWidget(makeDivider());
    // From here on the member means the box around the header, so hiding it takes the divider away
    // too.
    narrowHeader_ = headBox;
    column->addWidget(headBox);

    // Index 0 is the hint to select a conversation and index 1 the pane, as presentPane() expects.
    chatBody_ = new QStackedWidget;
    QLabel *none = mutedLabel(i18n::tr("chat.selectConversation"), 14);
    none->setObjectName(QStringLiteral("teamChatNone"));
    none->setAlignment(Qt::AlignCenter);
    chatBody_->addWidget(none);
    ChatPaneActions actions;
    actions.send = [this] { utils::detached(send(), "send message"); };
    actions.attach = [this] { utils::detached(attachFiles(), "attach files"); };
    actions.shareContacts = [this] { utils::detached(shareContacts(), "share contacts"); };
    actions.paste = [this] { utils::detached(pasteImage(), "paste"); };
    // Empties the composer for a cancelled reply as well as for an edit, so text typed for the
    // reply goes with it.
    actions.cancelReplyEdit = [this] {
        replyTo_.reset();
        editing_.reset();
        pane_->composer()->clear();
        presentPane();
    };
    actions.removeAttachment = [this](const Json &attachment) {
        // Removes the first entry equal in content, so of two identical attachments one stays.
        attachments_.removeOne(attachment);
        presentPane();
    };
    actions.removeContact = [this](const Json &contact) {
        sharedContacts_.removeOne(contact);
        presentPane();
    };
    actions.bubble.menu = [this](const Json &message) { utils::detached(messageMenu(message), "message menu"); };
    actions.bubble.toggleReaction = [this](const Json &message, const QString &emoji) {
        utils::detached(toggleReaction(message, emoji), "reaction");
    };
    actions.bubble.download = [this](const Json &attachment) { utils::detached(download(attachment), "download"); };
    pane_ = new ChatPane(std::move(actions));
    chatBody_->addWidget(pane_);
    column->addWidget(chatBody_, 1);
    return frame;
}

// ---- Showing -------------------------------------------------------------------------------

void TeamChatScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size can cross the two-pane limit, so the visible panels are decided again.
    presentLayout();
}

void TeamChatScreen::present()
{
    // Loading comes before an error and an error before the panels, so a retry shows the spinner
    // even while the old error is still set.
    body_->setCurrentIndex(loadingConversations_ ? 0 : error_ ? 1 : 2);
    errorText_->setText(error_.value_or(QString()));
    presentLayout();
    presentLists();
    presentPane();
}

void TeamChatScreen::presentLayout()
{
    const bool two = isTwoPanes();
    info_->setVisible(selected_.has_value());
    side_->setFixedWidth(two ? kSideWidth : QWIDGETSIZE_MAX);
    // setFixedWidth() sets the minimum together with the maximum. For a single pane that would
    // demand the largest possible width, so the minimum goes back to 0 here.
    side_->setMinimumWidth(two ? kSideWidth : 0);
    // Narrow windows show exactly one of the two: the lists without a selection, the chat card
    // with one. Wide windows show both.
    side_->setVisible(two || !selected_);
    chatCard_->setVisible(two || selected_);
    narrowHeader_->setVisible(!two && selected_);
    narrowTitle_->setText(selected_ ? ConversationList::shownName(*selected_) : QString());
}

void TeamChatScreen::presentLists()
{
    const QString query = search_->text().trimmed().toLower();
    // The query is already trimmed and in lower case, so " Ana " becomes "ana" and also finds
    // "Mariana".
    const auto holds = [&query](const QString &text) { return text.toLower().contains(query); };
    QList<Json> conversations;
    for (const Json &c : std::as_const(conversations_)) {
        // A null display name falls back to the plain name, so the search looks at the fallback
        // too.
        const Json &display = member(c, "display_name");
        const QString name = asString(display.is_null() ? member(c, "name") : display);
        if (query.isEmpty() || holds(name) || holds(textAt(c, "last_message_preview")))
            conversations.append(c);
    }
    QList<Json> users;
    for (const Json &u : std::as_const(users_)) {
        if (query.isEmpty() || holds(comms_screens::userName(u)) || holds(textAt(u, "email")))
            users.append(u);
    }
    // The open conversation is passed on even if the filter hides its row; searching does not
    // close it.
    conversationList_->present(conversations, selected_ ? std::optional<qint64>(selectedId()) : std::nullopt);
    peopleList_->present(users);
    // Keeps the control in step when tab_ was set by code, as create() does.
    tabs_->setCurrent(QString::number(tab_));
    lists_->setCurrentIndex(tab_);
}

void TeamChatScreen::presentPane()
{
    chatBody_->setCurrentIndex(selected_ ? 1 : 0);
    // The messages and the rest of the state are handed over in full each time, so callers need
    // not say what changed. The user's own id goes along with the messages.
    pane_->setMessages(messages_, myId());
    ChatPaneState state;
    state.sending = sending_;
    state.uploading = uploading_;
    state.loadingOlder = loadingOlder_;
    state.replyTo = replyTo_;
    state.editing = editing_;
    state.attachments = attachments_;
    state.sharedContacts = sharedContacts_;
    state.typingText = typingText();
    pane_->present(state);
}

void registerCommsScreens()
{
    // Makes the page available under its name. The optional text argument is ignored, and the new
    // screen belongs to the given parent.
    app_nav::registerPage(QStringLiteral("team-chat"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new TeamChatScreen(parent);
    });
}
