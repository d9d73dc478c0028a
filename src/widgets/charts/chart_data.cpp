/*
 * Works out axis steps, label texts and tooltips for the charts as plain functions without shared
 * state. Axis positions are fractional category indices, which axisLabel and lineTip round to the
 * nearest category. The tick list has at least two values and spans zero, so a chart can scale by
 * its first and last entry.
 */
#include "widgets/charts/chart_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace charts {

// 9 labels give 16 / 8 = 2, so categories 0, 2, 4, 6 and 8 are labelled; no labels still give 1.
int labelInterval(int labels) { return std::clamp((labels + 7) / 8, 1, 1000); }

std::optional<QString> axisLabel(const QStringList &labels, double position, int interval)
{
    const long long i = std::llround(position);
    // The lower bound of 1 keeps the remainder from dividing by zero.
    if (i < 0 || i >= labels.size() || i % std::max(interval, 1) != 0)
        return std::nullopt;
    const QString &text = labels[qsizetype(i)];
    // Nine characters stay whole; ten become eight and an ellipsis.
    return text.size() > 9 ? text.left(8) + QStringLiteral("…") : text;
}

QList<double> axisTicks(double minValue, double maxValue)
{
    double lo = std::min(0.0, minValue);
    double hi = std::max(0.0, maxValue);
    // Data that is all zero still gets an axis, from 0 to 1.
    if (hi - lo <= 0)
        hi = lo + 1;
    const double raw = (hi - lo) / 4;
    // A span beyond the range of doubles (values near their limits) has no even steps.
    if (!std::isfinite(raw) || raw <= std::numeric_limits<double>::min())
        return {lo, hi};
    // Rounds a quarter of the span up to a round step: for 0 to 870, raw is 217.5 and magnitude
    // 100, so 2.5 fits and the ticks run 0, 250, 500, 750, 1000.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude * 10;
    for (const double f : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= f * magnitude) {
            step = f * magnitude;
            break;
        }
    }
    QList<double> ticks;
    const double first = std::floor(lo / step) * step;
    const double last = std::ceil(hi / step) * step;
    // The extra half step keeps rounding errors from dropping the last tick.
    for (int i = 0; i <= 12 && first + i * step <= last + step / 2; ++i) {
        const double v = first + i * step;
        // Clears the tiny remainder that floating point can leave at zero.
        ticks.append(std::abs(v) < step / 1e6 ? 0.0 : v);
    }
    if (ticks.size() < 2 || !std::isfinite(ticks.back()))
        return {lo, hi};
    return ticks;
}

QString compactNum(double x)
{
    // Only the choice of unit uses the absolute value, so -1500 becomes -1.5K.
    const double a = std::abs(x);
    if (a >= 1e9)
        return QString::number(x / 1e9, 'f', 1) + u'B';
    if (a >= 1e6)
        return QString::number(x / 1e6, 'f', 1) + u'M';
    if (a >= 1e3)
        return QString::number(x / 1e3, 'f', 1) + u'K';
    return QString::number(x, 'f', x == std::round(x) ? 0 : 1);
}

QString pointTip(const SeriesChart &chart, int row, int series, const ValueText &valueText)
{
    const ChartSeries &s = chart.series[series];
    return chart.labels.value(row) + u'\n' + s.name + QStringLiteral(": ") + valueText(s.values.value(row));
}

QString lineTip(const SeriesChart &chart, double position, const ValueText &valueText)
{
    if (chart.labels.isEmpty())
        return QString();
    // Positions beyond either end take the first or last category.
    const int row = int(std::clamp<long long>(std::llround(position), 0, chart.labels.size() - 1));
    QStringList entries;
    for (int s = 0; s < chart.series.size(); ++s)
        entries.append(pointTip(chart, row, s, valueText));
    return entries.join(u'\n');
}

} // namespace charts
