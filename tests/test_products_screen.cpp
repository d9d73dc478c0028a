// The product catalogue against the fake server: what it shows when it opens,
// the query its search, chips and assignee make, its load-more button and the
// narrow list, its columns, deleting one or a selection, the CSV export, and
// the detail sheet (by row and by id). The data behaviours are the area's
// (test_products_area).
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "product_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/products/product_detail_sheet.h"
#include "screens/products/products_screen.h"
#include "ui/chips.h"
#include "ui/file_dialogs.h"
#include "widgets/responsive_table.h"

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::products;

// These two wrap the shared row builders of the fixture. products(3) gives ids that start at 1, so
// table row 1 holds product 2; the delete and detail cases build their paths on that.
Json product(qint64 id, const QString &name) { return productRow(id, name); }
QList<Json> products(int count, qint64 firstId = 1) { return productRows(count, firstId); }

} // namespace

// Drives a real ProductsScreen with clicks and typing, and judges it by what it shows and by the
// requests the fake server recorded. init() resets the members below and scripts the server. A
// test then changes members or adds replies, and only after that calls openScreen(), because the
// screen starts loading when it opens. The server's product and settings handlers read the members
// when a request arrives, so a value set between init() and openScreen() is the one served.
class TestProductsScreen : public QObject, ProductFixture
{
    Q_OBJECT
    QPointer<ProductsScreen> screen;
    // The whole catalogue on the server, not one page: the handler cuts the requested page out of
    // it, so 30 rows come back as 25 and then 5.
    QList<Json> rows;
    bool holdPages = false;   // page loads wait for the test to release them
    // Fails only the count requests; the page of rows still loads.
    bool countsFail = false;
    // When false, the rows come as a plain list with no paging information around them.
    bool paginated = true;
    // Sent as the data of the settings reply; an empty object leaves the columns at their
    // defaults.
    Json settings = Json::object();

