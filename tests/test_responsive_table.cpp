// The responsive table: its layouts, frozen parts, headers, taps and cards.
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "widgets/responsive_table.h"

#include <QAccessible>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks ResponsiveTable from the outside: its geometry, its model's data, its accessible tree and
// the callbacks it runs. The helpers generate numbered items and lettered columns into a
// TableSetup, a test adjusts that setup, and the table is configured with it and shown at a chosen
// size. Mouse, wheel, key, tooltip and context-menu events then go to the widgets directly, and
// callbacks write into local lists that are compared at the end. Much of the layout settles only
// after events have run, so such values are polled with the QTRY macros instead of being read
// once.
struct Item {
    qint64 id;
    QString name;
};

// Ids start at 1 while rows start at 0, so row r holds id r + 1: items(3) gives the ids 1, 2 and
// 3. Many expected values below rest on that shift.
QList<Item> items(int count)
{
    QList<Item> list;
    for (int i = 0; i < count; ++i)
        list.append({i + 1, QStringLiteral("item %1").arg(i + 1)});
    return list;
}

// Columns "A", "B", ... whose cells are "<letter><id>".
QList<TableColumnDef<Item>> columns(int count)
{
    QList<TableColumnDef<Item>> list;
    for (int i = 0; i < count; ++i) {
        // The letter is a copy inside the lambda because the cell function outlives this loop
        // pass. Column 0 gives "A1" for id 1, and the 20 columns of the widest setup here end at
        // "T".
        const QString letter(QChar(u'A' + i));
        list.append({.label = letter,
                     .cell = [letter](const Item &item) { return TableCell::of(letter + QString::number(item.id)); }});
    }
    return list;
}

// Leaves out rowId, selection, sorting and every callback, so a table built from this alone reacts
// to nothing until a test adds them. A row count of 0 gives an empty table, and a column count of
// 0 leaves the columns to the caller.
TableSetup<Item> setupOf(int rows, int columnCount)
{
    TableSetup<Item> s;
    s.rows = items(rows);
    s.columns = columns(columnCount);
    s.cardBuilder = [](const Item &item) {
        auto *card = new QLabel(item.name);
        // The object name is how breakpoint() finds and counts the built cards.
        card->setObjectName(QStringLiteral("card"));
        // A fixed height keeps the length of the card list independent of the font: 1000 cards
        // need at least 60000 px, far beyond any view used here.
        card->setFixedHeight(60);
        return card;
    };
    return s;
}

// The parts share one column numbering and hide what belongs to another part, so the labels come
// from walking the whole model and skipping hidden columns. A part that is not visible gives an
// empty list, which is how the split tests express an absent part.
QStringList visibleLabels(const QTableView *view)
{
    QStringList labels;
    if (!view->isVisible())
        return labels;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (!view->isColumnHidden(c))
            labels.append(view->model()->headerData(c, Qt::Horizontal).toString());
    }
    return labels;
}

// The column counts as in the model, where a check-box column takes 0 and pushes the first data
// column to 1. The result is in viewport coordinates, so a row scrolled out of view gives a point
// outside the viewport.
QPoint cellPoint(const QTableView *view, int row, int modelColumn)
{
    return view->visualRect(view->model()->index(row, modelColumn)).center();
}

void click(QTableView *view, QPoint pos)
{
    // An item view handles mouse events on its viewport, and cellPoint() counts from there too;
    // clicking the view itself would shift the position by the headers.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
}

// The tooltip a view shows at a point; empty when none.
QString toolTipAt(QWidget *viewport, QPoint pos)
{
    QToolTip::hideText();
    // Sending the help event directly avoids waiting for the hover delay. The event needs the same
    // place twice, in the widget's own coordinates and on the screen.
    QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Drags the right edge of a header section by `by` px.
void dragEdge(QHeaderView *header, int section, int by)
{
    // Grabs the last pixel inside the section, where the header offers its resize handle: a
    // section that starts at 0 and is 200 px wide is taken at x = 199.
    const QPoint from(header->sectionViewportPosition(section) + header->sectionSize(section) - 1, header->height() / 2);
    const QPoint to = from + QPoint(by, 0);
    QWidget *view = header->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &press);
    // Moves in four steps with the left button held, as a real drag does; without the held button
    // the header would see mere hovering. The division truncates, so a drag by -50 passes -12, -25
    // and -37, but the last step is exact.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + QPoint(by * step / 4, 0);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(view, &release);
}

// Hidden columns are left out because they belong to another part of the table. The sum is meant
// for comparing with the viewport's width: equal means the columns fill it, larger means the part
// scrolls sideways.
int sectionsWidth(const QTableView *view)
{
    int width = 0;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (!view->isColumnHidden(c))
            width += view->columnWidth(c);
    }
    return width;
}

// Every accessible interface under `root`, depth first.
QList<QAccessibleInterface *> accessibleTree(QAccessibleInterface *root)
{
    // A parent goes in before its children, so names gathered from the list come in reading order.
    // The interfaces belong to Qt's accessibility cache and must not be deleted here.
    QList<QAccessibleInterface *> all;
    for (int i = 0; i < root->childCount(); ++i) {
        // An interface may return null for a child index; that child is skipped together with what
        // would be below it.
        if (QAccessibleInterface *child = root->child(i)) {
            all.append(child);
            all.append(accessibleTree(child));
        }
    }
    return all;
}

QStringList namesOf(const QList<QAccessibleInterface *> &nodes, QAccessible::Role role)
{
    // Order and duplicates are kept, so a header or button announced twice makes a comparison fail
    // instead of vanishing in a set.
    QStringList names;
    for (QAccessibleInterface *node : nodes) {
        if (node->role() == role)
            names.append(node->text(QAccessible::Name));
    }
    return names;
}

// A name column first ("item 1"), then the lettered columns, then the actions.
TableSetup<Item> withActions(int rows, QStringList *ran)
{
    // Two lettered columns with one put before and one after give the order Name, A, B, Actions,
    // at the model columns 0 to 3. With the name first, rows and buttons are announced as "item 1"
    // instead of "A1".
    TableSetup<Item> s = setupOf(rows, 2);
    s.columns.prepend({.label = QStringLiteral("Name"), .cell = [](const Item &item) { return TableCell::of(item.name); }});
    // Only the pointer to the log is kept in the actions, so the list must live as long as any of
    // them can still run.
    s.columns.append({.label = QStringLiteral("Actions"), .cell = [ran](const Item &item) {
                          const auto note = [ran, item](const char *what) {
                              // The item is copied into the callback, which runs long after the
                              // cell function has returned. An entry reads like "edit item 2".
                              return [ran, item, what] { ran->append(QLatin1String(what) + u' ' + item.name); };
                          };
                          return TableCell::ofActions({{QStringLiteral("edit"), Qt::blue, QStringLiteral("Edit"), note("edit")},
                                                       {QStringLiteral("delete"), Qt::red, QStringLiteral("Delete"), note("delete")}});
                      }});
    return s;
}

} // namespace

