// The cards of a report run: number texts, the columns, series, slices and axis
// labels charts draw, the table's cells, and which content each block shows.
#include "json_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/reports/report_block_data.h"
#include "screens/reports/report_blocks.h"
#include "widgets/charts/chart_views.h"
#include "theme.h"

#include <QLabel>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using namespace reports_screen;

namespace {

// Splits the text of a JSON array into the list of rows that the chart and table functions take.
// "[]" gives an empty list, which the case without rows uses.
QList<Json> rowsOf(const QByteArray &text)
{
    QList<Json> rows;
    for (const Json &row : test::j(text))
        rows.append(row);
    return rows;
}

// `count` rows {"name": "r<i>", "value": i + 1}.
QList<Json> numbered(int count)
{
    QList<Json> rows;
    for (int i = 0; i < count; ++i) {
        Json row = Json::object();
        row["name"] = "r" + std::to_string(i);
        // The values start at 1, so `count` rows add up to count * (count + 1) / 2. The pie test
        // relies on this: seven rows make 28.
        row["value"] = i + 1;
        rows.append(row);
    }
    return rows;
}

} // namespace

// Most tests here call the plain functions that turn rows into chart, table or metric data. The
// later ones build the widgets and look for their parts by object name, so renaming such an object
// breaks them. Language and theme are set once for the whole class, and a test that changes either
// must put it back.
class TestReportsBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The object has to exist before the next line, which reaches it through instance(). The
        // test object is its parent and deletes it.
        new L10n(this);
        // The texts compared literally, such as "No data", are the English ones.
        L10n::instance()->setLanguage(u"en"_s);
        T::applyNamed(u"light"_s);
    }

    void numberTexts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        // Whole numbers are grouped in thousands and get no decimals, others get exactly two:
        // 1234.5 becomes 1,234.50.
        QTest::newRow("integer") << "1234567"_ba << u"1,234,567"_s;
        QTest::newRow("one decimal") << "1234.5"_ba << u"1,234.50"_s;
        // A text that reads as a number is formatted like one, rounding included: 1234.567 gives
        // 1,234.57.
        QTest::newRow("numeric text") << "\"1234.567\""_ba << u"1,234.57"_s;
        QTest::newRow("negative") << "-1500"_ba << u"-1,500"_s;
        QTest::newRow("below one") << "0.5"_ba << u"0.50"_s;
        // What counts is the value and not how it was written, so a float without a fraction shows
        // no decimals.
        QTest::newRow("whole float") << "2000000.0"_ba << u"2,000,000"_s;
        QTest::newRow("null") << "null"_ba << u"—"_s;
        QTest::newRow("text") << "\"abc\""_ba << u"abc"_s;
        QTest::newRow("infinite text stays text") << "\"Infinity\""_ba << u"Infinity"_s;
        QTest::newRow("boolean") << "true"_ba << u"true"_s;
    }

    void numberTexts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(fmtNum(test::j(value)), text);
    }

    void numericValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("numeric");
        // What a chart draws for the value. Anything not numeric is drawn as 0 and leaves no gap,
        // so isNumericVal() is needed to tell a real 0 from a filler.
        QTest::addColumn<double>("drawn");
        QTest::newRow("number") << "12.5"_ba << true << 12.5;
        // Spaces around the number and an exponent are accepted: " -3e2 " is -300.
        QTest::newRow("numeric text") << "\" -3e2 \""_ba << true << -300.0;
        // Only finite numbers count. An infinite or NaN value would spoil the scale and the sums
        // of a chart.
        QTest::newRow("infinite text") << "\"Infinity\""_ba << false << 0.0;
        QTest::newRow("not a number text") << "\"NaN\""_ba << false << 0.0;
        QTest::newRow("word") << "\"ten\""_ba << false << 0.0;
        QTest::newRow("null") << "null"_ba << false << 0.0;
        QTest::newRow("list") << "[1]"_ba << false << 0.0;
    }

    void numericValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, numeric);
        QFETCH(double, drawn);
        QCOMPARE(isNumericVal(test::j(value)), numeric);
        QCOMPARE(chartValue(test::j(value)), drawn);
    }

    void axisNumbers_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        // Below a thousand whole numbers stay as they are and fractions get one decimal. With a
        // suffix the decimal always stays, as in 2.0M.
        QTest::newRow("hundreds") << 999.0 << u"999"_s;
        QTest::newRow("thousands") << 1500.0 << u"1.5K"_s;
        QTest::newRow("millions") << 2e6 << u"2.0M"_s;
        QTest::newRow("billions") << 3e9 << u"3.0B"_s;
        // The suffix is chosen by the size without the sign, so -2500 becomes -2.5K.
        QTest::newRow("negative") << -2500.0 << u"-2.5K"_s;
        QTest::newRow("fraction") << 12.34 << u"12.3"_s;
        // The suffix is chosen before rounding. 999.96 is below 1000 and gets no K, then one
        // decimal rounds it up to 1000.0.
        QTest::newRow("rounds up below a thousand") << 999.96 << u"1000.0"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
    }

    void axisNumbers()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(compactNum(x), text);
    }

    // The label is the first column that is not numeric throughout, or simply the first column
    // when all are numeric. The other numeric columns become the values, and further text columns
    // are left out.
    void chartColumnsChosen_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("text only") << R"([{"a": "x", "b": "y"}])"_ba << u"a"_s << QStringList();
        // The only column is used up as the label, which leaves no values and therefore nothing to
        // draw.
        QTest::newRow("one numeric column names the categories")
            << R"([{"n": 1}, {"n": 2}])"_ba << u"n"_s << QStringList();
        QTest::newRow("year and amount") << R"([{"year": 2024, "amount": 10}, {"year": 2025, "amount": "12.5"}])"_ba
                                         << u"year"_s << QStringList{u"amount"_s};
        // The label need not come first. One null among numbers does not disqualify "cost", which
        // remains a value column.
        QTest::newRow("label after the values")
            << R"([{"revenue": 5, "city": "Gyumri", "cost": null}, {"revenue": 7, "city": "Yerevan", "cost": 2}])"_ba
            << u"city"_s << QStringList{u"revenue"_s, u"cost"_s};
        // A column with nothing but nulls has no number to show for itself, so it counts as not
        // numeric. It comes before "name" and therefore wins.
        QTest::newRow("a null column is a label candidate")
            << R"([{"empty": null, "name": "A", "v": 1}])"_ba << u"empty"_s << QStringList{u"v"_s};
        QTest::newRow("text in one row makes a label")
            << R"([{"v": 1, "w": 3}, {"v": "many", "w": 4}])"_ba << u"v"_s << QStringList{u"w"_s};
        QTest::newRow("an infinite text is text") << R"([{"x": "Infinity", "y": 2}])"_ba << u"x"_s
                                                   << QStringList{u"y"_s};
        QTest::newRow("no rows") << "[]"_ba << QString() << QStringList();
    }

    void chartColumnsChosen()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, label);
        QFETCH(QStringList, values);
        const auto [shownLabel, shownValues] = chartColumns(rowsOf(rows));
        QCOMPARE(shownLabel, label);
        QCOMPARE(shownValues, values);
    }

    void seriesOfACharts()
    {
        // "day" is the first column that is not numeric and labels the rows, which leaves "c", "d"
        // and "e" as the three series, in the order of the columns.
        const std::optional<SeriesChart> chart = seriesChart(rowsOf(
            R"([{"day": "Mon", "a_b": 1, "c": "2", "d": null, "e": 9}, {"day": null, "a_b": "x1", "c": 3, "d": 4, "e": 1}])"_ba));
        QVERIFY(chart);
        QCOMPARE(chart->labels, (QStringList{u"Mon"_s, u"—"_s}));
        QCOMPARE(chart->series.size(), 3);   // "e" is not drawn
        // "day" labels the rows; "a_b" holds a text in row 2, so it is no series.
        QCOMPARE(chart->series[0].name, u"c"_s);
        QCOMPARE(chart->series[0].values, (QList<double>{2, 3}));
        // The null of the first row is drawn as 0.
        QCOMPARE(chart->series[1].values, (QList<double>{0, 4}));
        // Colours go by the position of the series, not of its column: "e" is the fifth column but
        // takes the third colour.
        QCOMPARE(chart->series[2].color, chartPalette()[2]);
        // The row comes first and the series second: row 1 of series 0 is the 3 of "c", under the
        // dash that stands for the missing day.
        QCOMPARE(pointTip(*chart, 1, 0), u"—\nc: 3"_s);
        // A position beyond the rows is moved to the nearest one: 7.4 to the last row, -2 in the
        // next check to the first. The row's label is repeated for each series.
        QCOMPARE(lineTip(*chart, 7.4), u"—\nc: 3\n—\nd: 4\n—\ne: 1"_s);
        QCOMPARE(lineTip(*chart, -2), u"Mon\nc: 2\nMon\nd: 0\nMon\ne: 9"_s);
        QVERIFY(!seriesChart(rowsOf(R"([{"only": 1}])"_ba)));
    }

    void bottomLabels_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("labelled");
        // Twenty rows give an interval of 3, so each row whose index is a multiple of 3 is
        // labelled.
        QTest::newRow("twenty rows") << 20 << QList<int>{0, 3, 6, 9, 12, 15, 18};
        QTest::newRow("eight rows") << 8 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("nine rows") << 9 << QList<int>{0, 2, 4, 6, 8};
        QTest::newRow("one row") << 1 << QList<int>{0};
    }

    void bottomLabels()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, labelled);
        const std::optional<SeriesChart> chart = seriesChart(numbered(rows));
        QVERIFY(chart);
        QList<int> shown;
        // The walk starts before the first row and ends after the last, so a label given outside
        // the rows would show up in the list. Half positions are left out of the list whatever
        // axisLabel() returns for them. Steps of 0.5 are exact in a double, so the comparison with
        // the rounded value is reliable.
        for (double v = -1; v <= rows + 1; v += 0.5) {
            if (axisLabel(chart->labels, v, chart->labelInterval) && v == std::round(v))
                shown.append(int(v));
        }
        QCOMPARE(shown, labelled);
        // This position rounds to an index one past the last row, which must give no label and no
        // access beyond the list.
        QVERIFY(!axisLabel(chart->labels, 0.4 + rows, chart->labelInterval));
    }

    void labelIntervalBounds()
    {
        // The interval is the number of rows divided by 8, rounded up, and kept between 1 and
        // 1000: 16 rows give 2, 17 give 3, and 9000 would give 1125 but stop at 1000.
        QCOMPARE(labelInterval(0), 1);
        QCOMPARE(labelInterval(16), 2);
        QCOMPARE(labelInterval(17), 3);
        QCOMPARE(labelInterval(8000), 1000);
        QCOMPARE(labelInterval(9000), 1000);
    }

    void longLabelsCut_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nine characters") << u"123456789"_s << u"123456789"_s;
        // From ten characters on, the first eight are kept and an ellipsis is added, so a cut
        // label is again nine characters long.
        QTest::newRow("ten characters") << u"1234567890"_s << u"12345678…"_s;
        QTest::newRow("nineteen characters") << u"Walnut wardrobe XL2"_s << u"Walnut w…"_s;
    }

    void longLabelsCut()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        // Row 0 with an interval of 1 is certain to be labelled, so only the cutting is tested.
        QCOMPARE(axisLabel({label}, 0, 1), std::optional<QString>(shown));
    }

    void pieSlices()
    {
        // A pie has at most six slices. With seven rows the first five stay and the rest are added
        // up under "…": 6 + 7 = 13.
        const std::optional<PieChartData> pie = pieChart(numbered(7));
        QVERIFY(pie);
        QStringList names;
        for (const PieSlice &s : pie->slices)
            names.append(s.name);
        QCOMPARE(names, (QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"…"_s}));
        QCOMPARE(pie->slices.back().value, 6.0 + 7.0);
        QCOMPARE(pie->total, 28.0);
        QCOMPARE(pie->slices[5].color, chartPalette()[5]);
        // Percentages are rounded to whole numbers: 1 of 28 is 3.6 and shows as 4, 13 of 28 is
        // 46.4 and shows as 46.
        QCOMPARE(sliceLegend(pie->slices[0], pie->total), u"r0 · 1 (4%)"_s);
        QCOMPARE(sliceLegend(pie->slices[5], pie->total), u"… · 13 (46%)"_s);
        // Six rows still fit, so nothing is merged.
        QCOMPARE(pieChart(numbered(6))->slices.size(), 6);
    }

    void zeroPie()
    {
        // Nothing here is above zero, so there are no real shares to divide the circle by. Each
        // slice gets the same tiny share, and the legend names the value without a percentage.
        const std::optional<PieChartData> pie = pieChart(rowsOf(R"([{"s": "a", "n": 0}, {"s": "b", "n": "0"}, {"s": "c", "n": -2}])"_ba));
        QVERIFY(pie);
        for (const PieSlice &slice : pie->slices)
            QCOMPARE(slice.drawnShare(), 0.001);
        QCOMPARE(sliceLegend(pie->slices[0], pie->total), u"a · 0"_s);
        QCOMPARE(sliceLegend(pie->slices[2], pie->total), u"c · -2"_s);
    }

    void tableCells()
    {
        // The table stops at 200 rows, however many there are.
        QList<Json> rows = numbered(250);
        // Only the first row gets this key. The others lack it and still show a dash, so a missing
        // key and a null look the same.
        rows[0]["note"] = nullptr;
        // One number among texts does not make the column numeric.
        rows[1]["name"] = 5;
        const TableData table = tableData(rows);
        QCOMPARE(table.cells.size(), 200);
        // The columns keep the order in which the keys were set. Sorted by name, "note" would come
        // before "value".
        QCOMPARE(table.headers, (QStringList{u"name"_s, u"value"_s, u"note"_s}));
        // "note" is null in every row: numeric, shown as dashes; "name" holds texts.
        QCOMPARE(table.numeric, (QList<bool>{false, true, true}));
        QCOMPARE(table.cells[0], (QStringList{u"r0"_s, u"1"_s, u"—"_s}));
        QCOMPARE(table.cells[1], (QStringList{u"5"_s, u"2"_s, u"—"_s}));
        QCOMPARE(tableData(rowsOf(R"([{"big_sum": 1234567.891}])"_ba)).cells[0], QStringList{u"1,234,567.89"_s});
        // Underscores in a column name become spaces in its header.
        QCOMPARE(tableData(rowsOf(R"([{"big_sum": 1}])"_ba)).headers, QStringList{u"big sum"_s});
    }

    void metricEntries()
    {
        // The first numeric entry becomes the large value, even though "city" stands before it.
        // The remaining entries follow in their own order, each with its name.
        const MetricData metric = metricData(test::j(R"({"city": "Yerevan", "total_sum": 1500, "avg_value": 12.5})"));
        QCOMPARE(metric.value, u"1,500"_s);
        QCOMPARE(metric.caption, u"total sum"_s);
        QCOMPARE(metric.others, (QStringList{u"city: Yerevan"_s, u"avg value: 12.50"_s}));
        // Without any number a text entry is shown as the value.
        QCOMPARE(metricData(test::j(R"({"who": "Ann"})")).value, u"Ann"_s);
    }

    void contentByKind_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("content");
        // One text and one numeric column, which is enough for each kind, so in the rows that use
        // it the content depends on the kind and the error alone.
        const QByteArray numbers = R"("data": [{"m": "Jan", "v": 3}, {"m": "Feb", "v": 5}])";
        QTest::newRow("error wins over rows") << R"({"error": "boom", "object_type": "bar_chart", )" + numbers + "}"
                                              << u"blockError"_s;
        QTest::newRow("no data key") << R"({"object_type": "metric_card"})"_ba << u"blockNoData"_s;
        QTest::newRow("empty data") << R"({"object_type": "pie_chart", "data": []})"_ba << u"blockNoData"_s;
        QTest::newRow("data is no list") << R"({"object_type": "list", "data": {"a": 1}})"_ba << u"blockNoData"_s;
        // Entries that are no objects are dropped first, and what is left is treated like an empty
        // list.
        QTest::newRow("only non-objects") << R"({"data": [1, "x", null]})"_ba << u"blockNoData"_s;
        QTest::newRow("no kind") << "{" + numbers + "}" << u"blockTable"_s;
        QTest::newRow("unknown kind") << R"({"object_type": "gauge", )" + numbers + "}" << u"blockTable"_s;
        QTest::newRow("metric") << R"({"object_type": "metric_card", )" + numbers + "}" << u"blockMetric"_s;
        QTest::newRow("bars") << R"({"object_type": "bar_chart", )" + numbers + "}" << u"blockSeriesChart"_s;
        QTest::newRow("area") << R"({"object_type": "area_chart", )" + numbers + "}" << u"blockSeriesChart"_s;
        QTest::newRow("donut") << R"({"object_type": "donut_chart", )" + numbers + "}" << u"blockPieChart"_s;
        // A chart kind whose rows leave no value column falls back to the table, so the data can
        // still be read.
        QTest::newRow("bars of text only") << R"({"object_type": "bar_chart", "data": [{"a": "x"}]})"_ba
                                           << u"blockTable"_s;
        QTest::newRow("pie of one numeric column") << R"({"object_type": "pie_chart", "data": [{"n": 1}]})"_ba
                                                   << u"blockTable"_s;
    }

    void contentByKind()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, content);
        ReportBlockView view(ReportBlock::fromJson(test::j(block)));
        // All six names are looked for and the result must be exactly one. A view that built two
        // contents at once would fail as well as one with the wrong content.
        const QStringList kinds{u"blockError"_s, u"blockNoData"_s, u"blockTable"_s, u"blockMetric"_s,
                                u"blockSeriesChart"_s, u"blockPieChart"_s};
        QStringList found;
        for (const QString &kind : kinds) {
            if (view.findChild<QWidget *>(kind))
                found.append(kind);
        }
        QCOMPARE(found, QStringList{content});
    }

    void cardTexts()
    {
        // The label holds a tag to prove that it is shown as typed. Labels come from the reply,
        // and a QLabel left to detect the format itself could render them as rich text.
        ReportBlockView failed(
            ReportBlock::fromJson(test::j(R"({"label": "Sales <b>", "error": "Timed out", "data": [{"a": 1}]})")));
        QCOMPARE(failed.findChild<QLabel *>(u"blockLabel"_s)->text(), u"Sales <b>"_s);
        QCOMPARE(failed.findChild<QLabel *>(u"blockLabel"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(failed.findChild<QLabel *>(u"blockError"_s)->text(), i18n::tr("a2.runError") + u": Timed out"_s);
        ReportBlockView empty(ReportBlock::fromJson(test::j(R"({"label": "x"})")));
        QCOMPARE(empty.findChild<QLabel *>(u"blockNoData"_s)->text(), u"No data"_s);

        ReportBlockView table(
            ReportBlock::fromJson(test::j(R"({"data": [{"n": 1, "t": "a"}, {"n": 2500, "t": null}]})")));
        auto *cells = table.findChild<QTableWidget *>(u"blockTable"_s);
        QCOMPARE(cells->rowCount(), 2);
        QCOMPARE(cells->item(1, 0)->text(), u"2,500"_s);
        QCOMPARE(cells->item(1, 1)->text(), u"—"_s);
        // Alignment follows the column and not the cell: the null in the text column is
        // left-aligned like its neighbours. The flags are tested with & because an alignment can
        // carry a vertical part too.
        QVERIFY(cells->item(1, 0)->textAlignment() & Qt::AlignRight);
        QVERIFY(cells->item(1, 1)->textAlignment() & Qt::AlignLeft);
    }

    void blockList()
    {
        // The function returns a plain pointer to a widget without a parent, so the caller has to
        // own it.
        std::unique_ptr<QWidget> none(buildReportBlocks({}));
        // For an empty list the returned widget is the label itself, not a container around one.
        auto *text = qobject_cast<QLabel *>(none.get());
        QVERIFY(text);
        QCOMPARE(text->objectName(), u"reportNoBlocks"_s);
        // If tr() handed back the bare key, the comparison below would still pass with the key on
        // both sides. This check rules that out.
        QVERIFY(text->text() != u"a2.noBlocks"_s);
        QCOMPARE(text->text(), i18n::tr("a2.noBlocks"));

        const QList<ReportBlock> blocks = ReportRun::fromJson(test::j(R"({"blocks": [{"label": "A"}, {"label": "B"}]})")).blocks;
        std::unique_ptr<QWidget> two(buildReportBlocks(blocks));
        QStringList labels;
        for (ReportBlockView *view : two->findChildren<ReportBlockView *>())
            labels.append(view->accessibleName());
        QCOMPARE(labels, (QStringList{u"A"_s, u"B"_s}));
    }

    void darkPalette()
    {
        const QList<QColor> light = chartPalette();
        T::applyNamed(u"dark"_s);
        QVERIFY(T::isDark);
        const QList<QColor> dark = chartPalette();
        // The light theme comes back before the first comparison. A failed QCOMPARE returns at
        // once and would otherwise leave the dark theme to the tests that follow.
        T::applyNamed(u"light"_s);
        QList<int> changed;
        for (int i = 0; i < 6; ++i) {
            if (light[i] != dark[i])
                changed.append(i);
        }
        // Only these three of the six colours differ between the themes; the others must stay the
        // same in both.
        QCOMPARE(changed, (QList<int>{1, 2, 4}));
        QCOMPARE(light[1], QColor::fromRgb(0xF59E0B));
        QCOMPARE(dark[1], QColor::fromRgb(0xD97706));
    }

    void axisValues_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QList<double>>("ticks");
        // The ticks lie on round steps and go on until they cover the upper end: steps of 2
        // million reach 6 million for 5.02 million.
        QTest::newRow("positive") << 0.0 << 5020000.0 << QList<double>{0, 2e6, 4e6, 6e6};
        // The lower end is widened in the same way, so -30 to 70 in steps of 25 runs from -50 to
        // 75, and 0 is among the ticks.
        QTest::newRow("from below zero") << -30.0 << 70.0 << QList<double>{-50, -25, 0, 25, 50, 75};
        // A range without any width is stretched to 0 to 1, as no step could be derived from it.
        QTest::newRow("all zero") << 0.0 << 0.0 << QList<double>{0, 0.25, 0.5, 0.75, 1};
        // The difference of the two ends, 2e308, overflows to infinity, so no step can be computed
        // and the ends themselves are the ticks.
        QTest::newRow("beyond the range of doubles") << -1e308 << 1e308 << QList<double>{-1e308, 1e308};
    }

    void axisValues()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(QList<double>, ticks);
        QCOMPARE(axisTicks(lo, hi), ticks);
    }

    void barTooltips()
    {
        const std::optional<SeriesChart> chart =
            seriesChart(rowsOf(R"([{"m": "Jan", "a": 10, "b": 4}, {"m": "Feb", "a": 20, "b": 8}])"_ba));
        SeriesChartView view(*chart, SeriesChartView::Kind::bars);
        view.resize(444, 220);
        // Plot from x 44 to 436: groups of 196 px centred at 142 and 338; two bars of 8 px, 2 apart.
        QCOMPARE(view.tipAt(QPoint(142 - 5, 100)), u"Jan\na: 10"_s);
        // Right of the centre 338 the second bar covers 339 to 347, after half of the gap, so 343
        // is its middle.
        QCOMPARE(view.tipAt(QPoint(338 + 5, 100)), u"Feb\nb: 8"_s);
        // 240 is the border between the two groups, 44 + 196, where there is no bar and hence no
        // tip.
        QCOMPARE(view.tipAt(QPoint(240, 100)), QString());
        SeriesChartView lines(*chart, SeriesChartView::Kind::lines);
        lines.resize(444, 220);
        // A line chart needs no exact hit: the tip is for the row nearest to the pointer and lists
        // all its series.
        QCOMPARE(lines.tipAt(QPoint(400, 100)), u"Feb\na: 20\nFeb\nb: 8"_s);
    }
};

KELO_TEST_MAIN(TestReportsBlocks)
#include "test_reports_blocks.moc"
