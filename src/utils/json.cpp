#include "utils/json.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// The members of an object as the vector the ordered map keeps them in.
Json::object_t::Container &membersOf(Json &object)
{
    return object.get_ref<Json::object_t &>();
}

// Builds the value as nlohmann's own DOM parser does, with two bounds: an
// opening bracket past the depth limit stops the parse, and a large object
// keeps a hash index of its keys while it is read (the ordered map looks for
// every key it adds by walking all the keys it already has).
class BoundedBuilder
{
public:
    explicit BoundedBuilder(Json &root) : root_(root) {}

    bool tooDeep() const { return tooDeep_; }

    bool null() { return add(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return add(Json(value)) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)) != nullptr; }
    bool number_float(Json::number_float_t value, const Json::string_t &) { return add(Json(value)) != nullptr; }
    bool string(Json::string_t &value) { return add(Json(std::move(value))) != nullptr; }
    bool binary(Json::binary_t &value) { return add(Json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t &key);

    template <typename Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &)
    {
        return false;
    }

private:
    // Objects up to this size are searched directly; larger ones get an index.
    static constexpr std::size_t kIndexFrom = 32;

    struct Container {
        Json *value;
        std::unordered_multimap<std::size_t, std::size_t> keyIndex;   // key hash -> position
    };

    Json *add(Json &&value);
    bool open(Json &&container);
    bool close()
    {
        stack_.pop_back();
        return true;
    }
    static std::optional<std::size_t> position(Container &object, const Json::string_t &key, std::size_t hash);

    bool tooDeep_ = false;

    Json &root_;
    std::vector<Container> stack_;
    Json *pendingMember_ = nullptr;
};

Json *BoundedBuilder::add(Json &&value)
{
    if (stack_.empty()) {
        root_ = std::move(value);
        return &root_;
    }
    Json &parent = *stack_.back().value;
    if (parent.is_array()) {
        auto &elements = parent.get_ref<Json::array_t &>();
        elements.push_back(std::move(value));
        return &elements.back();
    }
    *pendingMember_ = std::move(value);
    return pendingMember_;
}

bool BoundedBuilder::open(Json &&container)
{
    if (stack_.size() >= std::size_t(json::kMaxDepth)) {
        tooDeep_ = true;
        return false;
    }
    Json *slot = add(std::move(container));
    stack_.push_back(Container{slot, {}});
    return true;
}

std::optional<std::size_t> BoundedBuilder::position(Container &object, const Json::string_t &key, std::size_t hash)
{
    auto &members = membersOf(*object.value);
    if (members.size() < kIndexFrom) {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].first == key)
                return i;
        }
        return std::nullopt;
    }
    if (object.keyIndex.empty()) {
        const std::hash<Json::string_t> hasher;
        object.keyIndex.reserve(members.size() * 2);
        for (std::size_t i = 0; i < members.size(); ++i)
            object.keyIndex.emplace(hasher(members[i].first), i);
    }
    const auto [first, last] = object.keyIndex.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (members[it->second].first == key)
            return it->second;
    }
    return std::nullopt;
}

bool BoundedBuilder::key(Json::string_t &key)
{
    Container &object = stack_.back();
    auto &members = membersOf(*object.value);
    const std::size_t hash = std::hash<Json::string_t>()(key);
    // A repeated key keeps its first place and takes the last value, as before.
    if (const auto at = position(object, key, hash)) {
        pendingMember_ = &members[*at].second;
        return true;
    }
    if (!object.keyIndex.empty())
        object.keyIndex.emplace(hash, members.size());
    members.emplace_back(std::move(key), Json());
    pendingMember_ = &members.back().second;
    return true;
}

} // namespace

namespace json {

Json parse(const QByteArray &bytes, bool *tooDeep)
{
    Json value;
    BoundedBuilder builder(value);
    const bool parsed = Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder);
    if (tooDeep)
        *tooDeep = builder.tooDeep();
    if (!parsed)
        return Json(Json::value_t::discarded);
    return value;
}

} // namespace json
