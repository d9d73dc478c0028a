// The estimate editor over a long reference: a stored draft of `size` lines
// with ten times as many suppliers and catalog items (each with a price),
// opened until every line has its card (those in view built), and one "add
// line" pressed on it; and the page scrolled to its end a screen at a time,
// which builds every card. From 62 to 496 lines: the editor holds fewer than 500.
#include "scale.h"
#include "scale_session.h"

#include "estimate_fixtures.h"

#include "areas/estimates/estimate_editor_area.h"
#include "screens/estimates/estimate_editor_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <string>

namespace {

Json referenceOf(int suppliers)
{
    Json data = Json::object();
    data["contacts"] = Json::array();
    Json list = Json::array();
    Json items = Json::array();
    Json prices = Json::array();
    for (int i = 1; i <= suppliers; ++i) {
        list.push_back(Json{{"id", i}, {"display_name", "Supplier " + std::to_string(i)}});
        items.push_back(Json{{"id", 100000 + i}, {"supplier_id", i}, {"item_name", "Item " + std::to_string(i)}, {"unit", "m"}});
        prices.push_back(Json{{"id", 200000 + i}, {"catalog_item_id", 100000 + i}, {"unit_price", 1.5}, {"currency", "USD"}});
    }
    data["suppliers"] = list;
    data["catalog_items"] = items;
    data["price_items"] = prices;
    return data;
}

Json draftOf(int lines)
{
    Json estimate = test::estimates::draft();
    Json items = Json::array();
    for (int i = 1; i <= lines; ++i) {
        Json line = estimate["items"][0];
        line["supplier_id"] = i;
        line["supplier_catalog_item_id"] = 100000 + i;
        line["supplier_price_list_item_id"] = 200000 + i;
        items.push_back(line);
    }
    estimate["items"] = items;
    return estimate;
}

// Open once every line has its card and the page has its length (the scroll
// area laid out what it holds).
EstimateEditorScreen *openEditor(scale::Session &session, int lines)
{
    auto *editor = session.show(new EstimateEditorScreen(5));
    QScrollBar *bar = editor->findChild<QScrollArea *>(QStringLiteral("estEditorScroll"))->verticalScrollBar();
    const bool opened = QTest::qWaitFor(
        [editor, bar, lines] {
            return !editor->area()->isLoading() && editor->cards().size() == lines && bar->maximum() > 0;
        },
        60000);
    if (!opened)
        std::fprintf(stderr, "the estimate editor did not open %d lines\n", lines);
    QApplication::processEvents();
    return editor;
}

// The editor of the last run, put away before the next one is prepared (not timed).
QPointer<EstimateEditorScreen> &lastEditor()
{
    static QPointer<EstimateEditorScreen> last;
    return last;
}

void serve(scale::Session &session, int size)
{
    delete lastEditor().data();
    (void)session.signInWith({QStringLiteral("estimates.view"), QStringLiteral("estimates.manage")});
    session.fake().onJson(QStringLiteral("GET"), test::estimates::kReference, test::envelope(referenceOf(size * 10)));
    session.fake().onJson(QStringLiteral("GET"), test::estimates::estimateAt(5), test::envelope(draftOf(size)));
}

const bool open = scale::addPath("estimate editor open (lines, x10 suppliers and items)", 62, [](int size) {
    scale::Session &session = scale::session();
    serve(session, size);
    return [&session, size] { lastEditor() = openEditor(session, size); };
});

const bool addLine = scale::addPath("estimate editor add line (lines, x10 suppliers and items)", 62, [](int size) {
    scale::Session &session = scale::session();
    serve(session, size);
    EstimateEditorScreen *editor = openEditor(session, size);
    lastEditor() = editor;
    auto *add = editor->findChild<QPushButton *>(QStringLiteral("estEditorAddLine"));
    QScrollBar *bar = editor->findChild<QScrollArea *>(QStringLiteral("estEditorScroll"))->verticalScrollBar();
    // Until the page grew by the new card: events handled as they come, no sleep between.
    return [add, bar] {
        const int before = bar->maximum();
        add->click();
        QElapsedTimer waited;
        waited.start();
        while (bar->maximum() <= before && waited.elapsed() < 60000)
            QApplication::processEvents();
    };
});

const bool scrollThrough = scale::addPath("estimate editor scroll to the end (lines, x10 suppliers and items)", 62, [](int size) {
    scale::Session &session = scale::session();
    serve(session, size);
    EstimateEditorScreen *editor = openEditor(session, size);
    lastEditor() = editor;
    QScrollBar *bar = editor->findChild<QScrollArea *>(QStringLiteral("estEditorScroll"))->verticalScrollBar();
    return [bar] {
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            QApplication::processEvents();
        }
    };
});

} // namespace
