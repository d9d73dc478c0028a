#pragma once
// The one modal with which the marketing screens (posts, campaigns, message
// templates) ask the server's AI to create a record: the user picks a tile,
// may add free text, and the choice is posted to the caller's endpoint
// (ai_generation::generate, whose body is ai_generation::body).

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace marketing_screens {

// One tile: `key` is sent to the server and ends the tile's label key.
struct AiTileDef {
    QString key;
    QString icon;   // a glyph name of the icon font
};

// What a caller passes; the texts come translated, except the tile labels,
// which are the lookup of `labelPrefix` + the tile's key.
struct AiGenerateOptions {
    QString endpoint;
    QString infoHint;
    QString labelPrefix;
    QString bodyKey;
    QString subtitle;
    QList<AiTileDef> tiles;
    QString title;
};

// The POST's reply object when a generation succeeded; none when the modal
// closed without one.
QCoro::Task<std::optional<Json>> showAiGenerateModal(QWidget *context, AiGenerateOptions options);
// The modal, then, once it generated, the snack bar "mkt2.generated": the
// reply, or none when it closed without one or `context` has gone meanwhile.
QCoro::Task<std::optional<Json>> generateWithAi(QWidget *context, AiGenerateOptions options);

} // namespace marketing_screens
