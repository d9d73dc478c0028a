#include "models/assistant.h"

#include "models/readers.h"

ChatSessionRow ChatSessionRow::fromJson(const Json &object)
{
    ChatSessionRow row;
    row.uuid = models::textAt(object, "session_uuid");
    row.firstUserMessage = models::textAt(object, "first_user_message");
    row.messageCount = models::asInt(models::member(object, "message_count"));
    row.lastMessageAt = models::asDate(models::member(object, "last_message_at"));
    return row;
}

ChangeBatchResult ChangeBatchResult::fromJson(const Json &object)
{
    ChangeBatchResult result;
    result.index = models::asInt(models::member(object, "index"));
    result.status = models::textAt(object, "status");
    result.description = models::textAt(object, "description");
    result.action = models::textAt(object, "action");
    result.message = models::textAt(object, "message");
    return result;
}

AssistantReply AssistantReply::fromJson(const Json &object)
{
    AssistantReply reply;
    reply.text = models::textAt(object, "reply");
    if (const Json &batch = models::member(object, "pending_changes"); batch.is_object())
        reply.batch = batch;
    if (const Json &results = models::member(object, "action_results"); results.is_array())
        reply.results = models::parseObjects(results, &ChangeBatchResult::fromJson, models::NonObjects::Skip);
    return reply;
}

ChangeBatchItem ChangeBatchItem::fromJson(const Json &object)
{
    ChangeBatchItem item;
    item.index = models::asInt(models::member(object, "index"));
    item.description = models::textAt(object, "description");
    return item;
}

QList<ChangeBatchItem> ChangeBatchItem::listOf(const Json &items)
{
    QList<ChangeBatchItem> list;
    if (!items.is_array())
        return list;
    for (const Json &item : items)
        list.append(fromJson(item));
    return list;
}
