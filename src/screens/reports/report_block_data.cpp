/*
 * Turns the JSON rows of a report block into plain display data: texts, chart series, pie slices,
 * table cells and metric entries. The first row alone decides which columns exist. chartColumns
 * splits them into one label column and the numeric ones, which seriesChart and pieChart then
 * read, while tableData and metricData format the cells themselves. Every test for a number ends
 * in finiteNumber, so column choice, drawn value and written text agree on what counts as one.
 */
#include "screens/reports/report_block_data.h"

#include "i18n/dash.h"
#include "models/readers.h"
#include "utils/json_index.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace reports_screen {

namespace {

// Static because the cellOf functions return it by reference, so it has to outlive each call.
const Json &none()
{
    static const Json null;
    return null;
}

// A row's value for a column; null when the row lacks it. For the few columns
// a chart reads: a search through the row.
const Json &cellOf(const Json &row, const QString &key)
{
    if (!row.is_object())
        return none();
    const auto it = row.find(key.toStdString());
    return it == row.end() ? none() : *it;
}

// A row's value through the row's index; null when the row lacks it.
const Json &cellOf(const json::KeyIndex &row, const std::string &key)
{
    const Json *value = row.find(key);
    return value ? *value : none();
}

// Booleans, objects and null yield nothing, and so does a parsed text that is infinite or not a
// number; callers can then format or sum the result without checking again.
std::optional<double> finiteNumber(const Json &value)
{
    std::optional<double> d;
    if (value.is_number())
        d = value.get<double>();
    else if (value.is_string())
        d = models::parseDoubleLiteral(QString::fromStdString(value.get<std::string>()));
    if (d && !std::isfinite(*d))
        return std::nullopt;
    return d;
}

QString withThousands(QString digits)
{
    // A comma goes where a multiple of three digits follows up to the next non-digit: 1234567.50
    // becomes 1,234,567.50. \B demands a digit before that place, so -123 gets no comma after its
    // sign. The text must have fewer than four decimals, or they would be grouped too.
    static const QRegularExpression groups(QStringLiteral("\\B(?=(\\d{3})+(?!\\d))"));
    return digits.replace(groups, QStringLiteral(","));
}

bool isWhole(double d) { return d == std::round(d); }

QString labelText(const Json &value) { return value.is_null() ? i18n::kDash : models::asString(value); }

} // namespace

QString prettyKey(const QString &key)
{
    QString text = key;
    return text.replace(u'_', u' ');
}

// The number 1234 gives "1,234", and 1234.5 as number or as text gives "1,234.50".
QString fmtNum(const Json &value)
{
    const std::optional<double> d = finiteNumber(value);
    if (!d)
        return models::asString(value, i18n::kDash);
    return withThousands(QString::number(*d, 'f', isWhole(*d) ? 0 : 2));
}

bool isNumericVal(const Json &value) { return finiteNumber(value).has_value(); }

double chartValue(const Json &value) { return finiteNumber(value).value_or(0.0); }

// Keys that appear only in later rows are not columns. The first row has to be an object or null,
// since only an object's iterator has a key.
QStringList columnsOf(const QList<Json> &rows)
{
    QStringList keys;
    if (rows.isEmpty())
        return keys;
    for (auto it = rows.front().begin(); it != rows.front().end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// With rows {month: "Jan", sold: 3} and {month: "Feb", sold: "4.5"}, month becomes the label and
// sold a value. A non-numeric column after the label is dropped.
std::pair<QString, QStringList> chartColumns(const QList<Json> &rows)
{
    const QStringList keys = columnsOf(rows);
    QString label;
    QStringList values;
    if (rows.isEmpty())
        return {label, values};
    // Each row's own members, looked up among the first row's keys: the work
    // follows the data, not rows times columns.
    struct Column {
        // Numeric until a cell disproves it; anyValue keeps a column of nothing but nulls from
        // passing as numeric.
        bool allNumeric = true;
        bool anyValue = false;
    };
    std::vector<Column> columns(std::size_t(keys.size()));
    // The position found here is used as an index into columns, so it must equal the key's place
    // in keys.
    const json::KeyIndex header(rows.front());
    for (const Json &row : rows) {
        if (!row.is_object())
            continue;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const std::optional<std::size_t> at = header.position(it.key());
            // A null cell speaks neither for nor against its column, and a key the first row lacks
            // has no entry in columns.
            if (!at || it->is_null())
                continue;
            Column &column = columns[*at];
            column.anyValue = true;
            if (column.allNumeric && !isNumericVal(*it))
                column.allNumeric = false;
        }
    }
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const Column &column = columns[std::size_t(k)];
        if (column.allNumeric && column.anyValue)
            values.append(keys[k]);
        else if (label.isEmpty())
            label = keys[k];
    }
    // When all columns are numeric the first serves as the label and leaves the values: {month: 1,
    // sold: 5} plots sold over month. A lone numeric column thus leaves no values, and the charts
    // return nothing.
    if (label.isEmpty() && !keys.isEmpty())
        label = keys.front();
    values.removeAll(label);
    return {label, values};
}

QList<QColor> chartPalette(bool dark)
{
    return {QColor::fromRgb(0x3B82F6), QColor::fromRgb(dark ? 0xD97706 : 0xF59E0B),
            QColor::fromRgb(dark ? 0x059669 : 0x10B981), QColor::fromRgb(0xEC4899),
            QColor::fromRgb(dark ? 0x0891B2 : 0x06B6D4), QColor::fromRgb(0x8B5CF6)};
}

