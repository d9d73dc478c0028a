/*
 * Feeds small JSON texts, many with wrong types, missing keys or JSON wrapped in a string, to the
 * model classes and checks what each one reads, falls back to or rejects. Qt Test pairs a slot
 * named with _data with its namesake: the first fills a table of rows, and the second runs once
 * per row and fetches the columns by name. The test bodies parse the text with j(), pass it to the
 * model's reader and compare members, or dump the model back to text where key order matters. The
 * helpers in the unnamed namespace serve single tests, among them a slow reference clean-up
 * against which the real one is compared on random bodies.
 */
#include "json_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/assistant.h"
#include "models/automation.h"
#include "models/custom_field.h"
#include "models/custom_form.h"
#include "models/email.h"
#include "models/location.h"
#include "models/marketing_post.h"
#include "models/readers.h"
#include "models/records.h"
#include "models/report.h"
#include "models/social_account.h"
#include "models/team.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

using test::j;

// Comparing dumped text instead of values makes key order and number form part of the expectation,
// so 2.0 where 2 is expected fails.
QByteArray dumped(const Json &value)
{
    return json::dump(value);
}

// The e-mail clean-up as a chain of pattern replacements, as it was first
// written: its output is the one to keep, its time was quadratic.
QString htmlToTextByPatterns(QString html)
{
    using RE = QRegularExpression;
    // The back reference lets only the same name close a block, and the lazy middle stops at the
    // first such close. The pattern is case-sensitive, so <STYLE> opens nothing, while [^>]* after
    // the name lets <styles> open a block that </style> closes. Without the dot-matches-everything
    // option a block spanning several lines would stay.
    static const RE blocks(u"<(style|script)[^>]*>.*?</\\1>"_s, RE::DotMatchesEverythingOption);
    static const RE lineBreak(u"<br\\s*/?>"_s, RE::CaseInsensitiveOption);
    static const RE paragraphEnd(u"</p>"_s, RE::CaseInsensitiveOption);
    // Needs at least one character between the brackets, so "<>" survives. That character may
    // itself be "<" or a line end.
    static const RE tag(u"<[^>]+>"_s);
    static const RE blankLines(u"\n{3,}"_s);
    // The order matters. Whole blocks go first, or the tag pattern would strip only their tags and
    // leave the style rules and script as text. Breaks and paragraph ends become line ends before
    // the last step removes whatever tags remain. A block leaves one blank, so the words around it
    // don't run together.
    html.replace(blocks, u" "_s).replace(lineBreak, u"\n"_s).replace(paragraphEnd, u"\n\n"_s).replace(tag, QString());
    // Entities are decoded after the tags are gone, so a decoded "<" is not taken for a tag. &amp;
    // comes before &lt; and &gt; but after &nbsp;: "&amp;lt;" ends as "<", while "&amp;nbsp;" ends
    // as "&nbsp;". Changing this order changes the output.
    html.replace(u"&nbsp;"_s, u" "_s).replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
    // Runs of three or more line ends shrink to two only now, because the replacements above
    // create new ones. "a</p></p>\n\nb" holds six line ends at this point and comes out as
    // "a\n\nb".
    return html.replace(blankLines, u"\n\n"_s).trimmed();
}

// A body pieced together from the fragments that steer the clean-up.
QString randomBody(QRandomGenerator &random)
{
    // Many pieces are halves that mean something only when joined: "&amp;" then "lt;" makes a
    // double-escaped bracket, "<script" needs a later ">" to open a block, and "<styles" tries a
    // name that merely starts like a block name. Plain letters, blanks and a non-Latin letter fill
    // the gaps.
    static const QStringList pieces = {
        u"<style>"_s, u"</style>"_s, u"<script"_s, u"</script>"_s, u"<styles"_s, u"<STYLE>"_s, u"<"_s, u">"_s,
        u"</"_s, u"style"_s, u"x"_s, u" "_s, u"\n"_s, u"<br"_s, u"/>"_s, u"</p>"_s, u"&amp;"_s, u"&"_s,
        u"lt;"_s, u"nbsp;"_s, u"gt;"_s, u"<b>"_s, u"Ա"_s};
    QString body;
    // The upper bound of bounded() is exclusive, so a body has 1 to 15 pieces, and the index drawn
    // in the loop stays inside the list.
    for (int n = random.bounded(1, 16); n > 0; --n)
        body += pieces.at(random.bounded(int(pieces.size())));
    return body;
}

// Each field as "key|label|sql|kind|!" ("-" for no own kind, "!" when unpopulated).
QString fieldsText(const QList<AutomationField> &fields)
{
    QStringList out;
    // The join runs over five parts even when some are empty, so a populated field ends in a bare
    // bar: "Tier|Tier|c.tier|column|". A field with nothing set reads "|||-|".
    for (const AutomationField &f : fields)
        out.append(QStringList{f.key, f.label, f.sql, f.kind.value_or(u"-"_s), f.unpopulated ? u"!"_s : QString()}.join(u'|'));
    return out.join(u"; "_s);
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared here. A
// slot whose name ends in _data is not a test itself; it is called before its namesake to fill the
// rows. The two names must therefore agree, or the test body runs without the data it fetches.
class TestModelsExtra : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Custom forms
    void menuItem_data();
    void menuItem();
    void menuItemRoundTrip();
    void customFormSettings_data();
    void customFormSettings();
    void customFormReadsLists();
    void formFieldFlags();
    void formFieldChoiceLabel_data();
    void formFieldChoiceLabel();
    void formFieldChoicesMustBeAList();
    void formFieldMinMax_data();
    void formFieldMinMax();
    void recordsPage();
    void recordsPageMapEnabled_data();
    void recordsPageMapEnabled();
    void mapPoint();
    void structureErrors_data();
    void structureErrors();

    // Custom fields
    void cfTypeParse_data();
    void cfTypeParse();
    void fieldDefOptions_data();
    void fieldDefOptions();
    void fieldDefAutonumber();
    void displayValue_data();
    void displayValue();
    void isAutoCode_data();
    void isAutoCode();
    void readCustomFields_data();
    void readCustomFields();
    void customFieldValuesMerged_data();
    void customFieldValuesMerged();

    // E-mail, marketing, locations, teams
    void emailAccount_data();
    void emailAccount();
    void displayBody_data();
    void displayBody();
    void htmlToTextKeepsItsOutput();
    void emailDateAndSender();
    void stringLists_data();
    void stringLists();
    void mapLists_data();
    void mapLists();
    void location_data();
    void location();
    void locationPhoneToJson();
    void userTeam();
    void teamUser();

    // Requests and orders
    void lines_data();
    void lines();
    void recordItemsAndFallbacks();
    void recordName_data();
    void recordName();
    void linesToJson();
    void recordDetail_data();
    void recordDetail();
    void recordDetailLines();

    // What views list
    void automationFields_data();
    void automationFields();
    void automationFieldFoundInItsGroup();
    void reportBlock_data();
    void reportBlock();
    void changeBatchItems_data();
    void changeBatchItems();
    void changeBatchResults_data();
    void changeBatchResults();
    void socialAccountDetail_data();
    void socialAccountDetail();
    void socialCredentials_data();
    void socialCredentials();
    void socialConnectOffers_data();
    void socialConnectOffers();
};

// ---- Custom forms -------------------------------------------------------------

void TestModelsExtra::menuItem_data()
{
    // The group must match a known name exactly, and anything else falls back to "forms". The icon
    // falls back only when its key is missing: the row with an empty icon expects it to stay
    // empty. QString() serves as that expectation because a null and an empty QString compare
    // equal.
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("menuParent");
    QTest::newRow("known group kept") << QByteArray(R"({"menu_parent": "finance", "icon": "fa-x"})")
                                      << u"fa-x"_s << u"finance"_s;
    QTest::newRow("case matters") << QByteArray(R"({"menu_parent": "Finance"})") << u"fa-rectangle-list"_s << u"forms"_s;
    QTest::newRow("unknown group") << QByteArray(R"({"menu_parent": "sales"})") << u"fa-rectangle-list"_s << u"forms"_s;
    QTest::newRow("empty group") << QByteArray(R"({"menu_parent": "", "icon": ""})") << QString() << u"forms"_s;
    QTest::newRow("last group") << QByteArray(R"({"menu_parent": "company"})") << u"fa-rectangle-list"_s << u"company"_s;
}

void TestModelsExtra::menuItem()
{
    // QFETCH looks a column up by the variable's name and checks its type, so renaming a variable
    // or changing its type means changing the addColumn call in the _data slot too.
    QFETCH(QByteArray, item);
    QFETCH(QString, icon);
    QFETCH(QString, menuParent);
    const auto m = CustomFormMenuItem::fromJson(j(item));
    QCOMPARE(m.icon, icon);
    QCOMPARE(m.menuParent, menuParent);
}

