#pragma once
// What the cards of a report run show, computed from the block objects alone:
// number texts, the columns a chart draws, its series, slices and axis labels,
// the table's cells and the metric's entries. Nothing here paints, and only
// the three functions marked below read the theme (they live with the charts).
// Every function is linear in the block: a row is never searched once per
// column.

#include "utils/json.h"
#include "widgets/charts/chart_data.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace reports_screen {

// A column name as shown: "_" becomes a blank.
QString prettyKey(const QString &key);
// Two decimals unless whole, commas between thousands; a text that is no
// finite number stays as it is, null is "—".
QString fmtNum(const Json &value);
// A number, or a text that reads as a finite number.
bool isNumericVal(const Json &value);
// The value a chart draws for a cell: the number, else 0.
double chartValue(const Json &value);
// Axis numbers: one decimal and K, M or B from a thousand up.
using charts::compactNum;
// The label column and the value columns of a chart, in the first row's key order.
std::pair<QString, QStringList> chartColumns(const QList<Json> &rows);
// The six series colours of a light or dark theme.
QList<QColor> chartPalette(bool dark);
// Those of the theme in force (reads the theme).
QList<QColor> chartPalette();

// The rows of a block, column names read from its first row.
QStringList columnsOf(const QList<Json> &rows);

// A bar or line chart: category labels per row and at most three series,
// each named after its column as shown.
using charts::ChartSeries;
using charts::SeriesChart;
inline constexpr int kMaxSeries = 3;
// None when the rows have no value column (the table is shown instead).
std::optional<SeriesChart> seriesChart(const QList<Json> &rows, const QList<QColor> &palette);
// In the colours of the theme in force (reads the theme).
std::optional<SeriesChart> seriesChart(const QList<Json> &rows);

using charts::axisLabel;
using charts::axisTicks;
using charts::labelInterval;
// "label\nseries: value", the tooltip of one bar or one line point, the value as fmtNum writes it.
QString pointTip(const SeriesChart &chart, int row, int series);
// The tooltip of the line chart at an axis position: one entry per line.
QString lineTip(const SeriesChart &chart, double position);

// A pie of at most six slices.
using charts::PieChartData;
using charts::PieSlice;
inline constexpr int kMaxSlices = 6;
std::optional<PieChartData> pieChart(const QList<Json> &rows, const QList<QColor> &palette);
// In the colours of the theme in force (reads the theme).
std::optional<PieChartData> pieChart(const QList<Json> &rows);
// "name · value (p%)", the percentage only when the total is above 0.
QString sliceLegend(const PieSlice &slice, double total);

inline constexpr int kMaxTableRows = 200;
struct TableData {
    QStringList keys;
    QStringList headers;
    QList<bool> numeric;
    QList<QStringList> cells;   // the first 200 rows
};
TableData tableData(const QList<Json> &rows);

struct MetricData {
    QString value;
    QString caption;
    QStringList others;   // "key: value" of the first row's other entries
};
MetricData metricData(const Json &row);

} // namespace reports_screen
