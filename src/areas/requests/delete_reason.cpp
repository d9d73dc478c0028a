#include "areas/requests/delete_reason.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <optional>

namespace {

struct ReasonCache {
    std::optional<std::chrono::steady_clock::time_point> readAt;
    bool answer = false;
};

ReasonCache &reasonCache()
{
    static ReasonCache cache;
    return cache;
}

delete_reason::Clock &reasonClock()
{
    static delete_reason::Clock clock = [] { return std::chrono::steady_clock::now(); };
    return clock;
}

bool readsAsTrue(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    return value.is_string() && models::asString(value).trimmed().toLower() == u"true";
}

} // namespace

namespace delete_reason {

QCoro::Task<bool> required()
{
    const auto now = reasonClock()();
    ReasonCache &cache = reasonCache();
    if (cache.readAt && now - *cache.readAt < kCacheLife)
        co_return cache.answer;
    bool failed = false;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/company/settings"));
        const Json &data = models::member(reply, "data");
        cache.answer = readsAsTrue(models::member(data, "contact_delete_reason_required"));
        cache.readAt = now;
    } catch (const ApiException &) {
        failed = true;
    }
    // A failed read keeps the last answer and asks again next time; before any
    // read has succeeded the setting is unknown and a reason is asked for.
    if (failed && !cache.readAt)
        co_return true;
    co_return cache.answer;
}

void setClock(Clock clock) { reasonClock() = std::move(clock); }

void resetCache() { reasonCache() = ReasonCache(); }

} // namespace delete_reason
