// The rules of the bulk message sheet that need no widget: the SMS part
// counter, the HTML to text conversion, the recipient query and counts, the
// picker entries, template filling, the edits of the fields, the send
// requests and the look of their outcome.
#include "json_fixtures.h"
#include "test_main.h"

#include "areas/bulk_message/bulk_send.h"
#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "widgets/bulk_message/bulk_message_rules.h"
#include "models/readers.h"
#include "widgets/bulk_message/sms_counter.h"

#include <QTest>

// Checks the free functions behind the bulk message sheet: rows of input go in and the results are
// compared with the values written in the rows, so no widget, server or event loop takes part.
// Small helpers build contacts and JSON and flatten queries and picker entries into strings, which
// lets one comparison cover order, keys and text together. A slot whose name ends in _data fills a
// table, and Qt Test then runs the slot of the matching name once per row. The tests share no
// state, so their order does not matter.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(QList<Contact>)

using namespace Qt::StringLiterals;
using namespace bulk_message;

namespace {

// Single quotes stand for double ones.
Json quoted(const char *text) { return test::j(QByteArray(text).replace('\'', '"')); }

// Expected wording is looked up by key, so the rows pin which text is chosen and not how it is
// worded.
QString c2(const char *key) { return i18n::contactsText(key); }

QString repeated(const QString &unit, int times) { return unit.repeated(times); }

// A nullptr leaves the field as a default Contact has it, while "" assigns an empty string. Both
// must count as unreachable: the e-mail rows use the empty address, the SMS rows the missing one.
Contact contact(qint64 id, const char *email, const char *mobile)
{
    Contact c;
    c.id = id;
    if (email)
        c.email = QString::fromUtf8(email);
    if (mobile)
        c.mobile = QString::fromUtf8(mobile);
    return c;
}

// Flattens the query to "key=value" strings in its own order, so a comparison also catches items
// that moved. Nothing is percent-encoded here: a custom field reads cf[k]=v.
QStringList itemsOf(const Query &query)
{
    QStringList items;
    for (const auto &[key, value] : query)
        items.append(key + u'=' + value);
    return items;
}

// Writes one line per entry as mark, value, bar and text. The mark is "# " for a header and two
// spaces for a row that can be picked, so a header turned into a row fails the comparison even
// when its text is right.
QStringList entriesText(const QList<PickerEntry> &entries)
{
    QStringList out;
    for (const PickerEntry &e : entries)
        out.append((e.header ? u"# "_s : u"  "_s) + e.value + u" | "_s + e.text);
    return out;
}

} // namespace

