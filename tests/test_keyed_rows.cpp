// The column of keyed rows: what a new list keeps, makes again and removes,
// its order, rows that share a key, the separators, the leading and empty
// widgets, what outlives a row, and the scroll place.
#include "await.h"
#include "test_main.h"

#include "widgets/keyed_rows.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Item {
    QString key;
    QString text;
    bool operator==(const Item &) const = default;
};

// "a", "b=x" (key b, text x), ...
QList<Item> itemsOf(const QString &written)
{
    QList<Item> items;
    for (const QString &part : written.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype at = part.indexOf(u'=');
        items.append(at < 0 ? Item{part, part} : Item{part.left(at), part.mid(at + 1)});
    }
    return items;
}

// A column of labels that counts the widgets it made.
struct Column {
    int made = 0;
    KeyedRows<Item> rows{u"rows"_s, [](const Item &item) { return item.key; }, [this](const Item &item) {
                             ++made;
                             auto *label = new QLabel(item.text);
                             label->setObjectName(u"row"_s);
                             label->setFixedHeight(40);
                             return label;
                         }};

    // The texts of the rows in the order they stand in the column.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (int i = 0; i < rows.column()->count(); ++i) {
            auto *label = qobject_cast<QLabel *>(rows.column()->itemAt(i)->widget());
            if (label && label->objectName() == u"row")
                texts.append(label->text());
        }
        return texts;
    }
};

} // namespace

class TestKeyedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A second list: rows equal to the ones shown keep their widgets, changed
    // ones are made again in place, rows that went are removed.
    void followsTheList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("kept");   // keys whose widgets stay
        QTest::addColumn<int>("made");           // widgets made for the second list
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("the same") << u"a b c"_s << u"a b c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 0 << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("one changed") << u"a b c"_s << u"a b=x c"_s << QStringList{u"a"_s, u"c"_s} << 1 << QStringList{u"a"_s, u"x"_s, u"c"_s};
        QTest::newRow("one new on top") << u"a b"_s << u"n a b"_s << QStringList{u"a"_s, u"b"_s} << 1 << QStringList{u"n"_s, u"a"_s, u"b"_s};
        QTest::newRow("one gone") << u"a b c"_s << u"a c"_s << QStringList{u"a"_s, u"c"_s} << 0 << QStringList{u"a"_s, u"c"_s};
        QTest::newRow("order turned") << u"a b c"_s << u"c b a"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 0 << QStringList{u"c"_s, u"b"_s, u"a"_s};
        QTest::newRow("a shared key") << u"a a=y"_s << u"a a=z"_s << QStringList{u"a"_s} << 1 << QStringList{u"a"_s, u"z"_s};
        QTest::newRow("all gone") << u"a b"_s << QString() << QStringList{} << 0 << QStringList{};
    }
    void followsTheList()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, kept);
        QFETCH(int, made);
        QFETCH(QStringList, shown);
        Column column;
        KeyedRows<Item> &rows = column.rows;
        int retired = 0;
        rows.retiring = [&retired](QWidget *) { ++retired; };
        rows.present(itemsOf(before));
        QHash<QString, QPointer<QWidget>> first;
        for (const QString &key : rows.keys())
            first.insert(key, rows.rowWidget(key));
        const int madeBefore = column.made;
        rows.present(itemsOf(after));
        QCOMPARE(column.made - madeBefore, made);
        QCOMPARE(column.shownTexts(), shown);
        for (const QString &key : kept)
            QVERIFY2(rows.rowWidget(key) && rows.rowWidget(key) == first.value(key), qPrintable(key));
        // Each widget that is not kept went through `retiring`, then goes.
        QCOMPARE(retired, int(first.size() - kept.size()));
        test::drainEvents();
        int alive = 0;
        for (const QPointer<QWidget> &widget : std::as_const(first))
            alive += widget ? 1 : 0;
        QCOMPARE(alive, int(kept.size()));
    }

    // Separators stand only between rows; the leading widget only over rows,
    // the empty one only without them.
    void separatorsLeadingAndEmpty()
    {
        Column column;
        KeyedRows<Item> &rows = column.rows;
        rows.separator = [] {
            auto *line = new QFrame;
            line->setObjectName(u"between"_s);
            return line;
        };
        auto *leading = new QLabel(u"refresh"_s);
        auto *empty = new QLabel(u"none"_s);
        rows.setLeading(leading);
        rows.setEmpty(empty);
        rows.resize(200, 300);
        rows.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rows));
        const auto separatorsShown = [&rows] {
            int shown = 0;
            for (QFrame *line : rows.findChildren<QFrame *>(u"between"_s))
                shown += line->isVisible() ? 1 : 0;
            return shown;
        };
        QVERIFY(empty->isVisible());
        QVERIFY(!leading->isVisible());
        rows.present(itemsOf(u"a b c"_s));
        QCOMPARE(separatorsShown(), 2);
        QVERIFY(leading->isVisible());
        QVERIFY(!empty->isVisible());
        rows.present(itemsOf(u"a"_s));
        QCOMPARE(separatorsShown(), 0);
        rows.present({});
        QVERIFY(empty->isVisible());
        QVERIFY(!leading->isVisible());
    }

    // The scroll place stays through a new list of about the same length.
    void keepsTheScrollPlace()
    {
        Column column;
        KeyedRows<Item> &rows = column.rows;
        rows.resize(200, 300);
        rows.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rows));
        QString written;
        for (int i = 0; i < 30; ++i)
            written += u"r%1 "_s.arg(i);
        rows.present(itemsOf(written));
        QTRY_VERIFY(rows.verticalScrollBar()->maximum() > 600);
        rows.verticalScrollBar()->setValue(500);
        rows.present(itemsOf(written.replace(u"r7 "_s, u"r7=changed "_s)));
        test::drainEvents();
        QCOMPARE(rows.verticalScrollBar()->value(), 500);
    }
};

KELO_TEST_MAIN(TestKeyedRows)
#include "test_keyed_rows.moc"
