/*
 * Turns stream events, poll ticks and user actions into loads of the inbox's lists, counters and
 * open conversation. The account, platform, search and tab held here are shared state: the account
 * goes into each conversations request, while platform and search are applied on reading, in
 * filtered(). Work that waits for the server runs in coroutines that check through a QPointer that
 * the area still exists before they touch its members. Changes to a contact link are made locally
 * only once the server has taken them, and a quiet reload then follows.
 */
#include "areas/social_inbox/social_inbox_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "areas/social_inbox/social_requests.h"
#include "services/realtime.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

const QString kStreamPath = QStringLiteral("/social-accounts/messages/stream");
const QString kStatsPath = QStringLiteral("/social-accounts/messages/stats");
const QString kAccountsPath = QStringLiteral("/social-accounts");

} // namespace

std::optional<SocialLiveEvent> socialLiveEvent(const SseEvent &event)
{
    if (event.event == u"new_message")
        return SocialLiveEvent::newMessage;
    return std::nullopt;
}

// The query of the list and the account getter of the comments read accountId_ when they are
// called, so changing the account takes no more than setting it and loading again. The stream's
// filter compares an optional with newMessage: an event of another kind gives nullopt, which is
// unequal, and so does not count.
SocialInboxArea::SocialInboxArea(QObject *parent, SocialInboxTimings timings)
    : QObject(parent), timings_(timings),
      list_(social_inbox::kConversationsPath,
            [this](int) {
                Query query;
                if (accountId_)
                    query.append({QStringLiteral("account_id"), *accountId_});
                return query;
            },
            &SocialConversation::fromJson),
      conversation_(new SocialConversationArea(this)),
      comments_(new SocialCommentsArea([this] { return accountId_; }, this)),
      live_(kStreamPath, timings_.live,
            [](const SseEvent &event) { return socialLiveEvent(event) == SocialLiveEvent::newMessage; },
            [this] { liveReload(); }, this)
{
    list_.changed = [this] { Q_EMIT changed(); };
    pollTimer_.setInterval(timings_.poll);
    connect(&pollTimer_, &QTimer::timeout, this, &SocialInboxArea::pollTick);
}

SocialInboxArea::~SocialInboxArea()
{
    pollTimer_.stop();
}

void SocialInboxArea::start()
{
    loadConversations();
    loadStats();
    utils::detached(loadAccounts(), "social accounts of the inbox");
    comments_->loadStats();
    // A repeated start() loads everything again, but opens and connects the stream only when there
    // is none yet; otherwise each state change would emit changed() once per connection made.
    if (!live_.stream())
        connect(live_.open(), &SseConnection::connectionState, this, [this] { Q_EMIT changed(); });
    pollTimer_.start();
}

QList<SocialConversation> SocialInboxArea::filtered() const
{
    // Trimmed and lowered once here, so the rows are all tested against the same prepared text.
    const QString text = search_.trimmed().toLower();
    QList<SocialConversation> out;
    for (const SocialConversation &conversation : conversations()) {
        if (conversation.passes(platform_, text))
            out.append(conversation);
    }
    return out;
}

std::optional<SocialAccount> SocialInboxArea::syncTarget() const { return socialSyncTarget(accounts_, accountId_); }

// No stream yet counts as not live, so poll ticks before the stream is opened reload as well.
bool SocialInboxArea::isLive() const { return stream() && stream()->isConnected(); }

void SocialInboxArea::setTab(Tab tab)
{
    tab_ = tab;
    // An error keeps the visit from loading: after a failed load, going back and forth between the
    // tabs sends no new request, while refresh() or a change of account on this tab does. An empty
    // list without an error is asked for again on each visit.
    if (tab_ == Tab::comments && comments_->comments().isEmpty() && !comments_->list().error())
        comments_->loadComments();
    Q_EMIT changed();
}

void SocialInboxArea::setAccount(std::optional<QString> accountId)
{
    // Set before the loads below, which read it to build their requests; the other way round they
    // could still ask for the previous account.
    accountId_ = std::move(accountId);
    if (tab_ == Tab::comments) {
        comments_->loadComments();
        comments_->loadStats();
    } else {
        loadConversations();
    }
    Q_EMIT changed();
}

void SocialInboxArea::setPlatform(std::optional<QString> platform)
{
    platform_ = std::move(platform);
    Q_EMIT changed();
}

void SocialInboxArea::setSearch(const QString &text)
{
    search_ = text;
    Q_EMIT changed();
}

void SocialInboxArea::refresh()
{
    if (tab_ == Tab::comments) {
        comments_->loadComments();
        comments_->loadStats();
        return;
    }
    loadConversations();
    loadStats();
}