void TestModelsExtra::menuItemRoundTrip()
{
    // The input differs from what toJson writes on purpose: the keys are in another order,
    // sort_order is text and "extra" is unknown. The dump must have a fixed key order, the number
    // 3, the default icon and a null colour, and must drop the unknown key.
    const auto item = CustomFormMenuItem::fromJson(
        j(R"({"sort_order": "3", "id": 12, "name": "Visits", "menu_parent": "tasks", "extra": 1})"));
    QCOMPARE(item.pageId(), u"custom-form-12"_s);
    const Json cached = item.toJson();
    QCOMPARE(dumped(cached),
             QByteArray(R"({"id":12,"name":"Visits","icon":"fa-rectangle-list","color":null,"menu_parent":"tasks","sort_order":3})"));
    // Reading the written form back must give the same item member by member, the absent colour
    // included, so writing and reading can be repeated without loss.
    const auto back = CustomFormMenuItem::fromJson(cached);
    QCOMPARE(back.id, item.id);
    QCOMPARE(back.name, item.name);
    QCOMPARE(back.icon, item.icon);
    QCOMPARE(back.color, item.color);
    QCOMPARE(back.menuParent, item.menuParent);
    QCOMPARE(back.sortOrder, item.sortOrder);
    QCOMPARE(CustomFormMenuItem::fromJson(j(R"({"color": "#fff"})")).toJson()["color"], Json("#fff"));
}

void TestModelsExtra::customFormSettings_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QString>("menuParent");
    QTest::addColumn<bool>("mapEnabled");
    QTest::addColumn<QVariant>("mapFieldId");
    // Settings may come as an object or as text holding JSON. In the second row the text is parsed
    // first, then "1" reads as enabled and "7" as the number 7. Text that is not JSON counts as no
    // settings and raises no error.
    QTest::newRow("no settings") << QByteArray("{}") << u"forms"_s << false << QVariant();
    QTest::newRow("settings as JSON text")
        << QByteArray(R"({"settings": "{\"menu_parent\": \"tasks\", \"map\": {\"enabled\": \"1\", \"field_id\": \"7\"}}"})")
        << u"tasks"_s << true << QVariant(qint64(7));
    QTest::newRow("settings not JSON") << QByteArray(R"({"settings": "menu_parent=tasks"})") << u"forms"_s << false << QVariant();
    QTest::newRow("unknown group") << QByteArray(R"({"settings": {"menu_parent": "Tasks"}})") << u"forms"_s << false << QVariant();
    // A map setting that is not an object gives neither a switched-on map nor a field id. The next
    // row shows that the two are read apart: with the map off, field id 3 is still reported.
    QTest::newRow("map is a flag") << QByteArray(R"({"settings": {"map": true}})") << u"forms"_s << false << QVariant();
    QTest::newRow("map off, field kept")
        << QByteArray(R"({"settings": {"map": {"enabled": false, "field_id": 3}}})") << u"forms"_s << false << QVariant(qint64(3));
}

void TestModelsExtra::customFormSettings()
{
    QFETCH(QByteArray, form);
    QFETCH(QString, menuParent);
    QFETCH(bool, mapEnabled);
    QFETCH(QVariant, mapFieldId);
    const auto f = CustomForm::fromJson(j(form));
    QCOMPARE(f.menuParent(), menuParent);
    QCOMPARE(f.mapEnabled(), mapEnabled);
    // orNull puts the optional id into the QVariant form of the column, where an empty QVariant
    // stands for no id. That keeps "no id" distinct from an id of 0.
    QCOMPARE(test::orNull(f.mapFieldId()), mapFieldId);
}

void TestModelsExtra::customFormReadsLists()
{
    // The element "skip" is not an object and is passed over, so two fields remain and id 2 moves
    // to index 1. The relation map arrives as JSON text; its key "x" is no number and becomes 0,
    // and its value 5 becomes the text "5".
    const auto form = CustomForm::fromJson(j(R"({
        "fields": [{"id": 1, "field_key": "a"}, "skip", {"id": 2}],
        "relation_forms": "{\"12\": \"Clients\", \"x\": 5}"})"));
    QVERIFY(form.showInMenu);
    QVERIFY(form.isActive);
    QCOMPARE(form.icon, u"fa-rectangle-list"_s);
    QCOMPARE(form.fields.size(), 2);
    QCOMPARE(form.fields[1].id, 2);
    QCOMPARE(form.relationForms, (QMap<qint64, QString>{{12, u"Clients"_s}, {0, u"5"_s}}));

    // An explicit 0 hides the form, while a null is_active still counts as active. Null here takes
    // the default, which is not so for the e-mail account further down.
    const auto hidden = CustomForm::fromJson(j(R"({"show_in_menu": 0, "is_active": null})"));
    QVERIFY(!hidden.showInMenu);
    QVERIFY(hidden.isActive);
}

void TestModelsExtra::formFieldFlags()
{
    // The width matches exactly, so "HALF" falls back to "full". A number or null among the
    // localized choices becomes text and is not dropped: the translations are matched to the
    // choices by position, and a dropped element would shift every later one.
    const auto plain = CustomFormField::fromJson(j(R"({"width": "HALF", "choices_localized": ["A", 2, null]})"));
    QCOMPARE(plain.width, u"full"_s);
    QCOMPARE(plain.fieldType, u"text"_s);
    QVERIFY(plain.isSearchable);
    QVERIFY(plain.isActive);
    QVERIFY(!plain.relationMultiple());
    QCOMPARE(plain.choicesLocalized, (QStringList{u"A"_s, u"2"_s, u"null"_s}));

    // The flags accept loose forms: "0" as text switches searching off, and the 1 inside the
    // options text switches multiple selection on.
    const auto half = CustomFormField::fromJson(
        j(R"({"width": "half", "is_searchable": "0", "options": "{\"multiple\": 1}", "field_type": "relation"})"));
    QCOMPARE(half.width, u"half"_s);
    QVERIFY(!half.isSearchable);
    QVERIFY(half.relationMultiple());
    QCOMPARE(half.fieldType, u"relation"_s);
}

void TestModelsExtra::formFieldChoiceLabel_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("label");
    // Choices and translations pair up by index. With the full lists "b" is found at index 1 and
    // gives "B". An empty translation, a missing one or a value that is no choice gives the value
    // itself back, so a label is there in each case.
    const QByteArray emptyLocal = R"({"options": {"choices": ["a", "b"]}, "choices_localized": ["A", ""]})";
    const QByteArray fullLocal = R"({"options": {"choices": ["a", "b"]}, "choices_localized": ["A", "B"]})";
    const QByteArray shortLocal = R"({"options": {"choices": ["a", "b", 3]}, "choices_localized": ["A"]})";
    QTest::newRow("empty translation") << emptyLocal << QByteArray(R"("b")") << QByteArray(R"("b")");
    QTest::newRow("translated") << fullLocal << QByteArray(R"("b")") << QByteArray(R"("B")");
    QTest::newRow("not a choice") << fullLocal << QByteArray(R"("z")") << QByteArray(R"("z")");
    // The choice 3 is compared as the text "3", so the number 3 does not match it and comes back
    // unchanged as a number. The text "3" does match, at index 2, but only one translation exists,
    // so it comes back as text. The expected label is JSON, which keeps these two results apart.
    QTest::newRow("number never matches") << shortLocal << QByteArray("3") << QByteArray("3");
    QTest::newRow("text of a number matches") << shortLocal << QByteArray(R"("3")") << QByteArray(R"("3")");
    QTest::newRow("translations too short") << shortLocal << QByteArray(R"("b")") << QByteArray(R"("b")");
    QTest::newRow("no choices") << QByteArray("{}") << QByteArray(R"("a")") << QByteArray(R"("a")");
}

void TestModelsExtra::formFieldChoiceLabel()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, label);
    QCOMPARE(CustomFormField::fromJson(j(field)).choiceLabel(j(value)), j(label));
}

void TestModelsExtra::formFieldChoicesMustBeAList()
{
    // Reading the field succeeds here; the error comes only when the choices are asked for, so
    // callers of choices() and choiceLabel() must expect it. The number 5 could match no choice,
    // yet choiceLabel() still throws, which shows that the list is checked regardless of the
    // value.
    const auto field = CustomFormField::fromJson(j(R"({"options": {"choices": "a,b"}})"));
    QVERIFY_THROWS_EXCEPTION(models::FormatError, field.choices());
    QVERIFY_THROWS_EXCEPTION(models::FormatError, field.choiceLabel(Json(5)));
}

void TestModelsExtra::formFieldMinMax_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    // Text is read as a number after trimming, so " -1 " gives -1.0. A boolean, a word, a null and
    // a missing key all give no limit. The limit 0 in the "numbers" row must stay a value, since
    // treating it as absent would lift the limit.
    QTest::newRow("texts") << QByteArray(R"({"min": " -1 ", "max": "10.5"})") << QVariant(-1.0) << QVariant(10.5);
    QTest::newRow("unreadable") << QByteArray(R"({"min": true, "max": "ten"})") << QVariant() << QVariant();
    QTest::newRow("numbers") << QByteArray(R"({"min": 0, "max": 3})") << QVariant(0.0) << QVariant(3.0);
    QTest::newRow("absent and null") << QByteArray(R"({"max": null})") << QVariant() << QVariant();
}

void TestModelsExtra::formFieldMinMax()
{
    QFETCH(QByteArray, options);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    Json field = Json::object();
    field["options"] = j(options);
    const auto f = CustomFormField::fromJson(field);
    QCOMPARE(test::orNull(f.min()), min);
    QCOMPARE(test::orNull(f.max()), max);
}

