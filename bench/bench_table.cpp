// Times a page of rows from the reply bytes to the painted table, and scrolling
// through it, for 100 and 1,000 rows, in the plain and the frozen layout.
#include "models/readers.h"
#include "theme.h"
#include "utils/json.h"
#include "widgets/entity_list.h"
#include "widgets/responsive_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>
#include <cstdio>

namespace {

// replyBytes picks from these with i % 5, so the array must hold at least five entries; row 7 gets
// kStatuses[2], "in_progress".
const char *const kStatuses[] = {"pending", "paid", "in_progress", "cancelled", "draft"};

// Builds the whole reply in memory from the row index alone, so runs with the same count parse
// identical bytes. For i = 1 the row has id 2, "Name1" and an amount of 2001.0.
QByteArray replyBytes(int rows)
{
    Json data = Json::array();
    for (int i = 0; i < rows; ++i) {
        Json row = Json::object();
        row["id"] = i + 1;
        row["first_name"] = "Name" + std::to_string(i);
        row["last_name"] = "Surname";
        row["email"] = "person" + std::to_string(i) + "@example.com";
        row["amount"] = 1000.5 * (i + 1);
        row["status"] = kStatuses[i % 5];
        row["created_at"] = "2024-05-01 10:00:00";
        data.push_back(row);
    }
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = data;
    return json::dump(reply);
}

QList<TableColumnDef<Json>> columns()
{
    // The returned lambda keeps only the pointer and is called later, when cells are made, so key
    // must outlive the table; string literals do.
    const auto text = [](const char *key) {
        return [key](const Json &row) { return TableCell::of(models::asString(models::member(row, key))); };
    };
    return {
        {.label = QStringLiteral("Name"),
         .cell = [](const Json &row) { return TableCell::of(entity_list::fullName(row, "first_name", "last_name")); }},
        {.label = QStringLiteral("E-mail"), .cell = text("email")},
        {.label = QStringLiteral("Amount"),
         .cell = [](const Json &row) { return TableCell::of(entity_list::money(models::member(row, "amount"))); },
         .numeric = true},
        {.label = QStringLiteral("Status"),
         .cell = [](const Json &row) {
             return TableCell::ofPill(entity_list::statusPill(models::asString(models::member(row, "status"))));
         }},
        {.label = QStringLiteral("Created"), .cell = text("created_at")},
        {.label = QStringLiteral("Actions"),
         .cell = [](const Json &) {
             // The handlers are empty: the buttons are there for the cost of building and painting
             // them.
             return TableCell::ofActions({{QStringLiteral("edit"), T::accent, QStringLiteral("Edit"), [] {}},
                                          {QStringLiteral("delete"), Qt::red, QStringLiteral("Delete"), [] {}}});
         },
         .width = 100.0},
    };
}

// Reads the timer without stopping it, so successive readings of one timer are cumulative.
double ms(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

// Sends one table through parsing, configuring, painting and scrolling. The first three readings
// share one running clock, so each stage is the difference from the reading before. With print
// false the work is the same but nothing is reported.
void run(int rowCount, bool frozen, bool print = true)
{
    const QByteArray bytes = replyBytes(rowCount);
    ResponsiveTable table;
    table.resize(1280, 720);
    table.show();
    // Handles the events of showing the empty table before the clock starts, so they do not count
    // as parsing.
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    const Json reply = json::parse(bytes);
    QList<Json> rows;
    for (const Json &row : reply["data"])
        rows.append(row);
    // Includes copying each row out of the reply into the list, not just the parse.
    const double parsed = ms(timer);
    TableSetup<Json> tableSetup;
    tableSetup.rows = rows;
    tableSetup.columns = columns();
    tableSetup.frozenLeft = frozen ? 1 : 0;
    tableSetup.frozenRight = frozen;
    table.configure(std::move(tableSetup));
    const double built = ms(timer);
    QCoreApplication::processEvents();
    // Renders the table into a pixmap at once, so the reading that follows includes a full paint.
    table.grab();
    const double painted = ms(timer);

    // Scroll through every row a screen at a time, painting each frame.
    QTableView *middle = table.middlePart();
    QScrollBar *bar = middle->verticalScrollBar();
    int frames = 0;
    double slowest = 0;
    timer.restart();
    // Steps by the viewport's height, which must be above zero for the loop to end. If the rows
    // all fit and the maximum is 0, one frame is still painted.
    for (int value = 0; value <= bar->maximum(); value += middle->viewport()->height(), ++frames) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(value);
        table.grab();
        slowest = qMax(slowest, ms(frame));
    }
    const double scrolled = ms(timer);

    if (!print)
        return;
    // Parse, build and paint add up to the first figure: readings of 5, 12 and 30 ms print as 5, 7
    // and 18.
    std::printf("%-6s %5d rows: reply to painted %7.1f ms (parse %.1f, build %.1f, paint %.1f); "
                "scroll %d frames, %.2f ms a frame, slowest %.2f ms\n",
                frozen ? "frozen" : "plain", rowCount, painted, parsed, built - parsed, painted - built, frames,
                frames ? scrolled / frames : 0.0, slowest);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
    // Fonts, styles and the painted pills are loaded once in a running app: not timed.
    run(10, false, false);
    for (bool frozen : {false, true}) {
        for (int rows : {100, 1000})
            run(rows, frozen);
    }
    return 0;
}
