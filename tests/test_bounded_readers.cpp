// Readers of the newer areas on the inputs that once froze or crashed the
// client, at sizes small enough to check the result (bench_readers times them
// at their worst): a call's analysis nesting without end, a reply of
// unclosed cells, a change batch, marketplace pictures, a report row, a
// condition's field keys and contacts files of very wide rows, each read in
// full and in order, or refused with a reason.
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "imports/contacts_csv_reader.h"
#include "areas/calls/call_area.h"
#include "models/call.h"
#include "screens/automations/condition_info.h"
#include "screens/calls/call_detail_sheet.h"
#include "screens/reports/report_block_data.h"
#include "services/olzar_import.h"
#include "utils/detached.h"
#include "utils/json_metatype.h"
#include "widgets/ai_chat/change_batch.h"
#include "widgets/ai_chat/reply_markup.h"

#include <QLabel>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// `depth` objects, each the only member of the one around it.
std::string nested(int depth)
{
    std::string text;
    text.reserve(std::size_t(depth) * 6 + 1);
    for (int i = 0; i < depth; ++i)
        text += "{\"a\":";
    text += '1';
    text.append(std::size_t(depth), '}');
    return text;
}

Json detailWithText(const std::string &analysis)
{
    Json detail = Json::object();
    detail["ai_analysis"] = analysis;
    return detail;
}

QString key(int i) { return u"k"_s + QString::number(i); }

// An object of `count` keys, "k0" to "k<count - 1>", each its own number.
std::string manyKeys(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + '}';
}

} // namespace