void TestModelsExtra::recordsPage()
{
    // Several rules meet in one reply. Field 2 is inactive and dropped, so the fields left are 1
    // and 3, and "is_active" as the text "1" counts as active. The record 4 is no object and is
    // skipped. Settings, record data and relation labels arrive as JSON text and are unpacked, and
    // the label key "x" becomes 0.
    const auto page = CustomFormRecordsPage::fromJson(j(R"({
        "form": {"name": "Visits", "description": "", "settings": "{\"a\": 1}"},
        "fields": [{"id": 1}, {"id": 2, "is_active": false}, {"id": 3, "is_active": "1"}],
        "records": [{"id": 7, "data": "{\"k\": \"v\"}", "created_at": "yesterday"}, 4],
        "relation_labels": "{\"12\": \"Ann\", \"x\": \"Bob\"}",
        "total": "9"})"));
    QCOMPARE(page.formName(), u"Visits"_s);
    QCOMPARE(page.formIcon(), u"fa-rectangle-list"_s);
    // An empty description is reported as none, so a caller needs to test only for the missing
    // value.
    QCOMPARE(page.formDescription(), std::nullopt);
    QCOMPARE(page.formSettings(), j(R"({"a": 1})"));
    QCOMPARE(page.fields.size(), 2);
    QCOMPARE(page.fields[1].id, 3);
    QCOMPARE(page.records.size(), 1);
    QCOMPARE(page.records[0].data, j(R"({"k": "v"})"));
    // The creation time stays the text that was sent; "yesterday" is not a date and must still
    // come through.
    QCOMPARE(page.records[0].createdAt, u"yesterday"_s);
    QCOMPARE(page.relationLabels, (QMap<qint64, QString>{{12, u"Ann"_s}, {0, u"Bob"_s}}));
    QCOMPARE(page.total, 9);

    // A form that is not an object is replaced by an empty one, so the accessors for its name and
    // settings still have an object to look into.
    const auto noForm = CustomFormRecordsPage::fromJson(j(R"({"form": "Visits"})"));
    QCOMPARE(noForm.form, Json::object());
    QCOMPARE(noForm.formName(), QString());
}

void TestModelsExtra::recordsPageMapEnabled_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("mapEnabled");
    // The map needs two things at once: the setting switched on and at least one active field
    // whose type is exactly "gps". Each later row breaks one of them: the field is inactive, its
    // type is in other case, or the setting is 0.
    QTest::newRow("on with an active GPS field")
        << QByteArray(R"({"form": {"settings": {"map": {"enabled": true}}}, "fields": [{"field_type": "gps"}]})") << true;
    QTest::newRow("only GPS field inactive")
        << QByteArray(R"({"form": {"settings": {"map": {"enabled": true}}}, "fields": [{"field_type": "gps", "is_active": 0}]})")
        << false;
    QTest::newRow("GPS in other case")
        << QByteArray(R"({"form": {"settings": {"map": {"enabled": true}}}, "fields": [{"field_type": "GPS"}]})") << false;
    QTest::newRow("switched off")
        << QByteArray(R"({"form": {"settings": {"map": {"enabled": 0}}}, "fields": [{"field_type": "gps"}]})") << false;
}

void TestModelsExtra::recordsPageMapEnabled()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, mapEnabled);
    QCOMPARE(CustomFormRecordsPage::fromJson(j(page)).mapEnabled(), mapEnabled);
}

void TestModelsExtra::mapPoint()
{
    // Coordinates may be text or numbers. An info entry that is not an object is skipped, the
    // number 123 is shown as text, and a missing label reads as an empty string.
    const auto point = CustomFormMapPoint::fromJson(j(R"({
        "id": 4, "label": "Depot", "lat": "40.1", "lng": 44.5,
        "info": [{"label": "Phone", "value": 123}, "skip", {"value": "x"}]})"));
    QCOMPARE(point.lat, 40.1);
    QCOMPARE(point.lng, 44.5);
    QCOMPARE(point.info.size(), 2);
    QCOMPARE(point.info[0].label, u"Phone"_s);
    QCOMPARE(point.info[0].value, u"123"_s);
    QCOMPARE(point.info[1].label, QString());
}

// Lists that must be lists: a format error, never a partial model.
void TestModelsExtra::structureErrors_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("object");
    // Each row gives one list key a value of the wrong kind. Text is no way round it here: "1,2"
    // is not split for the member ids and "[]" is not unpacked for the order items, although other
    // keys of these models do accept JSON text.
    QTest::newRow("form fields") << u"CustomForm"_s << QByteArray(R"({"fields": {"id": 1}})");
    QTest::newRow("page fields") << u"CustomFormRecordsPage"_s << QByteArray(R"({"fields": "x"})");
    QTest::newRow("page records") << u"CustomFormRecordsPage"_s << QByteArray(R"({"records": 3})");
    QTest::newRow("localized choices") << u"CustomFormField"_s << QByteArray(R"({"choices_localized": "A"})");
    QTest::newRow("map info") << u"CustomFormMapPoint"_s << QByteArray(R"({"info": {}})");
    QTest::newRow("location phones") << u"LocationItem"_s << QByteArray(R"({"phones": "010"})");
    // One wrong element is enough to reject the whole list of phones. Most other lists tested
    // here, such as a team's members, skip an element that is no object.
    QTest::newRow("location phone element") << u"LocationItem"_s << QByteArray(R"({"phones": [{}, "010"]})");
    QTest::newRow("team members") << u"UserTeam"_s << QByteArray(R"({"members": {}})");
    QTest::newRow("team member ids") << u"UserTeam"_s << QByteArray(R"({"member_ids": "1,2"})");
    QTest::newRow("request items") << u"RequestRecord"_s << QByteArray(R"({"items": {}})");
    QTest::newRow("order items") << u"OrderRecord"_s << QByteArray(R"({"items": "[]"})");
}

void TestModelsExtra::structureErrors()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, object);
    const Json o = j(object);
    // A test row can carry a name but not a type, so this table maps the name to a call of the
    // matching reader. The results are dropped since only the exception counts. The lambdas hold a
    // reference to o, which is fine as long as they are called within this function.
    const QHash<QString, std::function<void()>> parsers{
        {u"CustomForm"_s, [&o] { CustomForm::fromJson(o); }},
        {u"CustomFormRecordsPage"_s, [&o] { CustomFormRecordsPage::fromJson(o); }},
        {u"CustomFormField"_s, [&o] { CustomFormField::fromJson(o); }},
        {u"CustomFormMapPoint"_s, [&o] { CustomFormMapPoint::fromJson(o); }},
        {u"LocationItem"_s, [&o] { LocationItem::fromJson(o); }},
        {u"UserTeam"_s, [&o] { UserTeam::fromJson(o); }},
        {u"RequestRecord"_s, [&o] { RequestRecord::fromJson(o); }},
        {u"OrderRecord"_s, [&o] { OrderRecord::fromJson(o); }},
    };
    // A mistyped model name in a row must fail here. Indexing the table with an unknown name would
    // give an empty function, and calling that throws an exception of another type, which hides
    // the real cause.
    QVERIFY(parsers.contains(model));
    QVERIFY_THROWS_EXCEPTION(models::FormatError, parsers[model]());
}

// ---- Custom fields ------------------------------------------------------------

void TestModelsExtra::cfTypeParse_data()
{
    QTest::addColumn<QVariant>("name");   // null: no name
    QTest::addColumn<int>("type");
    // Names match exactly. No name, an unknown one, upper case or a leading blank all give the
    // text kind and raise no error, so a field of an unknown kind can still be shown.
    QTest::newRow("null") << QVariant() << int(CfType::text);
    QTest::newRow("text") << QVariant(u"text"_s) << int(CfType::text);
    QTest::newRow("upper case") << QVariant(u"DATE"_s) << int(CfType::text);
    QTest::newRow("leading blank") << QVariant(u" date"_s) << int(CfType::text);
    QTest::newRow("unknown") << QVariant(u"signature"_s) << int(CfType::text);
    QTest::newRow("multiselect") << QVariant(u"multiselect"_s) << int(CfType::multiselect);
    QTest::newRow("last kind") << QVariant(u"file"_s) << int(CfType::file);
}

void TestModelsExtra::cfTypeParse()
{
    QFETCH(QVariant, name);
    QFETCH(int, type);
    // A null QVariant in the row is turned into an empty optional, because "no name" and an empty
    // name are different inputs.
    const auto parsed = custom_field::parseType(name.isNull() ? std::nullopt : std::optional(name.toString()));
    QCOMPARE(int(parsed), type);
    // Writing the parsed kind as a name and parsing it again must give the same kind. This catches
    // a name changed on one side only.
    QCOMPARE(custom_field::parseType(custom_field::typeName(parsed)), parsed);
}

void TestModelsExtra::fieldDefOptions_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArray>("raw");   // empty: no raw options
    // Plain text is split at commas, trimmed, and empty parts are dropped, which leaves three
    // options here. Raw options exist only when the input was JSON or text that parses as JSON, so
    // this row has none.
    QTest::newRow("comma text") << QByteArray(R"("Red, Green ,,Blue")")
                                << QStringList{u"Red"_s, u"Green"_s, u"Blue"_s} << QByteArray();
    // The text is parsed into a list first. An object gives its "value", else its "label", else a
    // text of the whole object, and a bare 4 becomes "4". The raw options keep the parsed list,
    // labels included.
    QTest::newRow("JSON text of objects")
        << QByteArray(R"("[{\"value\": \"r\", \"label\": \"Red\"}, {\"label\": \"Green\"}, {\"x\": 1}, 4]")")
        << QStringList{u"r"_s, u"Green"_s, u"{x: 1}"_s, u"4"_s}
        << QByteArray(R"([{"value":"r","label":"Red"},{"label":"Green"},{"x":1},4])");
    QTest::newRow("list") << QByteArray(R"(["a", 2.5, null])") << QStringList{u"a"_s, u"2.5"_s, u"null"_s}
                          << QByteArray(R"(["a",2.5,null])");
    // "5" is valid JSON but no list, so there are no options, yet the raw value is kept. The
    // object row behaves the same way, which is how the settings of an autonumber field stay
    // reachable without showing up as choices.
    QTest::newRow("JSON text of a number") << QByteArray(R"("5")") << QStringList{} << QByteArray("5");
    QTest::newRow("object") << QByteArray(R"({"series": []})") << QStringList{} << QByteArray(R"({"series":[]})");
    QTest::newRow("blank text") << QByteArray(R"("  ")") << QStringList{} << QByteArray();
    QTest::newRow("null") << QByteArray("null") << QStringList{} << QByteArray();
}

void TestModelsExtra::fieldDefOptions()
{
    QFETCH(QByteArray, options);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, raw);
    Json def = Json::object();
    def["options"] = j(options);
    const auto d = CustomFieldDef::fromJson(def);
    QCOMPARE(d.options, expected);
    // An empty byte array can stand for "no raw options" because the dump of a JSON value has at
    // least one character.
    QCOMPARE(d.rawOptions ? dumped(*d.rawOptions) : QByteArray(), raw);
}

