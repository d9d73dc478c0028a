/*
 * Keeps the state of the team chat page: conversations, people, the open conversation's messages
 * and who is typing. select() sets `selected_` and loads its newest page; loadOlder() puts earlier
 * pages in front. Message events trigger silent reloads, while presence and typing change the
 * state directly; a poll timer reloads while the socket is down. Writes go to the server first and
 * then reload what they touched. Loaders check a ticket or a QPointer after the wait, and for
 * messages the selected id too, before changing state.
 */
#include "areas/team_chat/team_chat_area.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/fetched.h"
#include "areas/team_chat/team_chat_requests.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "services/realtime.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>
#include <QScopeGuard>

namespace {

QString conversationPath(qint64 id) { return QStringLiteral("/conversations/") + QString::number(id); }
QString messagePath(qint64 id) { return QStringLiteral("/messages/") + QString::number(id); }
QString messagesPath(qint64 conversation) { return conversationPath(conversation) + QStringLiteral("/messages"); }

// The rows of a reply's "data" list.
template <typename Row>
QList<Row> dataOf(const Json &reply)
{
    return team_chat::rowsOf<Row>(models::member(reply, "data"));
}

// The newest page laid over what is loaded: the loaded messages older than the
// page stay, the page replaces the rest.
QList<ChatMessage> mergeNewest(const QList<ChatMessage> &loaded, QList<ChatMessage> page)
{
    // An empty page empties the list: there is no oldest id to compare with.
    if (page.isEmpty())
        return page;
    // Both lists must run from the lowest id to the highest. Loaded 1, 2, 3, 4 and page 3, 5 give
    // 1, 2, 3, 5: the 4 missing from the page goes and the new 5 comes in.
    const qint64 oldestOfPage = page.constFirst().id;
    QList<ChatMessage> merged;
    for (const ChatMessage &message : loaded) {
        if (message.id < oldestOfPage)
            merged.append(message);
    }
    merged.append(std::move(page));
    return merged;
}

} // namespace

bool ChatDraft::isSendable() const
{
    // An edit needs text, as it sends nothing else; a new message may consist of files or contacts
    // alone.
    return editing ? !text.isEmpty() : !text.isEmpty() || !files.isEmpty() || !contacts.isEmpty();
}

TeamChatArea::TeamChatArea(QObject *parent, TeamChatTimings timings)
    : QObject(parent), timings_(timings), conversationLoads_([this] {
          // Silent loads do not raise the flag, so the end of one on its own emits nothing here.
          if (std::exchange(loadingConversations_, false))
              Q_EMIT changed();
      })
{
    pollTimer_.setInterval(timings_.poll);
    connect(&pollTimer_, &QTimer::timeout, this, &TeamChatArea::onPoll);
    // Single shot: start() begins the wait again, so a burst of events leads to one reload after
    // the last.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(timings_.listReload);
    connect(&refreshTimer_, &QTimer::timeout, this,
            [this] { utils::detached(loadConversations(true), "team chat list"); });
    // One timer serves the typing entries of all conversations; when it runs out they are cleared
    // together.
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(timings_.typingExpiry);
    connect(&typingTimer_, &QTimer::timeout, this, [this] {
        if (typing_.isEmpty())
            return;
        typing_.clear();
        Q_EMIT changed();
    });
    ownTypingTimer_.setSingleShot(true);
    ownTypingTimer_.setInterval(timings_.ownTypingOff);
    connect(&ownTypingTimer_, &QTimer::timeout, this, [this] {
        ownTyping_ = false;
        // The end goes to the conversation that was typed in, which may no longer be the selected
        // one.
        TeamChatSocket::instance().emitTyping(ownTypingConversation_, false);
    });
}

// Leaving leaves the socket to the shell and sends no typing end: the others'
// entries lapse by themselves.
TeamChatArea::~TeamChatArea() = default;