// Takes the first three value columns and ignores further ones. Each series gets one value per
// row, 0 where the cell is missing or no number, so its indexes stay aligned with the labels.
std::optional<SeriesChart> seriesChart(const QList<Json> &rows, const QList<QColor> &colors)
{
    const auto [label, values] = chartColumns(rows);
    if (values.isEmpty() || colors.isEmpty())
        return std::nullopt;
    SeriesChart chart;
    for (const Json &row : rows)
        chart.labels.append(labelText(cellOf(row, label)));
    for (int s = 0; s < std::min(int(values.size()), kMaxSeries); ++s) {
        ChartSeries series{prettyKey(values[s]), colors[s % colors.size()], {}};
        for (const Json &row : rows)
            series.values.append(chartValue(cellOf(row, values[s])));
        chart.series.append(series);
    }
    chart.labelInterval = labelInterval(int(rows.size()));
    return chart;
}

QString pointTip(const SeriesChart &chart, int row, int series)
{
    return charts::pointTip(chart, row, series, [](double v) { return fmtNum(Json(v)); });
}

QString lineTip(const SeriesChart &chart, double position)
{
    return charts::lineTip(chart, position, [](double v) { return fmtNum(Json(v)); });
}

std::optional<PieChartData> pieChart(const QList<Json> &rows, const QList<QColor> &colors)
{
    const auto [label, values] = chartColumns(rows);
    if (values.isEmpty() || colors.isEmpty())
        return std::nullopt;
    // A pie shows one value column, the first; the others are ignored.
    QList<PieSlice> slices;
    for (const Json &row : rows)
        slices.append({labelText(cellOf(row, label)), chartValue(cellOf(row, values.front())), {}});
    // Folds the tail into one slice named "…": of eight rows the first five stay and the last
    // three are summed, which makes six. The sum has to be taken before resize drops those slices.
    if (slices.size() > kMaxSlices) {
        PieSlice rest{QStringLiteral("…"), 0, {}};
        for (qsizetype i = kMaxSlices - 1; i < slices.size(); ++i)
            rest.value += slices[i].value;
        slices.resize(kMaxSlices - 1);
        slices.append(rest);
    }
    PieChartData pie;
    // Colours and total come after the folding, so the "…" slice gets a colour of its own place
    // and counts in the total.
    for (int i = 0; i < slices.size(); ++i) {
        slices[i].color = colors[i % colors.size()];
        pie.total += slices[i].value;
    }
    pie.slices = slices;
    return pie;
}

QString sliceLegend(const PieSlice &slice, double total)
{
    QString text = slice.name + QStringLiteral(" · ") + fmtNum(Json(slice.value));
    // Also guards the division. A value of 1250 in a total of 5000 ends in "(25%)".
    if (total > 0)
        text += QStringLiteral(" (") + QString::number(slice.value / total * 100, 'f', 0) + QStringLiteral("%)");
    return text;
}

// Only the rows that are shown are indexed and judged, so a text beyond the 200th row does not
// change a column's alignment flag.
TableData tableData(const QList<Json> &rows)
{
    TableData table;
    table.keys = columnsOf(rows);
    const QList<Json> shown = rows.mid(0, kMaxTableRows);
    // Converted once here, so that the lookups in each row need no further string conversion.
    std::vector<std::string> keys;
    keys.reserve(std::size_t(table.keys.size()));
    for (const QString &key : std::as_const(table.keys))
        keys.push_back(key.toStdString());
    std::vector<json::KeyIndex> indexed;
    indexed.reserve(std::size_t(shown.size()));
    for (const Json &row : shown)
        indexed.emplace_back(row);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        table.headers.append(prettyKey(table.keys[qsizetype(k)]));
        // Nulls pass, so unlike in chartColumns a column of nothing but nulls counts as numeric.
        table.numeric.append(std::all_of(indexed.begin(), indexed.end(), [&](const json::KeyIndex &row) {
            const Json &v = cellOf(row, keys[k]);
            return v.is_null() || isNumericVal(v);
        }));
    }
    for (const json::KeyIndex &row : indexed) {
        QStringList cells;
        cells.reserve(qsizetype(keys.size()));
        for (const std::string &key : keys) {
            const Json &v = cellOf(row, key);
            cells.append(isNumericVal(v) ? fmtNum(v) : labelText(v));
        }
        table.cells.append(cells);
    }
    return table;
}

// The first numeric entry becomes the metric, or the first entry when none is numeric. {region:
// "EU", sold_total: 1500} gives the value "1,500", the caption "sold total" and the other entry
// "region: EU". A row that is empty or no object gives empty texts.
MetricData metricData(const Json &row)
{
    MetricData metric;
    if (!row.is_object() || row.empty())
        return metric;
    auto main = row.begin();
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (isNumericVal(*it)) {
            main = it;
            break;
        }
    }
    metric.value = fmtNum(*main);
    metric.caption = prettyKey(QString::fromStdString(main.key()));
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it != main)
            metric.others.append(prettyKey(QString::fromStdString(it.key())) + QStringLiteral(": ") + fmtNum(*it));
    }
    return metric;
}

} // namespace reports_screen