void TestModelsExtra::fieldDefAutonumber()
{
    // With an object as options the plain option list stays empty, and the series are read from
    // the raw value. The element 7 is no object and is left out, so two series remain in their
    // order.
    const auto d = CustomFieldDef::fromJson(j(R"({"field_type": "autonumber", "is_active": null,
        "options": "{\"series\": [{\"key\": \"main\"}, 7, {\"key\": \"b\"}], \"fill_name\": true}"})"));
    QCOMPARE(d.fieldType, CfType::autonumber);
    QVERIFY(d.isActive);
    QVERIFY(d.options.isEmpty());
    QVERIFY(d.autoFillName());
    QCOMPARE(d.autoSeries(), (QList<Json>{j(R"({"key": "main"})"), j(R"({"key": "b"})")}));

    // Only the JSON value true switches the name filling on: the number 1 does not, and a list
    // holding the word does not either. Absent options give no series, but a series setting that
    // is not a list throws when autoSeries() is called, not while the definition is read.
    QVERIFY(!CustomFieldDef::fromJson(j(R"({"options": {"fill_name": 1}})")).autoFillName());
    QVERIFY(!CustomFieldDef::fromJson(j(R"({"options": ["fill_name"]})")).autoFillName());
    QVERIFY(CustomFieldDef::fromJson(j(R"({"options": null})")).autoSeries().isEmpty());
    const auto badSeries = CustomFieldDef::fromJson(j(R"({"options": {"series": "main"}})"));
    QVERIFY_THROWS_EXCEPTION(models::FormatError, badSeries.autoSeries());
}

void TestModelsExtra::displayValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    const QString dash = u"\u2014"_s;
    // Null and empty text show as a dash for a value that is not filled in, and this comes before
    // the kind is looked at: an empty checkbox is a dash and not "no". A single blank is a value
    // and is shown as it is.
    QTest::newRow("null") << u"text"_s << QByteArray("null") << dash;
    QTest::newRow("empty text") << u"checkbox"_s << QByteArray(R"("")") << dash;
    QTest::newRow("blank text kept") << u"text"_s << QByteArray(R"(" ")") << u" "_s;
    // The expected words come from the same translation call the model is expected to match, so
    // the rows hold in whatever language is loaded.
    QTest::newRow("checkbox 0") << u"checkbox"_s << QByteArray(R"("0")") << i18n::tr(u"common.no"_s);
    QTest::newRow("checkbox true") << u"checkbox"_s << QByteArray("true") << i18n::tr(u"common.yes"_s);
    // A list, comma text and JSON text all end in the same form, joined with a comma and a blank.
    // An empty list gives an empty string and not the dash, since the value is present.
    QTest::newRow("multiselect list") << u"multiselect"_s << QByteArray(R"(["a", "b"])") << u"a, b"_s;
    QTest::newRow("multiselect text") << u"multiselect"_s << QByteArray(R"("a,b")") << u"a, b"_s;
    QTest::newRow("multiselect JSON text") << u"multiselect"_s << QByteArray(R"("[\"a\", 2]")") << u"a, 2"_s;
    QTest::newRow("multiselect empty list") << u"multiselect"_s << QByteArray("[]") << QString();
    QTest::newRow("multiselect number") << u"multiselect"_s << QByteArray("5") << u"5"_s;
    // A missing coordinate shows as a question mark. When both spellings are present the short one
    // wins, so "lat" 1 is shown and "latitude" 2 is ignored. Text is passed through without being
    // taken apart.
    QTest::newRow("gps long names") << u"gps"_s << QByteArray(R"({"latitude": 40.1})") << u"40.1, ?"_s;
    QTest::newRow("gps short names first") << u"gps"_s << QByteArray(R"({"lat": "1", "latitude": 2, "lng": 3})")
                                           << u"1, 3"_s;
    QTest::newRow("gps text") << u"gps"_s << QByteArray(R"("40,44")") << u"40,44"_s;
    QTest::newRow("number") << u"number"_s << QByteArray("5") << u"5"_s;
    // The fraction ".0" must survive, so the value can't go through a conversion that shortens
    // whole numbers.
    QTest::newRow("decimal") << u"decimal"_s << QByteArray("5.0") << u"5.0"_s;
    QTest::newRow("autonumber code") << u"autonumber"_s << QByteArray(R"("INV-0007")") << u"INV-0007"_s;
    // A value starting with "series:" records which series was chosen, not a number that was
    // issued, so the user sees the dash. The isAutoCode rows below test the same distinction.
    QTest::newRow("autonumber not issued yet") << u"autonumber"_s << QByteArray(R"("series:INV")") << dash;
}

void TestModelsExtra::displayValue()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    Json def = Json::object();
    def["field_type"] = type;
    QCOMPARE(CustomFieldDef::fromJson(def).displayValue(j(value)), expected);
}

void TestModelsExtra::isAutoCode_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    // An issued code is text that is not blank and does not start with "series:". Leading blanks
    // are ignored for that check, but case is not, so "Series:main" counts as a code. Numbers and
    // null are no codes.
    QTest::newRow("issued code") << QByteArray(R"("INV-0007")") << true;
    QTest::newRow("series choice") << QByteArray(R"("series:main")") << false;
    QTest::newRow("padded series choice") << QByteArray(R"("  series:main")") << false;
    QTest::newRow("Series is a code") << QByteArray(R"("Series:main")") << true;
    QTest::newRow("empty") << QByteArray(R"("")") << false;
    QTest::newRow("blank") << QByteArray(R"("   ")") << false;
    QTest::newRow("number") << QByteArray("7") << false;
    QTest::newRow("null") << QByteArray("null") << false;
}

void TestModelsExtra::isAutoCode()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    QCOMPARE(CustomFieldDef::isAutoCode(j(value)), expected);
}

void TestModelsExtra::readCustomFields_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    // The result is an object in each row, so callers can look up names without checking its kind
    // first. Keys keep the order in which they came, "b" before "a". Text is parsed, and whatever
    // does not turn out to be an object gives an empty one.
    QTest::newRow("object copied in order") << QByteArray(R"({"b": 1, "a": [2]})") << QByteArray(R"({"b":1,"a":[2]})");
    QTest::newRow("JSON text") << QByteArray(R"("{\"z\": null, \"a\": \"x\"}")") << QByteArray(R"({"z":null,"a":"x"})");
    QTest::newRow("empty text") << QByteArray(R"("")") << QByteArray("{}");
    QTest::newRow("text of a list") << QByteArray(R"("[1, 2]")") << QByteArray("{}");
    QTest::newRow("not JSON") << QByteArray(R"("a=1")") << QByteArray("{}");
    QTest::newRow("list") << QByteArray(R"([{"a": 1}])") << QByteArray("{}");
    QTest::newRow("null") << QByteArray("null") << QByteArray("{}");
}

void TestModelsExtra::readCustomFields()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(dumped(custom_field::readCustomFields(j(value))), expected);
}

void TestModelsExtra::customFieldValuesMerged_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<QByteArray>("sent");
    // An edited name keeps its stored place, a name that was not stored goes to the end, and
    // values that were not edited stay. Here "a" becomes null in second place, "b" and "off" are
    // untouched and "new" follows last. A null edit is written as null and does not remove the
    // name.
    QTest::newRow("edits in place, new names after")
        << QByteArray(R"({"b": 1, "a": "x", "off": [3]})") << QByteArray(R"({"new": true, "a": null})")
        << QByteArray(R"({"b":1,"a":null,"off":[3],"new":true})");
    QTest::newRow("nothing stored") << QByteArray("null") << QByteArray(R"({"a": 2})") << QByteArray(R"({"a":2})");
    QTest::newRow("stored as JSON text") << QByteArray(R"("{\"k\": 5}")") << QByteArray("{}") << QByteArray(R"({"k":5})");
    // Edits that are not an object change nothing, so the stored values come through whole.
    QTest::newRow("no edits object") << QByteArray(R"({"k": 5})") << QByteArray("[1]") << QByteArray(R"({"k":5})");
}

void TestModelsExtra::customFieldValuesMerged()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, edited);
    QFETCH(QByteArray, sent);
    QCOMPARE(dumped(CustomFieldValues::fromJson(j(stored)).mergedWith(j(edited))), sent);
}

// ---- E-mail, marketing, locations, teams --------------------------------------

