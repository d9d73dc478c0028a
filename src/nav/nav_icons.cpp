/*
 * Turns the icon names from the company settings into built-in Material icons for the top-level
 * sidebar groups. The choices in force sit in one process-wide JSON object from group id to icon
 * name: refresh() replaces it from the server and stores a text copy, loadCached() fills it from
 * that copy, and clear() empties both. forEntry() reads the object at the time of the call, so a
 * sidebar has to ask again after a refresh that gave true. A shared counter keeps a late reply
 * from overwriting newer state.
 */
#include "nav/nav_icons.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "utils/key_value_store.h"

#include <QHash>

namespace {

struct IconChoice {
    const char *name;
    const char *material;
};

// The company icon names and the built-in icons they draw, in picker order.
constexpr IconChoice kIcons[] = {
    {"fa-house", "home"},                 {"fa-address-book", "contacts"},
    {"fa-handshake", "handshake"},        {"fa-box", "inventory_2"},
    {"fa-boxes-stacked", "all_inbox"},    {"fa-warehouse", "warehouse"},
    {"fa-building", "apartment"},         {"fa-city", "location_city"},
    {"fa-car", "directions_car"},         {"fa-couch", "chair"},
    {"fa-shirt", "checkroom"},            {"fa-utensils", "restaurant"},
    {"fa-laptop", "laptop"},              {"fa-gem", "diamond"},
    {"fa-tractor", "agriculture"},        {"fa-key", "key"},
    {"fa-bullhorn", "campaign"},          {"fa-coins", "savings"},
    {"fa-comments", "forum"},             {"fa-bolt", "bolt"},
    {"fa-list-check", "checklist"},       {"fa-photo-film", "perm_media"},
    {"fa-cart-shopping", "shopping_cart"}, {"fa-tag", "sell"},
    {"fa-truck", "local_shipping"},       {"fa-globe", "public"},
    {"fa-star", "star_outline"},          {"fa-book", "menu_book"},
    {"fa-graduation-cap", "school"},      {"fa-stethoscope", "medical_services"},
    {"fa-dumbbell", "fitness_center"},    {"fa-plane", "flight"},
    {"fa-camera", "photo_camera"},        {"fa-palette", "palette"},
    {"fa-screwdriver-wrench", "build"},   {"fa-industry", "factory"},
    {"fa-seedling", "eco"},               {"fa-gift", "card_giftcard"},
    {"fa-briefcase", "work_outline"},     {"fa-users", "group"},
};

const QHash<QString, QString> &iconTable()
{
    // Filled on the first call and kept for the rest of the run; later calls only look up.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> result;
        for (const IconChoice &c : kIcons)
            result.insert(QString::fromLatin1(c.name), QString::fromLatin1(c.material));
        return result;
    }();
    return table;
}

// Title key of a top-level group -> the group id the company settings use.
const QHash<QString, QString> &groupTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> result;
        // These ids are what the settings may choose an icon for: "nav.warehouse" maps to
        // "warehouse", while a title key outside the list finds nothing and keeps its default
        // icon.
        for (const char *id : {"main", "contacts", "customers", "products", "warehouse", "marketing", "finance",
                               "comms", "automation", "tasks", "media", "company", "custom_forms"}) {
            const QString groupId = QString::fromLatin1(id);
            result.insert(QStringLiteral("nav.") + groupId, groupId);
        }
        return result;
    }();
    return table;
}

bool isIconGroup(const QString &id)
{
    return groupTable().contains(QStringLiteral("nav.") + id);
}

// The single mutable copy of the choices. It comes back by reference, so an assignment through it
// changes what forEntry() and overrides() give from then on.
Json &overridesSlot()
{
    static Json overrides = Json::object();
    return overrides;
}

// Bumped by every refresh and by clear(): only the newest request may apply.
int &generation()
{
    static int value = 0;
    return value;
}

// The choices a settings object holds: known groups with text names, in reply
// order, then the older single products setting when products has none.
Json overridesFrom(const Json &settings)
{
    Json result = Json::object();
    if (!settings.is_object())
        return result;
    const Json &navIcons = models::member(settings, "nav_icons");
    if (navIcons.is_object()) {
        for (const auto &[key, value] : navIcons.items()) {
            // The icon name itself is not checked here. An unknown one is kept and stored, and
            // forEntry() falls back to the default when material() does not find it.
            if (value.is_string() && isIconGroup(QString::fromStdString(key)))
                result[key] = value;
        }
    }
    const Json &productsIcon = models::member(settings, "products_nav_icon");
    // The newer setting wins: with "products" already taken from nav_icons, the single setting is
    // ignored.
    if (productsIcon.is_string() && !result.contains("products"))
        result["products"] = productsIcon;
    return result;
}

} // namespace

QString NavIcons::storeKey() { return QStringLiteral("kelo_nav_icons"); }

QString NavIcons::forEntry(const std::optional<QString> &titleKey, const QString &defaultIcon)
{
    if (!titleKey)
        return defaultIcon;
    // A key missing from the table gives an empty string, which the next check takes as "not a
    // configurable group".
    const QString groupId = groupTable().value(*titleKey);
    if (groupId.isEmpty())
        return defaultIcon;
    const Json &choice = models::member(overridesSlot(), groupId.toUtf8().constData());
    if (!choice.is_string())
        return defaultIcon;
    return material(models::asString(choice)).value_or(defaultIcon);
}

std::optional<QString> NavIcons::material(const QString &name)
{
    const auto it = iconTable().constFind(name);
    return it != iconTable().cend() ? std::optional<QString>(*it) : std::nullopt;
}

const QStringList &NavIcons::palette()
{
    static const QStringList names = [] {
        QStringList result;
        for (const IconChoice &c : kIcons)
            result.append(QString::fromLatin1(c.name));
        return result;
    }();
    return names;
}

const Json &NavIcons::overrides() { return overridesSlot(); }

QCoro::Task<bool> NavIcons::refresh()
{
    // Taken before the request is sent. If a first refresh holds 1 and a second starts and holds
    // 2, the first one's reply finds the counter at 2 and is dropped.
    const int mine = ++generation();
    Json fresh;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/company/settings"));
        // Built apart from the choices in force, so that a failed request leaves them untouched.
        fresh = overridesFrom(models::member(reply, "data"));
    } catch (const ApiException &) {
        co_return false;
    }
    if (mine != generation())
        co_return false;
    const QByteArray text = json::dump(fresh);
    // Compared as text before the old choices are replaced; the same text then goes to the store,
    // even when nothing changed.
    const bool changed = text != json::dump(overridesSlot());
    overridesSlot() = std::move(fresh);
    KeyValueStore::instance().setString(storeKey(), QString::fromUtf8(text));
    co_return changed;
}

void NavIcons::loadCached()
{
    const auto stored = KeyValueStore::instance().getString(storeKey());
    if (!stored)
        return;
    const Json decoded = json::parse(stored->toUtf8());
    if (!decoded.is_object())
        return;
    Json loaded = Json::object();
    // Group ids are not filtered again: forEntry() looks up known ids alone, so a stray key has no
    // effect.
    for (const auto &[key, value] : decoded.items())
        loaded[key] = models::textForm(value);
    overridesSlot() = std::move(loaded);
}

void NavIcons::clear()
{
    // Outdates a request still under way, whose reply would otherwise bring the old company's
    // icons back after the reset.
    ++generation();
    overridesSlot() = Json::object();
    KeyValueStore::instance().remove(storeKey());
}