// Call it once: a second call would connect the handler again, and an event would then be handled
// twice.
void TeamChatArea::start()
{
    utils::detached(loadConversations(false), "team chat list");
    utils::detached(loadUsers(), "team chat users");
    pollTimer_.start();
    TeamChatSocket &socket = TeamChatSocket::instance();
    socket.connectToServer();
    connect(&socket, &TeamChatSocket::eventReceived, this,
            [this](const QString &name, const Json &payload) { onEvent(ChatEvent::fromSocket(name, payload)); });
}

qint64 TeamChatArea::myId()
{
    const AppState *state = AppState::instance();
    return state && state->bootstrap() ? state->bootstrap()->user.id : -1;
}

QUrl TeamChatArea::publicUrl(const QString &path) { return QUrl(ApiClient::instance().publicUrl(path)); }

// The pointer goes into `messages_` and is good until the next setMessages(), so it must not be
// kept across a reload. An id that is not loaded gives null.
const ChatMessage *TeamChatArea::findMessage(qint64 id) const
{
    const auto at = index_.constFind(id);
    return at == index_.constEnd() ? nullptr : &messages_.at(*at);
}

std::optional<QString> TeamChatArea::typingText() const
{
    if (!selected_)
        return std::nullopt;
    const auto entry = typing_.constFind(selectedId());
    // onTyping() may leave an empty list behind when the last person stops, which counts as
    // nobody.
    if (entry == typing_.constEnd() || entry->isEmpty())
        return std::nullopt;
    QStringList names;
    for (const auto &who : *entry)
        names << who.second;
    return names.join(QStringLiteral(", ")) + u' ' + i18n::tr("chat.isTyping");
}

// ---- Loading -------------------------------------------------------------------------------

QCoro::Task<> TeamChatArea::loadConversations(bool silent)
{
    if (!silent) {
        loadingConversations_ = true;
        // Read and cleared by fetchConversations() before its wait, so it covers one fetch and a
        // later silent one does not inherit it.
        reportFailure_ = true;
        Q_EMIT changed();
    }
    return conversationLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchConversations(std::move(ticket)); });
}

QCoro::Task<> TeamChatArea::fetchConversations(utils::LatestLoad::Ticket ticket)
{
    const bool report = std::exchange(reportFailure_, false);
    Json reply;
    try {
        reply = co_await team_chat::get(QStringLiteral("/conversations"));
    } catch (const std::exception &e) {
        // A failure keeps the list already shown. It is not reported when the load was silent or a
        // newer one has overtaken it.
        if (ticket.current() && report) {
            error_ = api::failureText(e);
            Q_EMIT changed();
        }
        co_return;
    }
    if (!ticket.current())
        co_return;
    conversations_ = dataOf<ChatConversation>(reply);
    error_.reset();
    if (selected_) {
        // `selected_` is a copy of a row, so it has to be renewed by hand. If the new list no
        // longer has the conversation, the old copy stays selected.
        for (const ChatConversation &row : std::as_const(conversations_)) {
            if (row.id == selected_->id)
                selected_ = row;
        }
        // What came in while the conversation was open is read already.
        if (!messages_.isEmpty() && selected_->unreadCount != 0)
            utils::detached(markRead(), "team chat read mark");
    }
    Q_EMIT changed();
}

QCoro::Task<> TeamChatArea::loadUsers()
{
    QPointer self(this);
    Json reply;
    try {
        reply = co_await team_chat::get(QStringLiteral("/users"));
    } catch (...) {
        co_return;   // the people list keeps what it had
    }
    if (!self)
        co_return;
    users_ = dataOf<ChatUser>(reply);
    Q_EMIT changed();
}

void TeamChatArea::setMessages(QList<ChatMessage> messages, MessagesChange how)
{
    messages_ = std::move(messages);
    // The index holds positions, which an insertion in front shifts, so it is rebuilt in full and
    // before the signals: a listener calling findMessage() would otherwise get the wrong message
    // or run past the end.
    index_.clear();
    index_.reserve(messages_.size());
    for (qsizetype i = 0; i < messages_.size(); ++i)
        index_.insert(messages_.at(i).id, i);
    Q_EMIT changed();
    Q_EMIT messagesChanged(how);
}