void TestModelsExtra::emailAccount_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("canSend");
    // A missing is_active means active, but a null one means inactive. Sending needs an active
    // account and an SMTP host that is not empty, so the null row can't send although its host is
    // set.
    QTest::newRow("no is_active key") << QByteArray(R"({"smtp_host": "smtp.x"})") << true << true;
    QTest::newRow("is_active null") << QByteArray(R"({"is_active": null, "smtp_host": "smtp.x"})") << false << false;
    QTest::newRow("is_active text 1") << QByteArray(R"({"is_active": "1", "smtp_host": "smtp.x"})") << true << true;
    QTest::newRow("empty smtp host") << QByteArray(R"({"is_active": true, "smtp_host": ""})") << true << false;
    QTest::newRow("no smtp host") << QByteArray("{}") << true << false;
}

void TestModelsExtra::emailAccount()
{
    QFETCH(QByteArray, account);
    QFETCH(bool, active);
    QFETCH(bool, canSend);
    const auto a = EmailAccount::fromJson(j(account));
    QCOMPARE(a.isActive, active);
    QCOMPARE(a.canSend(), canSend);
}

void TestModelsExtra::displayBody_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("body");
    // The text part wins when it holds more than blanks, and it is trimmed. Otherwise the HTML
    // part goes through the clean-up.
    QTest::newRow("text part trimmed") << QByteArray(R"({"body_text": "  hi \n", "body_html": "<b>x</b>"})") << u"hi"_s;
    QTest::newRow("blank text falls to HTML") << QByteArray(R"({"body_text": "   ", "body_html": "<p>Hi</p><p>there</p>"})")
                                              << u"Hi\n\nthere"_s;
    QTest::newRow("upper-case BR") << QByteArray(R"({"body_html": "a<BR />b"})") << u"a\nb"_s;
    QTest::newRow("br with blanks") << QByteArray(R"({"body_html": "a<br  >b<br/>c"})") << u"a\nb\nc"_s;
    // Blocks are recognized in lower case only. In upper case just the tags go, so the "x" between
    // them stays and the result is "xy".
    QTest::newRow("upper-case STYLE content stays") << QByteArray(R"({"body_html": "<STYLE>x</STYLE>y"})") << u"xy"_s;
    // The script holds a bare "<", which would confuse the tag removal if the block were not taken
    // out whole beforehand. The style block spans two lines and must go as well.
    QTest::newRow("style and script blocks go")
        << QByteArray(R"({"body_html": "a<style type=\"t\">p {\n}</style>b<script>if (1 < 2) x();</script>c"})")
        << u"a b c"_s;
    QTest::newRow("entities") << QByteArray(R"({"body_html": "Tom &amp; Jerry&nbsp;&lt;3 &quot;"})")
                              << u"Tom & Jerry <3 &quot;"_s;
    QTest::newRow("double-escaped lt") << QByteArray(R"({"body_html": "&amp;lt;"})") << u"<"_s;
    QTest::newRow("blank lines collapse") << QByteArray(R"({"body_html": "a</p></p>\n\nb"})") << u"a\n\nb"_s;
    QTest::newRow("no bodies") << QByteArray("{}") << QString();
    // Each of these took the pattern chain half a minute.
    const auto html = [](const QString &body) {
        // Building the message through the JSON library spares these long bodies any escaping by
        // hand.
        Json message = Json::object();
        message["body_html"] = body;
        return json::dump(message);
    };
    // No block ever closes, so each opening tag is removed as a plain tag and nothing is left. An
    // implementation that searches to the end for every opening tag does quadratic work here.
    QTest::newRow("100,000 unclosed style tags") << html(u"<style>"_s.repeated(100000)) << QString();
    // The first tag opens a block that reaches to the only closing tag, so everything between goes
    // as one block. It leaves a blank, which the trimming removes, and "y" remains.
    QTest::newRow("100,000 style tags, one closed at the end")
        << html(u"<style>"_s.repeated(100000) + u"x</style>y"_s) << u"y"_s;
    // A script block can't be closed as style, so no block is found. The tags go one by one and
    // the 100,000 letters between them must all stay.
    QTest::newRow("100,000 script tags closed as style")
        << html(u"a<script>"_s.repeated(100000) + u"</style>"_s) << u"a"_s.repeated(100000);
}

// Same text as the pattern chain for any body, entity order included.
void TestModelsExtra::htmlToTextKeepsItsOutput()
{
    // The fixed seed gives the same 20,000 bodies on every run, so a failing body can be
    // reproduced.
    QRandomGenerator random(20240501);
    for (int i = 0; i < 20000; ++i) {
        const QString body = randomBody(random);
        // The comparison sits in QVERIFY2 so that a failure prints the body that caused it; a
        // comparison of the two outputs would not show the input.
        QVERIFY2(models::htmlToText(body) == htmlToTextByPatterns(body), qPrintable(u"body: "_s + body));
    }
}

void TestModelsExtra::displayBody()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, body);
    QCOMPARE(EmailMessage::fromJson(j(message)).displayBody(), body);
}

void TestModelsExtra::emailDateAndSender()
{
    // The date is taken from sent_at when that can be read and from created_at otherwise. "soon"
    // is present but unreadable and falls through too, while the last case has both and uses
    // sent_at.
    const QDateTime created(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    QCOMPARE(EmailMessage::fromJson(j(R"({"created_at": "2024-05-01T10:00:00Z"})")).date, created);
    QCOMPARE(EmailMessage::fromJson(j(R"({"sent_at": "soon", "created_at": "2024-05-01T10:00:00Z"})")).date, created);
    QCOMPARE(EmailMessage::fromJson(j(R"({"sent_at": "2024-05-02T00:00:00Z", "created_at": "2024-05-01"})")).date,
             QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC));

    // An empty name counts as no name for the sender label, so the address is shown, and with
    // neither of them a question mark.
    const auto message = EmailMessage::fromJson(j(R"({"from_name": "", "from_address": "a@b.c"})"));
    QCOMPARE(message.senderLabel(), u"a@b.c"_s);
    QCOMPARE(message.direction, u"inbound"_s);
    QCOMPARE(EmailThread::fromJson(Json::object()).senderLabel(), u"?"_s);
    QCOMPARE(EmailThread::fromJson(j(R"({"last_from_name": "", "last_from_address": "x@y"})")).senderLabel(), u"x@y"_s);
    QCOMPARE(EmailThread::fromJson(j(R"({"last_from_name": "Ann", "last_from_address": "x@y"})")).senderLabel(), u"Ann"_s);
    // The older key is used only when account_label is missing. In the second case account_label
    // is present but empty: it stops the search, and the empty text then reads as no label.
    QCOMPARE(EmailAccount::fromJson(j(R"({"label": "Old", "email": "e"})")).label, u"Old"_s);
    QCOMPARE(EmailAccount::fromJson(j(R"({"account_label": "", "label": "Old", "email_address": null, "email": "e"})")).label,
             std::nullopt);
}

void TestModelsExtra::stringLists_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("expected");
    // Text that parses as a JSON list gives its elements as text. Text that does not parse is one
    // entry exactly as it came, so "a,b" is not split and two blanks are kept. Empty text, a
    // number or JSON of another kind gives an empty list.
    QTest::newRow("JSON text of a list") << QByteArray(R"("[\"a\", 1]")") << QStringList{u"a"_s, u"1"_s};
    QTest::newRow("text not JSON") << QByteArray(R"("#sale #new")") << QStringList{u"#sale #new"_s};
    QTest::newRow("comma text is one") << QByteArray(R"("a,b")") << QStringList{u"a,b"_s};
    QTest::newRow("blank text is one") << QByteArray(R"("  ")") << QStringList{u"  "_s};
    QTest::newRow("empty text") << QByteArray(R"("")") << QStringList{};
    QTest::newRow("number") << QByteArray("5") << QStringList{};
    QTest::newRow("JSON text of an object") << QByteArray(R"("{\"a\": 1}")") << QStringList{};
    QTest::newRow("list") << QByteArray(R"(["x", true])") << QStringList{u"x"_s, u"true"_s};
}

void TestModelsExtra::stringLists()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, expected);
    // The same value goes in under both keys, so one table checks that the two models follow the
    // same rule.
    Json o = Json::object();
    o["to_addresses"] = j(value);
    o["hashtags"] = j(value);
    QCOMPARE(EmailMessage::fromJson(o).toAddresses, expected);
    QCOMPARE(MarketingPost::fromJson(o).hashtags, expected);
}

void TestModelsExtra::mapLists_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("names");   // "-": no file name
    QTest::newRow("JSON text, objects only") << QByteArray(R"("[{\"filename\": \"a.pdf\"}, 3]")") << QStringList{u"a.pdf"_s};
    // Objects are kept even without a file name, and the "c" is skipped, so two attachments are
    // left. The first has no name and shows as "-", the second has an empty one; the two must stay
    // distinct.
    QTest::newRow("list") << QByteArray(R"([{"a": 1}, {"filename": ""}, "c"])") << QStringList{u"-"_s, QString()};
    QTest::newRow("text not JSON") << QByteArray(R"("x")") << QStringList{};
    QTest::newRow("blank text") << QByteArray(R"(" ")") << QStringList{};
    QTest::newRow("object") << QByteArray(R"({"filename": "a.pdf"})") << QStringList{};
    QTest::newRow("null") << QByteArray("null") << QStringList{};
}

void TestModelsExtra::mapLists()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, names);
    Json o = Json::object();
    o["attachments"] = j(value);
    QStringList read;
    for (const EmailAttachment &a : EmailMessage::fromJson(o).attachments)
        read << a.filename.value_or(u"-"_s);
    QCOMPARE(read, names);
}

