// The assistant's replies as the chat shows them: the blocks a reply is read
// into (text runs, grids), and the rich text that no server markup survives.
#include "test_main.h"

#include "theme.h"
#include "widgets/ai_chat/reply_markup.h"
#include "widgets/ai_chat/reply_view.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

// A reply's blocks in one line: runs as [text] with * for bold and _ for
// italic, grids as G{h?}(cell,cell;...) with bold cells in *stars*.
QString describe(const QList<ai_chat::ReplyBlock> &blocks)
{
    QStringList out;
    for (const ai_chat::ReplyBlock &block : blocks) {
        if (block.kind == ai_chat::ReplyBlock::Kind::text) {
            QString text = u"T"_s;
            for (const ai_chat::TextRun &run : block.runs) {
                QString marks = (run.bold ? u"*"_s : QString()) + (run.italic ? u"_"_s : QString());
                text += u'[' + marks + run.text + u']';
            }
            out << text;
            continue;
        }
        QStringList rows;
        for (const auto &row : block.table.rows) {
            QStringList cells;
            for (const ai_chat::TableCell &cell : row)
                cells << (cell.bold ? u'*' + cell.text + u'*' : cell.text);
            rows << cells.join(u',');
        }
        out << (block.table.hasHeader ? u"Gh("_s : u"G("_s) + rows.join(u';') + u')';
    }
    return out.join(u" | ");
}

} // namespace

class TestAiChatRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("blanks between tables")
            << u"<table><tr><td>a</td></tr></table>  \n <table><tr><td>b</td></tr></table>"_s << u"G(a) | G(b)"_s;
        QTest::newRow("marker with blanks") << u"See {{ product : 42 }} now"_s << u"T[See  now]"_s;
        QTest::newRow("marker in capitals stays") << u"See {{Product:42}}"_s << u"T[See {{Product:42}}]"_s;
        QTest::newRow("paragraph of a marker") << u"<p>{{product:7}}</p>"_s << QString();
        QTest::newRow("lists as lines")
            << u"<ol><li>A</li><li>B</li></ol><ul><li>C</li></ul>"_s << u"T[1. A\n2. B\n\n• C]"_s;
        QTest::newRow("each list counts from 1")
            << u"<ol><li>A</li></ol>x<ol><li>B</li></ol>"_s << u"T[1. A\nx\n\n1. B]"_s;
        QTest::newRow("list item outside a list") << u"a<li>b</li>c"_s << u"T[abc]"_s;
        QTest::newRow("breaks and paragraphs")
            << u"<p>a</p><p>b<br/>c<BR>d</p>\n\n\n\ne"_s << u"T[a\nb\nc\nd\n\ne]"_s;
        QTest::newRow("nested bold") << u"<strong>a<b>b</b>c</strong>d"_s << u"T[*a][*b][*c][d]"_s;
        QTest::newRow("italic inside bold") << u"<b>x<em>y</em></b><i>z</i>"_s << u"T[*x][*_y][_z]"_s;
        QTest::newRow("stray closing bold") << u"</b>x<b>y</b>z"_s << u"T[x][y][z]"_s;
        QTest::newRow("bold with attributes")
            << u"<b class=\"x\">t</b><b>u</b>"_s << u"T[<b class=\"x\">t][u]"_s;
        QTest::newRow("other tags removed") << u"<span style=\"color:red\">a</span><bogus>b"_s << u"T[ab]"_s;
        QTest::newRow("entities decoded once")
            << u"&amp;lt; &copy; &#169; &#39;&quot;&nbsp;&gt;"_s << u"T[&lt; &copy; &#169; '\" >]"_s;
        QTest::newRow("header only from the first row")
            << u"<table><tr><td>a</td></tr><tr><th>b</th><th>c</th></tr></table>"_s << u"G(a,;b,c)"_s;
        QTest::newRow("rows without cells dropped")
            << u"<table><tr></tr><tr><th>h</th></tr></table>"_s << u"Gh(*h*)"_s;
        QTest::newRow("cell with a marker")
            << u"<table><tr><th>Tea {{product:5}}</th><th>n</th></tr></table>"_s << u"Gh(Tea,*n*)"_s;
        QTest::newRow("cell with a break and a link")
            << u"<table><tr><td>a<br>b <a href='http://x'>link</a> &amp; c</td></tr></table>"_s << u"G(ab link & c)"_s;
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
        QCOMPARE(doc.toPlainText(), shown);
        QVERIFY(!label->text().contains(u"<img"_s));
        QVERIFY(!label->text().contains(u"<a "_s));
        qDeleteAll(views);
    }

    void boldRunsAreBold()
    {
        const QList<QWidget *> views = ai_chat::renderChatHtml(u"a <b>b</b> <i>c</i>"_s, T::text);
        auto *label = qobject_cast<QLabel *>(views.value(0));
        QVERIFY(label);
        QTextDocument doc;
        doc.setHtml(label->text());
        QTextCursor cursor(&doc);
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
        QCOMPARE(cells[0]->textFormat(), Qt::PlainText);
        QCOMPARE(cells[0]->font().weight(), QFont::Bold);
        QCOMPARE(cells[1]->font().weight(), QFont::Normal);
        qDeleteAll(views);
    }
};

KELO_TEST_MAIN(TestAiChatRender)
#include "test_ai_chat_render.moc"
