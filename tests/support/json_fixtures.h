#pragma once
// Small helpers for tests that read models from JSON literals.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace test {

// Parses test data; bad JSON in a fixture is a fault of the test itself.
inline Json j(const QByteArray &text)
{
    const Json value = json::parse(text);
    if (value.is_discarded())
        qFatal("bad JSON in test data: %s", text.constData());
    return value;
}

// JSON written with single quotes, so it reads easily inside C++ strings.
inline Json quoted(const char *text) { return j(QByteArray(text).replace('\'', '"')); }

// The JSON text of a value, for comparing bodies and showing them in a failure.
inline QString dumped(const Json &value) { return QString::fromUtf8(json::dump(value)); }

// A JSON array of the items, in order.
inline Json arrayOf(const QList<Json> &items)
{
    Json array = Json::array();
    for (const Json &item : items)
        array.push_back(item);
    return array;
}

// The keys of a JSON object, in its order.
inline QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// An optional as a QVariant, so QCOMPARE can show "absent" as an invalid value.
template <typename T>
QVariant orNull(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

} // namespace test