void TestModelsExtra::location_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("hasCoords");
    QTest::newRow("city only") << QByteArray(R"({"city": "Lyon", "country": ""})") << u"Lyon"_s << false;
    // The address joins both lines, the city and the country with commas. State and postcode are
    // left out even though they are given, and empty parts leave no stray comma, as the first row
    // shows. Coordinates of 0 count as present, whether text or number.
    QTest::newRow("all parts, no state or postcode")
        << QByteArray(R"({"address_line1": "1 Main", "address_line2": "Fl 2", "city": "Lyon", "state_province": "RA",
                         "postal_code": "69001", "country": "FR", "latitude": "0", "longitude": 0})")
        << u"1 Main, Fl 2, Lyon, FR"_s << true;
    QTest::newRow("one coordinate empty") << QByteArray(R"({"latitude": "40.1", "longitude": ""})") << QString() << false;
}

void TestModelsExtra::location()
{
    QFETCH(QByteArray, location);
    QFETCH(QString, address);
    QFETCH(bool, hasCoords);
    const auto l = LocationItem::fromJson(j(location));
    QCOMPARE(l.address(), address);
    QCOMPARE(l.hasCoords(), hasCoords);
    // None of the rows gives a type or an active flag, so these two defaults are checked on each
    // of them.
    QCOMPARE(l.locationType, u"branch"_s);
    QVERIFY(l.isActive);
}

void TestModelsExtra::locationPhoneToJson()
{
    const auto location = LocationItem::fromJson(j(R"({"phones": [
        {"id": 3, "phone_number": "010 123", "extension": "", "is_primary": "1"},
        {"phone_number": 55, "phone_type": "fax", "extension": "12"}]})"));
    // The written phone leaves out the id, and the extension as well when it is empty. The number
    // 55 is read as text and written as text, and the primary flag goes out as a real boolean.
    QCOMPARE(location.phones.size(), 2);
    QCOMPARE(location.phones[0].id, 3);
    QCOMPARE(location.phones[0].phoneType, u"main"_s);
    QCOMPARE(dumped(location.phones[0].toJson()),
             QByteArray(R"({"phone_number":"010 123","phone_type":"main","is_primary":true})"));
    QCOMPARE(dumped(location.phones[1].toJson()),
             QByteArray(R"({"phone_number":"55","phone_type":"fax","extension":"12","is_primary":false})"));

    // A phone filled in by code and not read from JSON must write the same form, with "main" as
    // its type and not primary.
    LocationPhone typed;
    typed.phoneNumber = u"077"_s;
    typed.extension = u"9"_s;
    QCOMPARE(dumped(typed.toJson()), QByteArray(R"({"phone_number":"077","phone_type":"main","extension":"9","is_primary":false})"));
}

void TestModelsExtra::userTeam()
{
    // The manager is not an object of its own in the reply but is put together from the manager_
    // keys. Only positive ids count as members: of 3, "4", 0, "x" and -1 the first two remain.
    // Among the members the 7 is skipped.
    const auto team = UserTeam::fromJson(j(R"({
        "id": 1, "name": "Sales", "manager_user_id": "5", "manager_first_name": "Ann",
        "manager_email": "ann@x", "member_ids": [3, "4", 0, "x", -1],
        "members": [{"id": 3, "is_active": 1}, 7, {"id": "4"}]})"));
    QVERIFY(team.isActive);
    QCOMPARE(team.managerUserId, 5);
    QVERIFY(team.manager.has_value());
    QCOMPARE(team.manager->id, 5);
    QCOMPARE(team.manager->fullName(), u"Ann"_s);
    QCOMPARE(team.manager->email, u"ann@x"_s);
    // The manager is active without any flag in the reply, whereas a member without is_active
    // reads as inactive, as the last member below shows.
    QVERIFY(team.manager->isActive);
    QCOMPARE(team.manager->role, std::nullopt);
    QCOMPARE(team.memberIds, (QList<qint64>{3, 4}));
    QVERIFY(team.isMember(4));
    QVERIFY(!team.isMember(0));
    QCOMPARE(team.members.size(), 2);
    QCOMPARE(team.members[1].id, 4);
    QVERIFY(!team.members[1].isActive);

    // A manager id that can't be read means no manager at all, even when a first name was sent.
    const auto noManager = UserTeam::fromJson(j(R"({"manager_user_id": "abc", "manager_first_name": "Ann", "is_active": 0})"));
    QVERIFY(!noManager.manager.has_value());
    QVERIFY(!noManager.isActive);
}

void TestModelsExtra::teamUser()
{
    // A first name of one blank counts as nothing, so the e-mail address stands in for the full
    // name. The owner role is compared exactly: "Author" is not the owner, "author" is.
    const auto plain = TeamUser::fromJson(j(R"({"email": "e@x", "first_name": " ", "role": "Author"})"));
    QVERIFY(!plain.isActive);
    QCOMPARE(plain.fullName(), u"e@x"_s);
    QVERIFY(!plain.isOwner());
    const auto owner = TeamUser::fromJson(
        j(R"({"first_name": "Ann", "last_name": "Orr", "role": "author", "last_login": "2024-05-01T08:00:00Z"})"));
    QCOMPARE(owner.fullName(), u"Ann Orr"_s);
    QVERIFY(owner.isOwner());
    QCOMPARE(owner.lastLogin, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
}

// ---- Requests and orders ------------------------------------------------------

void TestModelsExtra::lines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QVariant>("itemName");
    // A missing or unreadable quantity becomes 1, but a 0 that was sent stays 0. Falling back on
    // every zero would turn an emptied line into one piece.
    QTest::newRow("no quantity") << QByteArray(R"({"item_name": "Desk"})") << 1.0 << QVariant(u"Desk"_s);
    QTest::newRow("quantity text") << QByteArray(R"({"quantity": "2.5"})") << 2.5 << QVariant();
    QTest::newRow("unreadable quantity") << QByteArray(R"({"quantity": "abc"})") << 1.0 << QVariant();
    QTest::newRow("zero quantity kept") << QByteArray(R"({"quantity": 0})") << 0.0 << QVariant();
    QTest::newRow("item name null, product name")
        << QByteArray(R"({"item_name": null, "product_name": "Desk"})") << 1.0 << QVariant(u"Desk"_s);
    // Only a missing or null item name lets the product name step in. An empty one is the answer,
    // and it reads as no name.
    QTest::newRow("empty item name does not fall through")
        << QByteArray(R"({"item_name": "", "product_name": "Desk"})") << 1.0 << QVariant();
}

void TestModelsExtra::lines()
{
    QFETCH(QByteArray, line);
    QFETCH(double, quantity);
    QFETCH(QVariant, itemName);
    // Request lines and order lines are separate types that must read these keys alike, so one row
    // feeds both.
    const auto request = RequestItem::fromJson(j(line));
    const auto order = OrderItem::fromJson(j(line));
    QCOMPARE(request.quantity, quantity);
    QCOMPARE(order.quantity, quantity);
    QCOMPARE(test::orNull(request.itemName), itemName);
    QCOMPARE(test::orNull(order.itemName), itemName);
}

void TestModelsExtra::recordItemsAndFallbacks()
{
    // One object serves both record types. The 5 among the items is skipped, numbers given as text
    // are read as numbers, and keys left out show the defaults of each type.
    const Json object = j(R"({"items": [5, {"product_id": "9", "unit_price": "12.5", "tax_amount": 1}],
                              "estimated_value": "100", "requires_delivery": "true"})");
    const auto order = OrderRecord::fromJson(object);
    QCOMPARE(order.items.size(), 1);
    QCOMPARE(order.items[0].productId, 9);
    QCOMPARE(order.items[0].unitPrice, 12.5);
    QCOMPARE(order.items[0].taxAmount, 1.0);
    QCOMPARE(order.currency, u"AMD"_s);
    QCOMPARE(order.orderType, u"standard"_s);
    QCOMPARE(order.status, u"pending"_s);
    QVERIFY(order.requiresDelivery);
    // The record keeps the whole object as it came, the skipped item included, so keys the model
    // does not read are still available.
    QCOMPARE(order.raw, object);

    const auto request = RequestRecord::fromJson(object);
    QCOMPARE(request.items.size(), 1);
    QCOMPARE(request.requestType, u"product"_s);
    QCOMPARE(request.priority, u"medium"_s);
    QCOMPARE(request.status, u"pending"_s);
    QCOMPARE(request.estimatedValue, 100.0);
    // A null list of items is an empty list. Only a value of another kind is a format error, as
    // the structureErrors rows show.
    QVERIFY(RequestRecord::fromJson(j(R"({"items": null})")).items.isEmpty());
}

void TestModelsExtra::recordName_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("name");
    // Each half of the name is looked up on its own: the record's own key first, then the
    // contact's. Null or missing moves on to the contact key, but an empty text stops there. In
    // the row with an empty first name the contact's "Ani" is not used, and the result is "Orr"
    // without a leading blank.
    QTest::newRow("contact first name, empty last")
        << QByteArray(R"({"contact_first_name": "Ani", "last_name": ""})") << u"Ani"_s;
    QTest::newRow("own keys first") << QByteArray(R"({"first_name": "Bob", "contact_first_name": "Ani",
                                                      "last_name": null, "contact_last_name": "Orr"})")
                                    << u"Bob Orr"_s;
    QTest::newRow("empty own name does not fall through")
        << QByteArray(R"({"first_name": "", "contact_first_name": "Ani", "last_name": "Orr"})") << u"Orr"_s;
    QTest::newRow("nothing") << QByteArray("{}") << QString();
}

void TestModelsExtra::recordName()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, name);
    QCOMPARE(RequestRecord::fromJson(j(record)).name, name);
    QCOMPARE(OrderRecord::fromJson(j(record)).name, name);
}

