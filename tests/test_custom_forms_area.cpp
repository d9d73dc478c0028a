// The designer's data without a window: the inputs of the form and field
// dialogs and the bodies they make, the texts per language, the sum of an AI
// build, and the area's calls against the fake server (the designer's form
// with the latest fetch winning, the title field, the order of fields and a
// refused one, translations, the AI calls and the menu read after changes).
#include "await.h"
#include "custom_form_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/custom_forms/custom_forms_area.h"
#include "models/readers.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::custom_forms;

namespace {

// Made anew from the fixture at each call, so it can serve as the unchanged form to compare with
// after the area's own copy was changed.
CustomForm propertiesForm() { return CustomForm::fromJson(properties()); }

// An id that is not in the form gives an empty field rather than a failure, so a mistyped id in a
// case shows up only in the comparison that follows.
CustomFormField fieldOf(const CustomForm &form, qint64 id)
{
    for (const CustomFormField &field : form.fields) {
        if (field.id == id)
            return field;
    }
    return {};
}

// A change the server took: it ended without a refusal.
bool accepted(const test::Outcome<std::optional<QString>> &outcome) { return outcome.ok() && !*outcome.value; }

// The keys come in the order the form holds its fields, which is how the cases on moving see the
// order with a single comparison.
QStringList keysOf(const CustomForm &form)
{
    QStringList keys;
    for (const CustomFormField &field : form.fields)
        keys.append(field.fieldKey);
    return keys;
}

} // namespace

// The first half tests plain values: inputs, texts and sums made from JSON, with no request
// involved. The second half makes an area, after the replies it will ask for are set, and awaits
// its calls. Such a call reports two things apart: whether it came to an end, and the server's
// refusal, if there was one. A case that expects a refusal therefore still finds the outcome
// itself ended well.
class TestCustomFormsArea : public QObject, CustomFormsAreaFixture<CustomFormsArea>
{
    Q_OBJECT

    // The area with the designer on Properties.
    void openProperties()
    {
        // The reply has to be set before the designer opens, as opening reads the form. The record
        // of requests is emptied at the end, so a case can expect 0 reads of the form and mean
        // those after the opening.
        server->onJson(GET, formPath(7), formReply(properties()));
        area_ = std::make_unique<CustomFormsArea>();
        QVERIFY(accepted(test::await(area_->openDesigner(7))));
        QVERIFY(area_->current());
        forgetRequests();
    }

private Q_SLOTS:
    void init() { QVERIFY(startAsDesigner()); }
    void cleanup() { endAreaCase(); }

    // ---- The form dialog's input ---------------------------------------------------

    void formBody_data()
    {
        // An empty "stored" means a new form. The bodies are compared as whole text, so the set of
        // keys counts as much as their values.
        QTest::addColumn<std::optional<Json>>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        // The blanks round the name are cut. A new form gets an icon and the menu parent "forms"
        // without anyone choosing them, and is_active is not sent, unlike for a stored form.
        QTest::newRow("new: no active flag, no map")
            << std::optional<Json>() << u"  Builders "_s
            << uR"({"name":"Builders","description":"","icon":"fa-rectangle-list","show_in_menu":true,"settings":{"menu_parent":"forms"}})"_s;
        // The server's own settings stay; the map moves to the first active GPS field.
        QTest::newRow("edit: stored settings kept, map on an active GPS field")
            << std::optional<Json>(properties()) << u"Properties"_s
            << uR"({"name":"Properties","description":"Homes for sale","icon":"fa-building","show_in_menu":true,"is_active":true,"settings":{"menu_parent":"products","columns":3,"map":{"enabled":true,"field_id":75}}})"_s;
        // The only GPS field is inactive, so no field_id is added and the stored map goes out as
        // it was. The stored menu parent "nowhere" is replaced by "forms".
        QTest::newRow("edit without GPS fields: no map, even when stored")
            << std::optional<Json>(quoted("{'id': 3, 'name': 'Cars', 'icon': 'fa-store', 'is_active': false,"
                                          " 'settings': {'menu_parent': 'nowhere', 'map': {'enabled': true}},"
                                          " 'fields': [{'id': 9, 'field_type': 'gps', 'is_active': false}]}"))
            << u"Cars"_s
            << uR"({"name":"Cars","description":"","icon":"fa-store","show_in_menu":true,"is_active":false,"settings":{"menu_parent":"forms","map":{"enabled":true}}})"_s;
    }

