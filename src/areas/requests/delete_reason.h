#pragma once
// The company setting "contact_delete_reason_required", read at most once a
// minute. Until one read has succeeded a failed read answers true: a reason is
// asked for rather than skipped.

#include <QCoroTask>
#include <chrono>
#include <functional>

namespace delete_reason {

QCoro::Task<bool> required();

// How long one read answers.
inline constexpr auto kCacheLife = std::chrono::seconds(60);

// The time source of the cache, and its reset (for tests).
using Clock = std::function<std::chrono::steady_clock::time_point()>;
void setClock(Clock clock);
void resetCache();

} // namespace delete_reason
