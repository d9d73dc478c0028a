#pragma once
// The JSON value type of the whole client: objects keep their keys in the order
// received and integers stay apart from floating-point numbers.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json &j, const QString &s) { j = s.toStdString(); }
    static void to_json(json &j, const QString &s) { j = s.toStdString(); }
    static void from_json(const ordered_json &j, QString &s)
    {
        s = QString::fromStdString(j.get<std::string>());
    }
};
} // namespace nlohmann

namespace json {

// Parses text into a value; returns a discarded value when the text is not JSON.
inline Json parse(const QByteArray &bytes)
{
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

inline QByteArray dump(const Json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace json