void SocialInboxArea::loadConversations(bool quiet)
{
    if (quiet)
        list_.startQuietly(1);
    else
        list_.start(1);
}

void SocialInboxArea::loadStats()
{
    const utils::LatestLoad::Load load = [this](utils::LatestLoad::Ticket ticket) {
        // The counters are written through a bare pointer into this object, so `this` goes along
        // as the owner: fetchCounters() looks at it after the wait and before it writes.
        return social_inbox::fetchCounters(kStatsPath, std::move(ticket), this, &stats_, [this] { Q_EMIT statsChanged(); });
    };
    statsLoads_.start(load, "social message counters");
}

QCoro::Task<> SocialInboxArea::loadAccounts()
{
    // The area may be destroyed while the request is out; the pointer then reads null and the
    // reply is dropped before accounts_ is touched.
    QPointer self(this);
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(kAccountsPath));
    if (!reply)
        co_return;   // the accounts known stay
    if (!self)
        co_return;
    accounts_ = social_inbox::dataRows(*reply, &SocialAccount::fromJson);
    Q_EMIT accountsChanged();
}

QCoro::Task<std::optional<QString>> SocialInboxArea::openConversation(SocialConversation conversation)
{
    QPointer self(this);
    // Copied before the conversation is moved away on the next line; the id is still needed after
    // the wait.
    const QString id = conversation.conversationId;
    conversation_->open(std::move(conversation));
    // Taken after open(), which changes it. If A opens as serial 5 and the user opens B as serial
    // 6 while A still loads, A's continuation finds 6 instead of 5 and leaves the open
    // conversation alone, yet still clears the badge of A's row in the list.
    const quint64 serial = conversation_->serial();
    const std::optional<QString> refusal = co_await conversation_->reload();
    if (!self)
        co_return refusal;
    // The badge goes once the messages are read.
    if (conversation_->serial() == serial)
        conversation_->update(id, [](SocialConversation &open) { open.unreadCount = 0; });
    list_.editRows([&id](SocialConversation &row) {
        if (row.conversationId == id)
            row.unreadCount = 0;
    });
    loadStats();
    co_return refusal;
}

void SocialInboxArea::closeConversation()
{
    conversation_->close();
    loadConversations(true);
    loadStats();
}

void SocialInboxArea::changeConversation(const QString &conversationId,
                                         const std::function<void(SocialConversation &)> &change)
{
    conversation_->update(conversationId, change);
    // The list row and the open conversation are separate copies, so the same change has to be
    // applied to both or they would show different things.
    list_.editRows([&conversationId, &change](SocialConversation &row) {
        if (row.conversationId == conversationId)
            change(row);
    });
}

// The id and the contact are taken by value because they are used again after the wait, when the
// caller's own may be gone.
QCoro::Task<std::optional<QString>> SocialInboxArea::linkContact(QString conversationId, SocialContact contact)
{
    QPointer self(this);
    Json body = Json::object();
    body["conversation_id"] = conversationId;
    body["contact_id"] = contact.id;
    const std::optional<QString> failure =
        co_await social_inbox::post(QStringLiteral("/social-accounts/messages/link-contact"), body);
    // A refusal ends here with nothing changed locally, so there is nothing to roll back.
    if (!self || failure)
        co_return failure;
    changeConversation(conversationId, [&contact](SocialConversation &row) { row.link(contact); });
    loadConversations(true);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SocialInboxArea::unlinkContact(QString conversationId)
{
    QPointer self(this);
    Json body = Json::object();
    body["conversation_id"] = conversationId;
    const std::optional<QString> failure =
        co_await social_inbox::post(QStringLiteral("/social-accounts/messages/unlink-contact"), body);
    if (!self || failure)
        co_return failure;
    changeConversation(conversationId, [](SocialConversation &row) { row.unlink(); });
    loadConversations(true);
    co_return std::nullopt;
}

void SocialInboxArea::liveReload()
{
    loadStats();
    loadConversations(true);
    if (conversation_->conversation())
        conversation_->startQuietReload();
    comments_->loadStats();
    if (tab_ == Tab::comments)
        comments_->loadComments(true);
}

void SocialInboxArea::pollTick()
{
    // The timer keeps running while the stream is connected and its ticks just do nothing, so a
    // dropped stream needs no restart of it. With the default 180000 ms the first reload comes at
    // the next tick, at most about three minutes after the drop.
    if (isLive())
        return;
    loadStats();
    loadConversations(true);
    if (conversation_->conversation())
        conversation_->startQuietReload();
}
