// The supplier module's pieces and the price-list import wizard as a person
// meets them: the width-driven grids, a drop-down whose value is not offered,
// the modal frame's buttons, a check line clicked beside its box; the wizard's
// destination and file, the preview card, the mapping editor with its notices,
// the busy layer of a commit and the three ways the result reads. (What the
// wizard sends and how it reads replies is tested on its area.)
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "supplier_fixtures.h"
#include "test_main.h"

#include "areas/suppliers/supplier_import_area.h"
#include "i18n/i18n.h"
#include "screens/suppliers/supplier_import_screen.h"
#include "screens/suppliers/supplier_import_steps.h"
#include "widgets/supplier_kit.h"
#include "theme.h"
#include "ui/file_dialogs.h"
#include "ui/responsive.h"
#include "ui/width_grid.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::suppliers;
using supplier_import::kNewPriceList;

namespace {

// How many columns a grid laid its items out in at a width.
int columnsPlaced(WidthGridLayout *grid, int width)
{
    // The layout is driven by setGeometry alone, so no window has to be shown. The height of 2000
    // is simply generous; the width decides the columns.
    grid->setGeometry(QRect(0, 0, width, 2000));
    // Items of one column share a left edge, so the number of different left edges is the number
    // of columns in use. A row that is only partly filled does not change the count.
    QSet<int> lefts;
    for (const QRect &rect : grid->placed())
        lefts.insert(rect.left());
    return int(lefts.size());
}

// Makes plain widgets to fill a grid. They have no parent, so the caller must hand them to a grid
// or layout that takes them over. The minimum height of 20 keeps rows from collapsing to nothing.
QList<QWidget *> boxes(int count)
{
    QList<QWidget *> list;
    for (int i = 0; i < count; ++i) {
        auto *box = new QWidget;
        box->setMinimumHeight(20);
        list << box;
    }
    return list;
}

// Reads the entries in the order shown, including a leading prompt such as "choose a supplier", so
// a comparison covers the order and the prompt as well as the offered values.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Each test gets its own client, picked file and window from init(). The wizard tests then build
// on one another's helpers: openWizard() shows step one, fillStepOne() chooses the destination and
// file, and toMapping() calls fillStepOne() itself and goes on to step two. Server routes must be
// in place before the click that asks for them. QObject has to stay the first base class, because
// moc requires it.
class TestSuppliersScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT

    SupplierImportScreen *screen_ = nullptr;
    // Made anew in init(). fillStepOne() and the keyboard test read its path, so it has to live
    // until the test ends.
    std::unique_ptr<PickedCsv> csv_;

    // Signs in, scripts the supplier replies and only then places the screen, so the replies are
    // ready when the screen asks. A failed QVERIFY in here returns from this helper, not from the
    // calling test, which goes on with the next line. The same holds for the other helpers.
    void openWizard(const QStringList &permissions = {u"supplier_prices.publish"_s},
                    supplier_import::Timings timings = {std::chrono::milliseconds(20), 12})
    {
        QVERIFY(signIn(u"staff"_s, permissions));
        serveSuppliers(*server);
        screen_ = place(new SupplierImportScreen(window.get(), timings));
        // Three entries are the prompt and the two suppliers. Waiting for them means the reply has
        // been read before a test chooses a supplier.
        QTRY_COMPARE(shown<QComboBox>(u"supImportSupplier"_s)->count(), 3);
    }

    // Supplier 3, `choice`, and the file picked through the drop zone.
    void fillStepOne(const QString &choice = u"11"_s)
    {
        chooseData(shown<QComboBox>(u"supImportSupplier"_s), u"3"_s);
        // The price lists follow the chosen supplier, so they have to be awaited before one is
        // picked. Four entries are the prompt, two existing lists and the entry for a new list.
        // Choosing earlier would look for a value that is not there yet.
        QTRY_COMPARE(shown<QComboBox>(u"supImportPriceList"_s)->count(), 4);
        chooseData(shown<QComboBox>(u"supImportPriceList"_s), choice);
        const QString path = csv_->path;
        // Replaces the file dialog with a function that answers at once, since a real dialog would
        // block the test. The path is captured by value because the function stays installed after
        // this helper returns, until cleanup() removes it.
        file_dialogs::setOpenDialog([path](QWidget *, const QString &, const QString &) { return path; });
        QTest::mouseClick(shown(u"supImportDropZone"_s), Qt::LeftButton);
        // The title changes from the prompt to the file's name once the wizard has taken the file,
        // so the preview can be asked for from here on.
        QTRY_COMPARE(shown<QLabel>(u"supImportDropTitle"_s)->text(), u"prices.csv"_s);
    }

