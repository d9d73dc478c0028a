#pragma once
// What the painted charts draw, apart from painting: the series of a bar or
// line chart with their category labels, the slices of a pie, the axis
// values and labels, and the tooltip texts. Nothing here reads the theme or
// paints; every function is linear in the data.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace charts {

struct ChartSeries {
    QString name;           // as the legend and the tooltips show it
    QColor color;
    QList<double> values;   // one per category
};

// A bar or line chart: a label per category and the series over them.
struct SeriesChart {
    QStringList labels;
    QList<ChartSeries> series;
    int labelInterval = 1;   // the bottom axis labels categories 0, k, 2k, ...
};

// Every k-th category is labelled so that at most eight show: n / 8 rounded up, 1 to 1000.
int labelInterval(int labels);
// The bottom axis text at an axis position, or none where no label stands.
std::optional<QString> axisLabel(const QStringList &labels, double position, int interval);
// Evenly spaced axis values from at most 0 to at least the largest value.
QList<double> axisTicks(double minValue, double maxValue);
// An axis value in short: one decimal and K, M or B from a thousand up.
QString compactNum(double x);

// How a value reads in a tooltip.
using ValueText = std::function<QString(double value)>;
// "label\nseries: value", the tooltip of one bar or one line point.
QString pointTip(const SeriesChart &chart, int row, int series, const ValueText &valueText);
// The tooltip of the line chart at an axis position: one entry per line.
QString lineTip(const SeriesChart &chart, double position, const ValueText &valueText);

struct PieSlice {
    QString name;
    double value = 0;     // as the data says
    QColor color;
    // A slice of nothing (or less) keeps a hairline.
    double drawnShare() const { return value > 0 ? value : 0.001; }
};
struct PieChartData {
    QList<PieSlice> slices;
    double total = 0;
};

} // namespace charts