    void scriptServer()
    {
        // One path serves both the rows and the numbers at the top of the screen, so the handler
        // has to tell them apart by the query.
        server->respond(GET, kProducts, [this](const test::RecordedRequest &r) {
            // A limit of 1 marks a count request: only its total matters, so the reply carries an
            // empty list.
            if (r.queryValue(u"limit"_s) == u"1") {
                if (countsFail)
                    return test::ScriptedReply::json(test::failure("down"), 500);
                // Three different totals, so that a number shown in the wrong place fails the
                // test: 40 for the active filter, 7 for featured, 52 with neither.
                const qint64 total = r.hasQuery(u"is_active"_s) ? 40 : r.hasQuery(u"is_featured"_s) ? 7 : 52;
                return test::ScriptedReply::json(test::pageReply(Json::array(), 1, total, total));
            }
            if (!paginated)
                return test::ScriptedReply::json(test::envelope(test::arrayOf(rows)));
            const test::ScriptedReply page = test::ScriptedReply::json(test::pageOf(rows, r));
            return holdPages ? page.held() : page;
        });
        server->onJson(GET, kCategories, test::j(kTwoCategories));
        server->respond(GET, kSettings, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(settings));
        });
        // Two custom fields that differ in show_in_list: Colour must get a column and Notes must
        // not, which columnsFollowTheSetting relies on.
        server->onJson(GET, kFields, test::j(R"({"success": true, "data": [
            {"id": 1, "field_name": "color", "field_label": "Colour", "field_type": "text", "show_in_list": true},
            {"id": 2, "field_name": "notes", "field_label": "Notes", "field_type": "text", "show_in_list": false}]})"));
    }

    // Returns a bool rather than verifying inside, because a failed QVERIFY leaves only the
    // function it stands in; the caller's QVERIFY(openScreen()) is what stops the test. The
    // default size gives the wide table with its load-more button.
    [[nodiscard]] bool openScreen(const QStringList &rights = kEveryRight, QSize size = {1300, 900})
    {
        if (!signIn(u"manager"_s, rights, test::j(R"({"users": [
                {"id": 7, "email": "ann@shop.am", "first_name": "Ann", "last_name": "Bee"},
                {"id": 9, "email": "tom@shop.am", "first_name": "", "last_name": ""}]})")))
            return false;
        if (!showWindow(size))
            return false;
        screen = place(new ProductsScreen(window.get()));
        // The page, the three counts, the settings and the category chips, and no load still on its way.
        return QTest::qWaitFor([this] {
            // Waiting for all of the opening traffic keeps a late request from being counted as
            // the effect of a test's first click. Four product requests are one page and three
            // counts.
            return !screen->isLoading() && requests(GET, kProducts).size() >= 4 && requests(GET, kSettings).size() == 1
                   && chip(u"chipCategory_3"_s) && idle();
        });
    }

    // The recorded product requests without the counts, so a test can follow reloads of the list
    // alone.
    QList<test::RecordedRequest> pageLoads() const { return test::products::pageLoads(requests(GET, kProducts)); }
    // Needs at least one page load on record, so call it only after the screen has opened.
    QStringList lastQuery() const { return test::queryItemsOf(pageLoads().constLast()); }
    // Waits for a page load after the ones seen so far, and its end.
    [[nodiscard]] bool loadsAfter(const std::function<void()> &act)
    {
        // Counted before acting, so that a load which starts while act() is still running is seen
        // as a new one.
        const qsizetype before = pageLoads().size();
        act();
        return QTest::qWaitFor([&] { return pageLoads().size() > before && !screen->isLoading(); });
    }

    QTableView *tableView() const { return screen->table()->middlePart(); }
    // Row and column are those of the model, where column 0 is the selection cell and the last
    // column holds the actions. With x the click lands that many pixels from the cell's left edge;
    // without it, in the middle. It goes to the viewport because visualRect() answers in viewport
    // coordinates.
    void clickCell(int row, int column, int x = -1)
    {
        QTableView *view = tableView();
        QRect cell = view->visualRect(view->model()->index(row, column));
        const QPoint at = x < 0 ? cell.center() : QPoint(cell.left() + x, cell.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The n-th action button of the last column (view, edit, delete).
    void clickAction(int row, int n)
    {
        QTableView *view = tableView();
        // The buttons are hit by position, 36 pixels apart: n = 0 clicks at 24 from the cell's
        // left edge, n = 1 at 60 and n = 2, delete, at 96. A change to the width or spacing of the
        // action buttons has to be followed here.
        clickCell(row, view->model()->columnCount() - 1, 9 + n * 36 + 15);
    }
    // Waits for the confirm button, since the dialog may not be up yet when the click that asks
    // for it returns.
    void confirm()
    {
        QTRY_VERIFY(inRoute<QPushButton>(u"appDialogConfirm"_s));
        QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
    }
    Chip *chip(const QString &name) const { return shown<Chip>(name); }
    // The chips are made anew after each choice; they show on the next turn.
    [[nodiscard]] bool clickChip(const QString &name)
    {
        if (!QTest::qWaitFor([&] { return chip(name) != nullptr; }))
            return false;
        // Looked up again by name instead of kept from an earlier step, as a pointer to a chip
        // does not outlive the next choice.
        QTest::mouseClick(chip(name), Qt::LeftButton);
        return true;
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startProductCase();
        // Qt Test runs all cases and data rows on one object, so whatever a case changed would
        // leak into the next one without these resets.
        rows = products(3);
        holdPages = false;
        countsFail = false;
        paginated = true;
        settings = Json::object();
        scriptServer();
    }
    void cleanup()
    {
        // The export cases install a dialog that refers to their own local variables, which are
        // gone by now. Cleanup runs after a failed case as well, so the replacement never reaches
        // the next one.
        file_dialogs::setSaveDialog({});
        endClient();
    }

    void opensWithItsNumbersAndChips()
    {
        QVERIFY(openScreen());
        QCOMPARE(requests(GET, kSettings).size(), 1);
        // Total, active and featured come from the three count requests; the last number is that
        // of the categories, two in the scripted reply.
        QTRY_COMPARE(screen->statTexts(), (QStringList{u"52"_s, u"40"_s, u"7"_s, u"2"_s}));
        QCOMPARE(screen->products().size(), 3);
        QVERIFY(chip(u"chipCategory_3"_s));
        QCOMPARE(chip(u"chipCategory_3"_s)->text(), u"Bakery (12)"_s);
    }

    void failedCountsShowEllipsis()
    {
        countsFail = true;
        QVERIFY(openScreen());
        // The category number stays, because it comes from another request than the counts that
        // fail.
        QTRY_COMPARE(screen->statTexts(), (QStringList{u"…"_s, u"…"_s, u"…"_s, u"2"_s}));
    }

    void filtersMakeTheQuery_data()
    {
        QTest::addColumn<QStringList>("clicks");   // chip names, or "assignee:<index>", or "search:<text>"
        QTest::addColumn<QStringList>("query");
        QTest::newRow("search trimmed") << QStringList{u"search:  gata  "_s}
                                        << QStringList{u"page=1"_s, u"limit=25"_s, u"search=gata"_s};
        QTest::newRow("blank search") << QStringList{u"search:   "_s} << QStringList{u"page=1"_s, u"limit=25"_s};
        // Each click must cause a load of its own in the test body, so the second tap has to ask
        // again with the category still set. The Active chip differs: its second tap drops the
        // filter.
        QTest::newRow("category kept on a second tap")
            << QStringList{u"chipCategory_3"_s, u"chipCategory_3"_s}
            << QStringList{u"page=1"_s, u"limit=25"_s, u"category_id=3"_s};
        QTest::newRow("all clears the category") << QStringList{u"chipCategory_4"_s, u"chipAll"_s}
                                                 << QStringList{u"page=1"_s, u"limit=25"_s};
        QTest::newRow("active replaces inactive")
            << QStringList{u"chipInactive"_s, u"chipActive"_s}
            << QStringList{u"page=1"_s, u"limit=25"_s, u"is_active=true"_s};
        QTest::newRow("active switched off") << QStringList{u"chipActive"_s, u"chipActive"_s}
                                             << QStringList{u"page=1"_s, u"limit=25"_s};
        QTest::newRow("featured") << QStringList{u"chipFeatured"_s}
                                  << QStringList{u"page=1"_s, u"limit=25"_s, u"is_featured=true"_s};
        // Unassigned is sent as assigned_to=0, while everybody, index 0, leaves the parameter out
        // altogether.
        QTest::newRow("unassigned") << QStringList{u"assignee:1"_s}
                                    << QStringList{u"page=1"_s, u"limit=25"_s, u"assigned_to=0"_s};
        QTest::newRow("a user, then everybody") << QStringList{u"assignee:3"_s, u"assignee:0"_s}
                                                << QStringList{u"page=1"_s, u"limit=25"_s};
        // Index 3 is the list position and 9 the user's id, so a screen that sent the index would
        // fail here.
        QTest::newRow("a user by e-mail") << QStringList{u"assignee:3"_s}
                                          << QStringList{u"page=1"_s, u"limit=25"_s, u"assigned_to=9"_s};
    }
    void filtersMakeTheQuery()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, query);
        QVERIFY(openScreen());
        QComboBox *assignee = nullptr;
        QVERIFY(assignee = shown<QComboBox>(u"productsAssignee"_s));
        // Pins the order of the list, on which the indexes in the data rows depend.
        QCOMPARE(assignee->itemText(3), u"tom@shop.am"_s);
        for (const QString &click : clicks) {
            const qsizetype before = pageLoads().size();
            if (click.startsWith(u"search:")) {
                // Started before the text is set, so the measured time covers the whole pause
                // between typing and the request.
                QElapsedTimer typed;
                typed.start();
                // Cuts off the 7 characters of "search:"; below, 9 are cut for "assignee:". The
                // blanks after the colon stay, since trimming them is the screen's work.
                shown<QLineEdit>(u"productsSearch"_s)->setText(click.mid(7));
                QTRY_VERIFY(pageLoads().size() > before);
                // A screen that asked the server as soon as the text changed would arrive too
                // early and fail.
                QVERIFY(typed.elapsed() >= 390);
            } else if (click.startsWith(u"assignee:")) {
                assignee->setCurrentIndex(click.mid(9).toInt());
                // Qt emits activated() only for a choice made by the user, not for
                // setCurrentIndex(), so the test sends it itself.
                Q_EMIT assignee->activated(assignee->currentIndex());
            } else {
                QVERIFY2(clickChip(click), qPrintable(click));
            }
            // The load must also end before the next click, or one load could be taken for the
            // effect of two clicks.
            QTRY_VERIFY(pageLoads().size() > before && !screen->isLoading());
        }
        // Compares the whole query in its order, so a filter left over from an earlier click fails
        // as well.
        QCOMPARE(lastQuery(), query);
        // The counts do not follow the filters.
        QCOMPARE(requests(GET, kProducts).size() - pageLoads().size(), 3);
    }

    void loadMoreAppends()
    {
        // Five more than a page of 25: the first load leaves some over and the second takes the
        // rest.
        rows = products(30);
        QVERIFY(openScreen());
        QCOMPARE(screen->products().size(), 25);
        auto *more = shown<QPushButton>(u"productsLoadMore"_s);
        QVERIFY(more);
        QVERIFY(loadsAfter([&] { QTest::mouseClick(more, Qt::LeftButton); }));
        QCOMPARE(screen->products().size(), 30);
        QCOMPARE(tableView()->model()->rowCount(), 30);
        // All 30 rows are in, so nothing is left to offer.
        QVERIFY(!shown<QPushButton>(u"productsLoadMore"_s));
    }

    void narrowListLoadsAtItsLastRow()
    {
        rows = products(30);
        QVERIFY(openScreen(kEveryRight, {700, 700}));
        QVERIFY(screen->table()->isNarrow());
        QVERIFY(!shown<QPushButton>(u"productsLoadMore"_s));
        QTRY_VERIFY(shown(u"productsMoreSpinner"_s));
        // The spinner below the cards is visible while no second request has gone out: it marks
        // that more exists, and reaching the end of the list is what asks for it.
        QCOMPARE(pageLoads().size(), 1);
        QScrollArea *cards = nullptr;
        QVERIFY(cards = screen->table()->findChild<QScrollArea *>(u"tableCards"_s));
        // Down to the last row, again as the cards grow, until the next page is asked for.
        QVERIFY(loadsAfter([&] {
            // The condition runs again and again, and each run scrolls to the maximum of that
            // moment, which moves down while the cards are laid out.
            QVERIFY(QTest::qWaitFor([&] {
                cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum());
                return pageLoads().size() >= 2;
            }));
        }));
        QCOMPARE(lastQuery(), (QStringList{u"page=2"_s, u"limit=25"_s}));
        QCOMPARE(screen->products().size(), 30);
        QTRY_VERIFY(!shown(u"productsMoreSpinner"_s));
    }

    // Just wide enough for the table presentation, whose own width then makes tiles.
    void tilesWithTheLoadMoreButton()
    {
        rows = products(30);
        QVERIFY(openScreen(kEveryRight, {800, 700}));
        // The case exists only in this band of widths: the button goes with the screen's own
        // width, the tiles with the narrower table inside it. If a change in the surroundings
        // moves the screen out of 760 to 791, it shows here and not as a puzzling failure further
        // down.
        QVERIFY(screen->width() >= 760 && screen->width() < 792);
        QTRY_VERIFY(screen->table()->isNarrow());
        QTRY_VERIFY(shown<QPushButton>(u"productsLoadMore"_s));
        QVERIFY(!shown(u"productsMoreSpinner"_s));
    }

    void noPaginationNoMore()
    {
        paginated = false;
        // Exactly one full page, the case where a screen that guessed from the number of rows
        // would wrongly offer more.
        rows = products(25);
        QVERIFY(openScreen());
        QCOMPARE(screen->products().size(), 25);
        QVERIFY(!shown<QPushButton>(u"productsLoadMore"_s));
    }

    void columnsFollowTheSetting_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QStringList>("columns");
        const QString name = i18n::tr("common.name");
        const QString actions = i18n::tr("common.actions");
        QTest::newRow("defaults") << QByteArray("{}")
                                  << QStringList{name, u"SKU"_s, i18n::tr("prod.category"), i18n::tr("prod.price"), u"Colour"_s,
                                                 i18n::tr("prod.createdBy"), i18n::tr("prod.assignedTo"),
                                                 i18n::tr("contacts.status"), actions};
        // The two settings also differ in form, one a comma-separated string and the other an
        // array, and both must be understood. Name, the custom field and the actions remain, as
        // neither setting lists them.
        QTest::newRow("every optional column hidden")
            << QByteArray(R"({"product_hidden_fields": "sku,category", "product_list_hidden_fields": ["price", "created_by", "assigned_to", "status"]})")
            << QStringList{name, u"Colour"_s, actions};
    }
    void columnsFollowTheSetting()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QStringList, columns);
        settings = test::j(setting);
        QVERIFY(openScreen());
        QTRY_COMPARE(screen->columnLabels(), columns);
        QTableView *view = tableView();
        // The labels of the screen are checked against the model as well. The last model column is
        // the actions, so the one before it must match the last label but one: the status by
        // default, Colour when the rest is hidden.
        QTRY_COMPARE(view->model()->headerData(view->model()->columnCount() - 2, Qt::Horizontal).toString(),
                     columns.at(columns.size() - 2));
        // Column 1 is the name, after the selection column, which columnLabels() does not list.
        QCOMPARE(view->model()->data(view->model()->index(0, 1)).toString(), u"Product 1"_s);
    }

    void singleDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("deleted") << 200 << QString();
        QTest::newRow("refused") << 409 << u"In use by an order"_s;
    }
    // The row's delete asks first; a refusal shows on the catalogue, which keeps its rows.
    void singleDelete()
    {
        QFETCH(int, status);
        QFETCH(QString, refusal);
        // Scripted before the screen opens; the path names product 2, the one in row 1.
        server->onJson(DELETE, kProducts + u"/2"_s,
                       refusal.isEmpty() ? test::envelope(nullptr) : test::failure(refusal.toUtf8().constData()), status);
        QVERIFY(openScreen());
        const qsizetype loads = pageLoads().size();
        // Row 1, third button: the delete of product 2.
        clickAction(1, 2);
        confirm();
        QTRY_COMPARE(requests(DELETE, kProducts + u"/2"_s).size(), 1);
        if (refusal.isEmpty()) {
            // Exactly one reload. The scripted rows do not change, so the same three come back and
            // the number of loads is what proves the refresh.
            QTRY_VERIFY(pageLoads().size() == loads + 1 && !screen->isLoading());
        } else {
            QTRY_COMPARE(snack(), refusal);
            QCOMPARE(pageLoads().size(), loads);
            QCOMPARE(screen->products().size(), 3);
        }
    }

    void bulkDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("deleted") << 200 << QByteArray(R"({"success": true, "deleted": 2})")
                                 << i18n::trv(u"prodbulk.deleted"_s, {{u"count"_s, u"2"_s}}) << 0;
        // Without a count in the reply the message uses the number of products selected, here 2.
        QTest::newRow("no count in the reply") << 200 << QByteArray(R"({"success": true})")
                                               << i18n::trv(u"prodbulk.deleted"_s, {{u"count"_s, u"2"_s}}) << 0;
        // A refusal keeps both products selected, so the user can try again without picking them
        // anew.
        QTest::newRow("refused") << 403 << QByteArray(R"({"success": false, "error": "Locked"})") << u"Locked"_s << 2;
    }
    void bulkDelete()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(int, selectedAfter);
        // The ids start at 3 so that they cannot be confused with row numbers: clicking rows 2 and
        // 0 must select 5 and 3.
        rows = {product(3, u"Three"_s), product(4, u"Four"_s), product(5, u"Five"_s)};
        server->onJson(POST, kBulk, test::j(reply), status);
        QVERIFY(openScreen());
        clickCell(2, 0);
        clickCell(0, 0);
        QCOMPARE(screen->selectedIds(), (QSet<qint64>{3, 5}));
        QVERIFY(shown(u"productsSelectionBar"_s));
        QTest::mouseClick(shown<QPushButton>(u"productsBulkDelete"_s), Qt::LeftButton);
        confirm();
        QTRY_COMPARE(snack(), message);
        // Both products go in a single request.
        QCOMPARE(requests(POST, kBulk).size(), 1);
        QCOMPARE(screen->selectedIds().size(), selectedAfter);
    }

    void bulkDeleteNeedsTheRight()
    {
        QVERIFY(openScreen({u"products.view"_s}));
        clickCell(0, 0);
        // The row can still be selected, but the button is not offered.
        QVERIFY(!shown<QPushButton>(u"productsBulkDelete"_s));
        // The check when the delete starts, for a selection that outlived a right.
        QMetaObject::invokeMethod(screen->findChild<QPushButton *>(u"productsBulkDelete"_s), "click");
        QTRY_COMPARE(snack(), i18n::tr("prodbulk.noPermission"));
        QVERIFY(requests(POST, kBulk).isEmpty());
        // The refused delete leaves the selection as it was.
        QCOMPARE(screen->selectedIds().size(), 1);
    }

    void toggleAllSelectsThenClears()
    {
        QVERIFY(openScreen());
        QTableView *view = tableView();
        const auto clickHeader = [view] {
            QHeaderView *header = view->horizontalHeader();
            // The middle of section 0, the header over the selection cells, in the coordinates of
            // the header's viewport.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        };
        clickHeader();
        QTRY_COMPARE(screen->selectedIds().size(), 3);
        clickHeader();
        QTRY_COMPARE(screen->selectedIds().size(), 0);
    }

    void exportsTheFilteredList_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("name");
        QTest::newRow("server name") << QByteArray("attachment; filename=\"catalogue.csv\"") << u"catalogue.csv"_s;
        // Without a Content-Disposition header the screen makes up the name from today's date.
        QTest::newRow("no name") << QByteArray()
                                 << u"products-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".csv"_s;
    }
    void exportsTheFilteredList()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, name);
        test::ScriptedReply csv = test::ScriptedReply::raw("id,name\n1,Gata\n", 200, "text/csv");
        if (!disposition.isEmpty())
            csv = csv.withHeader("Content-Disposition", disposition);
        server->on(GET, kExport, csv);
        QTemporaryDir dir;
        QString proposed;
        // Takes the place of the system's save dialog, which would block the test. It notes the
        // proposed name but answers with another path, so the file checked below must come from
        // the dialog's answer and not from the proposal.
        file_dialogs::setSaveDialog([&](QWidget *, const QString &, const QString &fileName, const QString &) {
            proposed = fileName;
            return dir.filePath(u"out.csv"_s);
        });
        QVERIFY(openScreen());
        QVERIFY(clickChip(u"chipFeatured"_s));
        auto *assignee = shown<QComboBox>(u"productsAssignee"_s);
        // Index 2 is Ann, the first user after the two fixed entries.
        assignee->setCurrentIndex(2);
        Q_EMIT assignee->activated(2);
        shown<QLineEdit>(u"productsSearch"_s)->setText(u" jam "_s);
        // The search is the slowest to take effect because of its pause after typing, so once it
        // shows in a page query the other choices are in place too.
        QTRY_VERIFY(lastQuery().contains(u"search=jam"_s) && !screen->isLoading());
        QTest::mouseClick(shown<QPushButton>(u"productsExport"_s), Qt::LeftButton);
        QTRY_COMPARE(proposed, name);
        // Can be dereferenced because the proposed name depends on the reply's header, so the
        // request has been made by now.
        const QStringList sent = test::queryItemsOf(*lastRequest(GET, kExport));
        // What was typed and picked reaches the export (its query is the area's).
        QCOMPARE(sent.mid(0, 2), (QStringList{u"search=jam"_s, u"is_featured=true"_s}));
        QFile written(dir.filePath(u"out.csv"_s));
        // The file is written after the dialog has answered, hence the wait.
        QTRY_VERIFY(written.exists());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("id,name\n1,Gata\n"));
    }

    void exportFailures_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused by the server") << true;
        QTest::newRow("file cannot be written") << false;
    }
    void exportFailures()
    {
        QFETCH(bool, refused);
        // One row fails at the server. The other gets a good reply and fails later, when the file
        // is to be written into a folder that does not exist.
        if (refused)
            server->onJson(GET, kExport, test::failure("No rows"), 422);
        else
            server->on(GET, kExport, test::ScriptedReply::raw("a\n", 200, "text/csv"));
        file_dialogs::setSaveDialog([](QWidget *, const QString &, const QString &, const QString &) {
            return u"/nonexistent-folder/x/out.csv"_s;
        });
        QVERIFY(openScreen());
        QTest::mouseClick(shown<QPushButton>(u"productsExport"_s), Qt::LeftButton);
        // Only the start is compared for both rows, since the reason for a failed write depends on
        // the system. The server's own message is known and checked in full.
        QTRY_VERIFY(snack().startsWith(i18n::tr("products.exportFailed") + u": "_s));
        if (refused)
            QCOMPARE(snack(), i18n::tr("products.exportFailed") + u": No rows"_s);
        // A failed export must give the button back, so that it can be tried again.
        QTRY_VERIFY(shown<QPushButton>(u"productsExport"_s)->isEnabled());
    }

    void detailSheetFromARow()
    {
        settings = test::j(R"({"product_hidden_fields": ["sku", "sale_price"]})");
        // Of the four media entries two count as pictures: a.png, which has no type and is taken
        // for an image, and b.png. The video and the image with an empty address are left out.
        server->onJson(GET, kProducts + u"/2"_s, test::j(R"({"success": true, "data": {
            "id": 2, "product_name": "Product 2", "custom_fields": {"color": "Blue"},
            "media": [{"media_url": "/uploads/a.png"}, {"media_type": "video", "media_url": "/v.mp4"},
                      {"media_type": "image", "media_url": ""}, {"media_type": "image", "media_url": "/uploads/b.png"}]}})"));
        QVERIFY(openScreen());
        // An ordinary cell opens the sheet; column 0 would select the row and the last column
        // holds the action buttons.
        clickCell(1, 2);
        QTRY_VERIFY(inRoute<ProductDetailSheet>(u"productDetail"_s));
        auto *sheet = inRoute<ProductDetailSheet>(u"productDetail"_s);
        // The row's product, the detail's pictures and values.
        const auto basic = sheet->basicRows();
        QCOMPARE(basic.first().second, u"Product 2"_s);
        // Fields hidden in the settings must be missing from the sheet too, not just from the
        // table: the SKU here, the sale price below.
        for (const auto &row : basic)
            QVERIFY(row.first != u"SKU");
        QStringList pricing;
        for (const auto &row : sheet->pricingRows())
            pricing.append(row.first);
        QVERIFY(!pricing.contains(i18n::tr("prod.salePrice")));
        QCOMPARE(sheet->findChildren<QWidget *>(u"productThumb"_s).size(), 2);
        bool blue = false;
        // The custom value is looked for by its text, as the sheet is not asked for these rows
        // directly.
        for (QLabel *label : sheet->findChildren<QLabel *>())
            blue = blue || label->text() == u"Blue";
        QVERIFY(blue);
    }

    void detailByIdOfAMissingProductShowsNothing()
    {
        server->onJson(GET, kProducts + u"/404"_s, test::failure("Not found"), 404);
        QVERIFY(signIn(u"manager"_s, kEveryRight));
        QVERIFY(showWindow({900, 700}));
        // Needs only a signed-in client and a window; no catalogue is placed, since the sheet can
        // be opened by id from elsewhere.
        const auto outcome = test::await(products_screen::showProductDetailById(window.get(), 404));
        // A missing product is an ordinary outcome and not an error: the call succeeds, opens no
        // sheet and shows no message.
        QVERIFY(outcome.ok());
        QVERIFY(!route());
        QVERIFY(snack().isEmpty());
    }
};

KELO_TEST_MAIN(TestProductsScreen)
#include "test_products_screen.moc"