    // Through the preview to the mapping step.
    void toMapping(const Json &data)
    {
        // The preview reply is scripted before the button is clicked. The caller's data decides
        // what step two shows: columns, sample rows, mapping, sheets and row errors.
        fillStepOne();
        server->onJson(POST, kPreview, test::envelope(data));
        shown<QPushButton>(u"supImportPreview"_s)->click();
        QTRY_VERIFY(shown(u"supImportStepTwo"_s));
    }

    // The plain case used by the tests that need step two but do not care about the file: three
    // columns, three sample rows and no row errors. Each column is mapped to one field, so the
    // editor starts with no problem and no ignored column. Tests change the returned copy to add
    // what they need.
    Json threeColumns()
    {
        Json data = previewData({u"SKU"_s, u"Product_Name"_s, u"Price"_s}, 3, 0);
        data["mapping"] = test::j(R"({"supplier_sku": "SKU", "item_name": "Product_Name", "unit_price": "Price"})");
        return data;
    }

    // Each notice line is a label named after its box with "Line" added, for example
    // supMappingProblemsLine. A box that is not shown gives an empty list, so a caller that must
    // tell a hidden box from an empty one checks shown() as well.
    QStringList warningLines(const QString &box) const
    {
        QStringList lines;
        if (QWidget *w = shown(box)) {
            for (QLabel *label : w->findChildren<QLabel *>(box + u"Line"_s))
                lines << label->text();
        }
        return lines;
    }

private Q_SLOTS:
    // Runs before the tests and before their _data functions, so the translated texts that those
    // functions put in their rows are in the same language as the screen.
    void initTestCase() { useEnglishLight(this); }

    // Runs before each data row as well as each plain test, so one row never sees the requests,
    // file or window of another.
    void init()
    {
        startClient();
        csv_ = std::make_unique<PickedCsv>();
        QVERIFY(showWindow(QSize(1100, 900)));
    }

    void cleanup()
    {
        // The replacement dialog of one test may hold references to that test's local variables,
        // as in theDropZoneWorksByKeyboard(). It has to be removed before another test could open
        // it.
        file_dialogs::setOpenDialog({});
        // This class does not delete the screen through this pointer. It is cleared so that the
        // next test cannot reach the previous screen by accident.
        screen_ = nullptr;
        endClient();
    }

    // ---- The kit ------------------------------------------------------------------------------

    void gridsFollowTheWidth_data()
    {
        // The widths come in pairs, the last width that still has the larger number of columns and
        // the one a pixel below. The stats grid goes from 4 columns to 2 below 900 and to 1 below
        // 560; the mapping grid goes from 3 to 2 below 820 and to 1 below 540; the form goes from
        // 3 straight to 1 below 560.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("stats at 900") << u"stats"_s << 4 << 900 << 4;
        QTest::newRow("stats at 899") << u"stats"_s << 4 << 899 << 2;
        QTest::newRow("stats at 560") << u"stats"_s << 4 << 560 << 2;
        QTest::newRow("stats at 559") << u"stats"_s << 4 << 559 << 1;
        // A width of 1000 is enough for four columns, as the first row shows with 900, but three
        // cards give three left edges.
        QTest::newRow("never more columns than cards") << u"stats"_s << 3 << 1000 << 3;
        QTest::newRow("mapping at 820") << u"mapping"_s << 18 << 820 << 3;
        QTest::newRow("mapping at 819") << u"mapping"_s << 18 << 819 << 2;
        QTest::newRow("mapping at 540") << u"mapping"_s << 18 << 540 << 2;
        QTest::newRow("mapping at 539") << u"mapping"_s << 18 << 539 << 1;
        QTest::newRow("form at 560") << u"form"_s << 4 << 560 << 3;
        QTest::newRow("form at 559") << u"form"_s << 4 << 559 << 1;
    }
    void gridsFollowTheWidth()
    {
        QFETCH(QString, grid);
        QFETCH(int, items);
        QFETCH(int, width);
        QFETCH(int, columns);
        // The owner deletes the grid's widget at the end of each row. The layout pointer is only
        // borrowed from it, so it must not be used after the owner is gone.
        std::unique_ptr<QWidget> owner;
        WidthGridLayout *layout = nullptr;
        if (grid == u"stats") {
            auto *stats = new SupStatGrid(boxes(items));
            owner.reset(stats);
            layout = stats->grid();
        } else if (grid == u"form") {
            auto *form = new SupFormGrid(boxes(items), 3);
            owner.reset(form);
            layout = form->grid();
        } else {
            // The mapping grid has no widget of its own here. It is built from the column rule
            // mappingColumns and a gap of 11, on a bare parent, which tests the rule apart from
            // the mapping editor.
            owner = std::make_unique<QWidget>();
            layout = new WidthGridLayout(&supplier_import::mappingColumns, 11, owner.get());
            for (QWidget *box : boxes(items))
                layout->addWidget(box);
        }
        QCOMPARE(columnsPlaced(layout, width), columns);
    }