void TestModelsExtra::linesToJson()
{
    // Values that are not set are written as null and not left out, and the amounts are written as
    // decimals, so a whole quantity reads 1.0. The order of the keys is part of the expectation.
    QCOMPARE(dumped(OrderItem{}.toJson()),
             QByteArray(R"({"product_id":null,"item_name":null,"quantity":1.0,"unit_price":0.0,"discount_amount":0.0,"tax_amount":0.0})"));
    // The name was read from product_name but is written as item_name, so the fallback used while
    // reading does not survive into the written line.
    const auto order = OrderItem::fromJson(j(R"({"product_id": 4, "product_name": "Desk", "quantity": 2, "unit_price": 10})"));
    QCOMPARE(dumped(order.toJson()),
             QByteArray(R"({"product_id":4,"item_name":"Desk","quantity":2.0,"unit_price":10.0,"discount_amount":0.0,"tax_amount":0.0})"));

    QCOMPARE(dumped(RequestItem{}.toJson()),
             QByteArray(R"({"product_id":null,"item_name":null,"quantity":1.0,"unit":null,"special_requirements":null})"));
    RequestItem edited = RequestItem::fromJson(j(R"({"product_id": 4, "item_name": "Desk"})"));
    edited.quantity = 2.5;
    edited.unit = u"pcs"_s;
    edited.specialRequirements = u"oak"_s;
    QCOMPARE(dumped(edited.toJson()),
             QByteArray(R"({"product_id":4,"item_name":"Desk","quantity":2.5,"unit":"pcs","special_requirements":"oak"})"));
}

void TestModelsExtra::recordDetail_data()
{
    QTest::addColumn<QByteArray>("record");
    // customer|assignee|currency|total|paid|estimate|order number|city|lines ("-" for none)
    QTest::addColumn<QString>("shown");
    // Amounts are held in hundredths: 215.5 becomes 21550, the text "100.25" becomes 10025 and 9
    // becomes 900. The empty city shows as nothing between two bars and not as "-", because the
    // key is present.
    QTest::newRow("well-formed")
        << QByteArray(R"({"customer_name": "Ani Orr", "assigned_first_name": "Bob", "assigned_last_name": "Lee",
                          "currency": "USD", "total_amount": 215.5, "amount_paid": "100.25", "estimated_value": 9,
                          "order_number": "ORD-1", "delivery_city": "", "items": [{"item_name": "Desk"}]})")
        << u"Ani Orr|Bob Lee|USD|21550|10025|900|ORD-1||1"_s;
    QTest::newRow("missing keys") << QByteArray("{}") << u"-|-|AMD|-|0|-|-|-|0"_s;
    // Null and unreadable amounts differ: the null estimate is none, while the total "much" is 0.
    // A null customer name moves on to the first name, an empty currency falls back to the
    // default, and the order number 7 becomes text. One of the three items is an object, so one
    // line remains.
    QTest::newRow("wrong types")
        << QByteArray(R"({"customer_name": null, "customer_first_name": "Ani", "assigned_to_name": "",
                          "currency": "", "total_amount": "much", "amount_paid": [1], "estimated_value": null,
                          "order_number": 7, "delivery_city": null, "items": [3, {"quantity": "2"}, null]})")
        << u"Ani||AMD|0|0|-|7|-|1"_s;
    // Items that are no list give no lines here, where the order and request records raise a
    // format error. A reply that is no object at all reads like an empty one.
    QTest::newRow("items no list") << QByteArray(R"({"items": {"item_name": "Desk"}})") << u"-|-|AMD|-|0|-|-|-|0"_s;
    QTest::newRow("no object") << QByteArray("null") << u"-|-|AMD|-|0|-|-|-|0"_s;
}

void TestModelsExtra::recordDetail()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, shown);
    const RecordDetail r = RecordDetail::fromJson(j(record));
    const auto text = [](const std::optional<QString> &v) { return v.value_or(u"-"_s); };
    // An absent amount shows as "-", so the rows can tell it from an amount of 0.
    const auto minor = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : u"-"_s; };
    const QStringList parts{text(r.customer), text(r.assignee), r.currency, minor(r.total), QString::number(r.amountPaid),
                            minor(r.estimatedValue), text(r.orderNumber), text(r.city), QString::number(r.items.size())};
    QCOMPARE(parts.join(u'|'), shown);
}

void TestModelsExtra::recordDetailLines()
{
    const RecordDetail r = RecordDetail::fromJson(j(R"({"items": [
        {"product_name": "Sofa", "custom_item_name": "Own", "quantity": "1.5", "unit": "pcs", "unit_price": "10000",
         "discount_amount": 0.004, "tax_amount": 12.345, "line_total": 15012.35, "status": "delivered"},
        {"item_name": 5, "quantity": null, "unit_price": "n/a"}]})"));
    QCOMPARE(r.items.size(), 2);
    const RecordDetailLine &sofa = r.items.at(0);
    // The three names of a line are kept apart with no fallback between them: the item name stays
    // empty although a product name was sent.
    QCOMPARE(QStringList({sofa.itemName, sofa.productName, sofa.customItemName, sofa.unit, sofa.status}),
             QStringList({QString(), u"Sofa"_s, u"Own"_s, u"pcs"_s, u"delivered"_s}));
    QCOMPARE(sofa.quantity, 1.5);
    // Amounts in minor units, rounded to the hundredth.
    QCOMPARE(QList<qint64>({sofa.unitPrice, sofa.discount, sofa.tax, sofa.lineTotal}),
             QList<qint64>({1000000, 0, 1235, 1501235}));
    const RecordDetailLine &odd = r.items.at(1);
    QCOMPARE(odd.itemName, u"5"_s);
    // A null quantity is 0 in this model, unlike the request and order lines, where a quantity
    // that can't be read becomes 1. The price "n/a" is 0 as well.
    QCOMPARE(odd.quantity, 0.0);
    QCOMPARE(odd.unitPrice, 0);
}

// ---- What views list --------------------------------------------------------------

void TestModelsExtra::automationFields_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("custom");
    // Only an explicit JSON false marks a field as unpopulated. A missing flag, or the text
    // "false" in a later row, counts as populated, so the mark at the end is missing there.
    QTest::newRow("well-formed")
        << QByteArray(R"({"columns": [{"key": "status", "label": "Status", "populated": true, "sql": "c.status"},
                                      {"key": "state", "label": "State", "populated": false, "sql": "c.state"}],
                          "custom": [{"key": "Tier", "label": "Tier", "kind": "column", "sql": "c.tier"}]})")
        << u"status|Status|c.status|-|; state|State|c.state|-|!"_s << u"Tier|Tier|c.tier|column|"_s;
    QTest::newRow("missing keys") << QByteArray(R"({"columns": [{}]})") << u"|||-|"_s << QString();
    // Elements that are no objects are skipped, the key 7 becomes text and a null kind means the
    // field has no kind of its own. An object in place of the custom list gives an empty list.
    QTest::newRow("wrong types")
        << QByteArray(R"({"columns": ["not a field", {"key": 7, "populated": "false", "kind": null}, null],
                          "custom": {"key": "x"}})")
        << u"7|||-|"_s << QString();
    QTest::newRow("no object") << QByteArray("[1]") << QString() << QString();
}

void TestModelsExtra::automationFields()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, columns);
    QFETCH(QString, custom);
    const AutomationFields fields = AutomationFields::fromJson(j(reply));
    QCOMPARE(fieldsText(fields.columns), columns);
    QCOMPARE(fieldsText(fields.custom), custom);
}

void TestModelsExtra::automationFieldFoundInItsGroup()
{
    const AutomationFields fields = AutomationFields::fromJson(j(R"({
        "columns": [{"key": "a", "sql": "c.a"}],
        "custom": [{"key": "a", "sql": "cf.a"}, {"key": "Tier", "kind": "column", "sql": "c.tier"}]})"));
    // The same key may exist in both lists, so a lookup needs the group as well: "a" gives c.a in
    // one and cf.a in the other. A key not found in the named group gives a null pointer, which
    // callers must check before using the field.
    QCOMPARE(fields.find(u"column"_s, u"a"_s)->sql, u"c.a"_s);
    QCOMPARE(fields.find(u"custom"_s, u"a"_s)->sql, u"cf.a"_s);
    // A custom field of its own kind "column" is still looked up among the custom ones.
    QCOMPARE(fields.find(u"column"_s, u"Tier"_s), nullptr);
    QCOMPARE(fields.find(u"custom"_s, u"missing"_s), nullptr);
}

void TestModelsExtra::reportBlock_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("rows");
    // Rows that are not objects are dropped, and data that is not a list gives no rows. The type
    // falls back to "list" when it is missing or null, but an empty one stays empty, as the last
    // row shows.
    QTest::newRow("well-formed")
        << QByteArray(R"({"label": "Sales", "error": "", "object_type": "bar_chart", "data": [{"m": "Jan", "n": 2}]})")
        << u"Sales"_s << QString() << u"bar_chart"_s << QByteArray(R"([{"m":"Jan","n":2}])");
    QTest::newRow("missing keys") << QByteArray("{}") << QString() << QString() << u"list"_s << QByteArray("[]");
    QTest::newRow("wrong types")
        << QByteArray(R"({"label": 3, "error": "Timed out", "object_type": null, "data": [1, {"a": null}, "x"]})")
        << u"3"_s << u"Timed out"_s << u"list"_s << QByteArray(R"([{"a":null}])");
    QTest::newRow("data no list") << QByteArray(R"({"object_type": "", "data": {"a": 1}})") << QString() << QString()
                                  << QString() << QByteArray("[]");
}

