#pragma once
// The company's settings map, as the settings page and its cards read it: one
// JSON object the server keeps per company (GET "/company/settings") whose
// keys many screens read. Everything here is a pure reader of that object or
// of one of its values, bounded and never failing: a value of an unexpected
// kind reads as its fallback.

#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace company_settings {

// The most entries a list value is read into; a longer list is cut there.
inline constexpr int kMaxListItems = 10000;

// A setting that holds a list, stored as a JSON list or as a comma-separated
// text: a list gives the text form of each element in order (nothing trimmed
// or dropped; a null element reads "null"); a text is split at its commas,
// each piece trimmed and the empty ones dropped (a JSON-looking text is split
// like any other); anything else is empty.
QStringList settingList(const Json &value);
// A setting that holds a switch: true only for the JSON true or the text
// "true" exactly (the number 1, "1", "TRUE" and " true" are all false).
bool settingBool(const Json &value);
// A flag of the general form: the fallback when the value is missing or null,
// else models::asBool of it (true, a non-zero number, "1" or "true" in any case).
bool boolOr(const Json &value, bool fallback);

// The general values of the settings page, as the last load read them.
struct GeneralSettings {
    QString currency = QStringLiteral("AMD");
    bool emailNotifications = true;
    bool taskReminders = true;
    bool marketingAlerts = true;
    QString itemsPerPage = QStringLiteral("25");   // one of itemsPerPageChoices()
    bool compactMode = false;
    // Sidebar group id -> icon name: the texts of `nav_icons`, then the older
    // `products_nav_icon` when `nav_icons` names no products icon.
    QHash<QString, QString> navIcons;

    static GeneralSettings fromMap(const Json &map);
};

// The currencies the general form offers: AMD, USD, EUR, RUB, and the stored
// one last when it is none of these.
QStringList currencyChoices(const QString &current);
const QStringList &itemsPerPageChoices();
// `items_per_page` as the form shows it: the decimal text of its integer
// reading (25 when it has none) when that is one of the choices, else "25".
QString itemsPerPageOf(const Json &value);

// The keys the typed cards and the general form own: the free list leaves them out.
const QStringList &reservedKeys();
// The keys of the free list: every key of the map that is not reserved,
// sorted by plain code-unit order (capitals before small letters).
QStringList freeKeys(const Json &map);
// The most free keys the "other" tab lists; the others are only counted.
inline constexpr int kMaxFreeRows = 200;
// One free key with its value, which lives as long as the map read.
struct FreeSetting {
    QString key;
    const Json *value = nullptr;
};
struct FreeSettings {
    QList<FreeSetting> shown;   // the first `cap` of freeKeys' order
    qsizetype notShown = 0;     // the free keys past the cap
};
// The free keys and their values, read in one pass over the map. The rows point
// into the map, so a temporary one is refused.
FreeSettings freeSettings(const Json &map, int cap = kMaxFreeRows);
FreeSettings freeSettings(Json &&map, int cap = kMaxFreeRows) = delete;
// A free value as its row shows it: "{…}" for an object or a list, "—" for
// null, else its text.
QString freeValueShown(const Json &value);
// Objects and lists are shown only; every other value can be edited as text.
bool isEditableFree(const Json &value);
// The text a free value's edit field starts with ("" for null).
QString freeValueText(const Json &value);
// What an edited free value is sent as: a value that was a boolean stays one
// when the text reads "true" or "false" (any case, blanks around); one that
// was a number stays a number when the text reads as one (an integer literal
// as an integer); anything else is the text as typed.
Json freeValueToSend(const Json &previous, const QString &text);
// A typed key as it is stored: trimmed, lower-cased, each run of white space
// one "_". Empty when nothing is left.
QString settingKeyFrom(const QString &typed);


// A custom form that can show as a tab of the customer card.
struct AttachableForm {
    QString tabKey;   // "form_" and the form's id read as an integer (0 when it has none)
    QString name;     // "" when it has none

    static AttachableForm fromJson(const Json &object);
};
// The object rows of a "/custom-forms/attachable" reply's `data`, in order
// (at most kMaxListItems); none when it is no list.
QList<AttachableForm> attachableForms(const Json &reply);

} // namespace company_settings