    // In a scroll area a wide grid is as tall as its rows, not as its one-column form.
    void aWideGridTakesTheHeightOfItsRows()
    {
        // A height reported for the narrowest form would leave a long blank stretch below the
        // fields. In one column, 18 fields of 40 with 17 gaps of 11 need 907; in three columns
        // they need 295.
        QScrollArea scroll;
        // Makes the scroll area size the content itself. Without it the content's height would not
        // follow the layout, and the check below would say nothing about the grid.
        scroll.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *grid = new WidthGridLayout(&supplier_import::mappingColumns, 11);
        for (QWidget *box : boxes(18)) {
            // A fixed height makes each row exactly 40 high, so the expected total can be worked
            // out without knowing the style's own sizes.
            box->setFixedHeight(40);
            grid->addWidget(box);
        }
        column->addLayout(grid);
        column->addStretch();
        scroll.setWidget(content);
        // The width leaves more than the 820 needed for three columns, even beside a scroll bar.
        // The height of 200 is below the 295 that the rows need, so the content's height comes
        // from the grid and not from filling the viewport.
        scroll.resize(1000, 200);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        const int rows = 6;   // 18 fields in 3 columns
        // 6 * 40 + 5 * 11 = 295. The check is retried because the layout settles as events are
        // handled after the window is shown.
        QTRY_COMPARE(content->height(), rows * 40 + (rows - 1) * 11);
    }

    void aFullWidthFieldTakesItsRow()
    {
        // Four fields in two columns, with the field at index 1 marked as full width. They should
        // land as field 0 alone, then field 1 across the row, then fields 2 and 3 side by side.
        // The place beside field 0 stays empty, because a full-width field does not fit there and
        // later fields do not move ahead of it.
        SupFormGrid form(boxes(4), 2, {1});
        form.grid()->setGeometry(QRect(0, 0, 560, 2000));
        const QList<QRect> placed = form.grid()->placed();
        QCOMPARE(placed.at(0).width(), 274);            // (560 - 12) / 2
        QCOMPARE(placed.at(1).width(), 560);
        QVERIFY(placed.at(1).top() > placed.at(0).top());
        QCOMPARE(placed.at(2).top(), placed.at(3).top());
        QCOMPARE(placed.at(3).left(), 274 + 12);
        // One pixel below the limit the form has a single column, so the marked field is no wider
        // than the others.
        form.grid()->setGeometry(QRect(0, 0, 559, 2000));
        for (const QRect &rect : form.grid()->placed())
            QCOMPARE(rect.width(), 559);
    }

    void aValueNotOfferedShowsNoChoice()
    {
        // The value "box" is not in the list. The drop-down must show no selection rather than
        // fall back to the first entry, which would look like a choice nobody made, and it must
        // not add the unknown value as an entry.
        std::optional<QString> chosen;
        SupDropdown dropdown(u"Unit"_s, u"box"_s, {{u"pcs"_s, u"Pieces"_s}, {u"kg"_s, u"Kilograms"_s}},
                             [&chosen](const std::optional<QString> &v) { chosen = v; });
        QCOMPARE(dropdown.combo()->currentIndex(), -1);
        QCOMPARE(itemTexts(dropdown.combo()), (QStringList{u"Pieces"_s, u"Kilograms"_s}));
        choose(dropdown.combo(), 1);
        // What is reported is the entry's value, "kg", and not the label "Kilograms" that the user
        // sees. Had nothing been reported, value_or would give an empty string and the comparison
        // would fail.
        QCOMPARE(chosen.value_or(QString()), u"kg"_s);
        // The caller's new value shows; the same list is kept as it is.
        dropdown.present(u"pcs"_s, {{u"pcs"_s, u"Pieces"_s}, {u"kg"_s, u"Kilograms"_s}});
        // The user's last choice was kilograms, so this shows that the value given by the caller
        // wins over what the box held.
        QCOMPARE(dropdown.combo()->currentText(), u"Pieces"_s);
    }

