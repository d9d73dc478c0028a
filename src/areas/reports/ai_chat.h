#pragma once
// What the AI create and edit sheets ask of the server, for any object the AI
// makes or changes (reports, automations): a prompt that creates one, the
// conversation kept about one, and a message that changes it.

#include "api/request_types.h"
#include "models/report.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace ai_chat {

// POST `path` with {"message": text}: the refusal text, or nothing once taken.
QCoro::Task<std::optional<QString>> sendMessage(QString path, QString text);
// The turns kept at `path` (the objects of its "data" list), or the failure.
QCoro::Task<Fetched<QList<AiTurn>>> history(QString path);

} // namespace ai_chat