QCoro::Task<> TeamChatArea::loadMessages(bool silent)
{
    return messageLoads_.run([this, silent](utils::LatestLoad::Ticket ticket) { return fetchMessages(std::move(ticket), silent); });
}

QCoro::Task<> TeamChatArea::fetchMessages(utils::LatestLoad::Ticket ticket, bool silent)
{
    if (!selected_)
        co_return;
    const qint64 id = selectedId();
    Json reply;
    try {
        reply = co_await team_chat::get(messagesPath(id));
    } catch (...) {
        co_return;
    }
    // Another conversation may have been opened during the wait, and this reply must not replace
    // its messages.
    if (!ticket.current() || !selected_ || selectedId() != id)
        co_return;
    QList<ChatMessage> page = dataOf<ChatMessage>(reply);
    const qsizetype pageSize = page.size();
    const qsizetype before = messages_.size();
    // A silent load keeps older pages. When the merged size equals the page's, none were kept, and
    // the page alone tells whether more exist.
    QList<ChatMessage> merged = silent ? mergeNewest(messages_, std::move(page)) : std::move(page);
    // Older pages the reader went back to still decide whether more exist.
    if (merged.size() == pageSize)
        hasMore_ = pageSize >= kPageSize;
    // A silent load is judged by count: 50 messages becoming 51 is `newer`, 50 staying 50 is
    // `same`, even if a text among them changed.
    const MessagesChange how = !silent ? MessagesChange::replaced
                               : merged.size() != before ? MessagesChange::newer
                                                         : MessagesChange::same;
    setMessages(std::move(merged), how);
    utils::detached(markRead(), "team chat read mark");
}

QCoro::Task<> TeamChatArea::loadOlder()
{
    if (!selected_ || messages_.isEmpty() || loadingOlder_ || !hasMore_)
        co_return;
    QPointer self(this);
    const qint64 id = selectedId();
    const qint64 oldest = messages_.constFirst().id;
    loadingOlder_ = true;
    Q_EMIT changed();
    // Clears the flag on the early returns too; without it one failed request would block older
    // pages for good. The QPointer copy keeps the guard from touching an area destroyed meanwhile.
    const auto idle = qScopeGuard([this, self] {
        if (self) {
            loadingOlder_ = false;
            Q_EMIT changed();
        }
    });
    Json reply;
    try {
        const Query query = {{QStringLiteral("before_id"), QString::number(oldest)}};
        reply = co_await team_chat::get(messagesPath(id), query);
    } catch (...) {
        co_return;   // scrolling up again tries once more
    }
    if (!self || !selected_ || selectedId() != id)
        co_return;
    const QList<ChatMessage> page = dataOf<ChatMessage>(reply);
    // Read again, as a silent reload may have changed the list during the wait. If it now begins
    // at 40, a page of 35 to 40 adds 35 to 39.
    const qint64 first = messages_.isEmpty() ? oldest : messages_.constFirst().id;
    QList<ChatMessage> older;
    for (const ChatMessage &message : page) {
        if (message.id < first)
            older.append(message);
    }
    // A full page suggests more before it; a shorter one is taken as the beginning of the
    // conversation.
    hasMore_ = page.size() >= kPageSize;
    loadingOlder_ = false;
    setMessages(older + messages_, MessagesChange::older);
}