void TestModelsExtra::reportBlock()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, label);
    QFETCH(QString, error);
    QFETCH(QString, kind);
    QFETCH(QByteArray, rows);
    const ReportBlock read = ReportBlock::fromJson(j(block));
    QCOMPARE(read.label, label);
    QCOMPARE(read.error, error);
    QCOMPARE(read.objectType, kind);
    // Starting from an empty array makes a block without rows dump as "[]", which is what the
    // table expects.
    Json shownRows = Json::array();
    for (const Json &row : read.rows)
        shownRows.push_back(row);
    QCOMPARE(dumped(shownRows), rows);
}

void TestModelsExtra::changeBatchItems_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("well-formed") << QByteArray(R"([{"index": 0, "description": "Product: Desk"}, {"index": 2}])")
                                 << QStringList{u"0 Product: Desk"_s, u"2 "_s};
    // Unlike most lists here, an element that is no object still yields an entry, with index 0 and
    // no description. Three elements in therefore give three lines out; dropping the odd ones
    // would show fewer changes than the batch holds.
    QTest::newRow("wrong types, a line each") << QByteArray(R"([{"index": "4", "description": 9}, "x", null])")
                                              << QStringList{u"4 9"_s, u"0 "_s, u"0 "_s};
    QTest::newRow("no list") << QByteArray(R"({"index": 1})") << QStringList();
}

void TestModelsExtra::changeBatchItems()
{
    QFETCH(QByteArray, items);
    QFETCH(QStringList, lines);
    QStringList shown;
    // The blank is added even when there is no description, which is why the expected lines read
    // "2 " and "0 " with a blank at the end.
    for (const ChangeBatchItem &item : ChangeBatchItem::listOf(j(items)))
        shown.append(QString::number(item.index) + u' ' + item.description);
    QCOMPARE(shown, lines);
}

void TestModelsExtra::changeBatchResults_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("results");   // "index|status|description|action|message"
    QTest::newRow("well-formed")
        << QByteArray(R"({"action_results": [{"index": 1, "status": "failed", "description": "Payment",
                          "action": "create_payment", "message": "No order"}]})")
        << QStringList{u"1|failed|Payment|create_payment|No order"_s};
    QTest::newRow("missing keys") << QByteArray(R"({"action_results": [{}]})") << QStringList{u"0||||"_s};
    // Results follow the other rule: only the objects are kept, so one of three elements remains.
    // Its index "2" is read as a number, the status 1 becomes text and the null description is
    // empty.
    QTest::newRow("wrong types, objects only")
        << QByteArray(R"({"action_results": [3, {"index": "2", "status": 1, "description": null}, "x"]})")
        << QStringList{u"2|1|||"_s};
    QTest::newRow("no list") << QByteArray(R"({"action_results": {"index": 1}})") << QStringList();
}

void TestModelsExtra::changeBatchResults()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, results);
    QStringList read;
    for (const ChangeBatchResult &r : AssistantReply::fromJson(j(reply)).results)
        read.append(QStringList{QString::number(r.index), r.status, r.description, r.action, r.message}.join(u'|'));
    QCOMPARE(read, results);
}

void TestModelsExtra::socialAccountDetail_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("botToken");   // "-" when none
    QTest::newRow("well-formed")
        << QByteArray(R"({"id": 9, "platform": "telegram", "account_name": "Bot", "account_id": "77",
                          "profile_url": "https://t.me/bot", "followers_count": "4820", "owner_type": "user",
                          "ai_enabled": true, "ai_system_prompt": "Be brief", "auto_create_lead": 1,
                          "is_active": false, "bot_token": "123:abc"})")
        << u"9|telegram|Bot|77|https://t.me/bot|4820|user|ai|Be brief|lead|"_s << u"123:abc"_s;
    // With nothing sent, the numbers are 0, the texts are empty and all three switches are off.
    // The account is inactive by default here, while a location or an e-mail account without the
    // key is active.
    QTest::newRow("missing keys") << QByteArray("{}") << u"0|||||0|||||"_s << u"-"_s;
    // An id or follower count that can't be read becomes 0, and a number as account name becomes
    // text. A null token counts as none and shows as "-".
    QTest::newRow("wrong types")
        << QByteArray(R"({"id": "x", "account_name": 12, "followers_count": "many", "ai_enabled": null,
                          "is_active": true, "bot_token": null})")
        << u"0||12|||0|||||active"_s << u"-"_s;
    QTest::newRow("a setting of another kind as text") << QByteArray(R"({"bot_token": 5})") << u"0|||||0|||||"_s
                                                       << u"5"_s;
    QTest::newRow("no object") << QByteArray("[1, 2]") << u"0|||||0|||||"_s << u"-"_s;
}

void TestModelsExtra::socialAccountDetail()
{
    QFETCH(QByteArray, account);
    QFETCH(QString, shown);
    QFETCH(QString, botToken);
    const SocialAccountDetail a = SocialAccountDetail::fromJson(j(account));
    const QStringList parts{QString::number(a.id), a.platform, a.accountName, a.accountId, a.profileUrl,
                            QString::number(a.followers), a.ownerType, a.aiEnabled ? u"ai"_s : QString(), a.aiPrompt,
                            a.autoCreateLead ? u"lead"_s : QString(), a.isActive ? u"active"_s : QString()};
    QCOMPARE(parts.join(u'|'), shown);
    // The token is not a member of its own but is looked up by key among the texts. The fallback
    // "-" separates a missing entry from an empty one.
    QCOMPARE(a.texts.find(u"bot_token"_s).value_or(u"-"_s), botToken);
}

void TestModelsExtra::socialCredentials_data()
{
    QTest::addColumn<QByteArray>("credentials");
    QTest::addColumn<QString>("apiKey");     // "-" when none
    QTest::addColumn<QString>("endpoint");   // extra_config's base_url, "-" when none
    // The extra settings are accepted as an object or as text holding JSON. A list, or text that
    // does not parse, gives no settings and no error, and the API key is still read.
    QTest::newRow("settings as an object")
        << QByteArray(R"({"api_key": "k1", "extra_config": {"base_url": "https://api.bsp.am"}})") << u"k1"_s
        << u"https://api.bsp.am"_s;
    // An empty API key is found and is empty, where a null or missing one is not found at all. The
    // expected values "" and "-" keep the two cases apart.
    QTest::newRow("settings as JSON text")
        << QByteArray(R"({"api_key": "", "extra_config": "{\"base_url\": \"https://x.am\"}"})") << QString()
        << u"https://x.am"_s;
    QTest::newRow("missing keys") << QByteArray("{}") << u"-"_s << u"-"_s;
    QTest::newRow("wrong types")
        << QByteArray(R"({"api_key": null, "extra_config": [{"base_url": "x"}]})") << u"-"_s << u"-"_s;
    QTest::newRow("settings text not JSON") << QByteArray(R"({"api_key": 42, "extra_config": "base_url=x"})")
                                            << u"42"_s << u"-"_s;
}

void TestModelsExtra::socialCredentials()
{
    QFETCH(QByteArray, credentials);
    QFETCH(QString, apiKey);
    QFETCH(QString, endpoint);
    const SocialCredentials read = SocialCredentials::fromJson(j(credentials));
    QCOMPARE(read.texts.find(u"api_key"_s).value_or(u"-"_s), apiKey);
    QCOMPARE(read.extraConfig.find(u"base_url"_s).value_or(u"-"_s), endpoint);
}

void TestModelsExtra::socialConnectOffers_data()
{
    QTest::addColumn<QByteArray>("offer");
    QTest::addColumn<QString>("on");   // the offers on, of facebook, whatsapp, instagram
    QTest::addColumn<QString>("appId");
    // The three offers read different keys of the same kind of reply. With "enabled" alone only
    // the first one is on, so it does not switch on the others.
    QTest::newRow("all on")
        << QByteArray(R"({"enabled": true, "app_id": "4471", "coexistence_enabled": true, "available": true})")
        << u"fb wa ig"_s << u"4471"_s;
    QTest::newRow("WhatsApp without coexistence") << QByteArray(R"({"enabled": true})") << u"fb"_s << QString();
    QTest::newRow("missing keys") << QByteArray("{}") << QString() << QString();
    // The switches are strict: the text "true", the number 1 and the text "1" all leave an offer
    // off. The app id is lenient in the same row, and the number 4471 is read as text. It is
    // reported although the offer itself is off.
    QTest::newRow("only the JSON true is on")
        << QByteArray(R"({"enabled": "true", "coexistence_enabled": 1, "available": "1", "app_id": 4471})") << QString()
        << u"4471"_s;
}

void TestModelsExtra::socialConnectOffers()
{
    QFETCH(QByteArray, offer);
    QFETCH(QString, on);
    QFETCH(QString, appId);
    const Json read = j(offer);
    QStringList shown;
    if (SocialConnectOffer::facebook(read).enabled)
        shown.append(u"fb"_s);
    if (SocialConnectOffer::whatsAppCoexistence(read).enabled)
        shown.append(u"wa"_s);
    if (SocialConnectOffer::instagramLogin(read).enabled)
        shown.append(u"ig"_s);
    QCOMPARE(shown.join(u' '), on);
    QCOMPARE(SocialConnectOffer::facebook(read).appId, appId);
}

// The macro provides the program's entry point for this class. As the class with Q_OBJECT is
// defined in a source file, the generated moc code has to be included below it; without that
// include the program would not link.
KELO_TEST_MAIN(TestModelsExtra)
#include "test_models_extra.moc"
