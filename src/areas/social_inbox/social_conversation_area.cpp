/*
 * Holds the one open conversation and its messages, and sends text into it. Both reload() and
 * startQuietReload() pass through loads_ to fetch(), which replaces the whole message list when
 * its ticket is still current. send() shows the text at once as a pending local message, then
 * either marks it failed or reloads the list. Opening or closing clears the messages, and update()
 * changes the conversation's own data without a request.
 */
#include "areas/social_inbox/social_conversation_area.h"

#include "api/api_client.h"
#include "areas/social_inbox/social_requests.h"

#include <QPointer>
#include <QUrl>

namespace {

const QString kSendPath = QStringLiteral("/social-accounts/messages/send");
const QString kConversationPath = QStringLiteral("/social-accounts/messages/conversation/");

} // namespace

SocialConversationArea::SocialConversationArea(QObject *parent) : QObject(parent) {}

void SocialConversationArea::open(SocialConversation conversation)
{
    conversation_ = std::move(conversation);
    ++serial_;
    messages_.clear();
    Q_EMIT changed();
}

void SocialConversationArea::close()
{
    conversation_.reset();
    ++serial_;
    // Loads still running belong to the conversation being closed.
    loads_.cancel();
    messages_.clear();
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> SocialConversationArea::reload(bool quiet)
{
    const utils::LatestLoad::Load load = [this, quiet](utils::LatestLoad::Ticket ticket) {
        return fetch(std::move(ticket), quiet);
    };
    std::optional<QString> refusal;
    try {
        co_await loads_.run(load);
    } catch (const std::exception &e) {
        refusal = api::failureText(e);
    }
    // fetch() already swallows the server's refusals on a quiet load; this drops the text of any
    // other exception as well.
    if (quiet)
        refusal.reset();
    co_return refusal;
}

void SocialConversationArea::startQuietReload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket), true); },
                 "social conversation reload");
}

QCoro::Task<> SocialConversationArea::fetch(utils::LatestLoad::Ticket ticket, bool quiet)
{
    if (!conversation_)
        co_return;
    QPointer self(this);
    // The id is encoded because it becomes one segment of the path: "t/1" turns into "t%2F1"
    // instead of adding a segment. The path is built before the wait, while the conversation is
    // known to be set.
    const QString path = kConversationPath + QString::fromLatin1(QUrl::toPercentEncoding(conversation_->conversationId));
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const ApiException &) {
        // A quiet load that fails leaves the messages on screen; a loud one throws, and reload()
        // turns that into the refusal text.
        if (quiet)
            co_return;
        throw;
    }
    // A reply for a conversation no longer open is dropped.
    if (!self || !ticket.current())
        co_return;
    messages_ = social_inbox::dataRows(reply, &SocialMessage::fromJson);
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> SocialConversationArea::send(QString text)
{
    text = text.trimmed();
    // With no conversation, a blank text or a send under way, nothing is sent and no refusal comes
    // back.
    if (!conversation_ || text.isEmpty() || sending_)
        co_return std::nullopt;
    QPointer self(this);
    sending_ = true;
    // Built before the wait, so the message goes to the conversation open at the time of the call.
    const Json body = sendBody(*conversation_, text);
    messages_.append(SocialMessage::pending(text));
    Q_EMIT changed();
    const std::optional<QString> failure = co_await social_inbox::post(kSendPath, body);
    if (!self)
        co_return failure;
    if (failure) {
        // The search runs from the end to find the newest pending message. With local messages
        // "failed", "pending" in that order, only the second is changed and the earlier failure
        // keeps its mark.
        for (qsizetype i = messages_.size() - 1; i >= 0; --i) {
            SocialMessage &message = messages_[i];
            if (message.local && message.status == u"pending") {
                message.status = QStringLiteral("failed");
                break;
            }
        }
    } else {
        // Fresh rows replace the whole list, the local pending entry included, so the sent text
        // does not show twice.
        co_await reload(true);
        if (!self)
            co_return std::nullopt;
    }
    sending_ = false;
    Q_EMIT changed();
    co_return failure;
}

void SocialConversationArea::update(const QString &conversationId,
                                    const std::function<void(SocialConversation &)> &change)
{
    // A change meant for a conversation that is not the open one is ignored, and no signal is
    // sent.
    if (!conversation_ || conversation_->conversationId != conversationId)
        return;
    change(*conversation_);
    Q_EMIT changed();
}

Json SocialConversationArea::sendBody(const SocialConversation &conversation, const QString &text)
{
    Json body = Json::object();
    body["social_account_id"] = conversation.socialAccountId;
    body["conversation_id"] = conversation.conversationId;
    // The reply is addressed to the conversation's sender.
    body["recipient_id"] = conversation.senderId;
    body["platform"] = conversation.platform;
    body["content"] = text;
    body["message_type"] = "text";
    return body;
}
