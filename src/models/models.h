#pragma once
// Shared models and the lenient readers. Every model field is read through these. They never fail:
// a missing key (passed as null), a JSON null, a value of another kind or a
// text that does not parse each give a defined value.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace models {

// The text form of a JSON value: texts unchanged, integers in decimal, doubles
// in the shortest form that reads back (".0" kept for whole values),
// "true"/"false", lists and objects in a bracketed, unquoted form.
QString textForm(const Json &value);

QString asString(const Json &value, const QString &fallback = QString());
std::optional<QString> asStringOrNull(const Json &value);
qint64 asInt(const Json &value, qint64 fallback = 0);
std::optional<qint64> asIntOrNull(const Json &value);
double asDouble(const Json &value, double fallback = 0.0);
bool asBool(const Json &value);
std::optional<QDateTime> asDate(const Json &value);

// Reads an integer literal ("+12", " -0x1F ") the way asInt reads texts.
std::optional<qint64> parseIntLiteral(const QString &text);

// The member of an object, or null when the object lacks it or is no object.
const Json &member(const Json &object, const char *key);

} // namespace models
