#include "models/ai_key.h"

#include "models/readers.h"

#include <algorithm>
#include <optional>

using namespace models;

namespace {

struct Provider {
    const char *id;
    const char *label;
    const char *console;
    const char *keyStart;
};

constexpr Provider kProviders[] = {
    {"claude", "Claude (Anthropic)", "console.anthropic.com", "sk-ant-"},
    {"gemini", "Gemini (Google)", "aistudio.google.com", "AIza"},
    {"openai", "OpenAI (ChatGPT)", "platform.openai.com", "sk-"},
};

const Provider *providerOf(const QString &id)
{
    for (const Provider &p : kProviders) {
        if (id == QLatin1String(p.id))
            return &p;
    }
    return nullptr;
}

const QString kSeparator = QStringLiteral("  ·  ");

} // namespace

AiKey AiKey::fromJson(const Json &o)
{
    return AiKey{
        .provider = asString(member(o, "provider")),
        .model = asString(member(o, "model")),
        .keyLast4 = asString(member(o, "key_last4")),
        .isActive = asBool(member(o, "is_active")),
        .setByPartner = asBool(member(o, "set_by_partner")),
        .updatedAt = asString(member(o, "updated_at")),
    };
}

QString AiKey::summary() const
{
    QString line = QStringLiteral("••••") + (keyLast4.isEmpty() ? QStringLiteral("????") : keyLast4);
    if (!model.isEmpty())
        line += kSeparator + model;
    if (!updatedAt.isEmpty())
        line += kSeparator + updatedAt.left(10);
    return line;
}

namespace ai_keys {

const QStringList &providers()
{
    static const QStringList ids = [] {
        QStringList out;
        for (const Provider &p : kProviders)
            out.append(QString::fromLatin1(p.id));
        return out;
    }();
    return ids;
}

QString providerLabel(const QString &provider)
{
    const Provider *p = providerOf(provider);
    return p ? QString::fromLatin1(p->label) : provider;
}

QString consoleHost(const QString &provider)
{
    const Provider *p = providerOf(provider);
    return p ? QString::fromLatin1(p->console) : QString();
}

QString keyFormatHint(const QString &provider)
{
    const Provider *p = providerOf(provider);
    return p ? QString::fromLatin1(p->keyStart) + QStringLiteral("...") : QString();
}

std::optional<QString> freeProvider(const QList<AiKey> &keys)
{
    for (const QString &id : providers()) {
        const bool taken = std::any_of(keys.cbegin(), keys.cend(), [&id](const AiKey &k) { return k.provider == id; });
        if (!taken)
            return id;
    }
    return std::nullopt;
}

} // namespace ai_keys
