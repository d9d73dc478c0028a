// The chart data of report cards in the colours of the theme in force.
#include "screens/reports/report_block_data.h"

#include "theme.h"

namespace reports_screen {

QList<QColor> chartPalette() { return chartPalette(T::isDark); }

std::optional<SeriesChart> seriesChart(const QList<Json> &rows) { return seriesChart(rows, chartPalette()); }

std::optional<PieChartData> pieChart(const QList<Json> &rows) { return pieChart(rows, chartPalette()); }

} // namespace reports_screen
