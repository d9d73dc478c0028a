// The responsive table: its layouts, frozen parts, headers, taps and cards.
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "widgets/responsive_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Item {
    qint64 id;
    QString name;
};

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
        const QString letter(QChar(u'A' + i));
        list.append({.label = letter,
                     .cell = [letter](const Item &item) { return TableCell::of(letter + QString::number(item.id)); }});
    }
    return list;
}

TableSetup<Item> setupOf(int rows, int columnCount)
{
    TableSetup<Item> s;
    s.rows = items(rows);
    s.columns = columns(columnCount);
    s.cardBuilder = [](const Item &item) {
        auto *card = new QLabel(item.name);
        card->setObjectName(QStringLiteral("card"));
        card->setFixedHeight(60);
        return card;
    };
    return s;
}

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

QPoint cellPoint(const QTableView *view, int row, int modelColumn)
{
    return view->visualRect(view->model()->index(row, modelColumn)).center();
}

void click(QTableView *view, QPoint pos)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
}

} // namespace

class TestResponsiveTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<ResponsiveTable> table;

    ResponsiveTable *shown(TableSetup<Item> s, QSize size = QSize(1100, 500))
    {
        table = std::make_unique<ResponsiveTable>();
        table->configure(std::move(s));
        if (!test::showAt(table.get(), size))
            qWarning("the table was not shown");
        return table.get();
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light"))); }
    void cleanup() { table.reset(); }

    void breakpoint_data()
    {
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
        QCOMPARE(t->cardList()->findChildren<QLabel *>(QStringLiteral("card")).size(), narrow ? 3 : 0);
        // Crossing the breakpoint switches the layout.
        t->resize(narrow ? 900 : 500, 400);
        QCOMPARE(t->isNarrow(), !narrow);
        QTRY_COMPARE(t->middlePart()->isVisible(), narrow);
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
        const QString check = QStringLiteral("common.selectAll");
        QTest::newRow("one left, last right")
            << 5 << 1 << true << false << QStringList{u"A"_s} << QStringList{u"B"_s, u"C"_s, u"D"_s} << QStringList{u"E"_s} << 170;
        QTest::newRow("selectable adds the check-box cell")
            << 5 << 1 << true << true << QStringList{check, u"A"_s} << QStringList{u"B"_s, u"C"_s, u"D"_s} << QStringList{u"E"_s}
            << 52 + 170;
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
        if (selectable) {
            s.rowId = [](const Item &item) { return item.id; };
            s.selectedIds = QSet<qint64>{};
            s.onToggle = [](qint64, bool) {};
        }
        ResponsiveTable *t = shown(std::move(s));
        const auto translated = [](QStringList labels) {
            labels.replaceInStrings(QStringLiteral("common.selectAll"), i18n::tr(QStringLiteral("common.selectAll")));
            return labels;
        };
        QCOMPARE(visibleLabels(t->leftPart()), translated(left));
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
        s.columns[0].width = 90;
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
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1), t->middlePart()->viewport()->width());
    }

    void sidePartsFollowTheMiddle()
    {
        TableSetup<Item> s = setupOf(100, 8);
        s.frozenLeft = 1;
        s.frozenRight = true;
        ResponsiveTable *t = shown(std::move(s), QSize(900, 500));
        QScrollBar *middle = t->middlePart()->verticalScrollBar();
        QScrollBar *left = t->leftPart()->verticalScrollBar();
        QScrollBar *right = t->rightPart()->verticalScrollBar();
        QCOMPARE(t->leftPart()->viewport()->height(), t->middlePart()->viewport()->height());
        QVERIFY(middle->maximum() > 1000);
        QCOMPARE(left->maximum(), middle->maximum());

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
        QWheelEvent wheel(at, t->leftPart()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(t->leftPart()->viewport(), &wheel);
        QVERIFY(middle->value() > 1234);
        QCOMPARE(left->value(), middle->value());
    }

    void fitRowsTakesTheHeightOfEveryRow()
    {
        TableSetup<Item> s = setupOf(30, 5);
        s.frozenLeft = 1;
        s.fitRows = true;
        ResponsiveTable *t = shown(std::move(s), QSize(900, 300));
        QTRY_VERIFY(t->height() >= 46 + 30 * 56);
        QTRY_COMPARE(t->middlePart()->verticalScrollBar()->maximum(), 0);
        QVERIFY(!t->middlePart()->verticalScrollBar()->isVisible());
    }

    void sortHeaderClicks()
    {
        QStringList sorted;
        TableSetup<Item> s = setupOf(2, 3);
        s.columns[0].sortKey = QStringLiteral("name");
        s.columns[2].sortKey = QStringLiteral("date");
        s.sortKey = QStringLiteral("no_such_column");
        s.onSort = [&sorted](const QString &key) { sorted.append(key); };
        ResponsiveTable *t = shown(std::move(s));
        QHeaderView *header = t->middlePart()->horizontalHeader();
        for (int section : {0, 1, 2, 0}) {
            const QPoint at(header->sectionViewportPosition(section) + 10, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(sorted, (QStringList{u"name"_s, u"date"_s, u"name"_s}));

        // Without onSort every header is plain.
        TableSetup<Item> plain = setupOf(2, 3);
        plain.columns[0].sortKey = QStringLiteral("name");
        t->configure(std::move(plain));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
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
        s.columns[3].cell = [&deleted](const Item &) {
            return TableCell::ofActions({{QStringLiteral("delete"), Qt::red, QStringLiteral("Delete"), [&deleted] { ++deleted; }}});
        };
        s.onRowTap = [&tapped](const Item &item) { tapped.append(item.id); };
        s.rowId = [](const Item &item) { return item.id; };
        s.selectedIds = QSet<qint64>{2};
        s.onToggle = [&toggled](qint64 id, bool on) { toggled.append({id, on}); };
        s.onToggleAll = [&toggledAll] { ++toggledAll; };
        ResponsiveTable *t = shown(std::move(s));
        QTableView *left = t->leftPart();
        QTableView *middle = t->middlePart();
        QTableView *right = t->rightPart();

        click(left, cellPoint(left, 0, 1));        // first frozen column
        click(middle, cellPoint(middle, 2, 2));    // a middle column
        QCOMPARE(tapped, (QList<qint64>{1, 3}));
        // The right part reacts only through its buttons.
        const QRect actionCell = right->visualRect(right->model()->index(1, 4));
        click(right, QPoint(actionCell.left() + 4, actionCell.center().y()));
        QCOMPARE(deleted, 0);
        click(right, actionCell.center());
        QCOMPARE(deleted, 1);
        QCOMPARE(tapped.size(), 2);

        click(left, cellPoint(left, 0, 0));
        click(left, cellPoint(left, 1, 0));
        QCOMPARE(toggled, (QList<std::pair<qint64, bool>>{{1, true}, {2, false}}));
        QCOMPARE(tapped.size(), 2);   // a check box is no row tap
        QCOMPARE(left->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QHeaderView *header = left->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(26, header->height() / 2));
        QCOMPARE(toggledAll, 1);
    }

    void cellsReadAsText()
    {
        TableSetup<Item> s = setupOf(1, 2);
        s.columns[1].numeric = true;
        s.columns[1].cell = [](const Item &) { return TableCell::ofPill({QStringLiteral("Paid"), Qt::green, true}); };
        ResponsiveTable *t = shown(std::move(s));
        const QAbstractItemModel *model = t->middlePart()->model();
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("A1"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Paid"));
        QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        // An empty table keeps its header.
        t->configure(setupOf(0, 2));
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(t->middlePart()->horizontalHeader()->isVisible());
    }

    // A cell that throws while the rows come in leaves the table showing what it showed.
    void aThrowingCellKeepsTheOldRows()
    {
        ResponsiveTable *t = shown(setupOf(2, 2));
        TableSetup<Item> broken = setupOf(3, 2);
        broken.columns[1].cell = [](const Item &item) {
            if (item.id == 3)
                throw std::runtime_error("bad row");
            return TableCell::of(QStringLiteral("ok"));
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, t->configure(std::move(broken)));
        const QAbstractItemModel *model = t->middlePart()->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("B2"));
    }

    // Cards are built as they come into view, not all at once.
    void narrowLayoutBuildsCardsInView()
    {
        ResponsiveTable *t = shown(setupOf(1000, 3), QSize(500, 400));
        QTRY_VERIFY(t->builtCards() > 0);
        const int first = t->builtCards();
        QVERIFY2(first < 100, qPrintable(QString::number(first)));
        auto *scroll = t->findChild<QScrollArea *>(QStringLiteral("tableCards"));
        for (int i = 0; i < 5; ++i) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(10);
        }
        QVERIFY(t->builtCards() > first);
        QVERIFY(t->builtCards() < 1000);
    }
};

KELO_TEST_MAIN(TestResponsiveTable)
#include "test_responsive_table.moc"
