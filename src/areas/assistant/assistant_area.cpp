/*
 * Holds one assistant conversation and talks to the chat endpoints for it. The history, the
 * session id and a conversation counter are shared by the methods: send() reads the history and
 * takes over the session id from the reply, while batches and reports send that id along. Starting
 * or opening a conversation raises the counter, and a reply that comes back under an older number
 * is dropped. send() does not add to the history itself; entries get there through addToHistory().
 * The session list is loaded apart from this, with a LatestLoad of its own.
 */
#include "areas/assistant/assistant_area.h"

#include "api/api_client.h"
#include "areas/assistant/conversation.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>
#include <QUrl>

namespace {

const QString kMessagePath = QStringLiteral("/chat/message");

qint64 indexOf(const Json &entry) { return models::asInt(models::member(entry, "index")); }

} // namespace

AssistantArea::AssistantArea(QObject *parent) : QObject(parent) {}

void AssistantArea::addToHistory(const QString &role, const QString &text) { history_.push_back(ai_chat::historyEntry(role, text)); }

void AssistantArea::startConversation()
{
    // Requests under way hold the old number, so their replies no longer match and cannot write
    // into the new conversation.
    ++conversation_;
    history_ = Json::array();
    sessionUuid_.reset();
}

// Before the server has named a session the field is sent as null, not left out.
Json AssistantArea::sessionField() const { return sessionUuid_ ? Json(*sessionUuid_) : Json(nullptr); }

// Path and body are taken by value so that they live in the coroutine for as long as the request
// does.
QCoro::Task<Json> AssistantArea::post(QString path, Json body)
{
    co_return co_await ApiClient::instance().post(path, body, true);
}

QCoro::Task<std::optional<AssistantReply>> AssistantArea::send(QString text, Json files)
{
    // Nothing is caught in this method: a failed request reaches the caller as an exception, while
    // an empty result means the area is gone or the conversation has changed.
    QPointer self(this);
    const int conversation = conversation_;
    std::optional<Json> attach;
    for (int round = 1;; ++round) {
        Json body = Json::object();
        body["message"] = text;
        body["history"] = ai_chat::safeHistory(history_);
        body["attach"] = attach.value_or(Json::array());
        // The test is whether attach is set, not whether it holds something, so the second round
        // is marked even when its list is empty.
        if (attach)
            body["round"] = 2;
        body["session_uuid"] = sessionField();
        body["files"] = files;
        body["ui_lang"] = L10n::currentLang();
        const Json reply = co_await post(kMessagePath, body);
        if (!self || conversation != conversation_)
            co_return std::nullopt;
        const Json &uuid = models::member(reply, "session_uuid");
        if (!uuid.is_null())
            sessionUuid_ = models::asString(uuid);
        // At most two requests are made. If the first reply has a null "reply" and "needs" lists
        // two entries, the second request carries those two as "attach", and its reply is returned
        // whatever it holds.
        if (round == 2 || !models::member(reply, "reply").is_null())
            co_return AssistantReply::fromJson(reply);
        const Json &needs = models::member(reply, "needs");
        attach = needs.is_array() ? needs : Json::array();
    }
}

QCoro::Task<std::optional<Json>> AssistantArea::upload(QString path)
{
    try {
        const Json reply =
            co_await ApiClient::instance().uploadFile(QStringLiteral("/chat/upload"), path, {}, QStringLiteral("file"), true);
        if (const Json &data = models::member(reply, "data"); data.is_object())
            co_return data;
    } catch (const std::exception &) {
    }
    // A failed upload and a reply without a data object look the same to the caller.
    co_return std::nullopt;
}

void AssistantArea::loadSessions()
{
    sessionLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchSessions(std::move(ticket)); },
                        "assistant sessions");
}

QCoro::Task<> AssistantArea::fetchSessions(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    sessionsLoading_ = true;
    sessionsFailed_ = false;
    Q_EMIT sessionsChanged();
    std::optional<QList<ChatSessionRow>> rows;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/chat/sessions"), {}, true);
        rows = models::parseObjects(models::optionalList(reply, "sessions"), &ChatSessionRow::fromJson,
                                    models::NonObjects::Fail);
    } catch (const std::exception &) {
    }
    // Only the newest load applies.
    if (!self || !ticket.current())
        co_return;
    // After a failure the sessions shown before stay in place, and only the failed flag tells of
    // it.
    if (rows)
        sessions_ = *rows;
    sessionsFailed_ = !rows;
    sessionsLoading_ = false;
    Q_EMIT sessionsChanged();
}

