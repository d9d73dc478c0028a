/*
 * Builds the cards of a report run as widgets. buildReportBlocks stacks one ReportBlockView per
 * block, and the view's constructor asks content() for the body: the error, the no-data text, or
 * the metric, chart or table that the block's type calls for. The numbers, columns and colours
 * come ready from the report_block_data functions; here they are only laid out and styled. A chart
 * without a value column falls back to the table. A card is filled once, in its constructor, so
 * new data needs a new card.
 */
#include "screens/reports/report_blocks.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/reports/report_block_data.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/plain_label.h"
#include "widgets/charts/chart_views.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace reports_screen;

namespace {

// Both heights are applied to the headers and used again for the fixed height of the table, so
// they must stay in step. Ten rows give 36 + 10 * 34 + 18 = 394 pixels.
constexpr int kHeaderHeight = 36;
constexpr int kRowHeight = 34;

// The text of a card without content, used for an error and for missing data; colour and padding
// both come from the style sheet.
QLabel *insetText(const QString &objectName, const QString &text, const QColor &color, double pixels)
{
    QLabel *label = wrappedLabel(text, pixels);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: %1; padding: 12px;").arg(theme::css(color)));
    return label;
}

QList<std::pair<QString, QColor>> seriesLegend(const SeriesChart &chart)
{
    QList<std::pair<QString, QColor>> entries;
    for (const ChartSeries &s : chart.series)
        entries.append({s.name, s.color});
    return entries;
}

// A chart with what goes under it, as one widget.
QWidget *stacked(QWidget *chart, QWidget *below, int gap)
{
    // Created without a parent: the layout makes the chart and the legend children of this box,
    // and the caller's layout then adopts the box.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    column->addWidget(chart);
    // A null widget means there is nothing to put under the chart, as with a single series.
    if (below)
        column->addWidget(below);
    return box;
}

} // namespace

