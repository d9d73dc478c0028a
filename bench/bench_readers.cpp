// Readers of outside input on hostile sizes. First the JSON parse of a
// 100,000-key object against nlohmann::json (no key order kept) on the same
// text, and the e-mail HTML clean-up of 100,000 unclosed "<style>" tags
// (700 KB). Then every reader of the newer areas at n and 2n of its worst
// input, with the ratio of the two times: a linear reader stays near 2 per
// doubling, a quadratic one near 4. Fuzzing at 64 KB cannot find a quadratic
// reader; this can. A new reader of outside input adds its row here.
#include "api/api_exception.h"
#include "areas/custom_fields/custom_field_definition.h"
#include "areas/custom_forms/custom_form_inputs.h"
#include "areas/custom_forms/custom_form_records.h"
#include "areas/finance/finance_kit.h"
#include "imports/contacts_csv_reader.h"
#include "models/roles.h"
#include "models/custom_field.h"
#include "models/social_account.h"
#include "models/call.h"
#include "models/card_fields.h"
#include "models/company_profile.h"
#include "models/autotranslate.h"
#include "models/change_history.h"
#include "models/company_settings.h"
#include "models/logo_stamp.h"
#include "models/task_settings.h"
#include "models/text_overrides.h"
#include "models/email.h"
#include "models/estimate_lines.h"
#include "models/estimates.h"
#include "models/readers.h"
#include "models/billing.h"
#include "models/finance.h"
#include "models/payroll.h"
#include "models/supplier_import.h"
#include "models/supplier_prices.h"
#include "models/suppliers.h"
#include "models/suppliers_compare.h"
#include "models/communication.h"
#include "models/media.h"
#include "models/page_editor.h"
#include "models/dynamic_website.h"
#include "models/website.h"
#include "screens/automations/condition_info.h"
#include "screens/reports/report_block_data.h"
#include "services/olzar_import.h"
#include "utils/csv_writer.h"
#include "utils/json.h"
#include "widgets/ai_chat/change_batch.h"
#include "widgets/ai_chat/reply_markup.h"
#include "widgets/ai_chat/reply_view.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Two keys give {"k0":0,"k1":1}, and a count of zero gives {}. The comma goes before every member
// but the first. The keys must stay distinct, because main compares the number of keys two parsers
// report for this text.
QByteArray manyKeys(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += '}';
    return QByteArray::fromStdString(text);
}

// Times a single run in whole milliseconds, so work shorter than one millisecond reads as 0. That
// is enough for the large single parses in main; the doubling rows need fractions and use onceMs.
template <typename F>
qint64 elapsedMs(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

// The best of several runs, in milliseconds: runs go on until they took a
// third of a second together (at least three, at most fifty).
double bestMs(const std::function<void()> &work)
{
    work();   // warm the caches and the allocator
    double best = 1e300;
    double total = 0;
    // A 50 ms run is repeated seven times, since six add up to only 300 ms. A 200 ms run stops at
    // the minimum of three, and a 1 ms run goes on to the limit of fifty.
    for (int run = 0; run < 50 && (run < 3 || total < 330); ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = timer.nsecsElapsed() / 1e6;
        best = std::min(best, ms);
        total += ms;
    }
    return best;
}

// Reads the nanosecond clock and returns a fraction of a millisecond, so that doubling can divide
// two short times by each other.
double onceMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// One row: the reader on its input of size n and of size 2n (each built
// before it is timed by `make`, which returns the work). The two runs take
// turns, so a busy machine slows both alike; each keeps its best time.
void doubling(const char *reader, const char *input, int n, const std::function<std::function<void()>(int)> &make)
{
    // Both inputs are built here and stay in memory through all the rounds. Each returned closure
    // must own its input, because the locals of `make` are gone by the time the work runs.
    const std::function<void()> small = make(n);
    const std::function<void()> large = make(2 * n);
    // One untimed run of each size comes first, so that first-use costs such as cold caches do not
    // fall on the smaller input alone.
    small();
    large();
    double once = 1e300;
    double twice = 1e300;
    double total = 0;
    // The total adds both sizes. A pair that takes 100 ms together runs 15 rounds, a pair of 400
    // ms stops at the minimum of five, and very quick work ends at forty.
    for (int round = 0; round < 40 && (round < 5 || total < 1500); ++round) {
        const double a = onceMs(small);
        const double b = onceMs(large);
        once = std::min(once, a);
        twice = std::min(twice, b);
        total += a + b;
    }
    // Times of 10 ms and 21 ms print a ratio of 2.10. The lower bound on the divisor keeps the
    // division defined when the smaller input measures as zero.
    std::printf("%-28s %-40s n=%-8d %9.2f ms  2n %9.2f ms  ratio %.2f\n", reader, input, n, once, twice,
                twice / std::max(once, 1e-6));
    // Pushes each row out as soon as it is ready, so finished rows are not held in the buffer when
    // the output is redirected and a later row is slow or stops the program.
    std::fflush(stdout);
}

// Depth 2 gives {"a":{"a":1}}. Each level adds six characters, five before the value and one
// closing brace, so the text is 6 * depth + 1 long and its braces balance.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "{\"a\":";
    text += '1';
    text.append(std::size_t(depth), '}');
    return text;
}

// Two cells give <tr><td>x<td>x</tr>. With no closing cell tag anywhere, a reader that looks for
// one from every opening tag would walk the rest of the text each time.
QString unclosedCells(int cells) { return QStringLiteral("<tr>") + QStringLiteral("<td>x").repeated(cells) + QStringLiteral("</tr>"); }

// Returns a list of one row with columns + 1 members: "name", then c0, c1 and so on. The members
// go straight into the container beneath the object type, bypassing the object's own insertion, so
// nothing checks for a repeated key. The names must be distinct by construction, as they are here.
QList<Json> oneWideRow(int columns)
{
    Json row = Json::object();
    row["name"] = "total";
    auto &members = row.get_ref<Json::object_t &>();
    for (int i = 0; i < columns; ++i)
        static_cast<Json::object_t::Container &>(members).emplace_back("c" + std::to_string(i), Json(i));
    return {row};
}