// The member holds the table that shown() last made, so the raw pointers the tests use stay valid
// until cleanup() runs. Qt Test calls that after every data row as well, so no widths, scroll
// positions or callbacks carry over from one row to the next.
class TestResponsiveTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<ResponsiveTable> table;

    ResponsiveTable *shown(TableSetup<Item> s, QSize size = QSize(1100, 500))
    {
        table = std::make_unique<ResponsiveTable>();
        // Configured before it is shown, so the first layout already has its rows and its final
        // size.
        table->configure(std::move(s));
        // Only warns on failure, because the plain return inside QVERIFY does not fit a function
        // that returns a pointer. The test's own checks then decide.
        if (!test::showAt(table.get(), size))
            qWarning("the table was not shown");
        return table.get();
    }

    // A shown table of 1000 rows as cards builds a few of them at first, and
    // more each time `bar` is taken to its end, yet never all.
    static void buildsCardsAsItScrolls(ResponsiveTable *t, QScrollBar *bar)
    {
        QTRY_VERIFY(t->builtCards() > 0);
        const int first = t->builtCards();
        // A view of 400 px holds about seven cards of 60 px. The bound of 100 allows some building
        // ahead, but not a list built whole.
        QVERIFY2(first < 100, qPrintable(QString::number(first)));
        for (int i = 0; i < 5; ++i) {
            // The end is read before the jump: cards built for the new view lengthen the list and
            // push the maximum further out, and that growth is what the loop waits for.
            const int end = bar->maximum();
            bar->setValue(end);
            QTRY_VERIFY(bar->maximum() > end);   // the cards built for the new view are laid out
        }
        QVERIFY(t->builtCards() > first);
        QVERIFY(t->builtCards() < 1000);
    }

