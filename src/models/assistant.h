#pragma once
// What the assistant's server sends: the stored conversations, a stored
// message, and what a message brought back.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A stored conversation in the list.
struct ChatSessionRow {
    QString uuid;
    QString firstUserMessage;
    qint64 messageCount = 0;
    std::optional<QDateTime> lastMessageAt;

    static ChatSessionRow fromJson(const Json &object);
};

// A stored message, its text without the executed-actions markers.
struct StoredChatMessage {
    bool isUser = false;
    QString text;
};

// What a message brought back.
struct AssistantReply {
    QString text;
    // The pending change batch, as the server sent it: its items are edited
    // and sent back.
    std::optional<Json> batch;
    Json results = Json::array();   // the action results: objects only

    static AssistantReply fromJson(const Json &object);
};
