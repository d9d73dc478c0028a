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

AssistantReply AssistantReply::fromJson(const Json &object)
{
    AssistantReply reply;
    reply.text = models::textAt(object, "reply");
    if (const Json &batch = models::member(object, "pending_changes"); batch.is_object())
        reply.batch = batch;
    if (const Json &results = models::member(object, "action_results"); results.is_array())
        for (const Json &entry : results)
            if (entry.is_object())
                reply.results.push_back(entry);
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