private Q_SLOTS:
    // The theme goes in once, before any table exists, because the tests measure texts with its
    // font and compare pixels with its colours.
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light"))); }
    void cleanup() { table.reset(); }

    void breakpoint_data()
    {
        // The two rows sit on both sides of the limit: 760 px is the first width that gets the
        // table.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("759 px: cards") << 759 << true;
        QTest::newRow("760 px: table") << 760 << false;
    }

    void breakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        ResponsiveTable *t = shown(setupOf(3, 3), QSize(width, 400));
        QCOMPARE(t->isNarrow(), narrow);
        QCOMPARE(t->middlePart()->isVisible(), !narrow);
        // The wide layout must not build cards that nobody sees, hence 0 and not 3.
        QCOMPARE(t->cardList()->findChildren<QLabel *>(QStringLiteral("card")).size(), narrow ? 3 : 0);
        // Crossing the breakpoint switches the layout.
        t->resize(narrow ? 900 : 500, 400);
        // The mode is compared at once while the visibility below is polled: the table knows its
        // new layout right after the resize, and its parts may follow later.
        QCOMPARE(t->isNarrow(), !narrow);
        QTRY_COMPARE(t->middlePart()->isVisible(), narrow);
        // Three in both directions: going narrow builds the cards, and going wide keeps those
        // already built.
        QCOMPARE(t->cardList()->findChildren<QLabel *>(QStringLiteral("card")).size(), 3);
    }

    void frozenSplit_data()
    {
        QTest::addColumn<int>("columnCount");
        QTest::addColumn<int>("frozenLeft");
        QTest::addColumn<bool>("frozenRight");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("middle");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<int>("leftWidth");
        // Stands for the check-box column's header. It is the translation key here, and the test
        // swaps in the translated text when it compares.
        const QString check = QStringLiteral("common.selectAll");
        // A frozen column without a width of its own takes 170 px, so the expected left width is
        // 170 for each frozen column, plus 52 for the check-box cell where there is one.
        QTest::newRow("one left, last right")
            << 5 << 1 << true << false << QStringList{u"A"_s} << QStringList{u"B"_s, u"C"_s, u"D"_s} << QStringList{u"E"_s} << 170;
        QTest::newRow("selectable adds the check-box cell")
            << 5 << 1 << true << true << QStringList{check, u"A"_s} << QStringList{u"B"_s, u"C"_s, u"D"_s} << QStringList{u"E"_s}
            << 52 + 170;
        // Asking for 9 frozen columns out of 3 freezes just those three: 3 * 170 = 510 px on the
        // left and nothing for the middle.
        QTest::newRow("more frozen than columns")
            << 3 << 9 << false << false << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList{} << QStringList{} << 3 * 170;
        QTest::newRow("not frozen: one table")
            << 3 << 0 << false << false << QStringList{} << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList{} << 0;
    }

    void frozenSplit()
    {
        QFETCH(int, columnCount);
        QFETCH(int, frozenLeft);
        QFETCH(bool, frozenRight);
        QFETCH(bool, selectable);
        QFETCH(QStringList, left);
        QFETCH(QStringList, middle);
        QFETCH(QStringList, right);
        QFETCH(int, leftWidth);
        TableSetup<Item> s = setupOf(4, columnCount);
        s.frozenLeft = frozenLeft;
        s.frozenRight = frozenRight;
        // Selection takes an id for each row, a set of selected ids and a toggle callback. The set
        // is empty on purpose: given but empty must still bring the check-box column.
        if (selectable) {
            s.rowId = [](const Item &item) { return item.id; };
            s.selectedIds = QSet<qint64>{};
            s.onToggle = [](qint64, bool) {};
        }
        ResponsiveTable *t = shown(std::move(s));
        // The list is taken by value, so replacing the key leaves the fetched test data alone.
        const auto translated = [](QStringList labels) {
            labels.replaceInStrings(QStringLiteral("common.selectAll"), i18n::tr(QStringLiteral("common.selectAll")));
            return labels;
        };
        QCOMPARE(visibleLabels(t->leftPart()), translated(left));
        // With every column frozen the middle has nothing to show, and whether it is still visible
        // then is left open.
        if (!middle.isEmpty())
            QCOMPARE(visibleLabels(t->middlePart()), middle);
        QCOMPARE(visibleLabels(t->rightPart()), right);
        if (leftWidth)
            QCOMPARE(t->leftPart()->width(), leftWidth);
        if (!right.isEmpty())
            QCOMPARE(t->rightPart()->width(), 170);
        // The whole layout is exactly as wide as its place.
        QCOMPARE(t->leftPart()->isVisible() ? t->leftPart()->width() : 0, leftWidth);
    }

    void naturalAndGivenWidths()
    {
        TableSetup<Item> s = setupOf(3, 2);
        // Only the first column is given a width; the second shows what the table works out from
        // the cells.
        s.columns[0].width = 90;
        // The long text stands in the second row between empty cells, so a width taken from the
        // first row alone would fail.
        s.columns[1].cell = [](const Item &item) {
            return TableCell::of(item.id == 2 ? QStringLiteral("a much longer cell text than the others") : QString());
        };
        ResponsiveTable *t = shown(std::move(s), QSize(1400, 400));
        QHeaderView *header = t->middlePart()->horizontalHeader();
        QCOMPARE(header->sectionSize(0), 90);
        const int longText = QFontMetrics(theme::font(13.5)).horizontalAdvance(
            QStringLiteral("a much longer cell text than the others"));
        // The last column also stretches to fill the table's width.
        QVERIFY(header->sectionSize(1) >= longText);
        // Both columns together fill the viewport exactly, with no empty strip at the right and
        // nothing to scroll.
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1), t->middlePart()->viewport()->width());
    }

    void sidePartsFollowTheMiddle()
    {
        // Of the eight columns six stay in the middle. At 170 px each they need 1020 px, while the
        // sides leave at most 900 - 2 * 170 = 560 px, so there is room to scroll 200 px sideways
        // below.
        TableSetup<Item> s = setupOf(100, 8);
        s.frozenLeft = 1;
        s.frozenRight = true;
        ResponsiveTable *t = shown(std::move(s), QSize(900, 500));
        QScrollBar *middle = t->middlePart()->verticalScrollBar();
        QScrollBar *left = t->leftPart()->verticalScrollBar();
        QScrollBar *right = t->rightPart()->verticalScrollBar();
        // The middle alone scrolls sideways, yet its viewport must stay as high as those beside
        // it. With unequal heights the scroll ranges would differ and the last rows would not line
        // up.
        QCOMPARE(t->leftPart()->viewport()->height(), t->middlePart()->viewport()->height());
        QVERIFY(middle->maximum() > 1000);
        QCOMPARE(left->maximum(), middle->maximum());

        // A scroll bar clamps what it is given to its maximum, so the exact 1234 needs the long
        // list of 100 rows.
        middle->setValue(1234);
        QCOMPARE(left->value(), 1234);
        QCOMPARE(right->value(), 1234);
        // The sides cannot be scrolled apart from the middle.
        left->setValue(10);
        QCOMPARE(left->value(), 1234);
        // Sideways scrolling moves the middle and its header only.
        t->middlePart()->horizontalScrollBar()->setValue(200);
        QCOMPARE(t->leftPart()->horizontalScrollBar()->value(), 0);
        QCOMPARE(t->middlePart()->horizontalHeader()->offset(), 200);
        // A wheel over a side part scrolls the middle, and the sides follow.
        const QPoint at = t->leftPart()->viewport()->rect().center();
        // An angle of -120 is one notch of a wheel towards the user. The event goes to the left
        // part's viewport, whose own bar must not take it.
        QWheelEvent wheel(at, t->leftPart()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(t->leftPart()->viewport(), &wheel);
        // How far one notch scrolls depends on platform settings, so only the direction is
        // checked, and then that the sides agree.
        QVERIFY(middle->value() > 1234);
        QCOMPARE(left->value(), middle->value());
    }

    void fitRowsTakesTheHeightOfEveryRow()
    {
        TableSetup<Item> s = setupOf(30, 5);
        s.frozenLeft = 1;
        s.fitRows = true;
        ResponsiveTable *t = shown(std::move(s), QSize(900, 300));
        // Shown at 300 px, the table has to grow to at least 46 + 30 * 56 = 1726 px by itself. The
        // growth comes after the first layout, hence the polling.
        QTRY_VERIFY(t->height() >= 46 + 30 * 56);
        // A range of 0 means that every row fits, so scrolling is left to whatever surrounds the
        // table.
        QTRY_COMPARE(t->middlePart()->verticalScrollBar()->maximum(), 0);
        QVERIFY(!t->middlePart()->verticalScrollBar()->isVisible());
    }

    // The narrow layout builds its cards only once shown, after the table took its height.
    void narrowFitRowsTakesTheHeightOfEveryCard()
    {
        TableSetup<Item> s = setupOf(3, 3);
        s.fitRows = true;
        ResponsiveTable *t = shown(std::move(s), QSize(500, 300));
        // The cards are awaited first, because a list that is still empty has nothing to scroll
        // and the checks below would pass too early.
        QTRY_COMPARE(t->builtCards(), 3);
        auto *scroll = t->findChild<QScrollArea *>(QStringLiteral("tableCards"));
        QTRY_VERIFY(t->height() > 0);
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        // Compares with the height the built cards ask for, so a table that merely hides its
        // scroll bar while cutting cards would fail.
        QVERIFY(t->height() >= scroll->widget()->minimumSizeHint().height());
    }

    void sortHeaderClicks()
    {
        QStringList sorted;
        TableSetup<Item> s = setupOf(2, 3);
        s.columns[0].sortKey = QStringLiteral("name");
        s.columns[2].sortKey = QStringLiteral("date");
        // A sort key that matches no column must be harmless: the table still comes up and its
        // headers still report clicks.
        s.sortKey = QStringLiteral("no_such_column");
        s.onSort = [&sorted](const QString &key) { sorted.append(key); };
        ResponsiveTable *t = shown(std::move(s));
        QHeaderView *header = t->middlePart()->horizontalHeader();
        // Section 1 has no sort key, so four clicks give three reports, and the last one shows
        // that the same header can be clicked again.
        for (int section : {0, 1, 2, 0}) {
            // Ten pixels in from the left edge keeps the click off the border, where the header
            // would take it for a resize.
            const QPoint at(header->sectionViewportPosition(section) + 10, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(sorted, (QStringList{u"name"_s, u"date"_s, u"name"_s}));

        // Without onSort every header is plain.
        TableSetup<Item> plain = setupOf(2, 3);
        plain.columns[0].sortKey = QStringLiteral("name");
        // The header pointer from before is used again: a new configure() fills the same views
        // instead of replacing them.
        t->configure(std::move(plain));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
        // Still 3, although this column has a sort key: a key without a callback reports nothing.
        QCOMPARE(sorted.size(), 3);
    }

    void tapsChecksAndActions()
    {
        QList<qint64> tapped;
        QList<std::pair<qint64, bool>> toggled;
        int toggledAll = 0;
        int deleted = 0;
        TableSetup<Item> s = setupOf(3, 4);
        s.frozenLeft = 1;
        s.frozenRight = true;
        // The counters and lists in this test are captured by reference, which works because no
        // event reaches the table after the test returns.
        s.columns[3].cell = [&deleted](const Item &) {
            return TableCell::ofActions({{QStringLiteral("delete"), Qt::red, QStringLiteral("Delete"), [&deleted] { ++deleted; }}});
        };
        s.onRowTap = [&tapped](const Item &item) { tapped.append(item.id); };
        s.rowId = [](const Item &item) { return item.id; };
        // Only id 2 starts selected, so a click on the first row's check box must report "on" and
        // one on the second row's "off".
        s.selectedIds = QSet<qint64>{2};
        s.onToggle = [&toggled](qint64 id, bool on) { toggled.append({id, on}); };
        s.onToggleAll = [&toggledAll] { ++toggledAll; };
        ResponsiveTable *t = shown(std::move(s));
        QTableView *left = t->leftPart();
        QTableView *middle = t->middlePart();
        QTableView *right = t->rightPart();

        // The check boxes are model column 0, so column 1 is "A" and column 2 is "B". The tapped
        // rows 0 and 2 carry the ids 1 and 3.
        click(left, cellPoint(left, 0, 1));        // first frozen column
        click(middle, cellPoint(middle, 2, 2));    // a middle column
        QCOMPARE(tapped, (QList<qint64>{1, 3}));
        // The right part reacts only through its buttons.
        const QRect actionCell = right->visualRect(right->model()->index(1, 4));
        click(right, QPoint(actionCell.left() + 4, actionCell.center().y()));
        QCOMPARE(deleted, 0);
        click(right, actionCell.center());
        QCOMPARE(deleted, 1);
        // Pressing a button in a row must not open the row as well, so the count of taps stays
        // where it was.
        QCOMPARE(tapped.size(), 2);

        click(left, cellPoint(left, 0, 0));
        click(left, cellPoint(left, 1, 0));
        QCOMPARE(toggled, (QList<std::pair<qint64, bool>>{{1, true}, {2, false}}));
        QCOMPARE(tapped.size(), 2);   // a check box is no row tap
        // The box still reads as checked after the click that reported "off": the table only
        // announces a toggle, and the selection changes when the caller configures it with a new
        // set.
        QCOMPARE(left->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QHeaderView *header = left->horizontalHeader();
        // x = 26 is the middle of the 52 px check-box cell, so this click lands on the select-all
        // box in the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(26, header->height() / 2));
        QCOMPARE(toggledAll, 1);
    }

    void cellsReadAsText()
    {
        TableSetup<Item> s = setupOf(1, 2);
        s.columns[1].numeric = true;
        // The pill's label also has to be the cell's plain text, since that is what a reader of
        // the model gets.
        s.columns[1].cell = [](const Item &) { return TableCell::ofPill({QStringLiteral("Paid"), Qt::green, true}); };
        ResponsiveTable *t = shown(std::move(s));
        const QAbstractItemModel *model = t->middlePart()->model();
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("A1"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Paid"));
        // The alignment is a set of flags, so one bit is tested instead of the whole value; the
        // vertical flag may be there too.
        QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        // An empty table keeps its header.
        t->configure(setupOf(0, 2));
        // The model pointer was taken before the second configure(), so this also shows that the
        // views keep their model when the rows change.
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(t->middlePart()->horizontalHeader()->isVisible());
    }

    // A cell that throws while the rows come in leaves the table showing what it showed.
    void aThrowingCellKeepsTheOldRows()
    {
        ResponsiveTable *t = shown(setupOf(2, 2));
        TableSetup<Item> broken = setupOf(3, 2);
        // The failure comes with id 3, the last row, when two rows have already been built. Rows
        // put into the model one by one would by then have replaced the old ones.
        broken.columns[1].cell = [](const Item &item) {
            if (item.id == 3)
                throw std::runtime_error("bad row");
            return TableCell::of(QStringLiteral("ok"));
        };
        // The exception has to reach the caller of configure(); swallowing it would hide that the
        // new rows never came in.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, t->configure(std::move(broken)));
        const QAbstractItemModel *model = t->middlePart()->model();
        QCOMPARE(model->rowCount(), 2);
        // "B2" belongs to the first setup. The broken one would show "ok" here, so the text tells
        // old rows from a partial update even where the row numbers agree.
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("B2"));
    }

    // A narrow column of pills widens to its widest row, be it one long pill among short
    // ones or two pills side by side: no status of any row is cut.
    void aPillColumnHoldsItsWidestRow_data()
    {
        QTest::addColumn<QStringList>("firsts");   // a row's pill
        QTest::addColumn<QStringList>("seconds");  // the pill beside it, none when blank
        QTest::newRow("lone pills, the long one last") << QStringList{u"New"_s, u"Sent"_s, u"Waiting for the approval"_s}
                                                       << QStringList{QString(), QString(), QString()};
        QTest::newRow("two pills in one row") << QStringList{u"New"_s, u"Sent"_s, u"Paid"_s}
                                              << QStringList{QString(), u"Waiting for the approval"_s, QString()};
    }

    void aPillColumnHoldsItsWidestRow()
    {
        QFETCH(QStringList, firsts);
        QFETCH(QStringList, seconds);
        TableSetup<Item> s = setupOf(int(firsts.size()), 2);
        s.columns[0].cell = [firsts, seconds](const Item &item) {
            // Ids start at 1 and the lists at 0, so id 3 reads entry 2.
            const int at = int(item.id) - 1;
            TableCell cell = TableCell::ofPill({firsts.at(at), Qt::darkGreen, true});
            if (!seconds.at(at).isEmpty())
                cell.nextPill = PillInfo{seconds.at(at), Qt::darkYellow, false};
            return cell;
        };
        // Far too narrow for the long pills, so the column has to exceed the width it was given.
        s.columns[0].width = 60;
        s.columns[1].width = 900;
        ResponsiveTable *t = shown(std::move(s), QSize(1100, 400));
        QTableView *view = t->middlePart();
        for (int row = 0; row < firsts.size(); ++row) {
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            // A cell offers a tooltip only when its content is cut, which
            // cellsElideAtTheColumnEdge() checks, so an empty one means the row's pills are shown
            // whole. Every row is asked, because a width taken from the first would fail only
            // further down.
            QVERIFY2(toolTipAt(view->viewport(), QPoint(cell.left() + 20, cell.center().y())).isEmpty(),
                     qPrintable(firsts.at(row)));
        }
    }

    void cellsElideAtTheColumnEdge_data()
    {
        QTest::addColumn<int>("width");   // 0: the column's natural width
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<bool>("cut");
        const QString longName = QStringLiteral("Shushan Yeghiazaryan");
        // Repeated three times it has 171 characters, enough to pass the limit up to which a
        // column grows by itself.
        const QString essay = QStringLiteral("a description far longer than any column grows by itself ").repeated(3);
        QTest::newRow("natural width: whole") << 0 << QStringLiteral("Emma Wilson") << false << false;
        QTest::newRow("natural width, longer: whole") << 0 << longName << false << false;
        QTest::newRow("wide column: whole") << 320 << longName << false << false;
        QTest::newRow("narrow column: cut, in full as tooltip") << 90 << longName << false << true;
        QTest::newRow("longer than a column grows: cut") << 0 << essay << false << true;
        QTest::newRow("pill that fits") << 200 << QStringLiteral("In progress") << true << false;
        // A status is never cut by the width a screen gives: the column widens to its pill.
        QTest::newRow("pill in a narrow column: the column widens to it") << 70 << QStringLiteral("In progress") << true << false;
    }

    void cellsElideAtTheColumnEdge()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(bool, pill);
        QFETCH(bool, cut);
        TableSetup<Item> s = setupOf(2, 2);
        s.columns[0].cell = [text, pill](const Item &) {
            return pill ? TableCell::ofPill({text, Qt::darkGreen, true}) : TableCell::of(text);
        };
        // With 0 the column keeps no given width and falls back to the natural one.
        if (width)
            s.columns[0].width = width;
        // A wide second column leaves no room to share out: the first keeps its width.
        s.columns[1].width = 900;
        ResponsiveTable *t = shown(std::move(s), QSize(900, 400));
        QTableView *view = t->middlePart();
        const QRect cell = view->visualRect(view->model()->index(0, 0));
        // Text and pills follow different rules: a text column keeps exactly the width it is given
        // and cuts, while a pill column takes it as a minimum and may widen.
        if (width && pill)
            QVERIFY2(cell.width() >= width, qPrintable(QString::number(cell.width())));
        else if (width)
            QCOMPARE(cell.width(), width);
        const QString tip = toolTipAt(view->viewport(), QPoint(cell.left() + 20, cell.center().y()));
        QCOMPARE(!tip.isEmpty(), cut);
        // The tooltip holds the text HTML-escaped, so the search has to escape it as well.
        if (cut)
            QVERIFY2(tip.contains(text.toHtmlEscaped()), qPrintable(tip));
        // Whatever is shown, assistive technology reads the whole text.
        QCOMPARE(view->model()->index(0, 0).data().toString(), text);
    }

    void columnsShareTheWidth_data()
    {
        QTest::addColumn<int>("tableWidth");
        QTest::addColumn<int>("columnCount");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("scrolls");
        // The scrolls column says whether the columns need more than the middle's width; the rows
        // cover both answers with and without frozen parts.
        QTest::newRow("room to spare: the columns stretch") << 1400 << 3 << false << false;
        QTest::newRow("more than fits: sideways") << 900 << 10 << false << true;
        QTest::newRow("frozen, room to spare: the middle stretches") << 1600 << 4 << true << false;
        QTest::newRow("frozen, more than fits: sideways") << 800 << 8 << true << true;
    }

    void columnsShareTheWidth()
    {
        QFETCH(int, tableWidth);
        QFETCH(int, columnCount);
        QFETCH(bool, frozen);
        QFETCH(bool, scrolls);
        TableSetup<Item> s = setupOf(3, columnCount);
        for (auto &column : s.columns) {
            // The label is copied into the lambda. The setup is moved into the table afterwards,
            // so a reference to the loop's column would dangle.
            column.cell = [label = column.label](const Item &item) {
                return TableCell::of(label + QStringLiteral(" holds a cell text of ") + QString::number(item.id));
            };
        }
        s.frozenLeft = frozen ? 1 : 0;
        s.frozenRight = frozen;
        ResponsiveTable *t = shown(std::move(s), QSize(tableWidth, 400));
        QTableView *middle = t->middlePart();
        const QFontMetrics fm(theme::font(13.5));
        // Polled, because the scroll range is settled only after the widths have been shared out.
        QTRY_COMPARE(middle->horizontalScrollBar()->maximum() > 0, scrolls);
        if (scrolls) {
            QVERIFY(sectionsWidth(middle) > middle->viewport()->width());
        } else {
            // Without scrolling the fit must be exact: a smaller sum would leave a gap at the
            // right.
            QCOMPARE(sectionsWidth(middle), middle->viewport()->width());
        }
        // No column is narrower than its text, whatever the table's width.
        for (int c = 0; c < middle->model()->columnCount(); ++c) {
            // Frozen layouts are left out because their columns start from a fixed default width
            // instead of the width of their texts.
            if (!middle->isColumnHidden(c) && !frozen) {
                const QString shownText = middle->model()->index(0, c).data().toString();
                QVERIFY(middle->columnWidth(c) >= fm.horizontalAdvance(shownText));
            }
        }
        // The frozen parts keep their columns' widths.
        if (frozen) {
            // With spare room or without it, the side parts stay at the default width, so it is
            // the middle that stretches or scrolls.
            QCOMPARE(t->leftPart()->width(), 170);
            QCOMPARE(t->rightPart()->width(), 170);
        }
    }

    // A column given less room than its header's label, by the screen or by
    // the frozen layout's default width, widens to show the label whole; the
    // user's drag may still cut it, and the label then shows in full on hover.
    // Room the given widths leave goes first to a column whose cells they cut
    // (a date given too little), up to its natural width; the rest to the last.
    void spareRoomWidensACutColumnFirst()
    {
        const QString date = QStringLiteral("26 December 2026, 11:10");
        TableSetup<Item> s = setupOf(2, 3);
        // Only the first column holds a text too long for 90 px. Three columns take 270 of the 900
        // px, and the test follows where the remainder goes.
        s.columns[0].cell = [date](const Item &) { return TableCell::of(date); };
        for (auto &column : s.columns)
            column.width = 90;
        ResponsiveTable *t = shown(std::move(s), QSize(900, 400));
        QTableView *view = t->middlePart();
        const QRect cell = view->visualRect(view->model()->index(0, 0));
        // Strictly wider than the bare text, since a cell also needs its padding to show it whole.
        QVERIFY2(cell.width() > QFontMetrics(view->font()).horizontalAdvance(date), qPrintable(QString::number(cell.width())));
        QCOMPARE(toolTipAt(view->viewport(), QPoint(cell.left() + 20, cell.center().y())), QString());
        // Short cells such as "B1" are not cut at 90 px, so this column gets none of the spare
        // room, and the last one takes what the date has left over.
        QCOMPARE(view->columnWidth(1), 90);
        QVERIFY(view->columnWidth(2) > 90);
    }

    void headersShowWhole_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::newRow("a given width") << false;
        QTest::newRow("the frozen layout's width") << true;
    }

    void headersShowWhole()
    {
        QFETCH(bool, frozen);
        const QString label = QStringLiteral("Գործողություններ");
        // In the frozen layout, enough columns that none gets a share of spare room.
        TableSetup<Item> s = setupOf(3, frozen ? 20 : 4);
        s.columns[1].label = label;
        if (frozen) {
            s.frozenLeft = 1;
            s.frozenRight = true;
            // Twenty columns at 60 px need 1200 px of a table 1000 px wide, so the label's column
            // can only be wider because of its header.
            s.defaultColumnWidth = 60;
        } else {
            s.columns[1].width = 60;
        }
        ResponsiveTable *t = shown(std::move(s), QSize(1000, 400));
        QHeaderView *header = t->middlePart()->horizontalHeader();
        const int section = 1;   // the model's column, in the middle part either way
        // Looks up the section's position on every call, because the drag below changes the
        // header's layout between two uses.
        const auto tipAt = [header, section] {
            return toolTipAt(header->viewport(), QPoint(header->sectionViewportPosition(section) + 12, header->height() / 2));
        };
        QVERIFY(header->sectionSize(section) > 60);
        QCOMPARE(tipAt(), QString());

        // The distance is worked out from the current width so that the section ends at 50 px:
        // from 140 px the drag would be by -90.
        dragEdge(header, section, 50 - header->sectionSize(section));
        QTRY_VERIFY(header->sectionSize(section) < 60);
        // Dragging may go below both the given 60 px and the label's width. The header then counts
        // as cut and has to offer its label on hover.
        QVERIFY2(tipAt().contains(label), qPrintable(tipAt()));
    }

    void draggingAHeaderEdgeWidensTheColumn_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<int>("by");
        QTest::newRow("plain table, wider") << false << 120;
        QTest::newRow("plain table, narrower") << false << -60;
        QTest::newRow("frozen column, wider: its part widens") << true << 80;
    }

    void draggingAHeaderEdgeWidensTheColumn()
    {
        QFETCH(bool, frozen);
        QFETCH(int, by);
        // A lambda instead of a variable, because configure() is given the setup by move and the
        // test needs an equal one a second time.
        const auto setup = [frozen] {
            TableSetup<Item> s = setupOf(3, 4);
            for (auto &column : s.columns)
                column.width = 200;
            s.frozenLeft = frozen ? 1 : 0;
            s.frozenRight = frozen;
            return s;
        };
        ResponsiveTable *t = shown(setup(), QSize(1100, 400));
        QTableView *part = frozen ? t->leftPart() : t->middlePart();
        // Widths are read before the drag, so the checks hold for the change and not for an
        // assumed start. From 200 px a drag by 120 should end near 320.
        const int before = part->columnWidth(0);
        const int partBefore = part->width();
        dragEdge(part->horizontalHeader(), 0, by);
        QVERIFY2(qAbs(part->columnWidth(0) - (before + by)) <= 2, qPrintable(QString::number(part->columnWidth(0))));
        // The left part holds just the one frozen column, so it has to widen by the same amount;
        // otherwise the wider column would be cut by its own view.
        if (frozen)
            QVERIFY(qAbs(part->width() - (partBefore + by)) <= 2);
        // The width the user gave survives new rows.
        const int dragged = part->columnWidth(0);
        // The new setup asks for 200 px again, and the dragged width must win over it. Without
        // that, every reload of the rows would undo the user's change.
        t->configure(setup());
        QCOMPARE(part->columnWidth(0), dragged);
    }

    void keyboardMovesByRows_data()
    {
        QTest::addColumn<bool>("fromAfter");        // start in the field after the table
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("row");               // the table's current row at the end
        QTest::addColumn<QString>("focus");         // "table", "before" or "after"
        QTest::addColumn<QStringList>("reported");  // toggles, taps and menus, in order
        // Splits a list at its blanks into key names, so "Tab Down Return" becomes three presses.
        // A combination such as "Shift+F10" therefore has no blank in it.
        const auto keys = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
        QTest::newRow("Tab enters on the first row")
            << false << keys("Tab") << 0 << u"table"_s << QStringList{};
        QTest::newRow("the table is one Tab stop: the next Tab leaves it")
            << false << keys("Tab Tab") << 0 << u"after"_s << QStringList{};
        QTest::newRow("Backtab enters on the last row")
            << true << keys("Backtab") << 2 << u"table"_s << QStringList{};
        // Backtab enters on row 2, Up moves to row 1 and the second Backtab leaves. The table
        // remembers row 1 although the focus is gone.
        QTest::newRow("the next Backtab leaves it")
            << true << keys("Backtab Up Backtab") << 1 << u"before"_s << QStringList{};
        QTest::newRow("back in, the keyboard is on the row it left")
            << false << keys("Tab Down Down Tab Backtab") << 2 << u"table"_s << QStringList{};
        // The rows visited are 0, 1, 2, 2, 2 and then 1: further presses at the end are not stored
        // up, so a single Up moves at once.
        QTest::newRow("Down and Up, stopping at the ends")
            << false << keys("Tab Down Down Down Down Up") << 1 << u"table"_s << QStringList{};
        QTest::newRow("Space toggles the row's selection")
            << false << keys("Tab Down Space") << 1 << u"table"_s << QStringList{u"toggle 2 on"_s};
        QTest::newRow("Space on a selected row clears it")
            << false << keys("Tab Down Down Space") << 2 << u"table"_s << QStringList{u"toggle 3 off"_s};
        QTest::newRow("Enter opens the row")
            << false << keys("Tab Down Return") << 1 << u"table"_s << QStringList{u"tap 2"_s};
        QTest::newRow("the context-menu key lists the row's actions")
            << false << keys("Tab Down Menu") << 1 << u"table"_s << QStringList{u"menu Edit, Delete"_s};
        QTest::newRow("Shift+F10 lists them too")
            << false << keys("Tab Shift+F10") << 0 << u"table"_s << QStringList{u"menu Edit, Delete"_s};
    }

    void keyboardMovesByRows()
    {
        QFETCH(bool, fromAfter);
        QFETCH(QStringList, keys);
        QFETCH(int, row);
        QFETCH(QString, focus);
        QFETCH(QStringList, reported);
        QStringList got;
        QStringList ran;
        TableSetup<Item> s = withActions(3, &ran);
        // Freezing both sides makes the table three views, which is the harder case: to the
        // keyboard they must still be one stop with one current row.
        s.frozenLeft = 1;
        s.frozenRight = true;
        s.rowId = [](const Item &item) { return item.id; };
        // Item 3 starts selected, which is why Space reports "off" on the last row and "on" on the
        // second.
        s.selectedIds = QSet<qint64>{3};
        s.onToggle = [&got](qint64 id, bool on) { got.append(u"toggle %1 %2"_s.arg(id).arg(on ? u"on"_s : u"off"_s)); };
        s.onRowTap = [&got](const Item &item) { got.append(u"tap %1"_s.arg(item.id)); };

        // The test needs fields on both sides of the table, so the page on the stack owns all
        // three through its layout and the class member stays unused.
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *before = new QLineEdit;
        before->setObjectName(u"before"_s);
        auto *t = new ResponsiveTable;
        auto *after = new QLineEdit;
        after->setObjectName(u"after"_s);
        column->addWidget(before);
        column->addWidget(t, 1);
        column->addWidget(after);
        t->configure(std::move(s));
        // Key presses go to the widget with the focus, and that exists only in an active window.
        QVERIFY(test::showAt(&page, QSize(1100, 500), test::Shown::active));
        (fromAfter ? after : before)->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(QApplication::focusWidget() == (fromAfter ? after : before));

        for (const QString &name : keys) {
            // Each name holds one combination, so the first element is the whole press:
            // "Shift+F10" becomes F10 with the Shift modifier.
            const QKeyCombination key = QKeySequence::fromString(name)[0];
            // The focus widget is asked for anew at every key, because Tab and Backtab move it out
            // of the table and back.
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                QStringList texts;
                for (const QAction *action : menu->actions())
                    texts.append(action->text());
                got.append(u"menu "_s + texts.join(u", "_s));
                // The menu's first entry runs the action of that row.
                menu->actions().first()->trigger();
                // Ties the menu to its row: with current row 1 the entry must act on id 2 and log
                // "edit item 2". A menu built for another row would show the same texts but fail
                // here.
                QCOMPARE(ran, QStringList{u"edit item %1"_s.arg(t->currentRow() + 1)});
                // An open popup would take the keys that follow, so it is closed before the next
                // one.
                menu->close();
            }
        }
        QCOMPARE(t->currentRow(), row);
        QWidget *focused = QApplication::focusWidget();
        // The focus may lie in a view inside the table, so being an ancestor counts as "table"
        // too.
        QCOMPARE(focused == before ? u"before"_s : focused == after ? u"after"_s
                 : focused == t || t->isAncestorOf(focused)         ? u"table"_s
                                                                    : u"elsewhere"_s,
                 focus);
        QCOMPARE(got, reported);
    }

    // A last column of row buttons stays in view: while the columns need more
    // than the table's width it stands pinned at the right of the scrolling
    // ones, and a figure just before it (a row's amount) with it; with room,
    // or when the last column shows text, nothing is pinned.
    void theActionsColumnStaysInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("actionsLast");
        QTest::addColumn<bool>("figureBefore");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("too narrow for the columns") << 1100 << true << false << true;
        QTest::newRow("the default window") << 1440 << true << false << true;
        QTest::newRow("room for every column") << 3000 << true << false << false;
        QTest::newRow("a last column of text") << 1100 << false << false << false;
        QTest::newRow("too narrow, an amount before the buttons") << 1100 << true << true << true;
        QTest::newRow("room, an amount before the buttons") << 3000 << true << true << false;
    }
    void theActionsColumnStaysInView()
    {
        QFETCH(int, width);
        QFETCH(bool, actionsLast);
        QFETCH(bool, figureBefore);
        QFETCH(bool, pinned);
        // Starts without columns, as this test needs its own long texts; the rows and the card
        // builder still come from the helper.
        TableSetup<Item> s = setupOf(3, 0);
        for (int i = 0; i < 7; ++i) {
            const QString label = u"Column "_s + QString::number(i);
            s.columns.append({.label = label, .cell = [](const Item &item) {
                                  return TableCell::of(item.name + u" with a long description of the row"_s);
                              }});
        }
        // Read before the amount is added, so it is the index that column will get: 7, after the
        // columns 0 to 6.
        const int figure = int(s.columns.size());
        if (figureBefore) {
            s.columns.append({.label = u"Amount"_s, .cell = [](const Item &item) {
                                  // The amount's column is marked numeric, unlike the text columns
                                  // before it, and it is the one expected to be pinned along with
                                  // the buttons.
                                  return TableCell::of(QString::number(item.id * 1000) + u".00 AMD"_s);
                              }, .numeric = true});
        }
        s.columns.append({.label = QString(), .cell = [actionsLast](const Item &) {
                              return actionsLast ? TableCell::ofActions({{u"edit"_s, Qt::blue, u"Edit"_s, [] {}}})
                                                 : TableCell::of(u"note"_s);
                          }});
        QList<qint64> tapped;
        s.onRowTap = [&tapped](const Item &item) { tapped.append(item.id); };
        ResponsiveTable *t = shown(std::move(s), QSize(width, 400));
        QVERIFY(!t->isNarrow());
        // Pinning depends on the finished column widths, so the right part may appear only after
        // the first layout.
        QTRY_COMPARE(t->rightPart()->isVisible(), pinned);
        const int lastColumn = t->middlePart()->model()->columnCount() - 1;
        // The column must be in one part only: hidden in the middle while it is pinned, and shown
        // there otherwise.
        QCOMPARE(t->middlePart()->isColumnHidden(lastColumn), pinned);
        if (pinned) {
            QVERIFY(!t->rightPart()->isColumnHidden(lastColumn));
            // Pinning makes sense only while the rest still scrolls sideways, so the middle must
            // have a range left.
            QVERIFY(t->middlePart()->horizontalScrollBar()->maximum() > 0);
            const QRect right(t->rightPart()->mapTo(t, QPoint(0, 0)), t->rightPart()->size());
            // The whole right part has to lie within the table; a part that is visible but pushed
            // past the edge would still hide the buttons.
            QVERIFY(t->rect().contains(right));
            QVERIFY(t->rightPart()->columnWidth(lastColumn) > 0);
        }
        // The figure is pinned with the buttons, whole, and still taps its row.
        if (figureBefore) {
            QCOMPARE(t->middlePart()->isColumnHidden(figure), pinned);
            QCOMPARE(t->rightPart()->isColumnHidden(figure), !pinned);
        }
        if (figureBefore && pinned) {
            QTableView *right = t->rightPart();
            const QString amount = right->model()->index(0, figure).data().toString();
            QVERIFY(right->columnWidth(figure) >= QFontMetrics(theme::font(13.5)).horizontalAdvance(amount));
            // Row 1 holds id 2. The right part ignores clicks beside its buttons, but a pinned
            // figure has to open its row as it did in the middle.
            click(right, right->visualRect(right->model()->index(1, figure)).center());
            QCOMPARE(tapped, QList<qint64>{2});
        }
        // Wider, the pin goes; narrower again, it comes back.
        t->resize(3000, 400);
        // 3000 px has room for the columns in every data row, so the pin must go whatever the
        // starting width was.
        QTRY_VERIFY(!t->rightPart()->isVisible());
        t->resize(width, 400);
        QTRY_COMPARE(t->rightPart()->isVisible(), pinned);
    }

    // A row's menu opened by a row near an edge of the window stays inside it,
    // opening leftwards or upwards from where it was asked for.
    void rowMenuOpensInsideTheWindow_data()
    {
        // Negative offsets lead from the corner into the window, so QPoint(-4, -300) is 4 px from
        // the right edge and 300 px above the bottom.
        QTest::addColumn<QPoint>("fromCorner");   // the asked place, from the bottom right
        QTest::newRow("by the right edge") << QPoint(-4, -300);
        QTest::newRow("by the bottom edge") << QPoint(-500, -4);
        QTest::newRow("in the corner") << QPoint(-2, -2);
        QTest::newRow("with room") << QPoint(-500, -300);
    }

    void rowMenuOpensInsideTheWindow()
    {
        QFETCH(QPoint, fromCorner);
        TableSetup<Item> s = setupOf(3, 1);
        s.columns.append({.label = u"Actions"_s, .cell = [](const Item &) {
                              return TableCell::ofActions({{u"edit"_s, Qt::blue, u"Edit"_s, [] {}},
                                                           {u"delete"_s, Qt::red, u"Delete"_s, [] {}}});
                          }});
        ResponsiveTable *t = shown(std::move(s), QSize(700, 420));
        const QRect window = t->window()->frameGeometry();
        const QPoint at = window.bottomRight() + fromCorner;
        // A right click on the first row, as if the pointer stood at `at`.
        QTableView *middle = t->middlePart();
        const QPoint onRow = cellPoint(middle, 0, 0);
        // The event carries two unrelated places: the viewport position picks the row, and the
        // global one says where the menu is to open. That lets the first row's menu be asked for
        // in any corner.
        QContextMenuEvent click(QContextMenuEvent::Mouse, onRow, at);
        QApplication::sendEvent(middle->viewport(), &click);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY2(window.contains(menu->geometry()), qPrintable(u"menu %1,%2 %3x%4"_s.arg(menu->x()).arg(menu->y())
                                                                   .arg(menu->width()).arg(menu->height())));
        // It still starts at, or ends by, the place asked for.
        QVERIFY(menu->x() == at.x() || menu->geometry().right() + 1 == at.x());
        QVERIFY(menu->y() == at.y() || menu->geometry().bottom() + 1 == at.y());
        menu->close();
        // Waits until the popup is gone, so that the next data row does not find this one as the
        // active popup.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // A "more" button's menu is no entry of the row's menu opening a second one:
    // its items stand in the row's menu, and its own tap opens them.
    void rowMenuHoldsTheItemsOfAMoreButton_data()
    {
        QTest::addColumn<bool>("plainAction");   // an edit button before the "more" one
        QTest::addColumn<bool>("offers");        // the "more" menu has items
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("a more button alone") << false << true << QStringList{u"Open"_s, u"Archive"_s};
        QTest::newRow("after a plain action") << true << true << QStringList{u"Edit"_s, u"Open"_s, u"Archive"_s};
        QTest::newRow("a more button offering nothing") << false << false << QStringList{};
    }

    void rowMenuHoldsTheItemsOfAMoreButton()
    {
        QFETCH(bool, plainAction);
        QFETCH(bool, offers);
        QFETCH(QStringList, entries);
        QStringList ran;
        TableSetup<Item> s = setupOf(2, 1);
        s.columns.append({.label = u"Actions"_s, .cell = [&ran, plainAction, offers](const Item &item) {
                              const auto note = [&ran, item](const QString &what) {
                                  // Makes a callback that logs what was done to which item. Item
                                  // and word are copied, because the callbacks run after the cell
                                  // function has returned.
                                  return [&ran, item, what] { ran.append(what + u' ' + item.name); };
                              };
                              QList<CellAction> actions;
                              if (plainAction)
                                  actions.append({u"edit"_s, Qt::blue, u"Edit"_s, note(u"edit"_s)});
                              // The "more" action gets a function that makes the menu instead of a
                              // finished one. Returning null means there is nothing to offer.
                              actions.append(CellAction::more([note, offers]() -> QMenu * {
                                  if (!offers)
                                      return nullptr;
                                  auto *menu = new QMenu;
                                  QObject::connect(menu->addAction(u"Open"_s), &QAction::triggered, note(u"open"_s));
                                  QObject::connect(menu->addAction(u"Archive"_s), &QAction::triggered, note(u"archive"_s));
                                  return menu;
                              }));
                              return TableCell::ofActions(actions);
                          }});
        ResponsiveTable *t = shown(std::move(s));
        QTableView *middle = t->middlePart();
        // Focus by Tab puts the keyboard on the first row, so the Down that follows leads to the
        // second, and the menu is that of item 2.
        middle->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(middle->hasFocus());
        QTest::keyClick(middle, Qt::Key_Down);
        QTest::keyClick(middle, Qt::Key_Menu);
        if (entries.isEmpty()) {
            // With no entries there must be no popup at all, not an empty one. The remaining steps
            // need a menu, so the test ends here.
            QVERIFY(!QApplication::activePopupWidget());
            return;
        }
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->text());
        QCOMPARE(texts, entries);
        // The last entry is "Archive" in both remaining data rows, with or without the edit action
        // before it.
        menu->actions().last()->trigger();
        QCOMPARE(ran, QStringList{u"archive item 2"_s});
        menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());

        // The button itself opens the same items.
        QAccessibleInterface *more = nullptr;
        for (QAccessibleInterface *node : accessibleTree(QAccessible::queryAccessibleInterface(t))) {
            // This setup has no name column, so the row is named by its first cell and the button
            // ends in "A1".
            if (node->text(QAccessible::Name) == i18n::tr("common.actions") + u" A1")
                more = node;
        }
        QVERIFY(more && more->actionInterface());
        // Accessible rectangles are in screen coordinates and have to be mapped into the viewport.
        // This is a real click on the button, not the accessible action.
        QTest::mouseClick(middle->viewport(), Qt::LeftButton, {}, middle->viewport()->mapFromGlobal(more->rect().center()));
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        // Two entries even where an edit button stands before it: the button's own menu holds just
        // its items, while the row's menu holds all of them.
        QCOMPARE(menu->actions().size(), 2);
        menu->actions().first()->trigger();
        QCOMPARE(ran, (QStringList{u"archive item 2"_s, u"open item 1"_s}));
        menu->close();
    }

    // The keyboard carries on from a clicked row, and the click leaves the view where it is.
    void aClickedRowIsTheKeyboardsRow()
    {
        QList<qint64> tapped;
        TableSetup<Item> s = setupOf(100, 3);
        s.onRowTap = [&tapped](const Item &item) { tapped.append(item.id); };
        // Built here instead of through shown(), because the key press below needs an active
        // window. It still goes into the member, so cleanup() destroys it.
        table = std::make_unique<ResponsiveTable>();
        table->configure(std::move(s));
        QVERIFY(test::showAt(table.get(), QSize(900, 500), test::Shown::active));
        ResponsiveTable *t = table.get();
        QTableView *middle = t->middlePart();
        middle->clearFocus();
        middle->verticalScrollBar()->setValue(2000);
        // The row in the middle of the view is wholly visible, so nothing gives the table a reason
        // to scroll to it.
        const int row = middle->rowAt(middle->viewport()->height() / 2);
        QTest::mouseClick(middle->viewport(), Qt::LeftButton, {}, cellPoint(middle, row, 1));
        // The tap reports the id, which is the row index plus 1.
        QCOMPARE(tapped, QList<qint64>{row + 1});
        QCOMPARE(middle->verticalScrollBar()->value(), 2000);
        QTest::keyClick(middle, Qt::Key_Down);
        // The same number means something else here: currentRow() counts from 0, so this is the
        // row below the clicked one. Had the click not moved the keyboard's row, Down would have
        // started elsewhere.
        QCOMPARE(t->currentRow(), row + 1);
    }

    void accessibleTreeOfHeadersRowsAndActions_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("one table") << false << false;
        QTest::newRow("frozen parts with check boxes") << true << true;
    }

    void accessibleTreeOfHeadersRowsAndActions()
    {
        QFETCH(bool, frozen);
        QFETCH(bool, selectable);
        QStringList ran;
        QList<std::pair<qint64, bool>> toggled;
        TableSetup<Item> s = withActions(3, &ran);
        s.frozenLeft = frozen ? 1 : 0;
        s.frozenRight = frozen;
        if (selectable) {
            s.rowId = [](const Item &item) { return item.id; };
            s.selectedIds = QSet<qint64>{2};
            s.onToggle = [&toggled](qint64 id, bool on) { toggled.append({id, on}); };
        }
        ResponsiveTable *t = shown(std::move(s));
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(t);
        QVERIFY(root);
        const QList<QAccessibleInterface *> tree = accessibleTree(root);
        // Each header once, however many parts show the table.
        QCOMPARE(namesOf(tree, QAccessible::ColumnHeader), (QStringList{u"Name"_s, u"A"_s, u"B"_s, u"Actions"_s}));
        QCOMPARE(namesOf(tree, QAccessible::Row), (QStringList{u"item 1"_s, u"item 2"_s, u"item 3"_s}));
        // The views inside must not appear as tables of their own; otherwise a frozen layout would
        // be announced as three tables instead of one.
        QCOMPARE(namesOf(tree, QAccessible::Table), QStringList{});
        QCOMPARE(namesOf(tree, QAccessible::Button),
                 (QStringList{u"Edit item 1"_s, u"Delete item 1"_s, u"Edit item 2"_s, u"Delete item 2"_s,
                              u"Edit item 3"_s, u"Delete item 3"_s}));
        const QString all = i18n::tr(QStringLiteral("common.selectAll"));
        // The header comes before the rows in the tree, so the select-all box is the first of the
        // check boxes.
        QCOMPARE(namesOf(tree, QAccessible::CheckBox),
                 selectable ? (QStringList{all, u"Select item 1"_s, u"Select item 2"_s, u"Select item 3"_s})
                            : QStringList{});
        QAccessibleInterface *deleteSecond = nullptr;
        for (QAccessibleInterface *node : tree) {
            // An empty rectangle would leave assistive technology without a place to point at, so
            // every node has to have one.
            QVERIFY2(!node->rect().isEmpty(), qPrintable(node->text(QAccessible::Name)));
            // Id 2 is the one selected in the setup, so its box must be announced as checked.
            if (node->role() == QAccessible::CheckBox && node->text(QAccessible::Name) == u"Select item 2")
                QVERIFY(node->state().checked);
            if (node->text(QAccessible::Name) == u"Delete item 2")
                deleteSecond = node;
        }
        // The named action works the row's own button.
        QVERIFY(deleteSecond && deleteSecond->actionInterface());
        deleteSecond->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Polled, so the action may run at once or from the event loop. Exactly one entry also
        // shows that no other row's button was pressed.
        QTRY_COMPARE(ran, QStringList{u"delete item 2"_s});
        if (selectable) {
            for (QAccessibleInterface *node : tree) {
                if (node->text(QAccessible::Name) == u"Select item 1")
                    node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
            // Item 1 was not selected, so the toggle asks for "on". The tree's toggle must give
            // the same report as a click on the box.
            QTRY_COMPARE(toggled, (QList<std::pair<qint64, bool>>{{1, true}}));
        }
    }

    // Cards are built as they come into view, not all at once.
    void narrowLayoutBuildsCardsInView()
    {
        ResponsiveTable *t = shown(setupOf(1000, 3), QSize(500, 400));
        QScrollArea *scroll = nullptr;
        // Polled as well as looked up, because the card area may come only with the narrow layout.
        QTRY_VERIFY((scroll = t->findChild<QScrollArea *>(QStringLiteral("tableCards"))));
        buildsCardsAsItScrolls(t, scroll->verticalScrollBar());
    }

    // A table that takes the height of its cards inside a scrolling page (a
    // list with a loader row under it) builds them as the page scrolls near,
    // not all at once.
    void narrowFitRowsBuildsCardsAsThePageScrolls()
    {
        QScrollArea page;
        // Lets the content take the height its layout asks for, so the page's scroll range grows
        // as the table gets taller.
        page.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *t = new ResponsiveTable;
        TableSetup<Item> s = setupOf(1000, 3);
        // The table takes the height of its cards, so it is the page's bar that scrolls and not
        // one of its own. What is in view then has to be judged by the page around it.
        s.fitRows = true;
        t->configure(std::move(s));
        column->addWidget(t);
        auto *below = new QLabel(u"loader"_s);
        column->addWidget(below);
        column->addStretch(1);
        page.setWidget(content);
        QVERIFY(test::showAt(&page, QSize(500, 400)));
        // Passes the page's bar instead of the table's, since the card list has nothing to scroll
        // here.
        buildsCardsAsItScrolls(t, page.verticalScrollBar());
    }

    // A picture before a cell's text comes from the image cache once it has
    // arrived; one that cannot be had keeps the fallback on the field colour.
    void cellPicturesPaintFromTheCache()
    {
        test::FakeServer pictures;
        // One solid colour makes the painted picture recognisable from a single pixel, whatever
        // its scaling.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray bytes;
        // The buffer writes the PNG straight into the byte array, so no file is needed for the
        // scripted reply.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        pictures.on(u"GET"_s, u"/red.png"_s, test::ScriptedReply::raw(bytes, 200, "image/png"));
        const QUrl found(pictures.origin() + u"/red.png"_s);
        // No reply is scripted for this path, so the second row's picture can never arrive.
        const QUrl missing(pictures.origin() + u"/missing.png"_s);
        TableSetup<Item> s = setupOf(2, 2);
        s.columns[0].cell = [found, missing](const Item &item) {
            TableCell cell = TableCell::of(item.name);
            cell.picture = CellPicture{item.id == 1 ? found : missing};
            return cell;
        };
        ResponsiveTable *t = shown(std::move(s));
        QTableView *view = t->middlePart();
        // Reads a pixel dx px to the right of a point 14 px inside the cell, at half its height.
        // Each call grabs the view afresh, which lets the polling below see later repaints.
        const auto pixelAt = [view](int row, int dx) {
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            return view->viewport()->grab().toImage().pixelColor(cell.left() + 14 + dx, cell.center().y());
        };
        // The first paint can come before the picture has loaded, so the pixel is polled until the
        // red shows up.
        QTRY_COMPARE(pixelAt(0, 17), QColor(Qt::red));
        QTRY_COMPARE(pixelAt(1, 6), T::field);
        // The picture is only painted: the cell's text in the model must stay as it was.
        QCOMPARE(view->model()->data(view->model()->index(0, 0)).toString(), u"item 1"_s);
    }
};

KELO_TEST_MAIN(TestResponsiveTable)
#include "test_responsive_table.moc"