// In each row the outer lambda builds the input, untimed, and the lambda it returns holds that
// input by value and is the timed part. Results are dropped, since only the time counts. Where a
// reader has a cap, n is usually half of it, so that 2n does not go past the cap: work that
// stopped growing there would lower the ratio and could hide a quadratic reader.
void doublingRows()
{
    // The widths follow the row format in doubling, so change the two together: "n=%-8d" takes 10
    // columns and "%9.2f ms" takes 12.
    std::printf("\n%-28s %-40s %-10s %12s %15s\n", "reader", "worst input", "", "t(n)", "t(2n)");
    // The analysis is JSON held as text inside a JSON value, so it is still unparsed when the
    // reader gets it. The size here is depth: 80,000 levels at 2n, in a text of about 480 KB.
    doubling("call analysis", "ai_analysis text nesting n deep", 40000, [](int n) {
        Json detail = Json::object();
        detail["ai_analysis"] = nested(n);
        return [detail] { (void)models::callAnalysis(detail); };
    });
    // The same field made wide instead of deep: one flat object with distinct keys, which would
    // show up a key lookup that scans the members.
    doubling("call analysis", "ai_analysis text of n keys", 25000, [](int n) {
        Json detail = Json::object();
        detail["ai_analysis"] = manyKeys(n).toStdString();
        return [detail] { (void)models::callAnalysis(detail); };
    });
    doubling("reply markup (one table)", "a row of n unclosed <td>", 100000, [](int n) {
        const QString html = unclosedCells(n);
        return [html] { (void)ai_chat::parseTable(html); };
    });
    // Each item has an index of its own and a small parameter object, so no two items can be
    // folded into one.
    doubling("change batch", "n items, paramsOverrides", 40000, [](int n) {
        Json items = Json::array();
        for (int i = 0; i < n; ++i) {
            Json item = Json::object();
            item["index"] = i;
            item["params"] = Json::object({{"v", i}});
            items.push_back(item);
        }
        return [items] { (void)ai_chat::paramsOverrides(items); };
    });
    // No address repeats, the worst case for dropping duplicates: a reader that compared each
    // picture with those already kept would find no match and walk the whole kept list every time.
    doubling("marketplace listing", "n distinct pictures", 40000, [](int n) {
        Json map = Json::object({{"ready", true}, {"title", "Flat"}});
        Json images = Json::array();
        for (int i = 0; i < n; ++i)
            images.push_back("https://i.example/" + std::to_string(i) + ".jpg");
        map["images"] = images;
        return [map] { (void)OlzarImport::listingFromMap(map); };
    });
    // The row count stays at one while the width grows, so a reader that finds each column by
    // scanning the row would show a ratio near 4.
    doubling("report block data: table", "one row of n columns", 40000, [](int n) {
        const QList<Json> rows = oneWideRow(n);
        return [rows] { (void)reports_screen::tableData(rows); };
    });
    // The palette is made during the set-up and captured, which leaves its cost out of the time.
    doubling("report block data: chart", "one row of n columns", 40000, [](int n) {
        const QList<Json> rows = oneWideRow(n);
        const QList<QColor> palette = reports_screen::chartPalette(false);
        return [rows, palette] { (void)reports_screen::seriesChart(rows, palette); };
    });
    // Every condition names a key of its own, f0, f1 and so on, so nothing can be merged. The text
    // ends with a dangling AND, which means the last condition is followed by an empty one.
    doubling("condition summary", "n distinct custom-field keys", 40000, [](int n) {
        QString sql = QStringLiteral("SELECT * FROM contacts WHERE ");
        for (int i = 0; i < n; ++i)
            sql += QStringLiteral("json_extract(custom_fields, '$.f") + QString::number(i) + QStringLiteral("') = 'x' AND ");
        return [sql] { (void)automation_screens::describeAutCondition(sql); };
    });
    // Four characters give ":/:/". The two separators alternate, so neither ever forms a run and
    // every position is a possible place to cut.
    doubling("billing usage description", "a tag of n slashes and colons", 500000, [](int n) {
        billing::CreditTransaction row;
        row.type = QStringLiteral("usage");
        for (int i = 0; i < n; ++i)
            row.description += i % 2 ? u'/' : u':';
        return [row] { (void)row.shownDescription(); };
    });
    // Codes alternate, starting with NO_SUCH_CODE at even places. The exception is built once in
    // the set-up, so only turning its body into text is timed.
    doubling("finance refusal text", "a reply of n error codes", 200000, [](int n) {
        Json errors = Json::array();
        for (int i = 0; i < n; ++i)
            errors.push_back(i % 2 ? "INVALID_AMOUNT" : "NO_SUCH_CODE");
        const ApiException failure(QStringLiteral("Refused"), 400, std::nullopt, Json::object({{"errors", errors}}));
        return [failure] { (void)finance::finErrorMessage(failure); };
    });
    // The text is 2n + 1 characters long with its only digit in the middle, so blanks have to be
    // passed over from both ends.
    doubling("finance typed amount", "n blanks around a digit", 500000, [](int n) {
        const QString text = QString(n, u' ') + u'1' + QString(n, u' ');
        return [text] { (void)finance::parseAmount(text); };
    });
    // The start opens like a year and month and then runs on in dashes, so cutting it at dashes
    // yields about n empty pieces. The last argument is a fixed date, which keeps the result
    // independent of the day the benchmark runs.
    doubling("finance next due date", "a start of n dashes", 500000, [](int n) {
        const QString start = QStringLiteral("9999-12") + QString(n, u'-');
        return [start] { (void)finance::nextDueDate(31, start, QDate(2025, 1, 31)); };
    });
    // The six arguments share one string's data, since copying a QString only counts a reference.
    // Passing them adds next to nothing to the time.
    doubling("finance net preview", "six texts of n blanks around a digit", 200000, [](int n) {
        const QString text = QString(n, u' ') + u'7' + QString(n, u' ');
        return [text] { (void)finance::netPreview({text, text, text, text, text, text}); };
    });
    // One object carries the keys of both records, so the same list serves both readers. Amounts
    // come as text in one key and as a number in another.
    doubling("finance tax and salary rows", "n rows of each", 20000, [](int n) {
        Json rows = Json::array();
        for (int i = 0; i < n; ++i)
            rows.push_back(Json::object({{"id", i}, {"tax_type", "vat"}, {"period", "2024-Q3"}, {"amount", "1250.50"},
                                         {"employee_name", "Anna"}, {"gross_amount", 100000}, {"due_date", "2025-01-20"}}));
        // Both readers run on every row within one timed pass, so the ratio covers the two
        // together; a slow row here does not tell which of them is at fault.
        return [rows] {
            for (const Json &row : rows) {
                (void)TaxRecord::fromJson(row);
                (void)SalaryRecord::fromJson(row);
            }
        };
    });
    // Accounts and categories grow together: at 2n there are 40,000 of each. All categories share
    // one name, and balances are text while totals are numbers.
    doubling("finance overview", "n accounts and n categories", 20000, [](int n) {
        Json data = Json::object();
        Json accounts = Json::array();
        Json categories = Json::array();
        for (int i = 0; i < n; ++i) {
            accounts.push_back(Json::object({{"id", i}, {"name", "Cash"}, {"balance", "1250.50"}}));
            categories.push_back(Json::object({{"category", "Rent"}, {"total", 12.5}, {"color", "#EF4444"}}));
        }
        data["accounts"] = accounts;
        data["expense_by_category"] = categories;
        return [data] { (void)FinanceOverview::fromJson(data); };
    });
    // Times two steps in a row, reading the outcome and then wording it. All n errors carry the
    // same code, so grouping by code would end in a single group.
    doubling("finance import outcome", "n row errors", 100000, [](int n) {
        Json data = Json::object({{"inserted", 1}, {"total", n}});
        Json errors = Json::array();
        for (int i = 0; i < n; ++i)
            errors.push_back(Json::object({{"row", i}, {"error", "INVALID_DATE"}}));
        data["errors"] = errors;
        return [data] { (void)finance::importSummary(ImportResult::fromJson(data)); };
    });
    // Up to the cap: at 2n every entry is still read.
    doubling("payroll period report", "n work entries", int(EmployeeReport::kMaxEntries / 2), [](int n) {
        // The figures agree with each other: 2.25 times 12.5 is 28.125, which rounds to the amount
        // of 28.13. The unit price is text and the others are numbers, so both forms are read in
        // every entry.
        Json entries = Json::array();
        for (int i = 0; i < n; ++i)
            entries.push_back(Json::object({{"work_name", "Chair"}, {"quantity", 2.25}, {"unit_price", "12.5"}, {"amount", 28.13}}));
        Json data = Json::object({{"entries", entries}});
        data["salary"] = Json::object({{"gross_amount", 1000}, {"bonus", 200}});
        return [data] { (void)EmployeeReport::fromJson(data); };
    });
    // Both lists grow, so 2n means 200,000 entries in each. The created entries and the skipped
    // ones have different keys, as each list is read into its own kind of record.
    doubling("payroll salary generation", "n created and n skipped", 100000, [](int n) {
        Json created = Json::array();
        Json skipped = Json::array();
        for (int i = 0; i < n; ++i) {
            created.push_back(Json::object({{"name", "A"}, {"net", 100.5}, {"currency", "USD"}}));
            skipped.push_back(Json::object({{"name", "B"}, {"reason", "ZERO_GROSS"}}));
        }
        const Json data = Json::object({{"created", created}, {"skipped", skipped}});
        return [data] { (void)SalaryGeneration::fromJson(data); };
    });
    // Up to the file limit: at 2n the file is still read, not refused.
    doubling("contacts CSV import", "one line of n separators", int(csv_import::kMaxFileBytes / 2), [](int n) {
        // There is no line break in the file, so n separators make a single line of n + 1 empty
        // fields, the widest row a file of this size can hold.
        const QByteArray file(n, ',');
        return [file] { (void)csv_import::read(file, {}); };
    });
    doubling("supplier list", "n objects under data", 100000, [](int n) {
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"id", i}, {"name", "S"}}));
        const Json reply = Json::object({{"data", list}});
        return [reply] { (void)supplier_common::supList(reply); };
    });
    doubling("price comparison", "n offers of n/4 groups, prepared, shown and counted", int(supplier_compare::kMaxOffers / 2),
             [](int n) {
        // Dividing by 4 puts offers 0 to 3 in SKU-0 and 4 to 7 in SKU-1. Suppliers cycle through
        // seven ids and costs run from 100 to 112, so the offers within a group differ in both.
        QList<Json> offers;
        for (int i = 0; i < n; ++i)
            offers.append(Json::object({{"supplier_sku", "SKU-" + std::to_string(i / 4)}, {"unit", "pcs"},
                                        {"supplier_id", i % 7}, {"landed_cost", 100 + i % 13},
                                        {"product_name", "Item " + std::to_string(i / 4)}, {"availability", "available"}}));
        // The three steps feed each other: prepare makes the rows, shown filters and sorts them,
        // and figuresOf counts what is left. They are timed as one, so the ratio is that of the
        // whole chain.
        return [offers] {
            const QList<ComparedOffer> rows = supplier_compare::prepare(offers, QStringLiteral("AMD"));
            (void)supplier_compare::figuresOf(supplier_compare::shown(rows, QString(), true, supplier_compare::Sort::landed));
        };
    });
    // Past the cap of rows a reply is cut: the doubling stays below it.
    doubling("price items", "n items of every alias key", int(supplier_prices::kMaxRows / 2), [](int n) {
        // The price is text and the unit has capitals with blanks around it, so a reader that
        // converts or tidies them has that work to do on every item.
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"id", i}, {"catalog_item_name", "Cable"}, {"price", "12.5"}, {"unit", " KG "},
                                        {"tax_rate", 20}, {"effective_from", "2026-03-14T09:30:00Z"}}));
        const Json reply = Json::object({{"data", list}});
        return [reply] { (void)supplier_prices::readPriceItems(reply); };
    });
    doubling("share links", "n links past their day, read and given their status", int(supplier_prices::kMaxRows / 2), [](int n) {
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"id", i}, {"workflow_status", "Active"}, {"expires_at", "2026-05-09T10:00:00Z"}}));
        const Json reply = Json::object({{"data", list}});
        // The clock is read once per run, before the loop, so all the links of a run are judged
        // against the same moment.
        return [reply] {
            const QDateTime now = QDateTime::currentDateTime();
            for (const ShareLink &link : supplier_prices::readShareLinks(reply))
                (void)supplier_prices::effectiveStatus(link, now);
        };
    });
    // Unlike the two rows above, n is a plain number here and not half of a cap.
    doubling("share history", "n events, the first shown", 100000, [](int n) {
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"event_type", "item_updated"}, {"created_at", "2026-05-01"}}));
        const Json reply = Json::object({{"data", list}});
        return [reply] { (void)supplier_prices::readShareEvents(reply); };
    });
    // The text is a complete date and time whose fraction of a second goes on for n digits, so the
    // length lies entirely in the part a reader is least likely to need.
    doubling("share expiry", "a date followed by n digits", 500000, [](int n) {
        const QString text = QStringLiteral("2026-05-10T10:00:00.") + QString(n, u'1');
        return [text] { (void)supplier_prices::shareExpiry(text); };
    });
    // Past the cap of rows the reference data are cut: the doubling stays below it.
    doubling("estimate reference data", "n contacts, items and prices, read and a line chosen through them",
             int(estimate_lines::kMaxReferenceRows / 2), [](int n) {
        // The ids are tied together so that the choices made below find something: item 1 belongs
        // to supplier 3, and price 1 to item 1. Because of the remainder by 2, every second price
        // belongs to item 1, so the prices listed for it grow with n as well.
        Json contacts = Json::array();
        Json items = Json::array();
        Json prices = Json::array();
        for (int i = 0; i < n; ++i) {
            contacts.push_back(Json::object({{"id", i}, {"first_name", "Anna"}, {"contact_company_name", "Ararat"}}));
            items.push_back(Json::object({{"id", i}, {"supplier_id", 3}, {"item_name", "Cable"}, {"supplier_sku", "NYM"}}));
            prices.push_back(Json::object({{"id", i}, {"catalog_item_id", i % 2}, {"landed_cost", "1.25"}, {"currency", "USD"}}));
        }
        const Json data = Json::object({{"contacts", contacts}, {"suppliers", Json::array({Json::object({{"id", 3}})})},
                                        {"catalog_items", items}, {"price_items", prices}});
        // The order matters: supplier, then item, then price, each written into the same line. The
        // last call takes the item id from the line, so it depends on the item having been chosen
        // before it.
        return [data] {
            const EstimateReference ref = EstimateReference::fromData(data);
            EstimateLine line = EstimateLine::empty(QStringLiteral("AMD"));
            ref.chooseSupplier(line, QStringLiteral("3"));
            ref.chooseCatalogItem(line, QStringLiteral("1"));
            ref.choosePrice(line, QStringLiteral("1"), QStringLiteral("AMD"));
            (void)ref.pricesFor(line.catalogItemId).size();
        };
    });
    // The quantity is n sevens. A double overflows after some 309 digits, so the value is far
    // outside its range and the cost is that of reading the text.
    doubling("estimate line", "a quantity of n digits, costed", 500000, [](int n) {
        EstimateLine line = EstimateLine::empty(QStringLiteral("AMD"));
        line.quantity = QString(n, u'7');
        return [line] { (void)line.compute(); };
    });
    // The total in the pagination equals the length of the list, so the reply is consistent.
    // Taking the page out of the reply and reading its rows are timed together.
    doubling("estimate list", "n rows under data", int(estimates::kMaxRows / 2), [](int n) {
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"id", i}, {"status", "sent"}, {"customer_first_name", "Anna"}, {"total_amount", "12.5"}}));
        const Json reply = Json::object({{"data", list}, {"pagination", Json::object({{"total", n}})}});
        return [reply] { (void)models::dataRows(estimates::listPage(reply), &EstimateRow::fromJson); };
    });
    // Since no error is a currency mismatch, a search for one cannot stop early and has to go
    // through the whole list.
    doubling("price-list import preview", "n errors, none a currency mismatch", 100000, [](int n) {
        Json errors = Json::array();
        for (int i = 0; i < n; ++i)
            errors.push_back(Json::object({{"row_number", i}, {"error_code", "BAD_PRICE"}, {"error_message", "x"}}));
        const Json reply = Json::object({{"data", Json::object({{"errors", errors}})}});
        return [reply] { (void)supplier_import::ImportPreview::fromReply(reply); };
    });
    // The numbers of headers and rows are fixed, and only the width of the rows grows. The headers
    // are named h0, h1 and so on, while the row has "name" and c0, c1 and so on, so every lookup
    // of a header misses. Scanning for each one costs rows times headers times n, which is large
    // but still linear in n.
    doubling("price-list import preview", "sample rows of n keys, all headers", 50000, [](int n) {
        Json headers = Json::array();
        for (int i = 0; i < supplier_import::kMaxHeaders; ++i)
            headers.push_back("h" + std::to_string(i));
        const Json wide = oneWideRow(n).front();
        Json rows = Json::array();
        for (int i = 0; i < supplier_import::kShownRows; ++i)
            rows.push_back(wide);
        const Json reply = Json::object({{"data", Json::object({{"headers", headers}, {"rows", rows}})}});
        return [reply] { (void)supplier_import::ImportPreview::fromReply(reply); };
    });
    // Here n is not held below the cap, so the row also covers input beyond it. Each suggestion
    // has a header of the same name, and the members are appended directly, which relies on the
    // names being distinct.
    doubling("price-list mapping", "n suggestions and headers (capped)", 100000, [](int n) {
        Json headers = Json::array();
        Json suggested = Json::object();
        auto &members = suggested.get_ref<Json::object_t &>();
        for (int i = 0; i < n; ++i) {
            headers.push_back("h" + std::to_string(i));
            static_cast<Json::object_t::Container &>(members).emplace_back("h" + std::to_string(i), Json("none"));
        }
        const Json reply = Json::object({{"data", Json::object({{"headers", headers}, {"suggested_mapping", suggested}})}});
        // A mapping is built only when the reply gave a preview; without one, the time would be
        // that of reading alone.
        return [reply] {
            if (const auto preview = supplier_import::ImportPreview::fromReply(reply))
                (void)supplier_import::buildMapping(*preview);
        };
    });
    // Up to the cap: at 2n the catalogue still reads every permission.
    doubling("role permission catalogue", "n permissions as one category's JSON text", int(roles::kMaxCatalogue / 2), [](int n) {
        // The permissions are dumped into a string, so the reader has to parse JSON within JSON.
        // The sort order falls as the id rises, 3, 2, 1 for three permissions, so the list arrives
        // in exactly the reverse of its order.
        Json permissions = Json::array();
        for (int i = 0; i < n; ++i)
            permissions.push_back(Json::object({{"id", i}, {"key", "users.view"}, {"sort_order", n - i}}));
        const Json category = Json::object({{"category", "users"}, {"permissions", permissions.dump()}});
        const Json reply = Json::object({{"data", Json::array({category})}});
        return [reply] { (void)roles::catalogueOf(reply); };
    });
    // Up to the cap: at 2n the templates are still all read.
    doubling("website templates", "n templates under data, names localized", website::kMaxTemplates / 2, [](int n) {
        // Names exist only under name_hy while French is asked for, so the lookup of the wanted
        // language misses in every template.
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"id", i}, {"category", "shop"}, {"name_hy", "T"}, {"preview_color", "#10B981"}}));
        const Json reply = Json::object({{"data", list}});
        return [reply] { (void)website::readTemplates(reply, QStringLiteral("fr")); };
    });
    // The list alternates "en" and "de", and the default "fr" is not among them, so looking for
    // the default goes through all n entries without a hit.
    doubling("dynamic website form", "a config whose language list has n entries", 200000, [](int n) {
        Json langs = Json::array();
        for (int i = 0; i < n; ++i)
            langs.push_back(i % 2 ? "de" : "en");
        Json config = Json::object({{"languages", langs}, {"default_language", "fr"}});
        // Each run works on a fresh copy, so nothing written to the config can carry over into the
        // next run. The copy is part of the timed work and grows linearly with n.
        return [config] {
            Json copy = config;
            const QString lang = dynamic_website::startLanguage(copy);
            (void)dynamic_website::collect(copy, dynamic_website::readForm(Json::object(), copy, lang), SiteChoices(), lang);
        };
    });
    // Made of letters only, which could all belong to a scheme's name, so a search for the end of
    // the scheme finds nothing however far it goes.
    doubling("dynamic website domain", "n letters without a scheme's end (cut at the cap)", 1000000, [](int n) {
        const QString typed(n, u'a');
        return [typed] { (void)dynamic_website::normalizeDomain(typed); };
    });
    // No key is a form of "name", so every attempt, in the wanted language or in a fallback, is a
    // miss over the full record.
    doubling("website localized text", "a record of n keys, none in the language", 100000, [](int n) {
        Json record = Json::object();
        auto &members = record.get_ref<Json::object_t &>();
        for (int i = 0; i < n; ++i)
            static_cast<Json::object_t::Container &>(members).emplace_back("k" + std::to_string(i), Json("x"));
        return [record] { (void)website::localized(record, "name", QStringLiteral("es")); };
    });
    // Only the slug grows. The address is built outside the timed work and passed in as an
    // optional that holds a value.
    doubling("website page address", "a slug of n characters", 4000000, [](int n) {
        WebsitePage page;
        page.slug = QString(n, u'a');
        const std::optional<WebsiteAddress> address = WebsiteAddress{QString(), QStringLiteral("shop"), true};
        return [page, address] { (void)website::buildPageUrl(page, address, QStringLiteral("https://crm.example.com")); };
    });
    // If the length is checked before the characters, the time hardly depends on n, so a ratio
    // well below 2 is no cause for concern here.
    doubling("website colour", "n '#' signs (refused past the cap)", 1000000, [](int n) {
        const QString text(n, u'#');
        return [text] { (void)website::hexColor(text); };
    });
    // Each repeat is three characters, so n is divided by 3: 1,000,000 gives 999,999 characters. A
    // single letter between separators means a new word, and a new join, every three characters.
    doubling("page slug", "a title of n signs and blanks", 1000000, [](int n) {
        const QString title = QStringLiteral("a !").repeated(n / 3);
        return [title] { (void)website::slugify(title); };
    });
    // A repeat holds two tags, hence n / 2. The mixed case rules out an exact match on lower-case
    // names, and with no closing tag a search for one from each opening would run to the end of
    // the page.
    doubling("page plain text", "n unclosed <style> and <script> tags", 200000, [](int n) {
        const QString page = QStringLiteral("<STYLE><script").repeated(n / 2);
        return [page] { (void)website::stripHtmlToText(page); };
    });
    // Closed blocks come first and unclosed tags after them, so finding an end many times over
    // must not make the later, fruitless searches expensive.
    doubling("page plain text", "n style blocks, then n unclosed tags", 200000, [](int n) {
        const QString page = QStringLiteral("<style>x</style>").repeated(n) + QStringLiteral("<p").repeated(n);
        return [page] { (void)website::stripHtmlToText(page); };
    });
    // The blanks inside the brackets mean that comparing with the compact spelling of the call
    // does not match, and each of the n places has to be recognised on its own.
    doubling("page products script", "n lookups of the products grid, blanks inside", 100000, [](int n) {
        const QString js = QStringLiteral("document.getElementById(  'products-grid'  );").repeated(n);
        return [js] { (void)website::sanitizeProductsJs(js); };
    });
    // The script line is 40 characters long, so n / 40 + 1 copies make a script of about n
    // characters: 50,001 copies for 2,000,000. The HTML is nothing but opening brackets, each a
    // possible start of a tag.
    doubling("page preview document", "page code of n characters, products on", 2000000, [](int n) {
        website::PreviewParts parts;
        parts.html = QString(n, u'<');
        parts.js = QStringLiteral("document.querySelector('#products-grid')").repeated(n / 40 + 1);
        parts.productSettings = website::productSettingsBody(ProductsDisplay{.enabled = true});
        parts.companySlug = QStringLiteral("shop");
        return [parts] { (void)website::buildPreviewDoc(parts); };
    });
    // Two keys give {"k0":1,"k1":1,"enabled":true}. The known key comes last, after all the
    // others, and the object is passed as a JSON string, so it is parsed as part of the timed
    // work.
    doubling("page products settings", "a JSON text of an object of n keys", 100000, [](int n) {
        QByteArray text = "{";
        for (int i = 0; i < n; ++i)
            text += "\"k" + QByteArray::number(i) + "\":1,";
        text += "\"enabled\":true}";
        const Json value = Json(text.toStdString());
        return [value] { (void)website::readProductSettings(value); };
    });
    // None of the three tags gets its closing bracket, so a search for the end of a tag, a title
    // or a script has nothing to stop at.
    doubling("card fields", "n unclosed <title <script <a tags", 100000, [](int n) {
        const card_fields::CardCode code{QStringLiteral("<title<script <a href='x").repeated(n), {}, {}};
        return [code] { (void)card_fields::Extractor::extractAll(code); };
    });
    // Fills two parts of the code at once, each with url( never followed by a closing bracket, so
    // that both are searched for an end that is not there.
    doubling("card fields", "n url( and attributes without their ends", 100000, [](int n) {
        const card_fields::CardCode code{QStringLiteral("<b a=\"url(x ").repeated(n), QStringLiteral("url(url(").repeated(n), {}};
        return [code] { (void)card_fields::Extractor::extractAll(code); };
    });
    // Each repeat opens two braces and closes none, so the text is 2n levels deep at its end. A
    // reader that went back over the enclosing objects for every string would turn quadratic.
    doubling("card fields", "n nested objects, a string in each", 50000, [](int n) {
        const card_fields::CardCode code{{}, {}, QStringLiteral("{key: 'value 1', k: {").repeated(n)};
        return [code] { (void)card_fields::Extractor::extractAll(code); };
    });
    // The number of fields stays at 50 and only the text grows. "Value number 1" is also the
    // beginning of "Value number 10" to "Value number 19", so several values can match at one
    // place. The new values contain angle brackets, which have a meaning of their own in HTML.
    doubling("card substitution", "n places of 50 changed values", 20000, [](int n) {
        QString html;
        QList<card_fields::Field> fields;
        for (int i = 0; i < 50; ++i) {
            card_fields::Field field;
            field.raw = field.initial = QStringLiteral("Value number %1").arg(i);
            field.value = QStringLiteral("Changed <%1>").arg(i);
            fields.append(field);
        }
        for (int i = 0; i < n; ++i)
            html += QStringLiteral("<p>Value number %1</p>").arg(i % 50);
        return [fields, html] { (void)card_fields::Subst::apply(fields, html, card_fields::Subst::kHtml); };
    });
    // The first 200 values are runs of 2 to 201 letters; the rest are the same runs followed by "
    // b". In a text of that one letter the second kind never matches, yet each comparison fails
    // only after the whole run. Only the first value is changed, "aa" to "x"; the others keep what
    // they had.
    doubling("card substitution", "n characters against 400 values of one first letter", 100000, [](int n) {
        QList<card_fields::Field> fields;
        for (int i = 0; i < card_fields::kMaxFields; ++i) {
            card_fields::Field field;
            field.raw = field.initial = QString(2 + i % 200, u'a') + (i < 200 ? QString() : QStringLiteral(" b"));
            field.value = i == 0 ? QStringLiteral("x") : field.initial;
            fields.append(field);
        }
        const QString code = QString(n, u'a');
        return [fields, code] { (void)card_fields::Subst::apply(fields, code, card_fields::Subst::kHtml); };
    });
    // Up to the cap: at 2n the categories are still all read.
    doubling("media categories", "n categories under data", media::kMaxCategories / 2, [](int n) {
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"id", i}, {"category_name", "Products"}, {"media_count", 3}, {"count_image", 2}}));
        const Json reply = Json::object({{"data", list}});
        return [reply] { (void)media::readCategories(reply); };
    });
    // The picker keeps each file's object beside its fields: a copy, still linear.
    doubling("picker files", "a file of n extra keys", 50000, [](int n) {
        // The reply has a single file with n + 2 keys, so the limit of 100 passed to the reader
        // does not cut anything and the size of one object is what is measured.
        Json file = Json::object({{"id", 1}, {"file_url", "/f.png"}});
        for (int i = 0; i < n; ++i)
            file["k" + std::to_string(i)] = i;
        const Json reply = Json::object({{"data", Json::array({file})}});
        return [reply] { (void)media::readFiles(reply, 100); };
    });
    // Read, filtered and sorted by time: n log n.
    doubling("communications merge", "n logged and n social, oldest first", 20000, [](int n) {
        // Entries are one second apart, and the logged and social entries with the same index
        // share their time, so the merge meets a tie at every step. The ids to notify are a list
        // written as text, which adds a small parse to each logged entry.
        Json logged = Json::array();
        Json social = Json::array();
        for (int i = 0; i < n; ++i) {
            const QString at = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(i).toString(Qt::ISODate);
            logged.push_back(Json::object({{"id", i}, {"created_at", at}, {"notify_worker_ids", "[1, 2, 3]"},
                                           {"attachments", Json::array({Json::object({{"file_path", "/a.pdf"}})})}}));
            social.push_back(Json::object({{"id", i}, {"direction", "inbound"}, {"content", "hello"}, {"created_at", at},
                                           {"media_url", "https://cdn.example.com/m/a.jpg"}}));
        }
        // The search term is part of the social content "hello" and of none of the texts in the
        // logged entries, so the filter meets both outcomes.
        const communications::Filters filters{.search = QStringLiteral("hel")};
        return [logged, social, filters] { (void)communications::merge(logged, social, filters); };
    });
    // Three ids give the text [0,1,2], stored as a JSON string and not as an array, so the reader
    // has to parse it first.
    doubling("notified colleagues", "a JSON text of n ids", 200000, [](int n) {
        std::string text = "[";
        for (int i = 0; i < n; ++i)
            text += (i ? "," : "") + std::to_string(i);
        const Json stored(text + "]");
        return [stored] { (void)communications::notifiedIds(stored); };
    });
    // The host starts with the site's full origin and then goes on, so comparing the beginning
    // alone does not tell the two apart. The first call gets the path without the eight characters
    // of its scheme; cutting them off copies the text, which is timed but linear.
    doubling("media file address", "a path of n characters on another origin", 4000000, [](int n) {
        const QString path = QStringLiteral("https://crm.example.com.cdn/") + QString(n, u'a');
        return [path] {
            (void)media::fullUrl(path.mid(8), QStringLiteral("https://crm.example.com"));
            (void)media::downloadPath(path, QStringLiteral("https://crm.example.com"));
        };
    });
    // Cutting at the commas gives n + 1 empty pieces, so all the work goes into pieces that are
    // thrown away.
    doubling("setting list", "a text of n commas (no items)", 2000000, [](int n) {
        const Json stored(QString(n, u','));
        return [stored] { (void)company_settings::settingList(stored); };
    });
    // The numbers in the keys count down from n to 1, so the keys arrive out of order for anything
    // that sorts them. The members are appended directly, which is sound only because no name
    // repeats.
    doubling("company settings map", "n free keys", 50000, [](int n) {
        Json map = Json::object();
        auto &members = map.get_ref<Json::object_t &>();
        for (int i = 0; i < n; ++i)
            static_cast<Json::object_t::Container &>(members).emplace_back("k" + std::to_string(n - i), Json(i));
        return [map] {
            (void)company_settings::freeKeys(map);
            (void)company_settings::GeneralSettings::fromMap(map);
        };
    });
    // One list serves two readers: its elements are objects, so none is an id either. A limit that
    // counts accepted elements would not end the walk here, because nothing is accepted.
    doubling("logo stamps and id lists", "a list of n elements that are no stamps", 1000000, [](int n) {
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Json::object({{"position", "middle"}}));
        return [list] {
            (void)logo_stamp::parseExtras(list);
            (void)task_settings::positiveIds(list);
        };
    });
    // These letters take two bytes each in UTF-8, so 4,000,000 of them are 8,000,000 bytes there,
    // and a count of characters differs from a count of bytes.
    doubling("knowledge base counter", "n Armenian letters", 4000000, [](int n) {
        const QString text(n, QChar(0x0531));
        return [text] { (void)KbCount::of(text, KbLimits()); };
    });
    // The middle part of each key is unique, so counting by section gives as many sections as
    // overrides, the most a reply of this size can have.
    doubling("interface text overrides", "n overrides, each a section of its own", 20000, [](int n) {
        Json overrides = Json::object();
        for (int i = 0; i < n; ++i)
            overrides["pages.p" + std::to_string(i) + ".title"] = "text";
        const Json reply = Json::object({{"data", Json::object({{"lang", "en"}, {"overrides", overrides}})}});
        return [reply] {
            const text_overrides::OverridesReply read = text_overrides::OverridesReply::read(reply);
            (void)text_overrides::sectionCounts(read.overrides.keys());
        };
    });
    // The search text "x" occurs in no source, value or group, so no term can be accepted early
    // and every text is looked through. Only English has values; the other language is empty for
    // each term.
    doubling("auto-translation terms", "n terms in two languages, searched", 8000, [](int n) {
        Json items = Json::array();
        for (int i = 0; i < n; ++i)
            items.push_back(Json::object({{"entity_id", i}, {"group", i % 2 ? "option" : "label"}, {"source", "s"},
                                          {"values", Json::object({{"en", Json::object({{"value", "v"}})}})}}));
        const Json reply = Json::object({{"data", Json::object({{"langs", Json::array({"hy", "en"})}, {"items", items}})}});
        // The callback refers to `list` by reference, which holds because it is used only during
        // the call, while `list` is still alive. It looks a term up by its position for each cell,
        // so that lookup has to be cheap.
        return [reply] {
            const autotranslate::TermsList list = autotranslate::TermsList::fromReply(reply);
            (void)autotranslate::visibleTerms(list, QStringLiteral("all"), QStringLiteral("x"),
                                              [&list](const autotranslate::Cell &cell) { return list.terms.at(cell.term).loaded(cell.lang); });
        };
    });
    // Parameters are JSON held as text, with a list, an object and a null inside, so each item
    // needs a parse of its own. That makes an item costly, hence the small n.
    doubling("change batch items", "n items with parameters as text", 4000, [](int n) {
        Json items = Json::array();
        for (int i = 0; i < n; ++i)
            items.push_back(Json::object({{"item_index", i}, {"params", "{\"a\": [1, 2, {\"b\": null}]}"}, {"sql_executed", "SELECT 1"},
                                          {"sql_params", Json::array({i})}}));
        const Json reply = Json::object({{"items", items}});
        return [reply] {
            for (const change_history::BatchItem &item : change_history::BatchDetail::fromReply(reply, {}).items) {
                (void)item.paramRows();
                (void)item.sqlText();
            }
        };
    });
    // The text looks like a phone number with its plus sign until the very last character, so a
    // test for one has to read all of it before it can say no.
    doubling("CSV writer", "\"+\", n digits and a letter", 1000000, [](int n) {
        const QString text = u'+' + QString(n, u'1') + u'x';
        return [text] { (void)csv::cell(text); };
    });
    // The second reader gets the same text with commas for line breaks: three blank lines give
    // ",,,x". The replacement works on a copy, so the captured text is unchanged for the next run,
    // and the copy is timed as linear work.
    doubling("custom form choice boxes", "n blank lines, then a choice", 500000, [](int n) {
        const QString text = QString(n, u'\n') + u'x';
        return [text] {
            (void)custom_forms::choiceLines(text);
            (void)CustomFieldDefinitionInput::commaChoices(QString(text).replace(u'\n', u','));
        };
    });
    // The wanted key is added after n others, so a scan for it passes them all. Its value is a
    // list of n ids, which makes both the record and the cell grow. The reply sets only fields and
    // records, so it supplies no labels for the ids.
    doubling("custom form record cells", "a record of n keys, its last a list of n ids", 200000, [](int n) {
        Json data = Json::object();
        for (int i = 0; i < n; ++i)
            data["k" + std::to_string(i)] = i;
        data["last"] = Json(std::vector<int>(size_t(n), 7));
        const Json field = Json::object({{"id", 1}, {"field_key", "last"}, {"field_type", "relation"}});
        const Json reply = Json::object({{"fields", Json::array({field})},
                                         {"records", Json::array({Json::object({{"id", 1}, {"data", data}})})}});
        // The page is kept in a named local because the value is bound by reference and may point
        // into the page's record; both cell texts are then made from that one value.
        return [reply] {
            const CustomFormRecordsPage page = CustomFormRecordsPage::fromJson(reply);
            const Json &value = custom_form_records::valueAt(page.records.first().data, QStringLiteral("last"));
            (void)custom_form_records::relationText(page.relationLabels, value);
            (void)custom_form_records::galleryCell(value);
        };
    });
    // Every field has two choices and a translation of both, so the work per field is constant and
    // only their number grows.
    doubling("custom form texts per language", "a form of n fields, each translated", 10000, [](int n) {
        Json fields = Json::array();
        for (int i = 0; i < n; ++i) {
            Json field = Json::object({{"id", i}, {"field_key", "f" + std::to_string(i)}, {"field_type", "select"}});
            field["options"] = Json::object({{"choices", Json::array({"a", "b"})}});
            field["i18n"] = Json::object({{"en", Json::object({{"label", "L"}, {"choices", Json::array({"A", "B"})}})}});
            fields.push_back(std::move(field));
        }
        const Json form = Json::object({{"id", 1}, {"fields", fields}});
        // The form is read once and then turned back into two request bodies, so the time covers
        // reading as well as both ways of writing.
        return [form] {
            const CustomForm read = CustomForm::fromJson(form);
            (void)FormTranslations::of(read).body();
            (void)CustomFormInput::of(read).body(read);
        };
    });
    doubling("stored custom field values with the form's", "n stored names, n edited (half of them new)", 100000,
             [](int n) {
                 // With n = 4 the stored names are k0 to k3 and the edited ones k0, k2, k4 and k6:
                 // two replace a stored value and two are new, six names in all. The edited values
                 // are negative, so every replaced value but that of k0 really differs.
                 Json stored = Json::object();
                 Json edited = Json::object();
                 for (int i = 0; i < n; ++i) {
                     stored["k" + std::to_string(i)] = i;
                     edited["k" + std::to_string(2 * i)] = -i;
                 }
                 const CustomFieldValues values = CustomFieldValues::fromJson(stored);
                 return [values, edited] { (void)values.mergedWith(edited); };
             });
    doubling("a stored social account's settings", "an account of n members, each looked up", 100000, [](int n) {
        Json account = Json::object();
        for (int i = 0; i < n; ++i)
            account["k" + std::to_string(i)] = i;
        // The timed work is one read and then n lookups. If each lookup scanned the members, the
        // lookups alone would be quadratic and the ratio would move towards 4.
        return [account, n] {
            const SocialAccountDetail read = SocialAccountDetail::fromJson(account);
            for (int i = 0; i < n; ++i)
                (void)read.texts.find(QStringLiteral("k") + QString::number(i));
        };
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Lets the program run without a display, while a platform set by the user is kept. It has to
    // come before the application object, which picks its platform when constructed. A full
    // QApplication is needed because the chat views built below are widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QByteArray object = manyKeys(100000);
    size_t keys = 0;
    const qint64 ours = elapsedMs([&] { keys = json::parse(object).size(); });
    size_t plainKeys = 0;
    // The last argument turns exceptions off: a text that failed to parse would give a discarded
    // value, whose size cannot equal the expected count, and the check below would end the
    // program.
    const qint64 plain = elapsedMs([&] {
        plainKeys = nlohmann::json::parse(object.constBegin(), object.constEnd(), nullptr, false).size();
    });
    // The two times can be compared only if both parsers found the same members, so a difference
    // ends the run before anything is printed.
    if (plainKeys != keys)
        return 1;
    std::printf("JSON object of %zu keys (%lld bytes): json::parse %lld ms, nlohmann::json %lld ms\n", keys,
                qint64(object.size()), ours, plain);

    // Seven characters repeated 100,000 times make 700,000, printed as 700 KB because the size is
    // divided by 1000. All of them are ASCII, so characters and bytes agree.
    const QString body = QStringLiteral("<style>").repeated(100000);
    const qint64 html = elapsedMs([&] { (void)models::htmlToText(body); });
    std::printf("htmlToText of %lld unclosed <style> tags (%lld KB): %lld ms\n", qint64(100000),
                qint64(body.size() / 1000), html);

    // What the chat shows of a 1 MB reply of unclosed cells, views built.
    const QString reply = QStringLiteral("<table>") + unclosedCells(200000) + QStringLiteral("</table>");
    // The caller owns the returned views, so each run deletes them; otherwise every repeat would
    // leave its views behind. Deleting is inside the timed work, so the figure covers building and
    // removing them.
    const double shown = bestMs([&reply] { qDeleteAll(ai_chat::renderChatHtml(reply, Qt::black)); });
    std::printf("renderChatHtml of a reply of 200,000 unclosed cells (%lld KB): %.2f ms\n", qint64(reply.size() / 1000),
                shown);

    doublingRows();
    return 0;
}
