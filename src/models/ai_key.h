#pragma once
// The company's own keys for the outside AI providers. The server keeps the
// keys; what it lists of one is its last four characters, never the key.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct AiKey {
    QString provider;      // at most one key per provider
    QString model;         // may be empty: the system's default model
    QString keyLast4;
    bool isActive = false; // else paused ("frozen")
    bool setByPartner = false;
    QString updatedAt;     // as the server formats it

    static AiKey fromJson(const Json &object);
    // "••••" and the last four ("????" when none), then the model and the
    // date (the first 10 characters of `updated_at`) when there are, joined
    // by "  ·  ".
    QString summary() const;
};

namespace ai_keys {

// "claude", "gemini", "openai": the order of the picker and of the search for a default.
const QStringList &providers();
// "Claude (Anthropic)" and so on; an id outside the table is shown as itself.
QString providerLabel(const QString &provider);
// The host of the provider's console where keys are made ("" outside the table).
QString consoleHost(const QString &provider);
// The fixed beginning of the provider's keys followed by "...", for the key field.
QString keyFormatHint(const QString &provider);
// The provider a new key starts on: the first without a stored key, or none
// when every provider has one.
std::optional<QString> freeProvider(const QList<AiKey> &keys);

} // namespace ai_keys
