// A block of a report run, any bytes: its rows read into the table, the chart
// columns, a series chart and a pie in fixed colours, the metric, and the
// axis of the series; every table row as wide as its header.
#include "models/report.h"
#include "screens/reports/report_block_data.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

const QList<QColor> kColours{QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace reports_screen;
    const Json block = json::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (block.is_discarded())
        return 0;
    const QList<Json> rows = ReportBlock::fromJson(block).rows;
    const TableData table = tableData(rows);
    if (table.cells.size() > kMaxTableRows || table.headers.size() != table.keys.size()
        || table.numeric.size() != table.keys.size())
        __builtin_trap();
    for (const QStringList &cells : table.cells) {
        if (cells.size() != table.keys.size())
            __builtin_trap();
    }
    const auto [label, values] = chartColumns(rows);
    if (values.contains(label) || values.size() > table.keys.size())
        __builtin_trap();
    if (const std::optional<SeriesChart> chart = seriesChart(rows, kColours)) {
        if (chart->labels.size() != rows.size() || chart->series.size() > kMaxSeries)
            __builtin_trap();
        double low = 0;
        double high = 0;
        for (const ChartSeries &series : chart->series) {
            if (series.values.size() != rows.size())
                __builtin_trap();
            for (const double v : series.values) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        if (axisTicks(low, high).size() < 2)
            __builtin_trap();
        for (int row = 0; row < chart->labels.size() && row < 16; ++row)
            (void)axisLabel(chart->labels, row, chart->labelInterval);
        (void)lineTip(*chart, 0);
    }
    if (const std::optional<PieChartData> pie = pieChart(rows, kColours)) {
        if (pie->slices.size() > kMaxSlices)
            __builtin_trap();
        for (const PieSlice &slice : pie->slices)
            (void)sliceLegend(slice, pie->total);
    }
    if (!rows.isEmpty())
        (void)metricData(rows.front());
    return 0;
}
