#pragma once
// Ordered values with a hash index beside them. The ordered JSON object finds
// a key by walking every key before it, and a list checks membership the same
// way, so a reader that looks up each key of a wide object, builds one key by
// key or keeps a list of distinct texts would take time quadratic in its input.

#include "utils/json.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace json {

// The members of one object by key. The object must outlive the index and
// stay unchanged while it is used.
class KeyIndex
{
public:
    explicit KeyIndex(const Json &object);

    // The member's place in the object's order; none when it has no such key
    // (or is no object).
    std::optional<std::size_t> position(std::string_view key) const;
    // The member's value, or nullptr.
    const Json *find(std::string_view key) const;

private:
    const Json *object_ = nullptr;
    std::unordered_map<std::string_view, std::size_t> index_;   // empty for small objects
};

// An object built key by key. A key set again keeps its first place and takes
// the new value, as `object[key] = value` does.
class ObjectBuilder
{
public:
    Json &operator[](const std::string &key);
    Json take();

private:
    Json object_ = Json::object();
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace json

namespace utils {

// Texts in the order they were first added, each once.
class UniqueTexts
{
public:
    // False when the text is there already.
    bool add(const QString &text);
    bool contains(const QString &text) const { return seen_.contains(text); }
    const QStringList &list() const { return list_; }
    qsizetype size() const { return list_.size(); }

private:
    QStringList list_;
    QSet<QString> seen_;
};

} // namespace utils
