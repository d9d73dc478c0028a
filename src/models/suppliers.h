#pragma once
// The readers and formatters every screen of the supplier module shares. The
// module takes the server's records as they come and accepts its alias keys
// (a record's id as "id" or "supplier_id"), so the readers take key lists in
// order of preference. None of them fails: a missing key, a null or a value
// of another kind gives a defined default. Numbers and dates are written in
// the module's own locale ("ru" or "en" for those UI languages, else "hy").

#include "i18n/dash.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>

namespace supplier_common {

// The "—" every missing value shows as, under the module's own name.
inline const QString &kNone = i18n::kDash;

// The reply's "data" when it has that key (also a null one), else the reply itself.
const Json &supData(const Json &reply);
// The objects of the reply's list: "data" itself, else its "items", else its
// "rows"; other elements are dropped, the rest keep their order.
QList<Json> supList(const Json &reply);
// The first of `keys` whose value is not null and whose text is not empty, or null.
const Json &supPick(const Json &object, std::initializer_list<const char *> keys);
// True only for true, the number 1, and the texts "1" and "true" (exact letters).
bool supBool(const Json &value);

QString supStr(const Json &value, const QString &fallback = QString());
qint64 supInt(const Json &value, qint64 fallback = 0);
// A number, or none for null, "" and a text that is no decimal literal.
std::optional<double> supToNum(const Json &value);

// "ru" or "en" when the UI speaks it, "hy" for every other language.
QString numLocale();
// The number with grouping and at most `max` fraction digits (trailing zeros
// dropped); "—" when it is no number.
QString supNum(const Json &value, int max = 4);
// supNum, one blank and the currency; "—" alone when there is no number.
QString supMoney(const Json &value, const QString &currency);
// Exactly two fraction digits, a missing value counting as 0, then the currency.
QString supMoney2(const Json &value, const QString &currency);
// The date part of a date value for a date field: "" for null, else the text
// cut to its first 10 characters.
QString supIso(const Json &value);
// The local calendar day in the module's locale ("yMMMd"); "—" for null or
// "", the text itself when it is no ISO date.
QString supDate(const Json &value);

// What a status looks like: its label key and its tone.
enum class StatusTone { green, red, amber, muted, accent, violet };
struct StatusLook {
    QString labelKey;
    StatusTone tone = StatusTone::muted;
};
// By the module's status table, compared exactly (case counts).
StatusLook supStatus(const QString &status);
QString supStatusLabel(const QString &status);

// The message of a failed share-link action, from the failure's text.
QString supShareError(const QString &errorText);

// A record's id under any of its alias keys; 0 when none reads as an integer.
qint64 recordId(const Json &record);
// A record's name under its alias keys, else "—".
QString recordName(const Json &record);

} // namespace supplier_common
