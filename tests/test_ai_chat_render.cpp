// The assistant's replies as the chat shows them: the blocks a reply is read
// into (text runs, grids), and the rich text that no server markup survives.
#include "test_main.h"

#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "widgets/ai_chat/reply_markup.h"
#include "widgets/ai_chat/reply_view.h"
#include "widgets/product_detail_link.h"

#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

// An empty list gives an empty string, not "{}", so a block or cell without products adds nothing
// to the line. Order and repeats survive: 3, 3, 4 gives {3,3,4}.
QString ids(const QList<qint64> &productIds)
{
    if (productIds.isEmpty())
        return QString();
    QStringList out;
    for (const qint64 id : productIds)
        out << QString::number(id);
    return u'{' + out.join(u',') + u'}';
}

// The product links opened, as "id over objectName of the context".
QStringList opened;

// A reply's blocks in one line: runs as [text] with * for bold and _ for
// italic, then the block's product IDs as {id,id}; grids as G{h?}(cell,cell;...)
// with bold cells in *stars* and a cell's product as {id} after its text.
QString describe(const QList<ai_chat::ReplyBlock> &blocks)
{
    QStringList out;
    for (const ai_chat::ReplyBlock &block : blocks) {
        if (block.kind == ai_chat::ReplyBlock::Kind::text) {
            // The T stands even when no runs follow, so a block of a single marker still shows, as
            // T{7}.
            QString text = u"T"_s;
            for (const ai_chat::TextRun &run : block.runs) {
                // Marks only open a run and have no closing counterpart; bold comes first, so a
                // run that is both reads [*_y].
                QString marks = (run.bold ? u"*"_s : QString()) + (run.italic ? u"_"_s : QString());
                text += u'[' + marks + run.text + u']';
            }
            out << text + ids(block.productIds);
            continue;
        }
        QStringList rows;
        for (const auto &row : block.table.rows) {
            QStringList cells;
            for (const ai_chat::TableCell &cell : row) {
                // The condition asks whether the cell has a product at all; the ID goes through
                // the same helper as the blocks, which gives {5}.
                const QString product = cell.productId ? ids({*cell.productId}) : QString();
                cells << (cell.bold ? u'*' + cell.text + u'*' : cell.text) + product;
            }
            rows << cells.join(u',');
        }
        // The h comes from the table's own flag and the stars from each cell, so a mismatch
        // between the two shows up. A table without rows reads G().
        out << (block.table.hasHeader ? u"Gh("_s : u"G("_s) + rows.join(u';') + u')';
    }
    return out.join(u" | ");
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row
// defined there. The parsing cases compare text only; the rendering cases build real widgets.
class TestAiChatRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots, so the widgets built later find a theme
    // applied.
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void blocks_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << u"  \n "_s << QString();
        QTest::newRow("text, table, text")
            << u"<p>Intro</p><table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table><p>After</p>"_s
            << u"T[Intro] | Gh(*A*,*B*;1,2) | T[After]"_s;
        QTest::newRow("only a table") << u"<TABLE class=x><tr><td>x</td></tr></TABLE>"_s << u"G(x)"_s;
        // Whitespace between two tables makes no text block of its own.
        QTest::newRow("blanks between tables")
            << u"<table><tr><td>a</td></tr></table>  \n <table><tr><td>b</td></tr></table>"_s << u"G(a) | G(b)"_s;
        // Only the marker is cut out; the blanks on both sides of it stay, hence two between "See"
        // and "now".
        QTest::newRow("marker with blanks") << u"See {{ product : 42 }} now"_s << u"T[See  now]{42}"_s;
        QTest::newRow("marker in capitals stays") << u"See {{Product:42}}"_s << u"T[See {{Product:42}}]"_s;
        QTest::newRow("paragraph of a marker") << u"<p>{{product:7}}</p>"_s << u"T{7}"_s;
        // The blank left at the end after the last markers is trimmed, while the two inside the
        // text stay.
        QTest::newRow("markers in order, repeats kept")
            << u"<p>a {{product:3}} b {{product:3}}{{product:4}}</p>"_s << u"T[a  b]{3,3,4}"_s;
        QTest::newRow("list of a marker") << u"<ul><li>{{product:9}}</li></ul>"_s << u"T[•]{9}"_s;
        QTest::newRow("markers per text block")
            << u"{{product:1}}<table><tr><td>x</td></tr></table>y {{product:2}}"_s << u"T{1} | G(x) | T[y]{2}"_s;
        // The end of the first list and the start of the second leave one empty line between them.
        QTest::newRow("lists as lines")
            << u"<ol><li>A</li><li>B</li></ol><ul><li>C</li></ul>"_s << u"T[1. A\n2. B\n\n• C]"_s;
        QTest::newRow("each list counts from 1")
            << u"<ol><li>A</li></ol>x<ol><li>B</li></ol>"_s << u"T[1. A\nx\n\n1. B]"_s;
        QTest::newRow("list item outside a list") << u"a<li>b</li>c"_s << u"T[abc]"_s;
        // The paragraph end and the four line feeds after it shrink to a single empty line before
        // e.
        QTest::newRow("breaks and paragraphs")
            << u"<p>a</p><p>b<br/>c<BR>d</p>\n\n\n\ne"_s << u"T[a\nb\nc\nd\n\ne]"_s;
        // Bold is nested: the inner closing tag leaves c bold, and only the outer one ends it.
        // Each tag starts a new run, even where the format stays the same.
        QTest::newRow("nested bold") << u"<strong>a<b>b</b>c</strong>d"_s << u"T[*a][*b][*c][d]"_s;
        QTest::newRow("italic inside bold") << u"<b>x<em>y</em></b><i>z</i>"_s << u"T[*x][*_y][_z]"_s;
        // The stray closing tag counts against the next opening one, so y comes out plain.
        QTest::newRow("stray closing bold") << u"</b>x<b>y</b>z"_s << u"T[x][y][z]"_s;
        // An opening tag with attributes is not read as bold and stays as text, but its closing
        // tag still counts, so u is plain as in the row above.
        QTest::newRow("bold with attributes")
            << u"<b class=\"x\">t</b><b>u</b>"_s << u"T[<b class=\"x\">t][u]"_s;
        QTest::newRow("other tags removed") << u"<span style=\"color:red\">a</span><bogus>b"_s << u"T[ab]"_s;
        // One pass only: &amp;lt; becomes &lt; and is not decoded again to a bracket. &copy; and
        // &#169; stay as written, although &#39; is decoded.
        QTest::newRow("entities decoded once")
            << u"&amp;lt; &copy; &#169; &#39;&quot;&nbsp;&gt;"_s << u"T[&lt; &copy; &#169; '\" >]"_s;
        // A th in a later row makes neither a header nor bold cells. The shorter first row is
        // filled up with an empty cell to the width of two.
        QTest::newRow("header only from the first row")
            << u"<table><tr><td>a</td></tr><tr><th>b</th><th>c</th></tr></table>"_s << u"G(a,;b,c)"_s;
        // The empty row is dropped before the first row is looked at, so h still counts as the
        // header.
        QTest::newRow("rows without cells dropped")
            << u"<table><tr></tr><tr><th>h</th></tr></table>"_s << u"Gh(*h*)"_s;
        // A cell with a product is not bold even in the header row; its neighbour n is.
        QTest::newRow("cell with a marker")
            << u"<table><tr><th>Tea {{product:5}}</th><th>n</th></tr></table>"_s << u"Gh(Tea{5},*n*)"_s;
        // Both markers leave the text, but only the first ID is kept, so 2 appears nowhere.
        QTest::newRow("cell with two markers: the first one counts")
            << u"<table><tr><td>{{product:1}} x {{product:2}}</td><td>{{product:3}}</td></tr></table>"_s
            << u"G(x{1},{3})"_s;
        // Unlike in running text, a break inside a cell leaves nothing behind, so a and b join.
        QTest::newRow("cell with a break and a link")
            << u"<table><tr><td>a<br>b <a href='http://x'>link</a> &amp; c</td></tr></table>"_s << u"G(ab link & c)"_s;
        // Without a closing td there is no cell, and the row goes with it; the table itself
        // remains as an empty grid.
        QTest::newRow("unclosed cells stay out")
            << u"<table><tr><td>a<td>b</tr></table>"_s << u"G()"_s;
        QTest::newRow("an unclosed cell runs to the next closing tag")
            << u"<table><tr><td>a<td>b</td></tr></table>"_s << u"G(ab)"_s;
        // The first cell runs from th to the closing th, over the td tags between. In a header row
        // a plain td such as z is bold too.
        QTest::newRow("a cell closes only with its own name")
            << u"<table><tr><th>x</td><td>y</th><td>z</td></tr></table>"_s << u"Gh(*xy*,*z*)"_s;
        QTest::newRow("closing tags in any case")
            << u"<TABLE><TR><TD>a</Td></tR></table>"_s << u"G(a)"_s;
        // The inner closing tag ends the outer table. What follows is read as text, its leftover
        // tags are removed, and "out" remains.
        QTest::newRow("table ends at the first closing tag")
            << u"<table><tr><td><table><tr><td>in</td></tr></table></td><td>out</td></tr></table>"_s
            << u"G(in) | T[out]"_s;
    }
    void blocks()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(describe(ai_chat::parseReply(reply)), expected);
    }

    // No tag, link or picture of the server reaches a rich-text label: every
    // run is escaped, so it shows as the literal text.
    void escapedRichText_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("escaped image") << u"&lt;img src=http://x&gt;"_s << u"<img src=http://x>"_s;
        QTest::newRow("escaped link") << u"<b>&lt;a href=\"http://x\"&gt;go&lt;/a&gt;</b>"_s
                                      << u"<a href=\"http://x\">go</a>"_s;
        QTest::newRow("bold with attributes") << u"<b style=\"x\">t"_s << u"<b style=\"x\">t"_s;
        QTest::newRow("lines kept") << u"a<br>b"_s << u"a\nb"_s;
    }
    void escapedRichText()
    {
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        const QList<QWidget *> views = ai_chat::renderChatHtml(reply, T::text);
        QCOMPARE(views.size(), 1);
        auto *label = qobject_cast<QLabel *>(views.first());
        QVERIFY(label);
        QVERIFY(!label->openExternalLinks());
        QTextDocument doc;
        doc.setHtml(label->text());
        // The document reads the label's text as rich text, as a label would. An unescaped tag
        // would be taken as markup and be missing from the plain text.
        QCOMPARE(doc.toPlainText(), shown);
        QVERIFY(!label->text().contains(u"<img"_s));
        QVERIFY(!label->text().contains(u"<a "_s));
        qDeleteAll(views);
    }

    void boldRunsAreBold()
    {
        const QList<QWidget *> views = ai_chat::renderChatHtml(u"a <b>b</b> <i>c</i>"_s, T::text);
        // value(0) yields null for an empty list, so the check below fails instead of reading out
        // of range.
        auto *label = qobject_cast<QLabel *>(views.value(0));
        QVERIFY(label);
        QTextDocument doc;
        doc.setHtml(label->text());
        QTextCursor cursor(&doc);
        // charFormat() describes the character before the cursor. In "a b c", position 3 therefore
        // asks about b, 5 about c and 1 about a.
        cursor.setPosition(3);   // after "a b"
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
        cursor.setPosition(5);
        QVERIFY(cursor.charFormat().fontItalic());
        cursor.setPosition(1);
        QVERIFY(cursor.charFormat().fontWeight() != int(QFont::Bold));
        qDeleteAll(views);
    }

    void tablesAreGridsOfPlainCells()
    {
        const QList<QWidget *> views =
            ai_chat::renderChatHtml(u"<table><tr><th>&lt;b&gt;H</th></tr><tr><td>x</td></tr></table>"_s, T::text);
        QCOMPARE(views.size(), 1);
        const QList<QLabel *> cells = views.first()->findChildren<QLabel *>(u"aiReplyCell"_s);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0]->text(), u"<b>H"_s);
        // Plain text format is what lets the decoded "<b>H" show literally here, without the
        // escaping that the rich-text labels need.
        QCOMPARE(cells[0]->textFormat(), Qt::PlainText);
        QCOMPARE(cells[0]->font().weight(), QFont::Bold);
        QCOMPARE(cells[1]->font().weight(), QFont::Normal);
        qDeleteAll(views);
    }

    // The application offers product links at start; until then a reply shows
    // no product button, and with them each button opens its own product over
    // itself.
    void productButtonsOpenTheirProduct_data()
    {
        QTest::addColumn<bool>("links");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("views");    // the views' object names
        QTest::addColumn<QList<qint64>>("buttons");
        QTest::newRow("text: the buttons under it")
            << true << u"See {{product:42}} and {{product:43}}"_s << QStringList{u"aiReplyText"_s, u"aiProductRow"_s}
            << QList<qint64>{42, 43};
        QTest::newRow("only a marker: only the buttons")
            << true << u"<p>{{product:7}}</p>"_s << QStringList{u"aiProductRow"_s} << QList<qint64>{7};
        QTest::newRow("a table cell") << true << u"<table><tr><td>Tea {{product:5}}</td></tr></table>"_s
                                      << QStringList{u"aiReplyTableScroll"_s} << QList<qint64>{5};
        QTest::newRow("no links: text only") << false << u"See {{product:42}}"_s << QStringList{u"aiReplyText"_s}
                                             << QList<qint64>{};
        // With the marker removed and no button to show, nothing is left, so the render returns no
        // views at all.
        QTest::newRow("no links: a marker alone shows nothing")
            << false << u"<p>{{product:7}}</p>"_s << QStringList{} << QList<qint64>{};
        QTest::newRow("no links: the cell's text")
            << false << u"<table><tr><td>Tea {{product:5}}</td></tr></table>"_s << QStringList{u"aiReplyTableScroll"_s}
            << QList<qint64>{};
    }
    void productButtonsOpenTheirProduct()
    {
        QFETCH(bool, links);
        QFETCH(QString, reply);
        QFETCH(QStringList, views);
        QFETCH(QList<qint64>, buttons);
        opened.clear();
        // The opener is shared by the whole process, so it is cleared first, and then set before
        // the render, which decides whether buttons are made.
        product_detail_link::setOpener({});
        if (links) {
            // The lambda captures nothing and writes to the file-level list. A QCoro task starts
            // running at once, so the entry is there when click() returns.
            product_detail_link::setOpener([](QWidget *context, qint64 id) -> QCoro::Task<> {
                opened << QString::number(id) + u" over "_s + context->objectName();
                co_return;
            });
        }
        const QList<QWidget *> shown = ai_chat::renderChatHtml(reply, T::text);
        QStringList names;
        QList<QPushButton *> found;
        for (QWidget *view : shown) {
            names << view->objectName();
            // The search goes through all descendants, so a button deep inside a table's scroll
            // view is found as well as one in a product row.
            found << view->findChildren<QPushButton *>(u"aiProductView"_s);
        }
        QCOMPARE(names, views);
        QList<qint64> ids;
        QStringList expected;
        for (QPushButton *button : found) {
            ids << button->property("productId").toLongLong();
            QCOMPARE(button->text(), i18n::tr(u"common.view"_s));
            QCOMPARE(button->accessibleName(), i18n::tr(u"common.view"_s));
            button->click();
            // The context handed to the opener must be the clicked button itself, hence the
            // button's object name.
            expected << QString::number(ids.last()) + u" over aiProductView"_s;
        }
        QCOMPARE(ids, buttons);
        QCOMPARE(opened, expected);
        if (!links) {
            // A reply may give no views, so the first one is looked up with value(0) before it is
            // used. Text replies have no cells and skip the check below.
            const QList<QLabel *> cells = shown.value(0) ? shown.first()->findChildren<QLabel *>(u"aiReplyCell"_s)
                                                         : QList<QLabel *>();
            if (!cells.isEmpty())
                QCOMPARE(cells.first()->text(), u"Tea"_s);
        }
        product_detail_link::setOpener({});
        qDeleteAll(shown);
    }

    void theApplicationOffersProductLinks()
    {
        // Cleared first, so that only registerScreens() can make links available; cleared again at
        // the end to leave no opener behind.
        product_detail_link::setOpener({});
        app::registerScreens();
        QVERIFY(product_detail_link::available());
        product_detail_link::setOpener({});
    }
};

KELO_TEST_MAIN(TestAiChatRender)
#include "test_ai_chat_render.moc"
