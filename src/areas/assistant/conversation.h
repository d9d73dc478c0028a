#pragma once
// The rules of the assistant's conversation that need no view: the history
// sent with a message, the confirm words, session titles and restored texts,
// and where the chat window stands.

#include "utils/json.h"

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace ai_chat {

// One history entry: {"role": role, "parts": [{"text": text}]}.
Json historyEntry(const QString &role, const QString &text);
// The last 10 entries, starting at the first "user" one among them.
Json safeHistory(const Json &history);
// The whole text, in any letter case, is one of the words that confirm a batch.
bool isConfirmWord(const QString &text);
// A session's first message as its title: tags removed, at most 60 characters,
// the untitled text when blank.
QString sessionTitle(const QString &firstUserMessage);
// A stored message without the executed-actions markers, trimmed.
QString restoredText(const QString &message);

// The chat window's rectangle in an overlay of `area`, and whether it is the
// full one (switched on, or a window narrower than 700).
struct WindowPlace {
    QRect rect;
    bool full = false;
};
WindowPlace windowPlace(QSize area, bool fullscreen, std::optional<QPointF> dragOffset);
// The floating window's top-left corner before any drag.
QPointF defaultTopLeft(QSize area);

} // namespace ai_chat