class TestBoundedReaders : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { endClient(); }

    // ---- A call's analysis ---------------------------------------------------------------

    void callAnalysis_data()
    {
        QTest::addColumn<Json>("detail");
        QTest::addColumn<QString>("analysis");
        QTest::newRow("object") << test::j(R"({"ai_analysis": {"sentiment": "positive"}})") << u"{\"sentiment\":\"positive\"}"_s;
        QTest::newRow("text of an object") << detailWithText(R"( {"sentiment": "neutral"} )")
                                           << u"{\"sentiment\":\"neutral\"}"_s;
        QTest::newRow("text nesting within the limit") << detailWithText(nested(json::kMaxDepth - 1))
                                                       << QString::fromStdString(nested(json::kMaxDepth - 1));
        QTest::newRow("text nesting past the limit") << detailWithText(nested(json::kMaxDepth + 1)) << u"{}"_s;
        QTest::newRow("text nesting 100,000 deep") << detailWithText(nested(100000)) << u"{}"_s;
        QTest::newRow("text of 5,000 keys") << detailWithText(manyKeys(5000)) << QString::fromStdString(manyKeys(5000));
        QTest::newRow("text of a list") << detailWithText("[1, 2]") << u"{}"_s;
        QTest::newRow("plain text") << detailWithText("Caller wants a quote") << u"{}"_s;
        QTest::newRow("number") << test::j(R"({"ai_analysis": 7})") << u"{}"_s;
    }
    void callAnalysis()
    {
        QFETCH(Json, detail);
        QFETCH(QString, analysis);
        QCOMPARE(test::dumped(models::callAnalysis(detail)), analysis);
    }

    // The sheet opens on an analysis of any depth; what it cannot read it shows as text.
    void callSheetOpensOnAnyDepth()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s));
        QVERIFY(showWindow(QSize(1200, 900)));
        CallArea call(CallItem::fromJson(test::j(R"({"id": 5})")), CallDetail::fromJson(detailWithText(nested(100000))));
        utils::detached(call_detail::open(window.get(), &call), "deep analysis");
        QTRY_VERIFY(inRoute(u"callDetailSheet"_s));
        QVERIFY(!inRoute<QLabel>(u"callAi_calls.aiSentiment"_s));
    }

    // ---- The assistant's replies -----------------------------------------------------------

    // Unclosed cells stay out of the grid, however many; a reply past the
    // characters read ends in "…"; a grid keeps the rows that fit its cells.
    void replyLimits()
    {
        const QString unclosed = u"<table><tr>"_s + u"<td>x"_s.repeated(10000) + u"</tr></table>"_s;
        QList<ai_chat::ReplyBlock> blocks = ai_chat::parseReply(unclosed);
        QCOMPARE(blocks.size(), 1);
        QVERIFY(blocks[0].table.rows.isEmpty());

        const QString longText = u"a"_s.repeated(ai_chat::kMaxReplyChars + 10);
        blocks = ai_chat::parseReply(longText);
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks[0].runs.value(0).text.size(), ai_chat::kMaxReplyChars);
        QCOMPARE(blocks[1].runs.value(0).text, u"…"_s);

        // Rows of 3 cells: 333 fit in the cells of a reply.
        const QString wide = u"<table>"_s + u"<tr><td>a</td><td>b</td><td>c</td></tr>"_s.repeated(400) + u"</table>"_s;
        blocks = ai_chat::parseReply(wide);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0].table.rows.size(), ai_chat::kMaxReplyCells / 3);
        // And a second grid gets only what the first left.
        blocks = ai_chat::parseReply(u"<table><tr><td>1</td><td>2</td></tr></table>"_s + wide);
        QCOMPARE(blocks[1].table.rows.size(), (ai_chat::kMaxReplyCells - 2) / 3);

        blocks = ai_chat::parseReply(u"<table><tr><td>t</td></tr></table>"_s.repeated(500));
        QCOMPARE(blocks.size(), ai_chat::kMaxReplyBlocks);
        QCOMPARE(blocks.last().runs.value(0).text, u"…"_s);
    }

    // ---- A change batch ----------------------------------------------------------------

    // Items of repeated numbers: each number once, where it first came, with
    // the parameters of its last item.
    void changeBatchOverrides()
    {
        Json items = Json::array();
        for (int i = 0; i < 1000; ++i) {
            Json item = Json::object();
            item["index"] = i % 400;
            item["params"] = Json::object();
            item["params"]["v"] = i;
            items.push_back(item);
        }
        const Json overrides = ai_chat::paramsOverrides(items);
        QCOMPARE(overrides.size(), std::size_t(400));
        int k = 0;
        for (auto it = overrides.begin(); it != overrides.end(); ++it, ++k) {
            QCOMPARE(it.key(), std::to_string(k));
            QCOMPARE(it.value()["v"].get<int>(), k < 200 ? 800 + k : 400 + k);
        }
    }

    // ---- A marketplace listing ------------------------------------------------------------

    void listingPictures()
    {
        Json map = test::j(R"({"ready": true, "title": "Flat"})");
        Json images = Json::array();
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 3000; ++i)
                images.push_back("https://i.example/" + std::to_string(i) + ".jpg");
            images.push_back("data:image/png;base64,AAAA");
        }
        map["images"] = images;
        const std::optional<OnlineListing> listing = OlzarImport::listingFromMap(map);
        QVERIFY(listing);
        QCOMPARE(listing->images.size(), 3000);
        QCOMPARE(listing->images.first(), u"https://i.example/0.jpg"_s);
        QCOMPARE(listing->images.last(), u"https://i.example/2999.jpg"_s);
    }

    void listingScriptResultCap()
    {
        const std::string filler(std::size_t(OlzarImport::kMaxScriptResultBytes), ' ');
        const std::string fits = R"({"ready": false})" + filler.substr(16);
        QVERIFY(OlzarImport::decodeScriptResult(Json(fits)));
        QVERIFY(!OlzarImport::decodeScriptResult(Json(fits + " ")));
        // The cap holds for the text inside a text too.
        QVERIFY(!OlzarImport::decodeScriptResult(Json(Json(fits + " ").dump())));
    }

    // ---- A report block ----------------------------------------------------------------

    // One row of many columns, and a second row with fewer and others: every
    // column in the first row's order, each cell under its own column.
    void reportOfAWideRow()
    {
        constexpr int kColumns = 3000;
        Json first = Json::object();
        first["name"] = "total";
        for (int i = 0; i < kColumns; ++i)
            first[key(i).toStdString()] = i;
        Json second = Json::object();
        second["other"] = "x";
        second[key(kColumns - 1).toStdString()] = "n/a";
        second[key(0).toStdString()] = 5;
        const QList<Json> rows{first, second};

        const reports_screen::TableData table = reports_screen::tableData(rows);
        QCOMPARE(table.keys.size(), kColumns + 1);
        QCOMPARE(table.keys.last(), key(kColumns - 1));
        QCOMPARE(table.cells[0][1], u"0"_s);
        QCOMPARE(table.cells[0][kColumns], u"2,999"_s);
        QCOMPARE(table.cells[1][0], u"—"_s);
        QCOMPARE(table.cells[1][1], u"5"_s);
        QCOMPARE(table.cells[1][2], u"—"_s);
        QCOMPARE(table.cells[1][kColumns], u"n/a"_s);
        QCOMPARE(table.numeric.count(true), kColumns - 1);
        QVERIFY(!table.numeric[0] && !table.numeric[kColumns]);

        const auto [label, values] = reports_screen::chartColumns(rows);
        QCOMPARE(label, u"name"_s);
        QCOMPARE(values.size(), kColumns - 1);
        QCOMPARE(values.first(), key(0));
        QVERIFY(!values.contains(key(kColumns - 1)));
        const std::optional<reports_screen::SeriesChart> chart =
            reports_screen::seriesChart(rows, reports_screen::chartPalette(false));
        QVERIFY(chart);
        QCOMPARE(chart->labels, (QStringList{u"total"_s, u"—"_s}));
        QCOMPARE(chart->series.size(), reports_screen::kMaxSeries);
        QCOMPARE(chart->series[0].values, (QList<double>{0, 5}));
        QCOMPARE(chart->series[2].values, (QList<double>{2, 0}));
    }

    // ---- An automation's condition ----------------------------------------------------------

    void conditionFieldKeys()
    {
        QString sql = u"SELECT * FROM contacts WHERE "_s;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 2000; ++i)
                sql += u"json_extract(custom_fields, '$.f"_s + QString::number(i) + u"') = 'x' AND "_s;
        }
        const AutConditionInfo info = automation_screens::describeAutCondition(sql + u"1"_s);
        QCOMPARE(info.customFields.size(), 2000);
        QCOMPARE(info.customFields.first(), u"f0"_s);
        QCOMPARE(info.customFields.last(), u"f1999"_s);
    }

    // ---- A contacts file ----------------------------------------------------------------

    void contactsFileLimits_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("rows");
        const QByteArray header = "first_name,email\n";
        const QByteArray widest(csv_import::kMaxCellsPerRow - 1, ',');
        QTest::newRow("rows of the widest kind") << header + "Ann" + widest + '\n' + "Bob" + widest << 0 << 2;
        QTest::newRow("a header one cell too wide") << widest + ",\nAnn,a@b.am" << int(csv_import::Refusal::rowTooWide) << -1;
        QTest::newRow("a late row one cell too wide")
            << header + "Ann,a@b.am\n" + "Bob" + widest + ",x" << int(csv_import::Refusal::rowTooWide) << -1;
        QTest::newRow("a line of a million separators")
            << QByteArray(1 << 20, ';') << int(csv_import::Refusal::rowTooWide) << -1;
        QTest::newRow("a file past the size limit")
            << header + QByteArray(csv_import::kMaxFileBytes, '\n') << int(csv_import::Refusal::fileTooLarge) << -1;
    }
    void contactsFileLimits()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, refusal);
        QFETCH(int, rows);
        const csv_import::ReadResult result = csv_import::read(file, {});
        QCOMPARE(int(result.refusal), refusal);
        QCOMPARE(result.rows ? int(result.rows->size()) : -1, rows);
        if (refusal == int(csv_import::Refusal::rowTooWide)) {
            const QString text = csv_import::decode(file);
            csv_import::CsvRows reader(text);
            QStringList cells;
            while (reader.next(cells))
                QVERIFY(cells.size() <= csv_import::kMaxCellsPerRow);
            QVERIFY(reader.tooWide());
        }
    }
};

KELO_TEST_MAIN(TestBoundedReaders)
#include "test_bounded_readers.moc"