namespace reports_screen {

// The result belongs to the parent if one is given, otherwise to the caller. The two outcomes have
// different object names, reportNoBlocks and reportBlocks.
QWidget *buildReportBlocks(const QList<ReportBlock> &blocks, QWidget *parent)
{
    if (blocks.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("a2.noBlocks"), 13);
        none->setParent(parent);
        none->setObjectName(QStringLiteral("reportNoBlocks"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setContentsMargins(24, 24, 24, 24);
        return none;
    }
    auto *column = new QWidget(parent);
    column->setObjectName(QStringLiteral("reportBlocks"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The layout is installed on column, so adding a card also makes it a child of column.
    for (const ReportBlock &block : blocks)
        layout->addWidget(new ReportBlockView(block));
    return column;
}

} // namespace reports_screen

ReportBlockView::ReportBlockView(ReportBlock block, QWidget *parent) : QFrame(parent), block_(std::move(block))
{
    setObjectName(QStringLiteral("reportBlock"));
    // The #reportBlock selector keeps background and border on the card itself; without it the
    // labels and other widgets inside would take them on too.
    setStyleSheet(QStringLiteral("#reportBlock { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(theme::css(T::card), theme::css(T::border)));
    // Read from block_, not from the parameter, which has been moved from by now.
    const QString &label = block_.label;
    setAccessibleName(label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    QLabel *title = mutedLabel(label, 13, QFont::Bold);
    title->setObjectName(QStringLiteral("blockLabel"));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(content(block_.rows));
}

// The order of the tests matters: an error wins even if rows came with it, and the empty case must
// be settled before metric(), which reads the first row. A type that matches none of the names
// below is shown as a table.
QWidget *ReportBlockView::content(const QList<Json> &rows) const
{
    if (!block_.error.isEmpty())
        return insetText(QStringLiteral("blockError"), i18n::tr("a2.runError") + QStringLiteral(": ") + block_.error,
                         palette::red, 12.5);
    if (rows.isEmpty())
        return insetText(QStringLiteral("blockNoData"), i18n::tr("common.noData"), T::muted, 12.5);
    const QString &kind = block_.objectType;
    if (kind == u"metric_card")
        return metric(rows);
    if (kind == u"bar_chart" || kind == u"line_chart" || kind == u"area_chart")
        return seriesChart(rows, kind);
    if (kind == u"pie_chart" || kind == u"donut_chart")
        return pieChart(rows, kind == u"donut_chart");
    return table(rows);
}

// Also the fallback of both chart methods, so it has to cope with rows of whatever block type. It
// shows at most kMaxTableRows rows.
QWidget *ReportBlockView::table(const QList<Json> &rows) const
{
    const TableData data = tableData(rows);
    auto *view = new QTableWidget(int(data.cells.size()), int(data.keys.size()));
    view->setObjectName(QStringLiteral("blockTable"));
    view->setAccessibleName(block_.label);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setWordWrap(false);
    // The fixed height set below leaves room for every row, so only columns that are too wide need
    // a scroll bar.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setFixedHeight(kHeaderHeight);
    view->horizontalHeader()->setFont(theme::font(12, QFont::Bold));
    view->horizontalHeader()->setStretchLastSection(true);
    view->setFont(theme::font(12.5));
    view->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"
                                       "QTableWidget::item { padding: 0 11px; color: %1; }"
                                       "QHeaderView::section { padding: 0 11px; color: %2; }")
                            .arg(theme::css(T::text), theme::css(T::muted)));
    // Header and cells follow the same flag, so a numeric column is right-aligned from its title
    // down.
    for (int c = 0; c < data.keys.size(); ++c) {
        auto *header = new QTableWidgetItem(data.headers[c]);
        header->setTextAlignment(Qt::AlignVCenter | (data.numeric[c] ? Qt::AlignRight : Qt::AlignLeft));
        view->setHorizontalHeaderItem(c, header);
    }
    for (int r = 0; r < data.cells.size(); ++r) {
        for (int c = 0; c < data.keys.size(); ++c) {
            auto *item = new QTableWidgetItem(data.cells[r][c]);
            item->setTextAlignment(Qt::AlignVCenter | (data.numeric[c] ? Qt::AlignRight : Qt::AlignLeft));
            view->setItem(r, c, item);
        }
    }
    // Measures the texts, so it has to come after the fonts, headers and items are set.
    view->resizeColumnsToContents();
    // The card list scrolls, not the table: it is as tall as its rows.
    view->setFixedHeight(kHeaderHeight + int(data.cells.size()) * kRowHeight + 18);
    return view;
}

// Shows the first row only; further rows are ignored. The rows must not be empty, which content()
// has checked.
QWidget *ReportBlockView::metric(const QList<Json> &rows) const
{
    const MetricData data = metricData(rows.front());
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("blockMetric"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *value = plainLabel(data.value, 30, QFont::ExtraBold);
    value->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(value);
    QLabel *caption = mutedLabel(data.caption, 12);
    caption->setObjectName(QStringLiteral("metricCaption"));
    column->addWidget(caption);
    // The remaining entries sit in a flow layout that wraps them over several lines in a narrow
    // card; without entries neither the gap nor the box is added.
    if (!data.others.isEmpty()) {
        column->addSpacing(6);
        auto *others = new QWidget;
        auto *flow = ui::paddedFlow(others, {}, 14, 4);
        for (const QString &entry : data.others) {
            QLabel *text = mutedLabel(entry, 12);
            text->setObjectName(QStringLiteral("metricOther"));
            flow->addWidget(text);
        }
        column->addWidget(others);
    }
    return box;
}

QWidget *ReportBlockView::seriesChart(const QList<Json> &rows, const QString &kind) const
{
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function that computes the data.
    std::optional<SeriesChart> chart = reports_screen::seriesChart(rows);
    if (!chart)
        return table(rows);
    // content() passes three kinds, so whatever is neither bars nor areas here is a line chart.
    const auto viewKind = kind == u"bar_chart"    ? SeriesChartView::Kind::bars
                          : kind == u"area_chart" ? SeriesChartView::Kind::areas
                                                  : SeriesChartView::Kind::lines;
    charts::ChartOptions options;
    // Values are written with fmtNum, as in the table and the metric, so 1234.5 reads "1,234.50"
    // in each of them.
    options.valueText = [](double value) { return fmtNum(Json(value)); };
    auto *view = new SeriesChartView(*chart, viewKind, options);
    view->setObjectName(QStringLiteral("blockSeriesChart"));
    view->setAccessibleName(block_.label);
    // One series needs no key to its colour, so the legend appears from two series on.
    QWidget *legend = chart->series.size() > 1 ? chartLegend(seriesLegend(*chart), 4) : nullptr;
    return stacked(view, legend, 6);
}

// Unlike a series chart, a pie has a legend even for a single slice, since that is where name,
// value and percentage are written.
QWidget *ReportBlockView::pieChart(const QList<Json> &rows, bool donut) const
{
    const std::optional<PieChartData> pie = reports_screen::pieChart(rows);
    if (!pie)
        return table(rows);
    auto *view = new PieChartView(*pie, donut);
    view->setObjectName(QStringLiteral("blockPieChart"));
    view->setAccessibleName(block_.label);
    QList<std::pair<QString, QColor>> entries;
    // Read after the small slices have been folded, so the legend has at most six entries, in the
    // colours of the slices.
    for (const PieSlice &slice : pie->slices)
        entries.append({sliceLegend(slice, pie->total), slice.color});
    return stacked(view, chartLegend(entries, 5), 8);
}
