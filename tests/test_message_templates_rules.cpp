// The rules of the message templates pages without widgets: the SMS part
// counter, the HTML conversions both ways and the card preview.
#include "json_fixtures.h"
#include "test_main.h"

#include "screens/message_templates/template_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace message_templates;

// Qt Test runs each test slot once per row of the _data slot with the same name, so the two must
// agree on column names and types.
class TestMessageTemplatesRules : public QObject
{
    Q_OBJECT

private slots:
    void segments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("parts");
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("é is a GSM letter") << u"é"_s << 1 << 1;
        QTest::newRow("160 plain") << QString(160, u'a') << 160 << 1;
        QTest::newRow("161 plain") << QString(161, u'a') << 161 << 2;
        // A text that fits one part may use 160 septets, but split texts get 153 per part: 306 is
        // 2 * 153, so 307 needs a third part.
        QTest::newRow("306 plain") << QString(306, u'a') << 306 << 2;
        QTest::newRow("307 plain") << QString(307, u'a') << 307 << 3;
        QTest::newRow("70 UCS-2") << QString(70, u'Ա') << 70 << 1;
        QTest::newRow("71 UCS-2") << QString(71, u'Ա') << 71 << 2;
        // The same step for UCS-2: 70 units alone, 67 per part once split, so 134 still fits two
        // parts and 135 does not.
        QTest::newRow("134 UCS-2") << QString(134, u'Ա') << 134 << 2;
        QTest::newRow("135 UCS-2") << QString(135, u'Ա') << 135 << 3;
        // Extension characters take two septets: 80 of them fill 160.
        QTest::newRow("80 brackets") << QString(80, u'[') << 80 << 1;
        // 81 tildes cost 162 septets and spill into a second part, while the character count stays
        // 81.
        QTest::newRow("81 tildes") << QString(81, u'~') << 81 << 2;
        // The emoji is a surrogate pair, so 69 + 2 gives 71 units, and it forces UCS-2 on the
        // whole text, where 70 is the limit for one part.
        QTest::newRow("emoji is two units and UCS-2") << (QString(69, u'a') + u"😀"_s) << 71 << 2;
    }

    void segments()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(int, parts);
        // The qualified name is needed: inside this class plain segments would find the slot
        // itself.
        QCOMPARE(message_templates::segments(text), std::make_pair(characters, parts));
    }

    void stripHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs and an entity") << u"<p>A &amp; B</p><p>C</p>"_s << u"A & B\nC"_s;
        QTest::newRow("style block in capitals") << u"<STYLE>p { color: red }</STYLE>Hi"_s << u"Hi"_s;
        QTest::newRow("script block") << u"a<script>alert(1)</script>b"_s << u"ab"_s;
        QTest::newRow("four breaks leave one empty line") << u"a<br><br/><BR /><br>b"_s << u"a\n\nb"_s;
        QTest::newRow("block ends") << u"<div>x</div><h2>y</h2><ul><li>z</li></ul><tr>w</tr>"_s << u"x\ny\nz\nw"_s;
        // &amp;lt; ends as <, so the ampersand is decoded before &lt;. An entity outside the known
        // set, here &copy;, stays as written.
        QTest::newRow("entities in order") << u"&amp;lt; &quot;q&quot; &#039;s&#039;&nbsp;&copy;"_s
                                           << u"< \"q\" 's' &copy;"_s;
        QTest::newRow("blanks inside lines stay") << u"  <b>a   b</b>  "_s << u"a   b"_s;
    }

    void stripHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(marketing_screens::stripHtml(html), text);
    }

    void plainToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("escapes and breaks") << u"a<b\nc"_s << u"a&lt;b<br>\nc"_s;
        // The ampersand has to be escaped before the angle brackets; done last, it would turn the
        // fresh &gt; into &amp;gt;.
        QTest::newRow("ampersand first") << u"&lt; >"_s << u"&amp;lt; &gt;"_s;
        QTest::newRow("quotes stay") << u"\"x\" 'y'"_s << u"\"x\" 'y'"_s;
        QTest::newRow("empty lines") << u"a\n\nb"_s << u"a<br>\n<br>\nb"_s;
    }

    void plainToHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(marketing_screens::plainToHtml(text), html);
    }

    void previewText_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("preview");
        const QString s140(140, u'x');
        QTest::newRow("140 whole") << false << QByteArray(R"({"content": ")" + s140.toLatin1() + R"("})") << s140;
        // The row is 140 x and one y: the y is dropped and the ellipsis is added on top of the 140
        // kept characters.
        QTest::newRow("141 cut") << false << QByteArray(R"({"content": ")" + s140.toLatin1() + R"(y"})")
                                 << s140 + u'…';
        QTest::newRow("e-mail subject first") << true << QByteArray(R"({"subject": "S", "body_text": "B"})") << u"S"_s;
        // An empty subject counts as no subject, so the body is shown.
        QTest::newRow("e-mail body without subject") << true << QByteArray(R"({"subject": "", "body_text": "B"})")
                                                     << u"B"_s;
        QTest::newRow("nothing") << false << QByteArray("{}") << QString();
    }

    void previewText()
    {
        QFETCH(bool, email);
        QFETCH(QByteArray, row);
        QFETCH(QString, preview);
        QCOMPARE(message_templates::previewText(MessageTemplate::fromJson(test::j(row)), email), preview);
    }
};

KELO_TEST_MAIN(TestMessageTemplatesRules)
#include "test_message_templates_rules.moc"
