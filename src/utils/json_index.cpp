#include "utils/json_index.h"

#include <utility>

namespace {

// Objects up to this size are searched member by member, which is faster than
// hashing for the few keys a reply object usually has.
constexpr std::size_t kIndexFrom = 32;

using Members = Json::object_t::Container;

// The members as the vector the ordered map keeps them in (its own [] takes keys).
const Members &membersOf(const Json &object) { return object.get_ref<const Json::object_t &>(); }
Members &membersOf(Json &object) { return object.get_ref<Json::object_t &>(); }

} // namespace

namespace json {

KeyIndex::KeyIndex(const Json &object)
{
    if (!object.is_object())
        return;
    object_ = &object;
    const Members &members = membersOf(object);
    if (members.size() < kIndexFrom)
        return;
    index_.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        index_.emplace(members[i].first, i);   // a repeated key keeps its first place
}

std::optional<std::size_t> KeyIndex::position(std::string_view key) const
{
    if (!object_)
        return std::nullopt;
    if (!index_.empty()) {
        const auto found = index_.find(key);
        return found == index_.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    }
    const Members &members = membersOf(*object_);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == key)
            return i;
    }
    return std::nullopt;
}

const Json *KeyIndex::find(std::string_view key) const
{
    const std::optional<std::size_t> at = position(key);
    return at ? &membersOf(*object_)[*at].second : nullptr;
}

Json &ObjectBuilder::operator[](const std::string &key)
{
    Members &members = membersOf(object_);
    const auto [found, added] = index_.try_emplace(key, members.size());
    if (added)
        members.emplace_back(key, Json());
    return members[found->second].second;
}

Json ObjectBuilder::take()
{
    index_.clear();
    return std::exchange(object_, Json::object());
}

} // namespace json

namespace utils {

bool UniqueTexts::add(const QString &text)
{
    if (seen_.contains(text))
        return false;
    seen_.insert(text);
    list_.append(text);
    return true;
}

} // namespace utils