    // Covers the less obvious statuses. An empty one counts as inactive, the match is
    // case-sensitive so that "Active" is unknown, and words for stock and preorder have their own
    // labels and colours.
    void statusPills_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("empty reads as inactive") << QString() << i18n::tr("sup.c_inactive") << T::muted;
        QTest::newRow("case counts") << u"Active"_s << i18n::tr("sup.c_unknown") << T::muted;
        QTest::newRow("a stock word") << u"out_of_stock"_s << i18n::tr("sup.x_stock_out") << palette::red;
        QTest::newRow("preorder") << u"preorder"_s << i18n::tr("sup.backorder") << palette::amber;
    }
    void statusPills()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        // The function hands over a pill without a parent, so the test takes ownership to have it
        // deleted at the end of the row.
        std::unique_ptr<Pill> pill(supplier_common::supPill(status));
        QCOMPARE(pill->label(), label);
        QCOMPARE(pill->color(), color);
    }

    // The line starts checked, and both clicks report false. The second would report true if the
    // line kept the first click as its own state; instead it goes on from the value its caller
    // gave it, and this test never gives a new one.
    void aClickBesideTheBoxToggles()
    {
        QList<bool> reported;
        auto *line = place(new SupCheckLine(true, [&reported](bool on) { reported << on; }, u"Publish"_s, u"Right away"_s));
        QLabel *hint = nullptr;
        for (QLabel *label : line->findChildren<QLabel *>()) {
            if (label->text() == u"Right away")
                hint = label;
        }
        QVERIFY(hint);
        // The click lands on the hint label, not on the check box, so it is the line around them
        // that has to act on it.
        QTest::mouseClick(hint, Qt::LeftButton);
        QTest::mouseClick(line->box(), Qt::LeftButton);
        QCOMPARE(reported, (QList<bool>{false, false}));
    }

    void theModalFrameClosesWithoutAValue_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("close") << u"dialogShellClose"_s;
        QTest::newRow("cancel") << u"supModalCancel"_s;
    }
    void theModalFrameClosesWithoutAValue()
    {
        QFETCH(QString, button);
        // The null argument before the parent stands where a save action would be given. The
        // scaffold is built inside the modal, with the parent that the modal passes in.
        const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * {
            return new SupModalScaffold(u"New contact"_s, new QLabel(u"Fields"_s), {}, QString(), nullptr, parent);
        };
        // The outer optional says whether the modal has ended, the inner one whether it ended with
        // a value. Closing without a value has to fill the outer one and leave the inner one
        // empty; a single optional could not tell that from a modal still open.
        std::optional<std::optional<QVariant>> closed;
        // The coroutine gets what it needs as parameters and captures nothing. Parameters are kept
        // in the coroutine's own frame, while captures would live in the temporary lambda, which
        // is gone by the time the modal closes. The result is written through a pointer to a local
        // variable, so the test has to wait for the end before it returns.
        const auto ended = test::launch([](QWidget *context, responsive::ContentBuilder b,
                                           std::optional<std::optional<QVariant>> *out) -> QCoro::Task<> {
            *out = co_await responsive::showAppModal<QVariant>(context, b);
        }(window.get(), build, &closed));
        QTRY_VERIFY(inRoute<QPushButton>(u"supModalSave"_s));
        // Without a save action there is nothing to save.
        QVERIFY(!inRoute<QPushButton>(u"supModalSave"_s)->isEnabled());
        QAbstractButton *press = inRoute<QAbstractButton>(button);
        QVERIFY(press);
        press->click();
        // The flag is set when the coroutine has finished, which is after the result was stored,
        // so the two checks that follow read a final value.
        QTRY_VERIFY(*ended);
        QVERIFY(closed.has_value());
        QVERIFY(!closed->has_value());
    }

    // ---- The wizard: the destination and the file -------------------------------------------

    void theDestinationStep()
    {
        // Follows one visit through three states of the price list: no supplier yet, an existing
        // list, and a new list. The same drop-downs are read again after each choice, so the test
        // also relies on their being updated in place.
        openWizard();
        auto *suppliers = shown<QComboBox>(u"supImportSupplier"_s);
        QCOMPARE(itemTexts(suppliers), (QStringList{i18n::tr("sup.imp_choose_supplier"), u"Ararat Build"_s,
                                                    u"Caucasus Electric CJSC"_s}));
        QCOMPARE(shown<QComboBox>(u"supImportPriceList"_s)->currentText(), i18n::tr("sup.imp_choose_supplier_first"));
        chooseData(suppliers, u"3"_s);
        auto *lists = shown<QComboBox>(u"supImportPriceList"_s);
        QTRY_COMPARE(itemTexts(lists), (QStringList{i18n::tr("sup.choose_price_list"), u"Retail · eur"_s, u"Seasonal · AMD"_s,
                                                    i18n::tr("sup.imp_new_price_list")}));
        // The name field belongs to a new list, and the sheet selector needs a preview that has
        // named the sheets, so neither appears yet.
        QVERIFY(!shown(u"supImportNewName"_s));
        QVERIFY(!shown(u"supImportSheet"_s));

        chooseData(lists, u"11"_s);
        auto *currency = shown<QComboBox>(u"supImportCurrency"_s);
        // An existing list fixes the currency. The list is labelled with a lower-case "eur", while
        // the selector shows "EUR", so the code is matched without regard to case.
        QCOMPARE(currency->currentText(), u"EUR"_s);
        QVERIFY(!currency->isEnabled());
        QTRY_VERIFY(shown<QLabel>(u"supImportCurrencyLocked"_s));
        QCOMPARE(shown<QLabel>(u"supImportCurrencyLocked"_s)->text(),
                 i18n::trv(u"sup.imp_currency_locked_x"_s, {{u"currency"_s, u"EUR"_s}}));

        chooseData(lists, kNewPriceList);
        QTRY_VERIFY(shown(u"supImportNewName"_s));
        // With a new list the currency is the user's to choose again, so the lock and its note
        // both have to go.
        QVERIFY(currency->isEnabled());
        QVERIFY(!shown(u"supImportCurrencyLocked"_s));
        // The preview refuses a new list without a name, and says so.
        shown<QPushButton>(u"supImportPreview"_s)->click();
        QTRY_COMPARE(snack(), i18n::tr("sup.imp_new_price_list_required"));
    }

    void theDropZoneWorksByKeyboard()
    {
        openWizard();
        int asked = 0;
        QString filter;
        const QString path = csv_->path;
        // The counter and the filter are captured by reference to be read after the key press,
        // which ties this function to the test's lifetime. cleanup() removes it.
        file_dialogs::setOpenDialog([&asked, &filter, path](QWidget *, const QString &, const QString &f) {
            ++asked;
            filter = f;
            return path;
        });
        QWidget *zone = shown(u"supImportDropZone"_s);
        QCOMPARE(zone->accessibleName(), i18n::tr("sup.imp_tap_to_choose"));
        // A widget has keyboard focus only while its window is active, so the window is activated
        // first. Without this the focus check would depend on what else is on the desktop.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        zone->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(zone->hasFocus());
        QTest::keyClick(zone, Qt::Key_Return);
        // The count shows that one key press opens the dialog once, not merely that it opened.
        QTRY_COMPARE(asked, 1);
        QVERIFY(filter.contains(u"*.csv *.xls *.xlsx"));
        // A screen reader hears this name. It has to move from the prompt to the chosen file, or
        // the choice would be noticeable only by sight.
        QTRY_COMPARE(zone->accessibleName(), u"prices.csv"_s);
        QCOMPARE(shown<QLabel>(u"supImportDropHint"_s)->text(),
                 i18n::trv(u"sup.imp_file_size_x"_s, {{u"size"_s, supplier_import::formatBytes(QFileInfo(path).size())}}));
    }

    void aSpreadsheetOffersItsSheetsBackInStepOne()
    {
        // The sheet names arrive with the preview reply, after step one is done. The test
        // therefore goes forward to the mapping and then back, where the selector now stands with
        // the sheet the server read already selected.
        openWizard();
        Json data = threeColumns();
        data["sheet_names"] = test::j(R"(["Prices", "Old prices"])");
        data["sheet_name"] = "Prices";
        toMapping(data);
        shown<QPushButton>(u"supImportBack"_s)->click();
        QTRY_VERIFY(shown(u"supImportStepOne"_s));
        auto *sheet = shown<QComboBox>(u"supImportSheet"_s);
        QVERIFY(sheet);
        QCOMPARE(itemTexts(sheet), (QStringList{u"Prices"_s, u"Old prices"_s}));
        QCOMPARE(sheet->currentText(), u"Prices"_s);
    }

    // ---- The mapping step ----------------------------------------------------------------------

    void thePreviewCard()
    {
        // The reply has 50 sample rows, 12 row errors and a total of 1200, each chosen to go past
        // what the card shows. The caption reads 50 of 1200, while the table stops at 20 rows.
        openWizard();
        Json data = previewData({u"SKU"_s, u"Product_Name"_s, u"Price"_s}, 50, 12);
        data["stats"] = test::j(R"({"total_rows": 1200})");
        toMapping(data);
        QCOMPARE(shown<QLabel>(u"supPreviewCount"_s)->text(),
                 i18n::trv(u"sup.imp_rows_shown_x"_s, {{u"shown"_s, 50}, {u"total"_s, 1200}}));
        auto *table = shown<QTableWidget>(u"supPreviewTable"_s);
        QCOMPARE(table->rowCount(), 20);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), u"Product_Name"_s);
        // The cells are numbered from 1 and the table's items from 0, so item (19, 2) is the last
        // visible row and holds "r20c3".
        QCOMPARE(table->item(19, 2)->text(), u"r20c3"_s);
        const QStringList lines = warningLines(u"supPreviewWarnings"_s);
        // One notice without a row number comes first, followed by ten row errors, from row 2 to
        // row 11. The reply was built with 12, so the last two are left out.
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines.first(), i18n::tr("sup.imp_err_currency_mismatch"));
        // Each row's error of a known code reads in the user's language, not the server's words.
        QCOMPARE(lines.at(1), i18n::trv(u"sup.imp_row_error_x"_s,
                                        {{u"row"_s, u"2"_s}, {u"msg"_s, i18n::tr("sup.imp_err_currency_mismatch")}}));
        QCOMPARE(lines.last(), i18n::trv(u"sup.imp_row_error_x"_s,
                                         {{u"row"_s, u"11"_s}, {u"msg"_s, i18n::tr("sup.imp_err_invalid_price")}}));
    }

    void noSampleRowsIsAnEmptyState()
    {
        // The file has columns but no rows. The step is still reached, with a message in place of
        // an empty table and no box for warnings.
        openWizard();
        toMapping(previewData({u"SKU"_s, u"Price"_s}, 0, 0));
        QVERIFY(!shown(u"supPreviewTable"_s));
        QCOMPARE(shown<QLabel>(u"supEmptyTitle"_s)->text(), i18n::tr("sup.imp_no_preview_rows"));
        QVERIFY(!shown(u"supPreviewWarnings"_s));
    }

    void theMappingEditorShowsItsProblems()
    {
        openWizard();
        toMapping(threeColumns());
        QVERIFY(!shown(u"supMappingProblems"_s));
        QVERIFY(!shown(u"supIgnoredColumns"_s));
        auto *price = shown<QComboBox>(u"supMap-unit_price"_s);
        QCOMPARE(price->currentText(), u"Price"_s);
        QCOMPARE(price->accessibleName(), i18n::tr("sup.share_field_unit_price"));
        // Kept to compare with the selector found after the change. If the editor rebuilt its
        // selectors on each choice, the user would lose the keyboard focus in the middle of the
        // work.
        QWidget *focusBefore = price;
        // Entry 0 is "not imported". Taking it for the price has two effects: a required field has
        // no column, and the Price column is used by no field, which makes one ignored column.
        choose(price, 0);
        QTRY_VERIFY(shown(u"supMappingProblems"_s));
        QCOMPARE(warningLines(u"supMappingProblems"_s), QStringList{i18n::tr("sup.imp_map_price_required")});
        QCOMPARE(shown<QLabel>(u"supIgnoredCount"_s)->text(), i18n::trv(u"sup.imp_ignored_columns_x"_s, {{u"count"_s, 1}}));
        // The selector is the same one, showing the new choice.
        QCOMPARE(shown<QComboBox>(u"supMap-unit_price"_s), focusBefore);
        QCOMPARE(price->currentText(), i18n::tr("sup.imp_not_imported"));

        // SKU already feeds the supplier's article number, so giving it to the brand uses it
        // twice. The new problem is added after the missing price, and that order decides which
        // one the commit reports.
        chooseData(shown<QComboBox>(u"supMap-brand"_s), u"SKU"_s);
        QTRY_COMPARE(warningLines(u"supMappingProblems"_s),
                     (QStringList{i18n::tr("sup.imp_map_price_required"),
                                  i18n::trv(u"sup.imp_column_twice_x"_s, {{u"col"_s, u"SKU"_s}})}));
        // A commit with problems says the first and stays.
        shown<QPushButton>(u"supImportCommit"_s)->click();
        QTRY_COMPARE(snack(), i18n::tr("sup.imp_map_price_required"));
        QVERIFY(shown(u"supImportStepTwo"_s));
    }

    void thePublishLineNeedsTheRight_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("offered");
        QTest::newRow("may publish") << QStringList{u"supplier_prices.publish"_s} << true;
        QTest::newRow("may not") << QStringList{} << false;
    }
    void thePublishLineNeedsTheRight()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, offered);
        openWizard(permissions);
        toMapping(threeColumns());
        // Without the right the check box is missing altogether, not merely disabled, so the test
        // looks for the widget itself.
        QCOMPARE(bool(shown<QCheckBox>(u"supImportPublish"_s)), offered);
        if (offered) {
            shown<QCheckBox>(u"supImportPublish"_s)->click();
            // One click turns publishing off, which shows that the line starts out checked for a
            // user who may publish.
            QVERIFY(!screen_->area()->publish());
        }
    }

    void theOptionTilesChooseOne()
    {
        openWizard();
        toMapping(threeColumns());
        // The four tiles belong to two separate choices. Tile 1 sets the import mode and tile 3
        // the duplicate policy. The list is read once, so the tiles have to survive the first
        // click.
        QList<QWidget *> tiles = shownAll(u"supOptionTile"_s);
        QCOMPARE(tiles.size(), 4);
        QTest::mouseClick(tiles.at(1), Qt::LeftButton);
        QTRY_COMPARE(screen_->area()->importMode(), u"replace"_s);
        QTest::mouseClick(tiles.at(3), Qt::LeftButton);
        QTRY_COMPARE(screen_->area()->duplicatePolicy(), u"skip"_s);
        // The choice in the second group must leave the one in the first as it was.
        QCOMPARE(screen_->area()->importMode(), u"replace"_s);
    }

    // ---- Commit and result -------------------------------------------------------------------

    void theCommitCoversThePage()
    {
        openWizard();
        toMapping(threeColumns());
        // The numbers differ from one another, and 20 + 7 + 3 makes 30, so a count shown in the
        // wrong place would be noticed.
        Json done = test::j(R"({"status": "completed", "stats": {"total_rows": 30, "created": 20, "updated": 7, "skipped": 3},
                               "version_id": 41, "price_list_id": 11})");
        // The server holds this reply until releaseAll(). Otherwise the answer could arrive before
        // the busy layer had been looked at.
        server->on(POST, commitOf(u"B-1"_s), test::ScriptedReply::json(test::envelope(done)).held());
        QPushButton *commit = shown<QPushButton>(u"supImportCommit"_s);
        commit->click();
        QVERIFY(server->waitForHeld(1));
        QTRY_VERIFY(shown(u"supImportBusy"_s));
        QVERIFY(!commit->isEnabled());
        // A click on a disabled button does nothing. The request count of 1 further down proves
        // that the second press did not send the import again.
        commit->click();
        server->releaseAll();
        QTRY_VERIFY(shown(u"supImportResult"_s));
        QVERIFY(!shown(u"supImportBusy"_s));
        QCOMPARE(requests(POST, commitOf(u"B-1"_s)).size(), 1);
        QCOMPARE(shown<QLabel>(u"supResultTitle"_s)->text(), i18n::tr("sup.imp_complete_title"));
        QStringList numbers;
        for (QLabel *label : shownAll<QLabel>(u"supResultNumber"_s))
            numbers << label->text();
        // The order is total, created, updated, skipped.
        QCOMPARE(numbers, (QStringList{u"30"_s, u"20"_s, u"7"_s, u"3"_s}));
        QCOMPARE(shown<QLabel>(u"supResultIds"_s)->text(),
                 i18n::trv(u"sup.imp_version_id_x"_s, {{u"id"_s, u"41"_s}}) + u" · "_s
                     + i18n::trv(u"sup.imp_price_list_id_x"_s, {{u"id"_s, u"11"_s}}) + u" · "_s
                     + i18n::trv(u"sup.imp_batch_x2"_s, {{u"id"_s, u"B-1"_s}}));
        // Another import starts over with the destination kept.
        shown<QPushButton>(u"supImportAnother"_s)->click();
        QTRY_VERIFY(shown(u"supImportStepOne"_s));
        // The supplier stays, which spares choosing it again for a second file, but the file is
        // forgotten, so the same one is not sent twice by mistake.
        QCOMPARE(shown<QComboBox>(u"supImportSupplier"_s)->currentText(), u"Ararat Build"_s);
        QCOMPARE(shown<QLabel>(u"supImportDropTitle"_s)->text(), i18n::tr("sup.imp_tap_to_choose"));
    }

    void howTheResultReads_data()
    {
        // Each row gives the reply to the commit and the reply to a later query about the job. An
        // empty second reply means that no route is set up for a query.
        QTest::addColumn<QByteArray>("commitReply");
        QTest::addColumn<QByteArray>("queryReply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("counts");
        // "queued" is not an end, so the wizard asks about the job, and the server's own message
        // from that answer becomes the hint.
        QTest::newRow("a failed job") << QByteArray(R"({"status": "queued"})")
                                      << QByteArray(R"({"status": "failed", "error_message": "Sheet is empty"})")
                                      << i18n::tr("sup.imp_job_failed_title") << u"Sheet is empty"_s << true;
        // "error" in the commit's reply already ends the import and reads the same as a failed
        // job. Without a message from the server a general hint is shown.
        QTest::newRow("a failed job without a message") << QByteArray(R"({"status": "error"})") << QByteArray()
                                                        << i18n::tr("sup.imp_job_failed_title")
                                                        << i18n::tr("sup.imp_job_failed_hint") << true;
        // The job is still running when the wizard stops asking. No counts are shown, as there is
        // no final result, and the hint gives the batch so that it can be looked up later.
        QTest::newRow("unfinished after the queries") << QByteArray(R"({"status": "processing"})")
                                                      << QByteArray(R"({"status": "processing"})")
                                                      << i18n::tr("sup.imp_still_processing_title")
                                                      << i18n::trv(u"sup.imp_still_processing_hint_x"_s, {{u"id"_s, u"B-1"_s}})
                                                      << false;
    }
    void howTheResultReads()
    {
        QFETCH(QByteArray, commitReply);
        QFETCH(QByteArray, queryReply);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(bool, counts);
        // The empty list signs in without any permission, so this also shows that an import can be
        // committed without the right to publish. The second timing is 3 here, against the default
        // of 12.
        openWizard({}, {std::chrono::milliseconds(20), 3});
        toMapping(threeColumns());
        server->onJson(POST, commitOf(u"B-1"_s), test::envelope(test::j(commitReply)));
        if (!queryReply.isEmpty())
            server->onJson(GET, jobOf(u"B-1"_s), test::envelope(test::j(queryReply)));
        shown<QPushButton>(u"supImportCommit"_s)->click();
        QTRY_VERIFY(shown(u"supImportResult"_s));
        QCOMPARE(shown<QLabel>(u"supResultTitle"_s)->text(), title);
        QCOMPARE(shown<QLabel>(u"supResultHint"_s)->text(), hint);
        QCOMPARE(bool(shown(u"supResultTotal"_s)), counts);
        // Goes through each visible label, because the success title must not stand anywhere on
        // the page, not just be missing from the heading.
        for (QLabel *label : shownAll<QLabel>())
            QVERIFY(label->text() != i18n::tr("sup.imp_complete_title"));
    }
};

// The generated moc code has to be included below, since the class is declared in this source file
// and not in a header.
KELO_TEST_MAIN(TestSuppliersScreens)
#include "test_suppliers_screens.moc"
