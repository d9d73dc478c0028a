#pragma once
// The lenient readers every model field is read through. They never fail:
// a missing key (passed as null), a JSON null, a value of another kind or a
// text that does not parse each give a defined value.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace models {

// The text form of a JSON value: texts unchanged, integers in decimal, doubles
// in the shortest form that reads back (".0" kept for whole values),
// "true"/"false", lists and objects in a bracketed, unquoted form.
QString textForm(const Json &value);

QString asString(const Json &value, const QString &fallback = QString());
std::optional<QString> asStringOrNull(const Json &value);
// The text form, or none for a null; unlike asStringOrNull an empty text stays.
std::optional<QString> textOrNone(const Json &value);
qint64 asInt(const Json &value, qint64 fallback = 0);
std::optional<qint64> asIntOrNull(const Json &value);
double asDouble(const Json &value, double fallback = 0.0);
bool asBool(const Json &value);
std::optional<QDateTime> asDate(const Json &value);
// The same moment in local time.
inline std::optional<QDateTime> localTime(const std::optional<QDateTime> &value)
{
    return value ? std::optional<QDateTime>(value->toLocalTime()) : std::nullopt;
}

// A date for a request body, ISO 8601 with milliseconds: a local time
// without a zone, any other in UTC with a final "Z".
QString isoText(const QDateTime &value);

// Reads an integer literal ("+12", " -0x1F ") the way asInt reads texts.
std::optional<qint64> parseIntLiteral(const QString &text);
// Reads a decimal floating-point literal (" 2.5", "1e3", "-Infinity") the way asDouble reads texts.
std::optional<double> parseDoubleLiteral(const QString &text);
// The number of a text, or none when it is no finite number.
std::optional<double> finiteNumber(const QString &text);

// The member of an object, or null when the object lacks it or is no object.
const Json &member(const Json &object, const char *key);
// The member read as text (empty when missing).
inline QString textAt(const Json &object, const char *key) { return asString(member(object, key)); }

// ---- Structure checks shared by every model file ----------------------------

// A reply whose structure is not what a model needs (an object or list where
// one must be). A programming-level error, never shown as a server message.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// `key`, else `otherKey`: the second is consulted only when the first is missing or null.
const Json &memberElse(const Json &object, const char *key, const char *otherKey);
// An object member that must be present; a format error otherwise.
const Json &requiredObject(const Json &object, const char *key);
// An object member that may be missing or null (then empty); a format error when of another kind.
const Json &optionalObject(const Json &object, const char *key);
// A list member that may be missing or null (then empty); a format error when of another kind.
const Json &optionalList(const Json &object, const char *key);

// Two name parts, the non-empty ones joined with one blank.
QString personName(const QString &first, const QString &last);
// Two name keys read as texts, then joined as above.
QString personName(const Json &object, const char *firstKey, const char *lastKey);
// The two names joined with one blank, outer blanks trimmed.
QString joinedName(const QString &first, const QString &last);
// The first letters of two names in capitals (each a whole user-perceived
// character), or `none` when both are empty.
QString initialsOf(const QString &first, const QString &last, const QString &none);
// True when the value is null (or the key missing), else asBool.
bool asBoolOrTrue(const Json &value);
// The text form of every element of a list.
QStringList textForms(const Json &list);
// A list the server sends as JSON or as a text holding JSON; a text that is
// not JSON is the one element.
QStringList asStringList(const Json &value);
// A text that is there and not empty.
bool isSet(const std::optional<QString> &text);

// The value, or a JSON null when there is none (for writers).
template <typename T>
Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json();
}
// The trimmed text, or a JSON null when nothing is left (for writers).
Json trimmedOrNull(const QString &text);

enum class NonObjects { Skip, Fail };

// The object elements of a list, each through a parser. Other elements are
// skipped or are a format error, as the model requires.
template <typename Parser>
auto parseObjects(const Json &list, Parser parse, NonObjects nonObjects)
{
    QList<std::decay_t<std::invoke_result_t<Parser, const Json &>>> result;
    for (const Json &element : list) {
        if (element.is_object())
            result.append(std::invoke(parse, element));
        else if (nonObjects == NonObjects::Fail)
            throw FormatError("list element is not an object");
    }
    return result;
}

// No cap on the rows read.
inline constexpr qsizetype kAllRows = std::numeric_limits<qsizetype>::max();

// `value` when it is a list, else the first of `nestedKeys` of it that holds
// a list (replies that wrap their list as {"items": [...]}); null when none.
const Json &listIn(const Json &value, std::initializer_list<const char *> nestedKeys = {});

// The object elements of a list, in order, each through a parser, at most
// `cap` of them; other elements are skipped, and a value that is no list
// gives none. The one reader of a reply's rows.
template <typename Parser = std::identity>
auto objectRows(const Json &list, Parser parse = {}, qsizetype cap = kAllRows)
{
    QList<std::decay_t<std::invoke_result_t<Parser, const Json &>>> rows;
    if (!list.is_array())
        return rows;
    for (const Json &element : list) {
        if (rows.size() >= cap)
            break;
        if (element.is_object())
            rows.append(std::invoke(parse, element));
    }
    return rows;
}

// The object rows of a reply's "data" list (see objectRows).
template <typename Parser = std::identity>
auto dataRows(const Json &reply, Parser parse = {}, qsizetype cap = kAllRows)
{
    return objectRows(member(reply, "data"), parse, cap);
}

} // namespace models
