#pragma once
// What the assistant's server sends: the stored conversations, a stored
// message, and what a message brought back.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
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

// What applying one item of a change batch did.
struct ChangeBatchResult {
    qint64 index = 0;
    QString status;        // "success", "failed", "skipped"; others count nowhere
    QString description;   // empty when none
    QString action;
    QString message;

    static ChangeBatchResult fromJson(const Json &object);
};

// What a message brought back.
struct AssistantReply {
    QString text;
    // The pending change batch, as the server sent it: its items are edited
    // and sent back.
    std::optional<Json> batch;
    QList<ChangeBatchResult> results;   // the action results that are objects

    static AssistantReply fromJson(const Json &object);
};

// One item of a change batch as the run's progress lists it.
struct ChangeBatchItem {
    qint64 index = 0;
    QString description;

    static ChangeBatchItem fromJson(const Json &object);
    // One per element of the batch's items, in order (a line per element,
    // whatever it holds); none when they are no list.
    static QList<ChangeBatchItem> listOf(const Json &items);
};