QCoro::Task<> TeamChatArea::markRead()
{
    // With nothing unread no request goes out, which also keeps repeated reloads from posting the
    // same mark again.
    if (!selected_ || messages_.isEmpty() || selected_->unreadCount == 0)
        co_return;
    QPointer self(this);
    const qint64 id = selectedId();
    Json body = Json::object();
    body["up_to_message_id"] = messages_.constLast().id;
    const Fetched<Json> done = co_await team_chat::change(QStringLiteral("POST"), conversationPath(id) + QStringLiteral("/read"), body);
    if (!self || !done.ok())
        co_return;
    // The badge goes at once, before the list is read again.
    if (selected_ && selectedId() == id)
        selected_->unreadCount = 0;
    // `selected_` is a separate copy, so the row in the list needs the same change.
    for (ChatConversation &row : conversations_) {
        if (row.id == id)
            row.unreadCount = 0;
    }
    Q_EMIT changed();
}

void TeamChatArea::select(const ChatConversation &conversation)
{
    // Set first, because fetchMessages() takes the conversation from `selected_`. The old messages
    // are emptied before the load, so they do not appear under the new conversation, and
    // loadOlder() has nothing to page from until the first page is in.
    selected_ = conversation;
    hasMore_ = true;
    setMessages({}, MessagesChange::replaced);
    utils::detached(loadMessages(false), "team chat messages");
}

void TeamChatArea::clearSelection()
{
    // `messages_` keeps its content; the next select() empties it.
    selected_.reset();
    Q_EMIT changed();
}

// ---- Live events and timers ------------------------------------------------------------------

void TeamChatArea::onEvent(const ChatEvent &event)
{
    switch (event.kind) {
    case ChatEvent::Kind::message:
        // The event itself is not inserted; the newest page is fetched again, so order and ids
        // come from the server.
        if (selected_ && selectedId() == event.conversationId)
            utils::detached(loadMessages(true), "team chat messages");
        refreshConversationsSoon();
        break;
    case ChatEvent::Kind::created:
        refreshConversationsSoon();
        TeamChatSocket::instance().subscribe(event.conversationId);
        break;
    case ChatEvent::Kind::listChanged:
        refreshConversationsSoon();
        break;
    case ChatEvent::Kind::presence:
        for (ChatUser &user : users_) {
            if (user.id == event.userId)
                user.presence = event.status;
        }
        Q_EMIT changed();
        break;
    case ChatEvent::Kind::typing:
        onTyping(event);
        break;
    case ChatEvent::Kind::other:
        break;
    }
}

void TeamChatArea::onTyping(const ChatEvent &event)
{
    if (event.userId == myId())
        return;
    QList<std::pair<qint64, QString>> &who = typing_[event.conversationId];
    const auto it = std::find_if(who.begin(), who.end(), [&event](const auto &e) { return e.first == event.userId; });
    if (event.isTyping) {
        // Repeated events renew the name instead of listing the person twice.
        if (it != who.end())
            it->second = event.firstName;
        else
            who.append({event.userId, event.firstName});
    } else if (it != who.end()) {
        who.erase(it);
    }
    typingTimer_.start();
    Q_EMIT changed();
}

void TeamChatArea::composerChanged(bool hasText)
{
    if (!selected_)
        return;
    const qint64 id = selectedId();
    // The start is announced once per spell of typing; further changes just restart the timer,
    // whose end announces the stop.
    if (hasText && !ownTyping_) {
        ownTyping_ = true;
        TeamChatSocket::instance().emitTyping(id, true);
    }
    ownTypingConversation_ = id;
    ownTypingTimer_.start();
}

// Call this before the selection changes: the end of typing goes to the conversation selected at
// that moment. Stopping the timer keeps it from sending a second end.
void TeamChatArea::stopOwnTyping()
{
    ownTypingTimer_.stop();
    if (std::exchange(ownTyping_, false))
        TeamChatSocket::instance().emitTyping(selectedId(), false);
}

void TeamChatArea::onPoll()
{
    // While the socket is up its events trigger the reloads, so the poll does nothing.
    if (!TeamChatSocket::instance().isConnected())
        silentReload();
}

void TeamChatArea::silentReload()
{
    utils::detached(loadConversations(true), "team chat list");
    if (selected_)
        utils::detached(loadMessages(true), "team chat messages");
}

