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

// Nesting deeper than this is refused: no real reply comes near it, and
// copying, comparing or printing a value recurses once per level.
inline constexpr int kMaxDepth = 256;

// Parses text into a value in time linear in its size, keys in the order
// received; returns a discarded value when the text is not JSON or nests
// deeper than kMaxDepth (then `tooDeep`, when given, is set). Every reply,
// frame and event is read through it.
Json parse(const QByteArray &bytes, bool *tooDeep = nullptr);

inline QByteArray dump(const Json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace json