// Qt Test finds the tests through the meta object as private slots, so a new test has to stand in
// that section. The columns of a _data slot must agree in name and type with the QFETCH lines of
// its test; a mismatch shows up only at run time.
class TestBulkMessageRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the GSM alphabet a lone part holds 160 septets and each part of a split text 153, because
    // the joining header takes room: 306 = 2 × 153 still fits two parts, 307 needs three. One
    // character outside that alphabet turns the whole text into UCS-2, with limits of 70 and 67
    // units: 134 = 2 × 67 makes two parts, 135 three.
    void smsCounter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("unicode");
        const QString armenian = u"Բ"_s;
        QTest::newRow("empty") << QString() << 0 << 0 << false;
        QTest::newRow("160 plain") << repeated(u"a"_s, 160) << 160 << 1 << false;
        QTest::newRow("161 plain") << repeated(u"a"_s, 161) << 161 << 2 << false;
        QTest::newRow("306 plain") << repeated(u"a"_s, 306) << 306 << 2 << false;
        QTest::newRow("307 plain") << repeated(u"a"_s, 307) << 307 << 3 << false;
        // The bracket belongs to the GSM extension table and costs two septets: 158 + 2 = 160 just
        // fits one part. The length shown still counts characters, hence 159.
        QTest::newRow("158 letters and [ take 160 septets") << repeated(u"a"_s, 158) + u"["_s << 159 << 1 << false;
        // One letter more than the row above tips it over: 159 + 2 = 161 septets need two parts,
        // although the length of 160 looks as if it would fit.
        QTest::newRow("159 letters and € take 161 septets") << repeated(u"a"_s, 159) + u"€"_s << 160 << 2 << false;
        QTest::newRow("70 with é stay GSM") << repeated(u"a"_s, 69) + u"é"_s << 70 << 1 << false;
        // Eight signs and the seven spaces between them make 15. They belong to the basic GSM
        // table, so none of them costs extra or switches the text to UCS-2.
        QTest::newRow("basic table letters") << u"£ Δ Ä ñ ß ¿ § ¤"_s << 15 << 1 << false;
        // CR and LF count as one character each, which brings the sum to 11.
        QTest::newRow("letters, digits, @ _ $ and breaks") << u"Ab9 @_$\r\n!#"_s << 11 << 1 << false;
        QTest::newRow("Armenian 70") << repeated(armenian, 70) << 70 << 1 << true;
        QTest::newRow("Armenian 71") << repeated(armenian, 71) << 71 << 2 << true;
        QTest::newRow("Armenian 134") << repeated(armenian, 134) << 134 << 2 << true;
        QTest::newRow("Armenian 135") << repeated(armenian, 135) << 135 << 3 << true;
        // The length is in UTF-16 units: three for "hi" with its space and two for the surrogate
        // pair of the emoji, 5 together.
        QTest::newRow("an emoji counts two") << u"hi 😀"_s << 5 << 1 << true;
        // The GSM alphabet has neither TAB nor backtick, so either one alone makes the text UCS-2
        // although it looks like plain ASCII.
        QTest::newRow("TAB") << u"a\tb"_s << 3 << 1 << true;
        QTest::newRow("backtick") << u"a`b"_s << 3 << 1 << true;
        QTest::newRow("Cyrillic") << u"Привет"_s << 6 << 1 << true;
    }

    void smsCounter()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(int, parts);
        QFETCH(bool, unicode);
        const sms_counter::SmsCount count = sms_counter::count(text);
        QCOMPARE(count.length, length);
        QCOMPARE(count.parts, parts);
        QCOMPARE(count.unicode, unicode);
        const QString line = sms_counter::counterLine(count);
        // Just the start of the line is pinned, as in "159 … · 1 …" with the two words taken from
        // i18n. What follows may vary, apart from the suffix checked next.
        QCOMPARE(line.startsWith(QString::number(length) + u' ' + i18n::tr("bulk.chars") + u" · "_s
                                 + QString::number(parts) + u' ' + i18n::tr("bulk.segments")),
                 true);
        // Comparing with the flag tests both directions: the suffix has to be there for UCS-2 and
        // has to be missing for GSM text.
        QCOMPARE(line.endsWith(u" (UCS-2)"_s), unicode);
    }

    void stripHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // Decoding runs in steps, the ampersand before the angle bracket: &amp;lt; becomes &lt;
        // and that becomes <. Reversing the order would leave "a&lt;b".
        QTest::newRow("an escaped entity ends as <") << u"<p>a&amp;lt;b</p>"_s << u"a<b"_s;
        // The two break tags and the first paragraph end each give one newline, whatever their
        // case and inner spaces. The newline of the last paragraph end is trimmed away.
        QTest::newRow("breaks and paragraph ends, any case")
            << u"<P>one</P ><p>two<BR/>three<br >four</p>"_s << u"one\ntwo\nthree\nfour"_s;
        // Trimming has to come after the entities are decoded: the &nbsp; at both ends turns into
        // blank space first and could not be trimmed before that.
        QTest::newRow("tags go, entities decoded, trimmed")
            << u"&nbsp;<a href=\"https://x\">link</a> &gt; &amp; <b>b</b>&nbsp;"_s << u"link > & b"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void stripHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(bulk_message::stripHtml(html), text);
    }

    void previewQuery_data()
    {
        QTest::addColumn<Json>("filters");
        QTest::addColumn<QStringList>("items");
        // Dropping empties applies to the top level: search and the null x vanish, but the empty
        // custom field e stays as "cf[e]=". The items follow the order of the filter object, not
        // the alphabet.
        QTest::newRow("numbers as text, empty left out, custom fields spread")
            << quoted("{'status_id': 3, 'search': '', 'cf': {'k': 'v', 'e': ''}, 'x': null}")
            << QStringList{u"status_id=3"_s, u"cf[k]=v"_s, u"cf[e]="_s};
        // The ids form one item and keep the order of the selection, so 5,3,9 is not sorted.
        QTest::newRow("selected ids joined, as the send covers them")
            << quoted("{'contact_ids': [5, 3, 9]}") << QStringList{u"contact_ids=5,3,9"_s};
        QTest::newRow("company filters as they are")
            << quoted("{'search': 'pharm', 'category_id': '2', 'city': 'Gyumri'}")
            << QStringList{u"search=pharm"_s, u"category_id=2"_s, u"city=Gyumri"_s};
    }

    void previewQuery()
    {
        QFETCH(Json, filters);
        QFETCH(QStringList, items);
        QCOMPARE(itemsOf(bulk_message::previewQuery(filters)), items);
    }

    void localCounts_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QList<Contact>>("contacts");
        QTest::addColumn<QList<qint64>>("counts");
        // The counts are matched, reachable and unique. Four contacts match, two have an address
        // with an @, and " A@x " and "a@x" become one address once trimmed and case folded, which
        // gives 4, 2, 1.
        QTest::newRow("e-mail: case folded, no @ and empty skipped")
            << kEmail
            << QList<Contact>{contact(1, " A@x ", nullptr), contact(2, "a@x", nullptr), contact(3, "bad", nullptr),
                              contact(4, "", nullptr)}
            << QList<qint64>{4, 2, 1};
        // A mobile is compared as text after trimming, with no normalising of the number: " 091 "
        // and "091" are one recipient, "+091" is another. The contact without a mobile is matched
        // but not reachable, so the counts are 4, 3, 2.
        QTest::newRow("mobiles compared as trimmed")
            << kSms
            << QList<Contact>{contact(1, nullptr, " 091 "), contact(2, nullptr, "091"), contact(3, nullptr, nullptr),
                              contact(4, nullptr, "+091")}
            << QList<qint64>{4, 3, 2};
    }

    void localCounts()
    {
        QFETCH(QString, channel);
        QFETCH(QList<Contact>, contacts);
        QFETCH(QList<qint64>, counts);
        const RecipientCounts c = bulk_message::localCounts(contacts, channel);
        QCOMPARE((QList<qint64>{c.matched, c.reachable, c.unique}), counts);
    }

    // Local counting is possible when the filters name contact ids and each of those contacts is
    // at hand, in whatever order. One missing contact is enough to say no, and so are filters
    // without contact_ids, because the loaded contacts cannot prove that they are the whole
    // result.
    void coverage()
    {
        const Json filters = quoted("{'contact_ids': [1, 2]}");
        QVERIFY(contactsCoverSelection(filters, {contact(2, "", ""), contact(1, "", "")}));
        QVERIFY(!contactsCoverSelection(filters, {contact(1, "", "")}));
        QVERIFY(!contactsCoverSelection(filters, {}));
        QVERIFY(!contactsCoverSelection(quoted("{'status_id': 1}"), {contact(1, "", "")}));
    }

    void previewReply_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<qint64>("max");
        // The channel picks the pair of figures: SMS reads the mobile counts 7 and 6, e-mail the
        // address counts 5 and 4, and both share the total of 9. A maximum of 0 counts as not
        // given and falls back to 500.
        QTest::newRow("sms, a maximum of 0") << quoted("{'total': 9, 'with_mobile': 7, 'unique_mobiles': 6, "
                                                       "'with_email': 5, 'unique_emails': 4, 'max_recipients': 0}")
                                             << kSms << QList<qint64>{9, 7, 6} << qint64(500);
        QTest::newRow("e-mail, no maximum") << quoted("{'total': 9, 'with_mobile': 7, 'unique_mobiles': 6, "
                                                      "'with_email': 5, 'unique_emails': 4}")
                                            << kEmail << QList<qint64>{9, 5, 4} << qint64(500);
        // Counts missing from the reply read as 0 and raise no error, and a maximum that cannot be
        // read as a number gives the same 500 as a missing one.
        QTest::newRow("a maximum that is no number") << quoted("{'max_recipients': 'many'}") << kViber
                                                     << QList<qint64>{0, 0, 0} << qint64(500);
        // A number sent as text is accepted, so '200' replaces the default.
        QTest::newRow("a maximum of 200") << quoted("{'max_recipients': '200'}") << kViber << QList<qint64>{0, 0, 0}
                                          << qint64(200);
    }

    void previewReply()
    {
        QFETCH(Json, data);
        QFETCH(QString, channel);
        QFETCH(QList<qint64>, counts);
        QFETCH(qint64, max);
        const BulkPreview preview = BulkPreview::fromJson(data);
        const RecipientCounts c = previewCounts(preview, channel);
        QCOMPARE((QList<qint64>{c.matched, c.reachable, c.unique}), counts);
        QCOMPARE(preview.maxRecipients, max);
    }

    // A template without is_active is offered, but one with an explicit null is not, so a missing
    // key and null must stay distinct when the reply is read. The texts '1' and '0' are read like
    // the numbers, and the bare 7 in the list is skipped without spoiling its neighbours.
    void activeTemplates()
    {
        const Json reply = quoted("{'data': [{'id': 1}, {'id': 2, 'is_active': true}, {'id': 3, 'is_active': '1'},"
                                  " {'id': 4, 'is_active': null}, {'id': 5, 'is_active': '0'}, {'id': 6, 'is_active': false},"
                                  " 7, {'id': 8, 'is_active': 1}]}");
        QStringList ids;
        for (const MessageTemplate &row : models::parseObjects(reply.at("data"), &MessageTemplate::fromJson, models::NonObjects::Skip)) {
            if (row.isOffered())
                ids.append(row.key);
        }
        QCOMPARE(ids, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"8"_s}));
    }

    void senderEntries_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<Json>("accounts");
        QTest::addColumn<QStringList>("entries");
        // The accounts are listed out of group order on purpose of the check: the result has to
        // come as system, company, personal. The partner account belongs under the company header,
        // as its owner type has no group of its own.
        const Json accounts = quoted(
            "[{'id': 4, 'owner_type': 'user', 'account_label': 'Mine', 'email_address': 'me@x.am', 'sender_id': 'Me',"
            "  'owner_user_name': 'Ani'},"
            " {'id': 5, 'owner_type': 'company', 'account_label': '', 'email_address': 'info@x.am'},"
            " {'id': 6, 'owner_type': 'system', 'account_label': 'Kelo', 'owner_user_name': 'Nobody'},"
            " {'id': 7, 'owner_type': 'partner', 'account_label': 'Sales', 'email_address': 'sales@x.am',"
            "  'owner_user_name': 'Aram'}]");
        // Each row text is the label, then the address if there is one, then the owner's name for
        // personal accounts. Account 5 has an empty label and falls back to "Email", account 6 has
        // no address and so no dash, and the owner names of 6 and 7 are left out because neither
        // is personal.
        QTest::newRow("e-mail") << kEmail << accounts
                                << QStringList{u"# __group_system | "_s + c2("c2.groupSystem"), u"  6 | Kelo"_s,
                                               u"# __group_company | "_s + c2("c2.groupCompany"),
                                               u"  5 | Email — info@x.am"_s, u"  7 | Sales — sales@x.am"_s,
                                               u"# __group_user | "_s + c2("c2.groupPersonal"),
                                               u"  4 | Mine — me@x.am · Ani"_s};
        // Groups without accounts leave no header behind. Viber shows the sender_id where e-mail
        // shows the address, and the missing label falls back to the channel's name.
        QTest::newRow("viber, only personal")
            << kViber << quoted("[{'id': '9', 'owner_type': 'user', 'sender_id': 'Shop'}]")
            << QStringList{u"# __group_user | "_s + c2("c2.groupPersonal"), u"  9 | Viber — Shop"_s};
    }

    void senderEntries()
    {
        QFETCH(QString, channel);
        QFETCH(Json, accounts);
        QFETCH(QStringList, entries);
        QList<SenderAccount> list;
        for (const Json &a : accounts)
            list.append(SenderAccount::fromJson(a));
        QCOMPARE(entriesText(bulk_message::senderEntries(list, channel)), entries);
    }

    void templateEntries()
    {
        // Covers the ways a category can be given: with spaces around it, which joins it to the
        // trimmed one, and missing or blank, which both go to the group for other templates. Zeta
        // stands before Alpha here, so the sorting by name is tested too.
        const Json templates = quoted("[{'id': 1, 'template_name': 'Zeta', 'category': 'Promo'},"
                                      " {'id': 2, 'template_name': 'Alpha', 'category': ' Promo '},"
                                      " {'id': 3, 'name': 'Old name'},"
                                      " {'id': 4, 'template_name': 'Hi', 'category': 'Greetings'},"
                                      " {'id': 5, 'template_name': 'Blank', 'category': '  '}]");
        QList<MessageTemplate> list;
        for (const Json &t : templates)
            list.append(MessageTemplate::fromJson(t));
        // The name of this group is a translated text, so its place beside "Promo" depends on the
        // wording. The order is therefore worked out below instead of being written down.
        const QString other = c2("c2.templateOther");
        QStringList expected{u"# __cat_Greetings | Greetings"_s, u"  4 | Hi"_s};
        QStringList otherRows{u"# __cat_"_s + other + u" | "_s + other, u"  3 | Old name"_s, u"  5 | Blank"_s};
        QStringList promo{u"# __cat_Promo | Promo"_s, u"  2 | Alpha"_s, u"  1 | Zeta"_s};
        // The categories in code-unit order; "Old name" sorts first: it has no template_name.
        if (other < u"Promo"_s)
            expected << otherRows << promo;
        else
            expected << promo << otherRows;
        QCOMPARE(entriesText(bulk_message::templateEntries(list)), expected);
    }

    void appliedTemplate_data()
    {
        QTest::addColumn<Json>("tmpl");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("htmlMode");
        QTest::addColumn<QStringList>("texts");   // subject, message, html after
        const Json onlyHtml = quoted("{'subject': 'Hi', 'body_html': '<p>A<br>B</p>'}");
        // The fields start as "subj", "msg" and "src", so a value that stays the same shows a
        // field the template did not touch. In text mode the message is filled from the stripped
        // HTML and the HTML source is kept.
        QTest::newRow("html only, text mode: the stripped text") << onlyHtml << kEmail << false
                                                                  << QStringList{u"Hi"_s, u"A\nB"_s, u"src"_s};
        // HTML mode is the mirror image: the source is replaced and the message left alone, so
        // switching modes later still finds the other text.
        QTest::newRow("html only, HTML mode: the source") << onlyHtml << kEmail << true
                                                          << QStringList{u"Hi"_s, u"msg"_s, u"<p>A<br>B</p>"_s};
        QTest::newRow("text mode takes body_text")
            << quoted("{'subject': 'S', 'body_html': '<p>x</p>', 'body_text': 'plain'}") << kEmail << false
            << QStringList{u"S"_s, u"plain"_s, u"src"_s};
        // An e-mail template without a subject empties the subject field, it does not keep "subj".
        // The plain text goes into the HTML field as it is, with no tags put around it.
        QTest::newRow("HTML mode without html takes body_text")
            << quoted("{'body_text': 'plain'}") << kEmail << true << QStringList{QString(), u"msg"_s, u"plain"_s};
        // The keys are tried in the order body_text, message, body, and null counts as missing, so
        // 'm1' wins over 'b1'. The subject stays as it was although the template has one, since
        // SMS has no use for it.
        QTest::newRow("sms: the first text key present")
            << quoted("{'subject': 'S', 'body_text': null, 'message': 'm1', 'body': 'b1'}") << kSms << false
            << QStringList{u"subj"_s, u"m1"_s, u"src"_s};
        // A template without text clears the message, so the old text does not pass for the
        // content of the new template.
        QTest::newRow("viber: nothing to fill") << quoted("{}") << kViber << false
                                                << QStringList{u"subj"_s, QString(), u"src"_s};
    }

    void appliedTemplate()
    {
        QFETCH(Json, tmpl);
        QFETCH(QString, channel);
        QFETCH(bool, htmlMode);
        QFETCH(QStringList, texts);
        const ComposeTexts after = bulk_message::appliedTemplate(MessageTemplate::fromJson(tmpl), channel, htmlMode, {u"subj"_s, {u"msg"_s, u"src"_s}});
        QCOMPARE((QStringList{after.subject, after.body.message, after.body.html}), texts);
    }

    void edits_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        // Start and end of -1 mean that the field had no caret, and the insertion goes to the end.
        // "Hello X" has 7 characters and the token 12, so the caret lands at 19.
        QTest::newRow("token into a field that never had a caret: at the end") << false << -1 << -1
                                                                              << u"Hello X{first_name}"_s << 19;
        // The selection from 0 to 5 is replaced by the token, and the caret follows the inserted
        // text: 0 + 12 = 12.
        QTest::newRow("token over a selection") << false << 0 << 5 << u"{first_name} X"_s << 12;
        QTest::newRow("token at a caret") << false << 5 << 5 << u"Hello{first_name} X"_s << 17;
        // The caret passes the closing tag: 6 characters before the selection, 3 for <i>, 1 for X
        // and 4 for </i> make 14.
        QTest::newRow("wrap a selected word: caret after the close") << true << 6 << 7 << u"Hello <i>X</i>"_s << 14;
        // With nothing selected the caret stays inside the pair, 7 + 3 = 10, so that typing goes
        // on between the tags.
        QTest::newRow("wrap nothing: caret between the tags") << true << -1 << -1 << u"Hello X<i></i>"_s << 10;
    }

    void edits()
    {
        QFETCH(bool, wrap);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(int, caret);
        const QString before = u"Hello X"_s;
        const TextEdit edit = wrap ? wrapSelection(before, start, end, u"<i>"_s, u"</i>"_s)
                                   : insertText(before, start, end, u"{first_name}"_s);
        QCOMPARE(edit.text, text);
        QCOMPARE(edit.caret, caret);
    }

    void modeSwitch_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("toHtml");
        QTest::addColumn<QStringList>("after");
        // A field holding just spaces counts as empty, so the message is converted into it. The
        // message is trimmed for the paragraph and its newline becomes <br>, but the message field
        // itself keeps its spaces.
        QTest::newRow("to HTML: the message as one paragraph") << u" l1\nl2 "_s << u"  "_s << true
                                                               << QStringList{u" l1\nl2 "_s, u"<p>l1<br>l2</p>"_s};
        QTest::newRow("to text: the stripped source") << QString() << u"<p>word</p>"_s << false
                                                      << QStringList{u"word"_s, u"<p>word</p>"_s};
        // Text that already stands in the target field wins. Converting here would overwrite HTML
        // the user may have written by hand.
        QTest::newRow("both hold text: nothing converted") << u"a"_s << u"<p>b</p>"_s << true
                                                           << QStringList{u"a"_s, u"<p>b</p>"_s};
        QTest::newRow("both empty") << QString() << QString() << false << QStringList{QString(), QString()};
    }

    void modeSwitch()
    {
        QFETCH(QString, message);
        QFETCH(QString, html);
        QFETCH(bool, toHtml);
        QFETCH(QStringList, after);
        const EmailBody body = switchedTo({message, html}, toHtml);
        QCOMPARE((QStringList{body.message, body.html}), after);
    }

    // The bodies are compared as dumped text, so the order of the keys counts as well as their
    // values. An empty freq_cap_days is sent as "" and not dropped, and contact_ids goes out as an
    // array, unlike the joined text of the preview query.
    void sending_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("htmlMode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // The input carries a sender id and a subject for every channel, so this row also shows
        // that SMS sends neither of them.
        QTest::newRow("sms") << kSms << false << u"/contacts/send-bulk-sms"_s
                             << uR"({"message":"l1\nl2","filters":{"contact_ids":[3,1],"cf":{"k":"v"}},"campaign_name":"Spring","exclude_received":true,"exclude_scope":"same_channel","freq_cap_days":""})"_s;
        QTest::newRow("viber leads with its account") << kViber << false << u"/contacts/send-bulk-viber"_s
                             << uR"({"viber_account_id":"5","message":"l1\nl2","filters":{"contact_ids":[3,1],"cf":{"k":"v"}},"campaign_name":"Spring","exclude_received":true,"exclude_scope":"same_channel","freq_cap_days":""})"_s;
        // Both body forms go out in either mode. Here the HTML is built from the trimmed message;
        // in HTML mode the text is derived from the source instead, so &amp; comes out as & in
        // body_text.
        QTest::newRow("e-mail in text mode") << kEmail << false << u"/contacts/send-bulk-email"_s
                             << uR"({"email_account_id":"5","subject":"Sale","body_html":"<p>l1<br>l2</p>","body_text":"l1\nl2","filters":{"contact_ids":[3,1],"cf":{"k":"v"}},"campaign_name":"Spring","exclude_received":true,"exclude_scope":"same_channel","freq_cap_days":""})"_s;
        QTest::newRow("e-mail in HTML mode") << kEmail << true << u"/contacts/send-bulk-email"_s
                             << uR"({"email_account_id":"5","subject":"Sale","body_html":"<p>A &amp; B</p>","body_text":"A & B","filters":{"contact_ids":[3,1],"cf":{"k":"v"}},"campaign_name":"Spring","exclude_received":true,"exclude_scope":"same_channel","freq_cap_days":""})"_s;
    }

    void sending()
    {
        QFETCH(QString, channel);
        QFETCH(bool, htmlMode);
        QFETCH(QString, path);
        QFETCH(QString, body);
        SendInput input;
        input.channel = channel;
        input.endpointBase = u"/contacts"_s;
        input.filters = quoted("{'contact_ids': [3, 1], 'cf': {'k': 'v'}}");
        input.senderId = u"5"_s;
        input.subject = u" Sale "_s;
        // Both fields hold different text, so a body taken from the wrong one for the mode cannot
        // go unnoticed. The spaces around them must be gone in the request.
        input.body = {u" l1\nl2 "_s, u" <p>A &amp; B</p> "_s};
        input.htmlMode = htmlMode;
        input.campaign = {u"Spring"_s, true, u"same_channel"_s, QString()};
        QCOMPARE(sendPath(input.endpointBase, channel), path);
        QCOMPARE(test::dumped(sendBody(input)), body);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<qint64>("unique");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal");
        // With everything missing the answer shows which check comes first. The rows below fill in
        // one value at a time and fix the rest of the order: recipients, sender, subject, body.
        QTest::newRow("nobody to send to comes first") << kEmail << qint64(0) << QString() << QString() << QString()
                                                       << c2("c2.noRecipientsChange");
        QTest::newRow("e-mail: the sender before the subject") << kEmail << qint64(3) << QString() << QString()
                                                               << QString() << c2("c2.senderRequired");
        // Spaces alone do not count as a subject, nor does a body of blanks and a newline in the
        // next row.
        QTest::newRow("e-mail: the subject") << kEmail << qint64(3) << u"5"_s << u"  "_s << u"x"_s
                                             << c2("c2.subjectRequired");
        QTest::newRow("e-mail: the body") << kEmail << qint64(3) << u"5"_s << u"S"_s << u" \n "_s
                                          << c2("c2.bodyRequired");
        QTest::newRow("viber: the sender") << kViber << qint64(3) << QString() << QString() << u"x"_s
                                           << c2("c2.senderRequired");
        // Without sender and subject SMS gets as far as the body check, so neither of them is
        // asked of it.
        QTest::newRow("sms needs no sender") << kSms << qint64(3) << QString() << QString() << QString()
                                             << c2("c2.bodyRequired");
        QTest::newRow("sms may go") << kSms << qint64(3) << QString() << QString() << u"x"_s << QString();
    }

    void refusals()
    {
        QFETCH(QString, channel);
        QFETCH(qint64, unique);
        QFETCH(QString, sender);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        SendInput input;
        input.channel = channel;
        input.senderId = sender;
        input.subject = subject;
        input.body.message = message;
        // No refusal arrives as an empty optional and is compared as an empty string, which is
        // what the last row expects.
        QCOMPARE(sendRefusal(input, unique).value_or(QString()), refusal);
    }

    void resultLook_data()
    {
        QTest::addColumn<Json>("result");
        QTest::addColumn<QString>("jobStatus");   // empty: no job
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QList<qint64>>("figures");
        QTest::addColumn<bool>("running");
        const auto tone = [](Tone t) { return int(t); };
        // Counts that are present and zero mean that nobody was reached. The next row has no
        // counts at all, and that reads as a started send, so zero and missing must not be mixed
        // up.
        QTest::newRow("nothing queued, nothing failed: no recipients")
            << quoted("{'queued': 0, 'failed': 0, 'total': 0}") << QString() << c2("c2.noRecipientsChange")
            << tone(Tone::muted) << QList<qint64>{0, 0, 0} << false;
        QTest::newRow("no counts at all: started") << quoted("{'message': 'ok'}") << QString()
                                                   << c2("c2.sendStarted") << tone(Tone::green)
                                                   << QList<qint64>{0, 0, 0} << false;
        QTest::newRow("sent as the fallback of queued") << quoted("{'sent': 4, 'failed': 0, 'total': 4}") << QString()
                                                        << c2("c2.sendStarted") << tone(Tone::green)
                                                        << QList<qint64>{4, 0, 4} << false;
        QTest::newRow("all failed") << quoted("{'queued': 0, 'failed': 2, 'total': 2}") << QString()
                                    << c2("c2.jobFailed") << tone(Tone::red) << QList<qint64>{0, 2, 2} << false;
        // Failures beside queued messages give the partial text in amber; with nothing queued, as
        // in the row above, the same two failures turn it red.
        QTest::newRow("some failed") << quoted("{'queued': 5, 'failed': 2, 'total': 7}") << QString()
                                     << c2("c2.jobPartial") << tone(Tone::amber) << QList<qint64>{5, 2, 7} << false;
        // Rejections by the quota turn the tone amber though nothing failed, and the server's
        // message replaces the usual text. They are not added to the failed figure, which stays 0.
        QTest::newRow("quota message in amber")
            << quoted("{'queued': 5, 'failed': 0, 'quota_rejected': 3, 'quota_message': 'Limit reached'}") << QString()
            << u"Limit reached"_s << tone(Tone::amber) << QList<qint64>{5, 0, 0} << false;
        QTest::newRow("quota without message keeps the text")
            << quoted("{'queued': 5, 'failed': 0, 'quota_rejected': 3}") << QString() << c2("c2.sendStarted")
            << tone(Tone::amber) << QList<qint64>{5, 0, 0} << false;
        const Json job = quoted("{'job_id': 12}");
        QTest::newRow("job pending") << job << u"pending"_s << c2("c2.jobPending") << tone(Tone::accent)
                                     << QList<qint64>{1, 2, 9} << true;
        QTest::newRow("job processing") << job << u"processing"_s << c2("c2.jobProcessing") << tone(Tone::accent)
                                        << QList<qint64>{1, 2, 9} << true;
        // The job's status decides the look, not its figures: two messages failed in these rows,
        // yet a completed job is green.
        QTest::newRow("job completed") << job << u"completed"_s << c2("c2.jobCompleted") << tone(Tone::green)
                                       << QList<qint64>{1, 2, 9} << false;
        QTest::newRow("job partial") << job << u"partial"_s << c2("c2.jobPartial") << tone(Tone::amber)
                                     << QList<qint64>{1, 2, 9} << false;
        QTest::newRow("job failed") << job << u"failed"_s << c2("c2.jobFailed") << tone(Tone::red)
                                    << QList<qint64>{1, 2, 9} << false;
        QTest::newRow("job cancelled") << job << u"cancelled"_s << c2("c2.jobCancelled") << tone(Tone::muted)
                                       << QList<qint64>{1, 2, 9} << false;
        // The text says the job still runs, but running is false, as the sheet has stopped
        // watching it.
        QTest::newRow("job watched too long") << job << u"timeout"_s << c2("c2.jobStillRunning") << tone(Tone::accent)
                                              << QList<qint64>{1, 2, 9} << false;
        // A status outside the known ones falls back to the queued text in accent and does not
        // count as running.
        QTest::newRow("job in another state") << job << u"queued"_s << c2("c2.queued") << tone(Tone::accent)
                                              << QList<qint64>{1, 2, 9} << false;
    }

    void resultLook()
    {
        QFETCH(Json, result);
        QFETCH(QString, jobStatus);
        QFETCH(QString, text);
        QFETCH(int, tone);
        QFETCH(QList<qint64>, figures);
        QFETCH(bool, running);
        BulkOutcome outcome;
        // The rows without a job go through SMS and those with one through e-mail, so both paths
        // are covered without a column for the channel.
        const QString channel = jobStatus.isEmpty() ? kSms : kEmail;
        outcome.result = BulkSendResult::fromJson(result);
        if (!jobStatus.isEmpty())
            outcome.jobId = 12;
        outcome.jobStatus = jobStatus;
        // The job figures 1, 2 and 9 are set in the rows without a job too. Those rows expect
        // other figures, which shows that the job counters are ignored when there is no job.
        outcome.jobSent = 1;
        outcome.jobFailed = 2;
        outcome.jobTotal = 9;
        const ResultLook look = bulk_message::resultLook(channel, outcome);
        QCOMPARE(look.text, text);
        QCOMPARE(int(look.tone), tone);
        QCOMPARE((QList<qint64>{look.sent, look.failed, look.total}), figures);
        QCOMPARE(look.jobMode, !jobStatus.isEmpty());
        QCOMPARE(look.running, running);
    }
};

// The class with Q_OBJECT lives in a .cpp, so its .moc has to be included after it; without that
// the meta object is not defined and the test does not link.
KELO_TEST_MAIN(TestBulkMessageRules)
#include "test_bulk_message_rules.moc"