    void formBody()
    {
        QFETCH(std::optional<Json>, stored);
        QFETCH(QString, name);
        QFETCH(QString, body);
        const std::optional<CustomForm> form = stored ? std::optional<CustomForm>(CustomForm::fromJson(*stored)) : std::nullopt;
        // The input is filled from the stored form and the name then set over it, as typing in the
        // dialog would do. body() gets the form a second time because the input does not carry all
        // of it: the "columns" setting reaches the body only from there.
        CustomFormInput input = CustomFormInput::of(form);
        input.name = name;
        QCOMPARE(dumped(input.body(form)), body);
    }

    // A name of blanks counts as missing, since trimming would leave nothing of it to send; one
    // letter between blanks is enough.
    void formNameMustHoldMoreThanBlanks()
    {
        CustomFormInput input;
        input.name = u"   "_s;
        QVERIFY(input.nameMissing());
        input.name = u" A "_s;
        QVERIFY(!input.nameMissing());
    }

    // ---- The field dialog's input --------------------------------------------------

    void fieldOptions_data()
    {
        // "storedOptions" are the field's options before the edit, and the next three columns are
        // what the dialog holds as text. "options" is what must be sent after the two are brought
        // together.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("storedOptions");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("options");
        QTest::newRow("choices trimmed, empty lines out, repeats kept")
            << u"select"_s << u"{}"_s << u" Red \n\nBlue\r\nRed"_s << QString() << QString() << uR"({"choices":["Red","Blue","Red"]})"_s;
        // Zero is a bound like any other and must not be mistaken for an empty box. It is sent as
        // 0.0 because bounds are read as fractions.
        QTest::newRow("a lone minimum of 0") << u"number"_s << u"{}"_s << QString() << u"0"_s << QString() << uR"({"min":0.0})"_s;
        // The minimum that cannot be read is left out without harm to the maximum beside it.
        QTest::newRow("a decimal comma is no number")
            << u"decimal"_s << u"{}"_s << QString() << u"1,5"_s << u"2.5"_s << uR"({"max":2.5})"_s;
        // An emptied box takes the stored bound away, also when a blank is left in it. The step is
        // no part of the dialog's input, so it has to survive the edit.
        QTest::newRow("emptied bounds go, other stored keys stay")
            << u"money"_s << uR"({"min":0,"max":10.0,"step":1000})"_s << QString() << u" "_s << QString() << uR"({"step":1000})"_s;
        // The input says no to several here and the stored true gives way. False is sent outright,
        // not expressed by a missing key.
        QTest::newRow("a relation says whether it takes several")
            << u"relation"_s << uR"({"multiple":true,"sort":"name"})"_s << QString() << QString() << QString()
            << uR"({"multiple":false,"sort":"name"})"_s;
        // Choices and a minimum are filled in on purpose: for a rating neither may reach the body,
        // and the stored maximum of 7 stays.
        QTest::newRow("a type without options sends what is stored")
            << u"rating"_s << uR"({"max":7})"_s << u"A"_s << u"1"_s << QString() << uR"({"max":7})"_s;
        QTest::newRow("a hidden choice box is not read") << u"text"_s << u"{}"_s << u"S\nM"_s << QString() << QString() << u"{}"_s;
    }

