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

void CustomFieldsCache::watchSession()
{
    // One company's definitions must not show to the next one that signs in.
    static QPointer<AppState> watched;
    AppState *state = AppState::instance();
    if (state && state != watched) {
        watched = state;
        QObject::connect(state, &AppState::sessionCleared, state, [] { CustomFieldsCache::clear(); });
    }
}

// The server words the labels in the language the client asks in: what was
// kept in another one is loaded anew, whichever page asks first after a switch.
void CustomFieldsCache::followLanguage()
{
    static QString keptIn;
    const QString current = L10n::currentLang();
    if (current == keptIn)
        return;
    keptIn = current;
    clear();
}

QCoro::Task<QList<CustomFieldDef>> CustomFieldsCache::load(QString entityType)
{
    watchSession();
    followLanguage();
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