QCoro::Task<std::optional<Fetched<QList<StoredChatMessage>>>> AssistantArea::openSession(QString uuid)
{
    QPointer self(this);
    // The number is raised before the request, so a send still under way is dropped, and of two
    // openings in a row only the later one gives a result.
    const int conversation = ++conversation_;
    history_ = Json::array();
    Fetched<QList<StoredChatMessage>> messages;
    try {
        // Encoding keeps the id one path segment: a slash in it becomes %2F.
        const QString path = QStringLiteral("/chat/sessions/") + QString::fromUtf8(QUrl::toPercentEncoding(uuid))
                             + QStringLiteral("/messages");
        const Json reply = co_await ApiClient::instance().get(path, {}, true);
        if (!self || conversation != conversation_)
            co_return std::nullopt;
        // The conversation continues once the server answered, and its history
        // holds what was read before a message that is no object.
        sessionUuid_ = uuid;
        for (const Json &entry : models::optionalList(reply, "messages")) {
            if (!entry.is_object())
                throw models::FormatError("a stored message that is no object");
            const QString text = ai_chat::restoredText(models::textAt(entry, "message"));
            // A message with no text left after restoring is left out of both the shown list and
            // the history.
            if (text.isEmpty())
                continue;
            const bool isUser = models::textAt(entry, "role") == u"user";
            messages.value.append({isUser, text});
            addToHistory(isUser ? QStringLiteral("user") : QStringLiteral("model"), text);
        }
    } catch (const std::exception &e) {
        // A failed request jumps past the check above, so it is repeated here; otherwise the
        // failure of an abandoned opening would be reported in the new conversation.
        if (!self || conversation != conversation_)
            co_return std::nullopt;
        // The caller gets either the whole list or a failure, not the messages read before the bad
        // one.
        messages.value.clear();
        messages.failure = api::failureText(e);
    }
    co_return messages;
}

QCoro::Task<Fetched<QList<ChangeBatchResult>>> AssistantArea::applyBatch(Json batchId, Json selection, Json overrides,
                                                                          Json items)
{
    Json body = Json::object();
    body["batch_id"] = batchId;
    body["selected_indices"] = selection;
    body["session_uuid"] = sessionField();
    body["params_overrides"] = overrides;
    Fetched<QList<ChangeBatchResult>> outcome;
    try {
        const Json reply = co_await post(QStringLiteral("/chat/execute-batch"), body);
        const Json &results = models::optionalList(reply, "results");
        for (const Json &result : results) {
            if (!result.is_object())
                throw models::FormatError("a result that is no object");
            ChangeBatchResult read = ChangeBatchResult::fromJson(result);
            // A result without a description takes it from the proposed item with the same index:
            // result 2 gets the text of the item whose "index" is 2. A description key that is
            // present, even if empty, is left as read.
            if (!result.contains("description")) {
                for (const Json &item : items)
                    if (indexOf(item) == read.index)
                        read.description = models::textAt(item, "description");
            }
            // Results read before a malformed one stay in the outcome next to the failure: if the
            // second of three is no object, the value holds one result.
            outcome.value.append(std::move(read));
        }
    } catch (const ApiException &e) {
        outcome.failure = e.error;
    } catch (const std::exception &) {
        outcome.failure = i18n::tr("ai.applyError");
    }
    co_return outcome;
}

QCoro::Task<> AssistantArea::rejectBatch(Json batchId)
{
    Json body = Json::object();
    body["batch_id"] = batchId;
    body["session_uuid"] = sessionField();
    try {
        co_await post(QStringLiteral("/chat/reject-batch"), body);
    } catch (const std::exception &) {
        // The batch is gone either way.
    }
}

QCoro::Task<std::optional<QString>> AssistantArea::report(QString reason, QString details, QString messageText)
{
    Json body = Json::object();
    body["session_uuid"] = sessionField();
    body["reason"] = reason;
    body["details"] = details;
    body["message_text"] = messageText;
    try {
        co_await post(QStringLiteral("/chat/report"), body);
    } catch (const ApiException &e) {
        // A value here means failure, so a refusal without text gets the general message; an empty
        // text would leave the user with nothing to read.
        co_return e.error.isEmpty() ? i18n::tr("ai.reportError") : e.error;
    } catch (const std::exception &) {
        co_return i18n::tr("ai.reportError");
    }
    co_return std::nullopt;
}
