#include "custom_fields/cache.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"

#include <QPointer>
#include <algorithm>

using namespace models;

QHash<QString, QList<CustomFieldDef>> &CustomFieldsCache::entries()
{
    static QHash<QString, QList<CustomFieldDef>> cache;
    return cache;
}

// Bumped by every clear, so a load that started in an ended session stores nothing.
quint64 &CustomFieldsCache::epoch()
{
    static quint64 value = 0;
    return value;
}

void CustomFieldsCache::watchSessionAndLanguage()
{
    // One company's definitions must not show to the next one that signs in.
    static QPointer<AppState> watched;
    AppState *state = AppState::instance();
    if (state && state != watched) {
        watched = state;
        QObject::connect(state, &AppState::sessionCleared, state, [] { CustomFieldsCache::clear(); });
    }
    // The server words the labels in the language the client asks in.
    static QPointer<L10n> watchedTexts;
    L10n *l10n = L10n::instance();
    if (l10n && l10n != watchedTexts) {
        watchedTexts = l10n;
        QObject::connect(l10n, &L10n::changed, l10n, [asked = L10n::currentLang()]() mutable {
            if (L10n::currentLang() == asked)
                return;
            asked = L10n::currentLang();
            CustomFieldsCache::clear();
        });
    }
}

QCoro::Task<QList<CustomFieldDef>> CustomFieldsCache::load(QString entityType)
{
    watchSessionAndLanguage();
    if (entries().contains(entityType))
        co_return entries().value(entityType);
    const quint64 startedIn = epoch();
    Json reply;
    try {
        Query query;
        query.append({QStringLiteral("entity_type"), entityType});
        reply = co_await ApiClient::instance().get(QStringLiteral("/custom-fields"), query);
    } catch (const ApiException &) {
        co_return entries().value(entityType);
    }
    const Json &data = member(reply, "data");
    if (!data.is_null() && !data.is_array())
        co_return entries().value(entityType);
    QList<CustomFieldDef> defs;
    for (const Json &row : data) {
        if (!row.is_object())
            continue;
        CustomFieldDef def = CustomFieldDef::fromJson(row);
        if (def.isActive)
            defs.append(std::move(def));
    }
    std::stable_sort(defs.begin(), defs.end(),
                     [](const CustomFieldDef &a, const CustomFieldDef &b) { return a.sortOrder < b.sortOrder; });
    if (epoch() == startedIn)
        entries().insert(entityType, defs);
    co_return defs;
}

void CustomFieldsCache::invalidate(const QString &entityType)
{
    entries().remove(entityType);
}

void CustomFieldsCache::clear()
{
    entries().clear();
    ++epoch();
}