void TeamChatArea::refreshConversationsSoon() { refreshTimer_.start(); }

// ---- Writing ---------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> TeamChatArea::send(ChatDraft draft, std::function<void()> taken)
{
    // Gives the same empty result as a success, but `taken` is not called.
    if (!selected_ || !draft.isSendable())
        co_return std::nullopt;
    QPointer self(this);
    const qint64 id = selectedId();
    Json body = Json::object();
    body["body"] = draft.text;
    Fetched<Json> done;
    // An edit sends the text alone to the message's own path; reply, files and contacts go with a
    // new message.
    if (draft.editing) {
        done = co_await team_chat::change(QStringLiteral("PUT"), messagePath(draft.editing), body);
    } else {
        if (draft.replyToId)
            body["reply_to_id"] = draft.replyToId;
        if (!draft.files.isEmpty()) {
            Json files = Json::array();
            for (const UploadedFile &file : std::as_const(draft.files))
                files.push_back(file.raw);
            body["attachments"] = files;
        }
        if (!draft.contacts.isEmpty()) {
            Json ids = Json::array();
            for (const ChatContact &contact : std::as_const(draft.contacts))
                ids.push_back(contact.id);
            body["contact_ids"] = ids;
        }
        done = co_await team_chat::change(QStringLiteral("POST"), messagesPath(id), body);
    }
    if (!done.ok())
        co_return done.failure;
    // Called as soon as the server accepts, before the reloads and even if the area is gone, so
    // the callback must guard what it touches itself. After a failure it is not called, so the
    // caller can keep the draft.
    if (taken)
        taken();
    if (!self)
        co_return std::nullopt;
    co_await loadMessages(true);
    if (self)
        utils::detached(loadConversations(true), "team chat list");
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TeamChatArea::react(qint64 messageId, QString emoji)
{
    QPointer self(this);
    Json body = Json::object();
    body["emoji"] = emoji;
    const Fetched<Json> done = co_await team_chat::change(QStringLiteral("POST"), messagePath(messageId) + QStringLiteral("/react"), body);
    if (self && done.ok())
        utils::detached(loadMessages(true), "team chat messages");
    co_return done.failure;
}

QCoro::Task<std::optional<QString>> TeamChatArea::removeMessage(qint64 messageId)
{
    QPointer self(this);
    const Fetched<Json> done = co_await team_chat::change(QStringLiteral("DELETE"), messagePath(messageId));
    if (self && done.ok())
        utils::detached(loadMessages(true), "team chat messages");
    co_return done.failure;
}

QCoro::Task<std::optional<QString>> TeamChatArea::createDm(qint64 userId)
{
    Json ids = Json::array();
    ids.push_back(userId);
    Json body = Json::object();
    body["type"] = "dm";
    body["user_ids"] = ids;
    co_return co_await create(std::move(body));
}

QCoro::Task<std::optional<QString>> TeamChatArea::createGroup(QString name, QList<qint64> userIds)
{
    Json ids = Json::array();
    for (const qint64 id : userIds)
        ids.push_back(id);
    Json body = Json::object();
    body["type"] = "group";
    body["name"] = name;
    body["user_ids"] = ids;
    co_return co_await create(std::move(body));
}

QCoro::Task<std::optional<QString>> TeamChatArea::create(Json body)
{
    QPointer self(this);
    const Fetched<Json> reply = co_await team_chat::change(QStringLiteral("POST"), QStringLiteral("/conversations"), body);
    if (!reply.ok())
        co_return reply.failure;
    if (!self)
        co_return std::nullopt;
    // Awaited so that the new conversation's row is there to look up below.
    co_await loadConversations(true);
    if (!self)
        co_return std::nullopt;
    const Json &data = models::member(reply.value, "data");
    // A reply without an object still counts as created; nothing is selected then.
    if (data.is_object()) {
        const ChatConversation made = ChatConversation::fromJson(data);
        // The list's row is preferred; the one from the reply stands in when the reload failed or
        // did not list it.
        const auto row = std::find_if(conversations_.cbegin(), conversations_.cend(),
                                      [&made](const ChatConversation &c) { return c.id == made.id; });
        select(row != conversations_.cend() ? *row : made);
    }
    co_return std::nullopt;
}

QCoro::Task<Fetched<QList<UploadedFile>>> TeamChatArea::takeUpload(QCoro::Task<Fetched<Json>> call)
{
    const Fetched<Json> reply = co_await std::move(call);
    Fetched<QList<UploadedFile>> files;
    // On a failure the list stays empty and the failure is handed on.
    files.failure = reply.failure;
    if (reply.ok())
        files.value = dataOf<UploadedFile>(reply.value);
    co_return files;
}

QCoro::Task<Fetched<QList<UploadedFile>>> TeamChatArea::uploadFile(QString path)
{
    co_return co_await takeUpload(team_chat::uploadFile(std::move(path)));
}

QCoro::Task<Fetched<QList<UploadedFile>>> TeamChatArea::uploadPicture(QByteArray png, QString fileName)
{
    co_return co_await takeUpload(team_chat::uploadBytes(std::move(png), std::move(fileName), QStringLiteral("image/png")));
}

QCoro::Task<QList<ChatContact>> TeamChatArea::findContacts(QString type, QString search)
{
    Query query;
    if (!type.isEmpty())
        query.append({QStringLiteral("contact_type"), type});
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    query.append({QStringLiteral("limit"), QStringLiteral("200")});
    try {
        const Json reply = co_await team_chat::get(QStringLiteral("/contacts"), query);
        co_return dataOf<ChatContact>(reply);
    } catch (...) {
        co_return {};   // a failed search shows no contacts; the choice stays
    }
}

QCoro::Task<Fetched<RawDownload>> TeamChatArea::download(ChatAttachment attachment)
{
    return api::fetched(ApiClient::instance().getPublicBytes(attachment.url));
}

// ---- The open conversation's settings and members ---------------------------------------------

QCoro::Task<std::optional<QString>> TeamChatArea::changeSelected(QString method, QString path, std::optional<Json> body)
{
    // No selection gives the same empty result as success, with no request sent.
    if (!selected_)
        co_return std::nullopt;
    QPointer self(this);
    // `path` is added to the conversation's path, so an empty one addresses the conversation
    // itself. The id is read before the wait, so a later selection does not redirect the request.
    const Fetched<Json> done = co_await team_chat::change(method, conversationPath(selectedId()) + path, std::move(body));
    if (self && done.ok())
        utils::detached(loadConversations(true), "team chat list");
    co_return done.failure;
}

QCoro::Task<std::optional<QString>> TeamChatArea::setSwitch(Switch which, bool on)
{
    Json body = Json::object();
    body[which == Switch::muted ? "is_muted" : "is_pinned"] = on;
    co_return co_await changeSelected(QStringLiteral("PUT"), QString(), body);
}

QCoro::Task<std::optional<QString>> TeamChatArea::addMember(qint64 userId)
{
    Json ids = Json::array();
    ids.push_back(userId);
    Json body = Json::object();
    body["user_ids"] = ids;
    co_return co_await changeSelected(QStringLiteral("POST"), QStringLiteral("/members"), body);
}

QCoro::Task<std::optional<QString>> TeamChatArea::removeMember(qint64 userId)
{
    const QString path = QStringLiteral("/members/") + QString::number(userId);
    co_return co_await changeSelected(QStringLiteral("DELETE"), path);
}

QCoro::Task<std::optional<QString>> TeamChatArea::leave()
{
    // The empty path makes this a DELETE on the conversation itself; a refusal keeps it selected.
    const std::optional<QString> refusal = co_await changeSelected(QStringLiteral("DELETE"), QString());
    if (!refusal)
        clearSelection();
    co_return refusal;
}
