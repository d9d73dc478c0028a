#pragma once
// The pauses of a list that follows a live stream: after typing in its search,
// and of a burst of live events before it reloads. Tests shorten them.

#include <chrono>

struct LiveListTimings {
    std::chrono::milliseconds search{400};   // the screen's pause after typing
    std::chrono::milliseconds live{600};     // the pause of live events before a reload
};
