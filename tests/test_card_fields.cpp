// The values found in a business card's code and the edits written back:
// which values deserve a field, image addresses, character references, the
// markup and script passes, and the substitution with its escaping by where a
// place stands. Pure functions: no server, no window.
#include "test_main.h"

#include "models/card_fields.h"

#include <QStringList>

using namespace Qt::StringLiterals;
using namespace card_fields;

// With the field known to Qt's type system a list of fields is known too, and that is what the
// substitution table holds in its column.
Q_DECLARE_METATYPE(card_fields::Field)

namespace {

// The switch has no default, so compilers that warn about missing cases will point here when a
// group is added. The data case leaves through the return at the end, which the function needs
// anyway.
QString groupName(FieldGroup group)
{
    switch (group) {
    case FieldGroup::images: return u"images"_s;
    case FieldGroup::texts: return u"texts"_s;
    case FieldGroup::links: return u"links"_s;
    case FieldGroup::data: break;
    }
    return u"data"_s;
}

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::image: return u"image"_s;
    case FieldKind::link: return u"link"_s;
    case FieldKind::text: break;
    }
    return u"text"_s;
}

// "group kind raw [label, label]" for every field, in the order given.
QStringList described(const QList<Field> &fields)
{
    QStringList out;
    // Prints raw, the text as it stands in the code, not the decoded value. A script's tel address
    // under a member of p, for example, reads "data link tel:+374 [p.quoted key]".
    for (const Field &f : fields)
        out << groupName(f.group) + u' ' + kindName(f.kind) + u' ' + f.raw + u" [" + f.labels.join(u", "_s) + u']';
    return out;
}

// A field as extraction makes it, with its value changed to `value`.
Field edited(const QString &raw, const QString &value, bool script = false)
{
    Field f;
    f.raw = raw;
    // The starting value has to be decoded by the rules of the place it came from, since a field
    // counts as changed when its value differs from this one. Group, kind and labels keep their
    // defaults.
    f.initial = script ? Extractor::decodeJsEscapes(raw) : Extractor::decodeEntities(raw);
    f.value = value;
    f.script = script;
    return f;
}

// Its value is the same decoding of the raw text, so it equals the starting value. Such fields
// still take part in the substitution tests, where they can hold a place against an edited
// neighbour.
Field unchanged(const QString &raw) { return edited(raw, Extractor::decodeEntities(raw)); }

// A card that holds every kind of place: markup, attributes, a style block and
// attribute, an inline script, a comment, references and escapes.
CardCode richCard()
{
    // Other tests rely on details here. "Sales Manager" stands in the style sheet and the script
    // but not in the markup, where "Manager" follows a comment, and editsReachAllThreeTexts needs
    // that. The CRLF, the references and the escapes are what unchangedCodeStaysByteIdentical
    // would catch if they were rewritten.
    return CardCode{
        u"<html><head><title>Anna Petrosyan</title><meta name=\"og:image\" content=\"/uploads/a.jpg\">"
        "<style>.x{background:url('/uploads/bg.png')}</style></head><body>"
        "<div class=\"vcard\" style=\"background:url(/uploads/s.webp)\"><h1 id=\"name\">Anna Petrosyan</h1>"
        "<p class=\"role\">Fish &amp; Chips <!-- c --> Manager</p><a href=\"tel:+374 10 000\">Call &lt;now&gt;</a>"
        "<img src=\"/uploads/p.png\" alt=\"Anna\"></div><script>const card = {name: 'O\\'Neil', list: ['a1', \"b\\\"2\"]};"
        "</script></body></html>"_s,
        u".card { background: url(\"/uploads/c.gif\"); }\r\n/* Sales Manager */"_s,
        u"let greeting = `Hi ${name}`;\nvar title = 'Sales Manager', other = 'x2';\nconst team = ['Sales', 'Support'];"_s,
    };
}

} // namespace

