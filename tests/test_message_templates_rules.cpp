// The rules of the message templates pages without widgets: the SMS part
// counter, the HTML conversions both ways, the counters, the category entries
// and filters, the card preview, the variables' text forms and the request
// bodies of each channel.
#include "json_fixtures.h"
#include "test_main.h"

#include "screens/message_templates/template_rules.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace message_templates;

namespace {

QList<Json> rowsOf(const QByteArray &text)
{
    QList<Json> out;
    for (const Json &row : test::j(text))
        out.append(row);
    return out;
}

QStringList namesOf(const QList<Json> &rows)
{
    QStringList out;
    for (const Json &row : rows)
        out.append(QString::fromStdString(row.value("template_name", std::string())));
    return out;
}

const QDateTime kNow = QDateTime(QDate(2026, 5, 20), QTime(12, 0), Qt::UTC);

} // namespace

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
        QTest::newRow("306 plain") << QString(306, u'a') << 306 << 2;
        QTest::newRow("307 plain") << QString(307, u'a') << 307 << 3;
        QTest::newRow("70 UCS-2") << QString(70, u'Ա') << 70 << 1;
        QTest::newRow("71 UCS-2") << QString(71, u'Ա') << 71 << 2;
        QTest::newRow("134 UCS-2") << QString(134, u'Ա') << 134 << 2;
        QTest::newRow("135 UCS-2") << QString(135, u'Ա') << 135 << 3;
        // Extension characters take two septets: 80 of them fill 160.
        QTest::newRow("80 brackets") << QString(80, u'[') << 80 << 1;
        QTest::newRow("81 tildes") << QString(81, u'~') << 81 << 2;
        QTest::newRow("emoji is two units and UCS-2") << (QString(69, u'a') + u"😀"_s) << 71 << 2;
    }

    void segments()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(int, parts);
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

    void statsAndCategories()
    {
        const QList<Json> rows = rowsOf(R"([
            {"category": " VIP", "is_active": true, "content": "ab", "created_at": "2026-05-13T12:00:01Z"},
            {"category": "VIP", "is_active": "1", "content": "abc", "created_at": "2026-05-13T12:00:00Z"},
            {"category": "vip", "is_active": 0, "created_at": "yesterday"},
            {"category": "  ", "is_active": false, "content": "abcd"}])");
        const TemplateStats stats = computeStats(rows, false, kNow);
        QCOMPARE(stats.total, 4);
        QCOMPARE(stats.active, 2);
        QCOMPARE(stats.categories, 1);
        // Exactly seven days old is not recent; a second younger is.
        QCOMPARE(stats.recent, 1);
        // (2 + 3 + 0 + 4) / 4 = 2.25
        QCOMPARE(stats.averageLength, 2);
        QCOMPARE(categories(rows), (QStringList{u"VIP"_s, u"vip"_s}));
        QCOMPARE(computeStats({}, false, kNow).averageLength, 0);
        // Halves round up: (1 + 2) / 2.
        QCOMPARE(computeStats(rowsOf(R"([{"body_text": "a"}, {"body_text": "ab"}])"), true, kNow).averageLength, 2);
    }

    void visibleRows_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");   // empty: none chosen
        QTest::addColumn<int>("active");         // -1: both
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << false << QString() << QString() << -1 << QStringList{u"A"_s, u"B"_s, u"C"_s};
        QTest::newRow("search finds the category") << false << u"promo"_s << QString() << -1 << QStringList{u"B"_s};
        QTest::newRow("search reads content for SMS") << false << u"hello"_s << QString() << -1 << QStringList{u"A"_s};
        QTest::newRow("search reads the subject for e-mail") << true << u"hello"_s << QString() << -1 << QStringList{u"C"_s};
        QTest::newRow("category compares trimmed") << false << QString() << u"VIP"_s << -1 << QStringList{u"A"_s, u"C"_s};
        QTest::newRow("inactive") << false << QString() << QString() << 0 << QStringList{u"B"_s};
        QTest::newRow("active VIP") << false << QString() << u"VIP"_s << 1 << QStringList{u"A"_s, u"C"_s};
    }

    void visibleRows()
    {
        QFETCH(bool, email);
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(int, active);
        QFETCH(QStringList, names);
        const QList<Json> rows = rowsOf(R"([
            {"template_name": "A", "category": " VIP", "content": "Hello there", "is_active": true},
            {"template_name": "B", "category": "Promo", "content": "x", "is_active": false},
            {"template_name": "C", "category": "VIP ", "subject": "HELLO", "is_active": true}])");
        TemplateFilter filter;
        filter.search = search;
        if (!category.isEmpty())
            filter.category = category;
        if (active >= 0)
            filter.active = active == 1;
        QCOMPARE(namesOf(message_templates::visibleRows(rows, filter, email)), names);
    }

    void previewText_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("preview");
        const QString s140(140, u'x');
        QTest::newRow("140 whole") << false << QByteArray(R"({"content": ")" + s140.toLatin1() + R"("})") << s140;
        QTest::newRow("141 cut") << false << QByteArray(R"({"content": ")" + s140.toLatin1() + R"(y"})")
                                 << s140 + u'…';
        QTest::newRow("e-mail subject first") << true << QByteArray(R"({"subject": "S", "body_text": "B"})") << u"S"_s;
        QTest::newRow("e-mail body without subject") << true << QByteArray(R"({"subject": "", "body_text": "B"})")
                                                     << u"B"_s;
        QTest::newRow("nothing") << false << QByteArray("{}") << QString();
    }

    void previewText()
    {
        QFETCH(bool, email);
        QFETCH(QByteArray, row);
        QFETCH(QString, preview);
        QCOMPARE(message_templates::previewText(test::j(row), email), preview);
    }

    void variablesText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("edit");
        QTest::newRow("object") << QByteArray(R"({"a": 1, "b": "x"})") << u"{\n  \"a\": 1,\n  \"b\": \"x\"\n}"_s
                                << u"{\"a\":1,\"b\":\"x\"}"_s;
        QTest::newRow("JSON in a string") << QByteArray("\"{\\\"a\\\": [1]}\"") << u"{\n  \"a\": [\n    1\n  ]\n}"_s
                                          << u"{\"a\":[1]}"_s;
        QTest::newRow("string that is not JSON") << QByteArray(R"("first name")") << u"first name"_s
                                                 << u"\"first name\""_s;
        QTest::newRow("null") << QByteArray("null") << QString() << QString();
    }

    void variablesText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, view);
        QFETCH(QString, edit);
        QCOMPARE(variablesViewText(test::j(stored)), view);
        QCOMPARE(variablesEditText(test::j(stored)), edit);
        // What the field starts with is saved back as the stored value.
        if (!edit.isEmpty() && !test::j(stored).is_string())
            QCOMPARE(test::dumped(*message_templates::parseVariables(edit)), test::dumped(test::j(stored)));
    }

    void parseVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("json");
        QTest::newRow("blank is null") << u"  \n"_s << true << u"null"_s;
        QTest::newRow("a list") << u" [1, \"a\"] "_s << true << u"[1,\"a\"]"_s;
        QTest::newRow("not JSON") << u"{first_name}"_s << false << QString();
    }

    void parseVariables()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, json);
        const std::optional<Json> parsed = message_templates::parseVariables(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(test::dumped(*parsed), json);
    }

    void requestBody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::newRow("sms: category before variables")
            << u"sms"_s << u"{\"template_name\":\"N\",\"content\":\" t \",\"category\":\"C\",\"variables\":null,\"is_active\":false}"_s;
        QTest::newRow("viber: category after variables")
            << u"viber"_s << u"{\"template_name\":\"N\",\"content\":\" t \",\"variables\":null,\"category\":\"C\",\"is_active\":false}"_s;
        QTest::newRow("email")
            << u"email"_s
            << u"{\"template_name\":\"N\",\"subject\":\"S\",\"body_text\":\" t \",\"body_html\":\"<p>h</p>\",\"variables\":null,\"category\":\"C\",\"is_active\":false}"_s;
    }

    void requestBody()
    {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        TemplateFields fields;
        fields.name = u" N "_s;
        fields.category = u" C "_s;
        fields.subject = u" S "_s;
        fields.body = u" t "_s;
        fields.html = u"<p>h</p>"_s;
        fields.active = false;
        QCOMPARE(test::dumped(message_templates::requestBody(kindOf(kind), fields)), body);
    }
};

KELO_TEST_MAIN(TestMessageTemplatesRules)
#include "test_message_templates_rules.moc"
