#pragma once
// The scale benchmark: each path drives real client code at four doubling
// sizes and reports the time, the peak memory and how the time grows.

#include <functional>

namespace scale {

// Builds the input of one run at `size` (not timed) and returns the work to time.
using Prepare = std::function<std::function<void()>(int size)>;

// Registers a path measured at firstSize, 2x, 4x and 8x, the best of `runs`
// runs at each; use from a static initialiser.
bool addPath(const char *name, int firstSize, Prepare prepare, int runs = 3);

// The process's anonymous resident memory (RssAnon) in KB, which also counts
// what the allocator keeps but does not use.
long long anonymousKb();

} // namespace scale
