// Prints "<path> <size> <ms> <peak MB>" per path and size and
// "<path> ratio <largest ratio per doubling>" per path. A path name given
// as an argument runs only the paths whose names contain it.

#include "scale.h"

#include "../best_of.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace scale {
namespace {

// Keeps a registry of named workloads and measures how their time and peak memory grow with size.
// Other files fill the registry through addPath during static initialisation; main then creates
// the application and passes each selected entry to measure, which prepares, runs and prints it.
struct Path
{
    const char *name;
    int firstSize;
    Prepare prepare;
    int runs;
};

std::vector<Path> &paths()
{
    // Built on the first call, so registration works whichever file's globals are initialised
    // first.
    static std::vector<Path> all;
    return all;
}

// The kernel keeps the peak resident size; writing 5 to clear_refs resets it.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const auto match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

void measure(const Path &path)
{
    constexpr int kDoublings = 4;
    double previousMs = 0;
    double worstRatio = 0;
    for (int step = 0; step < kDoublings; ++step) {
        // Doubles each step: a first size of 62 gives 62, 124, 248 and 496.
        const int size = path.firstSize << step;
        double best = 1e300;
        double peak = 0;
        for (int run = 0; run < path.runs; ++run) {
            // Prepared afresh for each run and before the peak is reset, so setup adds nothing to
            // the time and its temporary peak is forgotten; memory still resident counts.
            auto work = path.prepare(size);
            resetPeakMemory();
            best = std::min(best, bench::bestOfMs(1, work));
            peak = std::max(peak, peakMemoryMb());
        }
        std::printf("%s %d %.2f %.1f\n", path.name, size, best, peak);
        std::fflush(stdout);
        // Times of 10, 21, 40 and 90 ms give 2.1, 1.9 and 2.25, so 2.25 is reported. Linear work
        // stays near 2, quadratic near 4.
        if (step > 0 && previousMs > 0)
            worstRatio = std::max(worstRatio, best / previousMs);
        previousMs = best;
    }
    std::printf("%s ratio %.2f\n", path.name, worstRatio);
    std::fflush(stdout);
}

} // namespace

long long anonymousKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression anon(QStringLiteral("RssAnon:\\s+(\\d+) kB"));
    const auto match = anon.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool addPath(const char *name, int firstSize, Prepare prepare, int runs)
{
    paths().push_back({name, firstSize, std::move(prepare), runs});
    // The result only lets a namespace-scope constant make the call.
    return true;
}

} // namespace scale

int main(int argc, char **argv)
{
    // Must precede QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const std::string only = argc > 1 ? argv[1] : "";
    for (const auto &path : scale::paths()) {
        if (only.empty() || std::string(path.name).find(only) != std::string::npos)
            scale::measure(path);
    }
    return 0;
}
