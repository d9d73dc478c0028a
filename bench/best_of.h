#pragma once
// The timing the benchmarks share: the best of a few runs, so that a stall of
// the machine during one run does not count.

#include <QElapsedTimer>
#include <algorithm>

namespace bench {

template <typename F>
double bestOfMs(int runs, F &&work)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace bench