    void fieldOptions()
    {
        QFETCH(QString, type);
        QFETCH(QString, storedOptions);
        QFETCH(QString, choices);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, options);
        // Built by hand rather than with of(), so each row decides freely what the boxes hold,
        // even where they do not match the type.
        CustomFormFieldInput input;
        input.label = u"Label"_s;
        input.fieldType = type;
        input.choicesText = choices;
        input.minText = min;
        input.maxText = max;
        // The stored options are passed in apart from the input, since body() starts from them and
        // changes only what belongs to the field's type.
        const Json body = input.body(test::j(storedOptions.toUtf8()));
        QCOMPARE(dumped(body["options"]), options);
    }

    // Goes both ways through the input: the defaults of a new field and the body they make, then
    // stored fields turned into the texts of the boxes. The second way must lose nothing the
    // dialog cannot show.
    void newFieldDefaultsAndStoredValues()
    {
        const CustomForm form = propertiesForm();
        const QList<CustomForm> targets{CustomForm::fromJson(builders())};
        const CustomFormFieldInput fresh = CustomFormFieldInput::of(std::nullopt, targets);
        QCOMPARE(fresh.relationFormId, std::optional<qint64>(4));   // the first target, for a relation
        CustomFormFieldInput named = fresh;
        named.label = u" Area "_s;
        // The input holds 4 as relation target, yet null is sent, because the type is text. The
        // target is only kept ready in case the user changes the type to a relation.
        QCOMPARE(dumped(named.body(Json::object())),
                 uR"({"label":"Area","field_type":"text","options":{},"relation_form_id":null,"placeholder":"","help_text":"","width":"full","is_required":false,"show_in_list":false,"is_searchable":true})"_s);

        const CustomFormFieldInput price = CustomFormFieldInput::of(fieldOf(form, 73), targets);
        QCOMPARE(price.minText, u"0"_s);
        QCOMPARE(price.maxText, u"10"_s);   // 10.0 shown as a whole number
        QCOMPARE(price.helpText, u"In AMD"_s);
        // The list of targets is empty here, as when the related form is no longer offered. The
        // edit must not drop the stored target because of that.
        const CustomFormFieldInput builder = CustomFormFieldInput::of(fieldOf(form, 76), {});
        QVERIFY(builder.relationMultiple);
        QCOMPARE(builder.relationFormId, std::optional<qint64>(4));   // kept though no longer a target
        QCOMPARE(models::asInt(builder.body(fieldOf(form, 76).options)["relation_form_id"]), 4);

        // A stored type the dialog does not know is kept, not turned into text.
        CustomFormField odd = fieldOf(form, 71);
        // The type is changed on a copy of a stored field, which stands for one stored by a server
        // that knows more types than the dialog.
        odd.fieldType = u"signature"_s;
        QCOMPARE(CustomFormFieldInput::of(odd, targets).body(odd.options)["field_type"], Json("signature"));
    }

    // The problems have an order: a field with neither label nor choices reports the label. A
    // choice text of blanks and line breaks counts as no choice, and types without choices are not
    // asked for any.
    void fieldProblems_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<int>("problem");
        QTest::newRow("blank label, before the choices") << u" "_s << u"radio"_s << QString() << int(CustomFormFieldInput::Problem::label);
        QTest::newRow("choice type without a choice") << u"Size"_s << u"multiselect"_s << u" \n "_s
                                                       << int(CustomFormFieldInput::Problem::choices);
        QTest::newRow("choices given") << u"Size"_s << u"select"_s << u"S"_s << int(CustomFormFieldInput::Problem::none);
        QTest::newRow("no choices needed") << u"Size"_s << u"text"_s << QString() << int(CustomFormFieldInput::Problem::none);
    }

    void fieldProblems()
    {
        QFETCH(QString, label);
        QFETCH(QString, type);
        QFETCH(QString, choices);
        QFETCH(int, problem);
        CustomFormFieldInput input;
        input.label = label;
        input.fieldType = type;
        input.choicesText = choices;
        // Compared as whole numbers because the data column is an int; a failing row then prints
        // both values.
        QCOMPARE(int(input.problem()), problem);
    }

    // The rows stand round the places where the writing changes: a whole number has no decimals,
    // minus zero loses its sign, and 0.000001 is the last small value here written out before
    // 0.0000002 turns to an exponent.
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << u"3"_s;
        QTest::newRow("minus zero") << -0.0 << u"0"_s;
        QTest::newRow("fraction") << 2.5 << u"2.5"_s;
        QTest::newRow("one millionth") << 0.000001 << u"0.000001"_s;
        QTest::newRow("below a millionth") << 0.0000002 << u"2e-07"_s;
        QTest::newRow("negative") << -1250.75 << u"-1250.75"_s;
    }

    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(custom_forms::numberText(value), text);
        // The text has to read back as the same number, exponent included, or opening and saving a
        // field would change its bounds. For minus zero plain 0.0 is expected; the test value == 0
        // holds for both zeros.
        QCOMPARE(custom_forms::readBound(text), std::optional<double>(value == 0 ? 0.0 : value));
    }

    // Text that is no usable number gives no bound, which is not the same as a bound of 0. Blanks
    // round the number are allowed: " -1.5e3 " reads as -1500.
    void boundsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("bound");
        QTest::newRow("signed exponent") << u" -1.5e3 "_s << std::optional<double>(-1500);
        QTest::newRow("leading point") << u".5"_s << std::optional<double>(0.5);
        QTest::newRow("comma") << u"1,5"_s << std::optional<double>();
        QTest::newRow("word") << u"ten"_s << std::optional<double>();
        // Too large for a double, so it would become infinity, which cannot be written in JSON.
        QTest::newRow("infinity") << u"1e999"_s << std::optional<double>();
        // One digit more than allowed. The length alone rules it out, whatever number the digits
        // would make.
        QTest::newRow("too long") << QString(custom_forms::kMaxNumberText + 1, u'1') << std::optional<double>();
    }

    void boundsRead()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, bound);
        QCOMPARE(custom_forms::readBound(text), bound);
    }

    // Each choice is followed by an empty line. choiceLines() drops those, so kMaxChoices + 5
    // choices are left and cut to the limit. positionalLines() keeps them and reaches the same
    // limit with about twice as many lines to cut.
    void choiceReadersAreBounded()
    {
        QString many;
        for (int i = 0; i < custom_forms::kMaxChoices + 5; ++i)
            many += u"c"_s + QString::number(i) + u"\n\n"_s;
        QCOMPARE(custom_forms::choiceLines(many).size(), custom_forms::kMaxChoices);
        QCOMPARE(custom_forms::positionalLines(many).size(), custom_forms::kMaxChoices);
        // The empty line in the middle has to stay. A translation belongs to the choice with the
        // same position, so dropping it would move "c" from the third choice to the second.
        QCOMPARE(custom_forms::positionalLines(u" a \n\n c"_s), (QStringList{u"a"_s, QString(), u"c"_s}));
    }

    // ---- Texts per language --------------------------------------------------------

    void translationsKeepEveryLanguageFieldAndPosition()
    {
        // The body always names all five languages and, in each of them, every field of the form,
        // also where nothing was ever translated. Such places hold empty texts and an empty list
        // of choices.
        const CustomForm form = propertiesForm();
        FormTranslations texts = FormTranslations::of(form);
        QCOMPARE(texts.language(u"en"_s).name, u"Homes"_s);
        // The second choice has no Russian text and stays as an empty entry, so that the third one
        // keeps its place.
        QCOMPARE(texts.field(u"ru"_s, u"kind"_s).choices, (QStringList{u"Квартира"_s, QString(), u"Офис"_s}));
        // field() gives access to the stored texts themselves, not to a copy; the body made below
        // must contain the new label.
        texts.field(u"fr"_s, u"title"_s).label = u"Titre"_s;
        const Json body = texts.body()["i18n"];
        QCOMPARE(body.size(), 5u);
        for (const char *lang : {"hy", "ru", "en", "es", "fr"}) {
            QVERIFY2(body.contains(lang), lang);
            // Counts all fields of the form, the inactive ones too, so a field switched off for a
            // while does not lose its texts on a save.
            QCOMPARE(body[lang]["fields"].size(), size_t(form.fields.size()));
        }
        QCOMPARE(dumped(body["ru"]["fields"]["kind"]),
                 uR"({"label":"Тип","placeholder":"","help_text":"","choices":["Квартира","","Офис"]})"_s);
        // A field with no text in a language nobody has filled in: the keys are there all the
        // same.
        QCOMPARE(dumped(body["es"]["fields"]["spot"]), uR"({"label":"","placeholder":"","help_text":"","choices":[]})"_s);
        QCOMPARE(dumped(body["fr"]["fields"]["title"]["label"]), uR"("Titre")"_s);
        QCOMPARE(dumped(body["hy"]), uR"({"name":"","description":"","fields":{"title":{"label":"","placeholder":"","help_text":"","choices":[]},"kind":{"label":"","placeholder":"","help_text":"","choices":[]},"price":{"label":"","placeholder":"","help_text":"","choices":[]},"old_spot":{"label":"","placeholder":"","help_text":"","choices":[]},"spot":{"label":"","placeholder":"","help_text":"","choices":[]},"builder":{"label":"","placeholder":"","help_text":"","choices":[]}}})"_s);
    }

    // ---- The sum of an AI build ------------------------------------------------------

    void aiSummary_data()
    {
        // The sums run over all forms in the reply. "opens" is the form to go to afterwards, which
        // exists only when exactly one was created and its id can be read.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QList<qint64>>("counts");   // created, added, updated, removed
        QTest::addColumn<std::optional<qint64>>("opens");
        QTest::newRow("no data") << u"{}"_s << QList<qint64>{0, 0, 0, 0} << std::optional<qint64>();
        // Numbers are read leniently: the id "12" as text gives 12, 2.9 updated fields count as 2,
        // and "1" removed as 1. The second form was not created, so 12 is the only new one.
        QTest::newRow("one new form")
            << uR"({"forms":[{"created":true,"form_id":"12","fields_added":4},{"created":false,"form_id":3,"fields_updated":2.9,"fields_removed":"1"}]})"_s
            << QList<qint64>{1, 4, 2, 1} << std::optional<qint64>(12);
        // Both 1 and "true" count as created, the 5 that is no object is passed over, and 2 + 3
        // make 5 added fields. With two new forms there is no single one to open.
        QTest::newRow("two new forms stay on the list")
            << uR"({"forms":[{"created":1,"form_id":1,"fields_added":2},{"created":"true","form_id":2,"fields_added":3}, 5]})"_s
            << QList<qint64>{2, 5, 0, 0} << std::optional<qint64>();
        // The form still counts as created, but "x" is no id, so nothing can be opened.
        QTest::newRow("a new form without an id") << uR"({"forms":[{"created":true,"form_id":"x"}]})"_s
                                                  << QList<qint64>{1, 0, 0, 0} << std::optional<qint64>();
    }

    void aiSummary()
    {
        QFETCH(QString, data);
        QFETCH(QList<qint64>, counts);
        QFETCH(std::optional<qint64>, opens);
        const AiBuildSummary summary = AiBuildSummary::of(test::j(data.toUtf8()));
        QCOMPARE((QList<qint64>{summary.created, summary.added, summary.updated, summary.removed}), counts);
        QCOMPARE(summary.onlyCreated, opens);
    }

    // ---- The area against the server ---------------------------------------------

    void readsTheListAndTheLatestDesignerForm()
    {
        // The 3 between the two forms is no object. It must be left out without spoiling the rest,
        // hence two forms below.
        server->onJson(GET, kForms, test::envelope(test::arrayOf({builders(), Json(3), properties()})));
        server->on(GET, formPath(4), test::ScriptedReply::json(formReply(builders())).held());
        server->onJson(GET, formPath(7), formReply(properties()));
        area_ = std::make_unique<CustomFormsArea>();
        QVERIFY(test::await(area_->loadForms()).ok());
        QCOMPARE(area_->forms().size(), 2);
        QVERIFY(requests(GET, kForms).first().rawQuery.isEmpty());   // one list, no pages
        // The reply for form 4 is held, so the second opening certainly begins while the first is
        // under way.
        auto first = area_->openDesigner(4);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area_->isBusy());
        auto second = area_->openDesigner(7);   // waits for the first, whose reply is then dropped
        // The first reply has to be released before the second call is awaited; that one does not
        // start while the first is still running, and the wait would run out.
        QVERIFY(server->release(GET, formPath(4)));
        QVERIFY(accepted(test::await(std::move(second))));
        // The first call still ends well although its form is not shown: being overtaken is no
        // failure and must not bring an error message.
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(area_->current()->name, u"Properties"_s);   // the later asked wins
        QVERIFY(!area_->isBusy());
        area_->closeDesigner();
        QVERIFY(!area_->current());
        QTRY_COMPARE(requests(GET, kForms).size(), 2);   // fresh counts for the list
    }

    void savingAFormReportsTheNewIdAndReadsTheMenu()
    {
        // The id comes as text and is still reported as the number 31, which tells the caller that
        // a new form was made.
        server->onJson(POST, kForms, test::envelope(quoted("{'id': '31', 'name': 'Cars'}")));
        area_ = std::make_unique<CustomFormsArea>();
        CustomFormInput input;
        input.name = u"Cars"_s;
        const auto saved = test::await(area_->saveForm(input, std::nullopt));
        QVERIFY(saved.ok());
        QCOMPARE(saved.value->value, std::optional<qint64>(31));
        // The menu is read after the save has already ended, so the request is awaited rather than
        // checked at once.
        QTRY_COMPARE(requests(GET, kMenu).size(), 1);
    }

    // The GET route still answers with the old name. The new one in the designer can therefore
    // only come from the reply to the PUT, not from another read.
    void anEditOfTheDesignersFormShowsAtOnce()
    {
        openProperties();
        Json renamed = properties();
        renamed["name"] = "Estates";
        server->onJson(PUT, formPath(7), test::envelope(renamed));
        CustomFormInput input = CustomFormInput::of(*area_->current());
        input.name = u"Estates"_s;
        const auto saved = test::await(area_->saveForm(input, *area_->current()));
        QVERIFY(saved.ok() && saved.value->ok());
        // No id is reported for an edit, which is how the caller tells it from a new form.
        QCOMPARE(saved.value->value, std::optional<qint64>());
        QCOMPARE(area_->current()->name, u"Estates"_s);
        QCOMPARE(lastBody(PUT, formPath(7))["name"], Json("Estates"));
    }

    // Field 71 is the title field in the fixture. A click on it takes the title away, and that
    // needs an explicit null in the body; a missing key would say nothing to change.
    void titleField_data()
    {
        QTest::addColumn<qint64>("clicked");
        QTest::addColumn<QString>("sent");
        QTest::newRow("another field") << qint64(72) << uR"({"title_field_id":72})"_s;
        QTest::newRow("the current one clears it") << qint64(71) << uR"({"title_field_id":null})"_s;
    }

    void titleField()
    {
        QFETCH(qint64, clicked);
        QFETCH(QString, sent);
        openProperties();
        Json updated = properties();
        // The server answers with the form as it would be after the change, so the last check
        // compares the designer with that reply.
        updated["title_field_id"] = clicked == 71 ? Json() : Json(clicked);
        server->onJson(PUT, formPath(7), test::envelope(updated));
        QVERIFY(accepted(test::await(area_->setTitleField(clicked))));
        QCOMPARE(dumped(lastBody(PUT, formPath(7))), sent);
        QCOMPARE(area_->current()->titleFieldId, clicked == 71 ? std::optional<qint64>() : std::optional<qint64>(clicked));
    }

    void aMoveShowsAtOnceAndSendsEveryField()
    {
        openProperties();
        // The reply is held to keep the move open. The new order is checked in that time, which
        // shows it does not wait for the server.
        server->on(POST, formPath(7) + u"/fields/reorder"_s, test::ScriptedReply::json(test::envelope(Json())).held());
        auto move = area_->moveField(72, -1);
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(keysOf(*area_->current()).mid(0, 2), (QStringList{u"kind"_s, u"title"_s}));
        QVERIFY(area_->isReordering());
        // Another move waits for none: it is not sent.
        QVERIFY(test::await(area_->moveField(73, 1)).ok());
        // Still one request: a move asked for while another runs ends without an error and is
        // dropped, not queued for later.
        QCOMPARE(asked(POST, formPath(7) + u"/fields/reorder"_s), 1);
        QVERIFY(server->release(POST, formPath(7) + u"/fields/reorder"_s));
        QVERIFY(accepted(test::await(std::move(move))));
        QVERIFY(!area_->isReordering());
        // The whole order is sent, not just the two fields that changed places. The numbers start
        // at 1 and follow the new order, so 72 gets 1 and 71 gets 2.
        QCOMPARE(dumped(lastBody(POST, formPath(7) + u"/fields/reorder"_s)),
                 uR"({"items":[{"id":72,"sort_order":1},{"id":71,"sort_order":2},{"id":73,"sort_order":3},{"id":74,"sort_order":4},{"id":75,"sort_order":5},{"id":76,"sort_order":6}]})"_s);
        // An accepted move needs no fresh read, since the order shown is the one just sent.
        QCOMPARE(asked(GET, formPath(7)), 0);
    }

    void movesPastAnEndSendNothing_data()
    {
        QTest::addColumn<qint64>("field");
        QTest::addColumn<int>("step");
        QTest::newRow("first up") << qint64(71) << -1;
        QTest::newRow("last down") << qint64(76) << 1;
        QTest::newRow("no such field") << qint64(99) << 1;
    }

    // A step beyond the first or last field, or for an id the form does not have, ends well and
    // leaves everything alone: no request and the same order as in the fixture.
    void movesPastAnEndSendNothing()
    {
        QFETCH(qint64, field);
        QFETCH(int, step);
        openProperties();
        QVERIFY(test::await(area_->moveField(field, step)).ok());
        QCOMPARE(asked(POST, formPath(7) + u"/fields/reorder"_s), 0);
        QCOMPARE(keysOf(*area_->current()), keysOf(propertiesForm()));
    }

    // The server keeps its order after a refusal: the form is read again rather
    // than left in an order nobody stored.
    void aRefusedMoveReadsTheFormAgain()
    {
        openProperties();
        server->onJson(POST, formPath(7) + u"/fields/reorder"_s, test::failure("Locked"), 409);
        const auto moved = test::await(area_->moveField(72, -1));
        // The call itself ended; the refusal is the text inside it. One read of the form then
        // brings back the stored order, which the move had already changed on screen.
        QCOMPARE(*moved.value, std::optional<QString>(u"Locked"_s));
        QCOMPARE(requests(GET, formPath(7)).size(), 1);
        QCOMPARE(keysOf(*area_->current()), keysOf(propertiesForm()));
        QVERIFY(!area_->isReordering());
    }

    // A refusal that lands once the user has left the form reads nothing
    // again: the designer stays closed, or on the form opened meanwhile.
    void aLateRefusalLeavesTheFormShownAsItIs_data()
    {
        // Two ways to have left the form: the designer closed, or closed and opened again on form
        // 4.
        QTest::addColumn<bool>("otherOpened");
        QTest::newRow("after Back") << false;
        QTest::newRow("another form opened meanwhile") << true;
    }
    void aLateRefusalLeavesTheFormShownAsItIs()
    {
        QFETCH(bool, otherOpened);
        openProperties();
        const QString reorder = formPath(7) + u"/fields/reorder"_s;
        // Held, so that the refusal is certain to arrive only after the designer was closed below.
        server->on(POST, reorder, test::ScriptedReply::json(test::failure("Locked"), 409).held());
        server->onJson(GET, formPath(4), formReply(builders()));
        auto move = area_->moveField(72, -1);
        QVERIFY(server->waitForHeld(1));
        area_->closeDesigner();
        if (otherOpened)
            QVERIFY(accepted(test::await(area_->openDesigner(4))));
        QVERIFY(server->release(POST, reorder));
        const auto moved = test::await(std::move(move));
        // The one who asked for the move still gets the refusal's text, though the form it
        // concerned is no longer shown.
        QCOMPARE(*moved.value, std::optional<QString>(u"Locked"_s));
        QVERIFY(!area_->isReordering());
        // A wrongly started read would be over by now and show up in the count below. Without this
        // wait, 0 could simply mean that it had not begun.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, formPath(7)), 0);
        QCOMPARE(area_->current() ? std::optional<qint64>(area_->current()->id) : std::nullopt,
                 otherOpened ? std::optional<qint64>(4) : std::nullopt);
    }

    // The form's id is not passed to saveField(): it goes to the form the designer has open. No
    // stored field means a POST to the list of fields, a stored one a PUT to its own path.
    void fieldSavesGoToTheDesignersForm()
    {
        openProperties();
        server->onJson(POST, formPath(7) + u"/fields"_s, test::envelope(Json::object()));
        server->onJson(PUT, formPath(7) + u"/fields/73"_s, test::failure("Too big"), 422);
        CustomFormFieldInput input;
        input.label = u"Floor"_s;
        input.fieldType = u"number"_s;
        input.minText = u"-2"_s;
        QVERIFY(accepted(test::await(area_->saveField(input, std::nullopt))));
        QCOMPARE(dumped(lastBody(POST, formPath(7) + u"/fields"_s)["options"]), uR"({"min":-2.0})"_s);
        const CustomFormField price = fieldOf(*area_->current(), 73);
        const CustomFormFieldInput edited = CustomFormFieldInput::of(price, {});
        QCOMPARE(*test::await(area_->saveField(edited, price)).value, std::optional<QString>(u"Too big"_s));
        // The bounds went through the texts "0" and "10" of the boxes and come back as 0.0 and
        // 10.0. The step the dialog does not show is taken from the stored field.
        QCOMPARE(dumped(lastBody(PUT, formPath(7) + u"/fields/73"_s)["options"]), uR"({"min":0.0,"max":10.0,"step":1000})"_s);
    }

    void translationsAndTheirAiFill()
    {
        openProperties();
        server->onJson(PUT, formPath(7) + u"/i18n"_s, test::envelope(Json()));
        server->onJson(POST, formPath(7) + u"/ai-translate"_s, test::envelope(Json()));
        Json translated = properties();
        translated["i18n"]["fr"]["name"] = "Biens";
        // Set only after the designer has opened with the old texts, so "Biens" can reach the case
        // only through a read made after the fill.
        server->onJson(GET, formPath(7), formReply(translated));
        QVERIFY(test::await(area_->saveTranslations(7, FormTranslations::of(*area_->current()))).ok());
        QCOMPARE(lastBody(PUT, formPath(7) + u"/i18n"_s)["i18n"].size(), 5u);
        const auto filled = test::await(area_->aiTranslate(7));
        QVERIFY(filled.ok() && filled.value->ok());
        QCOMPARE(FormTranslations::of(filled.value->value).language(u"fr"_s).name, u"Biens"_s);
        QCOMPARE(dumped(lastBody(POST, formPath(7) + u"/ai-translate"_s)), u"{}"_s);
        // The fill answers without the form, so the order matters: a read made before the POST
        // would return the old texts. The last request being the GET shows that it came after.
        const QList<test::RecordedRequest> &all = server->requests();
        QCOMPARE(all.constLast().method, GET);   // read after the translation was asked for
    }

    // Without a form the key form_id must be missing, not null. In both rows the prompt loses the
    // blanks and the line break round it.
    void aiBuilderSendsTheFormOnlyWhenChangingOne_data()
    {
        QTest::addColumn<std::optional<qint64>>("formId");
        QTest::addColumn<QString>("body");
        QTest::newRow("new forms") << std::optional<qint64>() << uR"({"prompt":"Builders and homes"})"_s;
        QTest::newRow("one form changed") << std::optional<qint64>(7) << uR"({"prompt":"Builders and homes","form_id":7})"_s;
    }

    void aiBuilderSendsTheFormOnlyWhenChangingOne()
    {
        QFETCH(std::optional<qint64>, formId);
        QFETCH(QString, body);
        // The data is a text where an object is expected. The build still counts as done, with a
        // sum of zeros, rather than as a failure.
        server->onJson(POST, kBuilder, test::envelope(Json("not an object")));
        area_ = std::make_unique<CustomFormsArea>();
        const auto built = test::await(area_->runAiBuilder(u"  Builders and homes\n"_s, formId));
        QVERIFY(built.ok() && built.value->ok());
        QCOMPARE(built.value->value.created, 0);
        QCOMPARE(dumped(lastBody(POST, kBuilder)), body);
        // A build may have added forms, so the menu is read again, even with a sum of nothing
        // created. The request comes after the call has ended, hence the wait.
        QTRY_COMPARE(requests(GET, kMenu).size(), 1);
    }
};

KELO_TEST_MAIN(TestCustomFormsArea)
#include "test_custom_forms_area.moc"