// The rows compare whole lists or whole texts, so an extra, missing or reordered field fails as
// surely as a wrong one. Substitution is fed both with fields made by hand through edited and with
// those that extraction finds in richCard.
class TestCardFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usefulValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("useful");
        // One character is enough when it is a digit, which is how phones such as '1' in the
        // script rows become fields; a lone letter, even between spaces, is not.
        QTest::newRow("a single digit") << u"7"_s << true;
        QTest::newRow("a single letter") << u" a "_s << false;
        // The no-break space counts as blank too.
        QTest::newRow("blank") << u" \n\u00A0"_s << false;
        QTest::newRow("3000 characters") << QString(3000, u'x') << true;
        // 2999 letters and two spaces make 3001 characters. Trimmed, the text would fit, but the
        // limit is applied to the untrimmed length.
        QTest::newRow("3001, counted before trimming") << QString(2999, u'x') + u"  "_s << false;
        // Only the first and last characters matter, and they need not match: an opening square
        // bracket with a closing brace is refused. An opening one alone, as in the last row, is
        // accepted.
        QTest::newRow("brackets of any pair") << u" [1, 2} "_s << false;
        QTest::newRow("a piece of markup") << u"<b>x</b>"_s << false;
        QTest::newRow("opens only") << u"{name"_s << true;
    }

    void usefulValues()
    {
        QFETCH(QString, raw);
        QFETCH(bool, useful);
        QCOMPARE(Extractor::isUseful(raw), useful);
    }

    void imageAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("image");
        // An address that begins with /uploads/ counts as a picture unless its extension says
        // otherwise, as the pdf and mp4 rows do.
        QTest::newRow("uploads without extension") << u"/uploads/photo"_s << true;
        // Outer spaces and letter case make no difference.
        QTest::newRow("uploads picture") << u" /UPLOADS/a.png "_s << true;
        QTest::newRow("uploads document") << u"/uploads/cv.pdf"_s << false;
        // The query is set aside before the extension is judged, so the address is seen as a
        // video.
        QTest::newRow("uploads video with query") << u"/uploads/clip.mp4?x=1"_s << false;
        // The rule for uploads holds only at the very start of the address. Behind a host, a
        // picture needs its extension, as in the next row.
        QTest::newRow("a host's uploads path") << u"https://h/uploads/photo"_s << false;
        QTest::newRow("extension, query and fragment") << u"https://h/x/b.JPG?v=2#top"_s << true;
        QTest::newRow("fragment after the extension") << u"icons.svg#star"_s << true;
        // The same address as above but for one space, which is enough to refuse it.
        QTest::newRow("a space in the fragment") << u"icons.svg#st ar"_s << false;
        QTest::newRow("inline picture") << u"DATA:image/png;base64,AAAA"_s << true;
        // The extension has to end the path; here a further segment follows it.
        QTest::newRow("extension inside the path") << u"/img.png/page"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void imageAddresses()
    {
        QFETCH(QString, value);
        QFETCH(bool, image);
        QCOMPARE(Extractor::looksLikeImage(value), image);
    }

    void characterReferences_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("decimal and hexadecimal") << u"&#65;&#x41;&#x1F600;"_s << u"AA\U0001F600"_s;
        // Only the small x opens a hexadecimal number, so this stays as written.
        QTest::newRow("upper-case X stays") << u"&#X41;"_s << u"&#X41;"_s;
        // Decoded once and no further: the reference that comes out is not turned into a bare
        // ampersand.
        QTest::newRow("amp last") << u"Fish &amp;amp; Chips"_s << u"Fish &amp; Chips"_s;
        // A name outside the known few, here copy, is left alone, and nbsp becomes a real no-break
        // space.
        QTest::newRow("named ones") << u"&lt;b&gt; &quot;q&quot; &#39;a&apos;&nbsp;&copy;"_s
                                    << u"<b> \"q\" 'a'\u00A0&copy;"_s;
        // A number that is no character stays as written; the rest still decodes.
        QTest::newRow("beyond the last code point") << u"&#1114112; &amp;"_s << u"&#1114112; &"_s;
        // The last 32 bits of this number are 0x41, the letter A, so a reader that cut the number
        // short would wrongly decode it.
        QTest::newRow("too long to read") << u"&#x1000000000000041;&#65;"_s << u"&#x1000000000000041;A"_s;
        // Half of a surrogate pair is not a character by itself.
        QTest::newRow("a surrogate") << u"&#xD800;"_s << u"&#xD800;"_s;
        // The closing semicolon and at least one digit are both required.
        QTest::newRow("no semicolon") << u"&#65 &#x;"_s << u"&#65 &#x;"_s;
    }

    void characterReferences()
    {
        QFETCH(QString, raw);
        QFETCH(QString, decoded);
        QCOMPARE(Extractor::decodeEntities(raw), decoded);
    }

    // The expected strings are those of described, in the order in which extraction returns the
    // fields.
    void markupPass_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("fields");
        // Equal texts, once trimmed, share one field, and each place adds its label to it.
        QTest::newRow("title equal to the heading: one field")
            << u"<title> Anna </title><h1>Anna</h1>"_s << QStringList{u"texts text Anna [title, h1]"_s};
        // Only the label is cut: its 30 characters end after "any day", while the text field keeps
        // the whole sentence. The text comes first in the list although the address stands earlier
        // in the code.
        QTest::newRow("tel address trimmed, its text cut to 30")
            << u"<a href=\" tel:+374 \">Call me on this number any day of the week</a>"_s
            << QStringList{u"texts text Call me on this number any day of the week [a]"_s,
                           u"links link tel:+374 [tel (Call me on this number any day)]"_s};
        // A bare # leads nowhere and is dropped, but a named anchor is kept as a link. The script
        // scheme is recognised in any letter case.
        QTest::newRow("no address: #, javascript:, empty")
            << u"<a href=\"#\"></a><a href='JavaScript:x'></a><a href=\"\"></a><a href=\"#contact\"></a>"_s
            << QStringList{u"links link #contact [link]"_s};
        QTest::newRow("link types") << u"<a href='https://wa.me/374'></a><a href='mailto:a@b.am'></a>"_s
                                    << QStringList{u"links link https://wa.me/374 [whatsapp]"_s,
                                                   u"links link mailto:a@b.am [mail]"_s};
        // Five elements hold the same text, and the label of the last one, em, is dropped. An id
        // goes into the label after #, a class after a dot, and of several classes the first is
        // used.
        QTest::newRow("first four labels of five places")
            << u"<p>Hi</p><b>Hi</b><i id='x'>Hi</i><span class=' role big'>Hi</span><em>Hi</em>"_s
            << QStringList{u"texts text Hi [p, b, i#x, span.role]"_s};
        // The first find decides the group and a later one can still change the kind: the field
        // stays among the texts but becomes an image. The alt text is trimmed for the label.
        QTest::newRow("a text found again as an image keeps its group")
            << u"<p>/uploads/a.png</p><img src=\"/uploads/a.png\" alt=\" Anna \">"_s
            << QStringList{u"texts image /uploads/a.png [p, img (Anna)]"_s};
        // The name is matched in any letter case but the label keeps its spelling. The viewport is
        // no content and gives no field.
        QTest::newRow("meta picture and text")
            << u"<meta property=\"og:image\" content=\"/uploads/x.jpg\"><meta name=\"Description\" content=\"Sales\">"
               "<meta name=\"viewport\" content=\"width=device-width\">"_s
            << QStringList{u"images image /uploads/x.jpg [meta og:image]"_s, u"texts text Sales [meta Description]"_s};
        QTest::newRow("text after a closing tag") << u"<p><b>Name</b> Anna Petrosyan</p>"_s
                                                  << QStringList{u"texts text Name [b]"_s, u"texts text Anna Petrosyan [text]"_s};
        // Read across the comment, the text stands nowhere in the code: no field.
        QTest::newRow("a comment inside a text") << u"<p>Hello <!-- x --> world</p>"_s << QStringList();
        // Even an empty src makes the script's own body be skipped, as browsers do.
        QTest::newRow("a script with src is not read")
            << u"<script src=\"\">var a = 'hidden';</script><script>var b = 'shown';</script>"_s
            << QStringList{u"data text shown [b]"_s};
        QTest::newRow("ld+json keys") << u"<script type=\"application/ld+json\">{\"name\": \"Anna\"}</script>"_s
                                      << QStringList{u"data text Anna [name]"_s};
        // The quotes and the spaces inside the brackets do not belong to the address.
        QTest::newRow("url() in a style attribute and block")
            << u"<div style=\"background: url( '/uploads/bg.jpg' )\"></div><style>a{background:url(/i/b.png)}</style>"_s
            << QStringList{u"images image /uploads/bg.jpg [html url()]"_s, u"images image /i/b.png [html url()]"_s};
        // The text of noscript is left out as well.
        QTest::newRow("style and template blocks hold no texts")
            << u"<style>p{}</style><template><p>Draft</p></template><noscript>Enable</noscript>"_s << QStringList();
    }

    void markupPass()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, fields);
        // Style sheet and script are left empty, so the fields come from the markup alone.
        QCOMPARE(described(Extractor::extractAll(CardCode{html, {}, {}})), fields);
    }

    void scriptPass_data()
    {
        QTest::addColumn<QString>("js");
        QTest::addColumn<QStringList>("fields");
        // Both phones carry the same label, since the path names the member and not the position
        // in its list.
        QTest::newRow("an object's members")
            << u"const card={name:'Anna',phones:['1','2']}"_s
            << QStringList{u"data text Anna [card.name]"_s, u"data text 1 [card.phones]"_s, u"data text 2 [card.phones]"_s};
        // The values of declared names and of members are fields; what is assigned later, passed
        // to a call or returned is not.
        QTest::newRow("assignments and arguments are not values")
            << u"obj.a = 'x1'; a = 'x2'; f('x3'); return 'x4';"_s << QStringList();
        // The second name after the comma gives no field.
        QTest::newRow("only the first of two declared")
            << u"let a = 'first', b = 'second';"_s << QStringList{u"data text first [a]"_s};
        // A backtick string without interpolation is an ordinary value. One that holds a
        // placeholder is not, nor is a string of markup.
        QTest::newRow("interpolation and markup are not values")
            << u"let t = `Hi ${name}`; let h = '<b>hi</b>'; let u = `plain`;"_s << QStringList{u"data text plain [u]"_s};
        // With no name to build a path from, the label falls back to "js".
        QTest::newRow("a top-level array") << u"['Anna', \"Bob\"]"_s
                                           << QStringList{u"data text Anna [js]"_s, u"data text Bob [js]"_s};
        // The slash right after the opening of the second comment must not be read as its end. If
        // it were, c would be found as a value.
        QTest::newRow("comments") << u"// let a = 'no1'\n/*/ let c = 'no2' */ let d = 'yes'"_s
                                  << QStringList{u"data text yes [d]"_s};
        // Pictures go to the images group, but a link found in a script stays under data and only
        // its kind says link. In markup the same address would be in the links group.
        QTest::newRow("kinds of values")
            << u"var p = {photo: '/uploads/a.png', site: 'https://x.am', 'quoted key': \"tel:+374\"}"_s
            << QStringList{u"images image /uploads/a.png [p.photo]"_s, u"data link https://x.am [p.site]"_s,
                           u"data link tel:+374 [p.quoted key]"_s};
    }

    void scriptPass()
    {
        QFETCH(QString, js);
        QFETCH(QStringList, fields);
        QCOMPARE(described(Extractor::extractAll(CardCode{{}, {}, js})), fields);
    }

    // A script value is shown with its escapes decoded; markup with its references decoded.
    void decodedStartingValues()
    {
        const QList<Field> fields = Extractor::extractAll(
            CardCode{u"<p>Fish &amp; Chips</p>"_s, {}, u"let s = 'O\\'Neil \\u00e9\\n';"_s});
        // The positions below rely on the markup's fields coming before the script's.
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.at(0).initial, u"Fish & Chips"_s);
        // The raw text keeps its escapes, because that is what has to be found again in the code
        // when an edit is written back.
        QCOMPARE(fields.at(1).raw, u"O\\'Neil \\u00e9\\n"_s);
        QCOMPARE(fields.at(1).initial, u"O'Neil \u00e9\n"_s);
        QCOMPARE(fields.at(1).value, fields.at(1).initial);
        // The value starts as a copy of the decoded text, so a field nobody touched does not count
        // as an edit.
        QVERIFY(!fields.at(1).changed());
    }

    void unchangedCodeStaysByteIdentical()
    {
        const CardCode card = richCard();
        QList<Field> fields = Extractor::extractAll(card);
        // With no fields found the comparisons below would hold without proving anything, so a
        // fair number is demanded first.
        QVERIFY(fields.size() > 8);
        // A value typed back to what it was counts as unchanged too.
        fields[0].value = u"changed"_s;
        fields[0].value = fields[0].initial;
        // The same list serves all three texts; only the kind tells how a place in each is to be
        // written.
        QCOMPARE(Subst::apply(fields, card.html, Subst::kHtml), card.html);
        QCOMPARE(Subst::apply(fields, card.css, Subst::kCss), card.css);
        QCOMPARE(Subst::apply(fields, card.js, Subst::kJs), card.js);
    }

    void substitution_data()
    {
        QTest::addColumn<QList<Field>>("fields");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("result");
        // "Sales" stands twice inside a longer value and once alone, so the two rows that use it
        // differ only in which of the fields was changed.
        const QString sales = u"<p>Sales Manager</p><i>Sales</i><b>Sales Manager</b>"_s;
        // An unchanged longer value does not shield what is inside it: "Sales" is replaced within
        // "Sales Manager" as well as alone.
        QTest::newRow("a changed value inside a longer unchanged one")
            << QList<Field>{unchanged(u"Sales Manager"_s), edited(u"Sales"_s, u"Support"_s)} << sales << Subst::kHtml
            << u"<p>Support Manager</p><i>Support</i><b>Support Manager</b>"_s;
        // Once the longer value is changed too, it wins its places: "Sales Manager" becomes "Head"
        // and not "Support Manager".
        QTest::newRow("the longer value changed takes its places whole")
            << QList<Field>{edited(u"Sales Manager"_s, u"Head"_s), edited(u"Sales"_s, u"Support"_s)} << sales
            << Subst::kHtml << u"<p>Head</p><i>Support</i><b>Head</b>"_s;
        // Unchanged values also take up room. In "ab cd ef" the unchanged "ab cd" begins first and
        // uses up "cd", so "cd ef" cannot match there; after the bar nothing is in its way.
        QTest::newRow("the value that begins first is taken")
            << QList<Field>{unchanged(u"ab cd"_s), edited(u"cd ef"_s, u"XY"_s)} << u"ab cd ef|cd ef"_s << Subst::kHtml
            << u"ab cd ef|XY"_s;
        // A letter or a hyphen next to the match makes it part of a longer name, so both classes
        // survive and only the element's text changes.
        QTest::newRow("not inside a longer name")
            << QList<Field>{edited(u"card"_s, u"deck"_s)} << u"<div class=\"vcard card-x\">card</div>"_s << Subst::kHtml
            << u"<div class=\"vcard card-x\">deck</div>"_s;
        // The ampersand and the single quotes stay as typed, because the raw text "Old" held no
        // reference. The next row shows the other case.
        QTest::newRow("markup: brackets and quotes as references")
            << QList<Field>{edited(u"Old"_s, u"A<B> \"C\" & 'D'"_s)} << u"<p title=\"Old\">Old</p>"_s << Subst::kHtml
            << u"<p title=\"A&lt;B&gt; &quot;C&quot; & 'D'\">A&lt;B&gt; &quot;C&quot; & 'D'</p>"_s;
        // The raw text held a reference, so a bare ampersand is written as one. References that
        // were typed complete are kept and not escaped a second time.
        QTest::newRow("markup: bare & escaped where the raw text had a reference")
            << QList<Field>{edited(u"Fish &amp; Chips"_s, u"Fish & Chips &amp; &#169; Co"_s)}
            << u"<p>Fish &amp; Chips</p>"_s << Subst::kHtml << u"<p>Fish &amp; Chips &amp; &#169; Co</p>"_s;
        // One field, two spellings: the place decides the escaping, not the field, which is not
        // marked as a script value here.
        QTest::newRow("markup: an inline script's place is written as script")
            << QList<Field>{edited(u"Anna"_s, u"O'Neil \"A\""_s)} << u"<h1>Anna</h1><script>let n = 'Anna';</script>"_s
            << Subst::kHtml << u"<h1>O'Neil &quot;A&quot;</h1><script>let n = 'O\\'Neil \\\"A\\\"';</script>"_s;
        // CRLF becomes one escaped line break, not two, and the dollar sign is escaped because a
        // brace follows it. The closing backslash is doubled, or it would escape the backtick that
        // ends the string.
        QTest::newRow("script: quotes, backtick, interpolation, line breaks")
            << QList<Field>{edited(u"Anna"_s, u"a'b\"c`d${e}\r\nf\ng\\"_s, true)} << u"let n = `Anna`;"_s << Subst::kJs
            << u"let n = `a\\'b\\\"c\\`d\\${e}\\nf\\ng\\\\`;"_s;
        // The raw text is matched with its backslash, while the new value was typed without one
        // and receives exactly one.
        QTest::newRow("script: a decoded escape is escaped once again")
            << QList<Field>{edited(u"O\\'Neil"_s, u"O'Neill"_s, true)} << u"let s = 'O\\'Neil';"_s << Subst::kJs
            << u"let s = 'O\\'Neill';"_s;
        QTest::newRow("style: written as typed")
            << QList<Field>{edited(u"/uploads/a.png"_s, u"/uploads/<b>&\".png"_s)} << u"a{background:url(/uploads/a.png)}"_s
            << Subst::kCss << u"a{background:url(/uploads/<b>&\".png)}"_s;
        // The fields are given out of order of length on purpose. At the first place all of
        // "banana" is taken, so neither "ana" nor "na" is replaced inside it.
        QTest::newRow("values that end alike: the longest at each place")
            << QList<Field>{edited(u"na"_s, u"1"_s), edited(u"banana"_s, u"3"_s), edited(u"ana"_s, u"2"_s)}
            << u"banana ana na"_s << Subst::kCss << u"3 2 1"_s;
        // In "abce" the longer value fails at the last letter, and "bc" inside it is glued to its
        // neighbours on both sides, so the word stays.
        QTest::newRow("a value inside one that breaks off")
            << QList<Field>{edited(u"abcd"_s, u"X"_s), edited(u"bc"_s, u"Y"_s)} << u"abce bc abcd"_s << Subst::kCss
            << u"abce Y X"_s;
        // At the start "card x" fits but runs on into "y", so the shorter "card" is tried and
        // taken. At the end nothing follows, and the longer one wins.
        QTest::newRow("a longer value glued to its neighbour gives way to a shorter one")
            << QList<Field>{edited(u"card x"_s, u"A"_s), edited(u"card"_s, u"B"_s)} << u"card xy card x"_s << Subst::kCss
            << u"B xy A"_s;
        // Read as a pattern, "x.y" would also match "xzy", and the brackets and the dollar sign of
        // the price would lose their literal meaning.
        QTest::newRow("pattern characters are literal")
            << QList<Field>{edited(u"Price (USD) $5.00"_s, u"Price (EUR)"_s), edited(u"x.y"_s, u"z"_s)}
            << u"<p>Price (USD) $5.00</p><i>xzy x.y</i>"_s << Subst::kHtml << u"<p>Price (EUR)</p><i>xzy z</i>"_s;
    }

    void substitution()
    {
        QFETCH(QList<Field>, fields);
        QFETCH(QString, code);
        QFETCH(QString, kind);
        QFETCH(QString, result);
        QCOMPARE(Subst::apply(fields, code, kind), result);
    }

    // An edit found in the CSS is written into every code text it stands in.
    void editsReachAllThreeTexts()
    {
        const CardCode card = richCard();
        QList<Field> fields = Extractor::extractAll(card);
        const auto manager = std::find_if(fields.begin(), fields.end(),
                                          [](const Field &f) { return f.raw == u"Sales Manager"; });
        // The iterator is written through below, so it must point to a field.
        QVERIFY(manager != fields.end());
        // Changes the field inside the list, which is why the list is passed on as it is.
        manager->value = u"Sales Lead"_s;
        QVERIFY(Subst::apply(fields, card.css, Subst::kCss).endsWith(u"/* Sales Lead */"_s));
        QVERIFY(Subst::apply(fields, card.js, Subst::kJs).contains(u"var title = 'Sales Lead'"_s));
        // The markup has "Manager" but not the whole value, so it comes back untouched even though
        // the list now holds an edit.
        QCOMPARE(Subst::apply(fields, card.html, Subst::kHtml), card.html);
    }
};

KELO_TEST_MAIN(TestCardFields)
#include "test_card_fields.moc"
