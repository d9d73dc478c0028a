// The demo server's custom forms, for trying the designer by hand: the seeded
// forms (one with nearly every field type, its map on a GPS field, a relation
// to another form, translations and records), the menu that follows the
// forms, field changes and their order, and the canned AI answers.
#include "demo_fixture.h"
#include "test_main.h"

#include "areas/custom_forms/custom_form_inputs.h"
#include "models/custom_form.h"
#include "models/readers.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace models;

class TestCustomFormsDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    QList<CustomForm> forms()
    {
        return parseObjects(optionalList(demo->api(u"GET"_s, u"/custom-forms"_s).body, "data"), &CustomForm::fromJson,
                            NonObjects::Fail);
    }

    CustomForm form(qint64 id) { return CustomForm::fromJson(demo->api(u"GET"_s, u"/custom-forms/%1"_s.arg(id)).body["data"]); }

    qint64 idOf(const QString &key)
    {
        for (const CustomForm &f : forms()) {
            if (f.formKey == key)
                return f.id;
        }
        return 0;
    }

    QStringList menuNames()
    {
        QStringList names;
        const DemoReply reply = demo->api(u"GET"_s, u"/custom-forms/menu"_s);
        for (const Json &item : optionalList(reply.body, "data"))
            names.append(asString(member(item, "name")));
        return names;
    }

private Q_SLOTS:
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void theSeedShowsWhatTheRecordsViewNeeds()
    {
        const CustomForm properties = form(idOf(u"properties"_s));
        QSet<QString> types;
        for (const CustomFormField &field : properties.fields)
            types.insert(field.fieldType);
        QCOMPARE(types.size(), custom_forms::fieldTypes().size());   // every type once at least
        QVERIFY(properties.mapEnabled());
        const QList<CustomFormField> gps = custom_forms::gpsFields(properties);
        QCOMPARE(gps.size(), 1);
        QCOMPARE(properties.mapFieldId(), std::optional<qint64>(gps.first().id));
        QCOMPARE(properties.relationForms.value(idOf(u"builders"_s)), u"Շինարարներ"_s);
        QCOMPARE(FormTranslations::of(properties).language(u"en"_s).name, u"Real estate"_s);
        QVERIFY(properties.recordCount >= 3);
        QVERIFY(properties.titleFieldId);
        for (const CustomForm &listed : forms())
            QVERIFY2(listed.fields.isEmpty() && listed.fieldCount > 0, qPrintable(listed.name));
    }

    void theMenuFollowsTheForms()
    {
        const QStringList before = menuNames();
        QVERIFY(before.contains(u"Warranty repairs"_s));
        Json body = Json::object({{"name", "Cars"}, {"icon", "fa-car"}, {"show_in_menu", true},
                                  {"settings", Json::object({{"menu_parent", "finance"}})}});
        const DemoReply created = demo->api(u"POST"_s, u"/custom-forms"_s, body);
        QCOMPARE(created.status, 200);
        const qint64 id = asInt(member(created.body["data"], "id"));
        QVERIFY(menuNames().contains(u"Cars"_s));
        const DemoReply hidden = demo->api(u"PUT"_s, u"/custom-forms/%1"_s.arg(id), Json::object({{"is_active", false}}));
        QCOMPARE(asString(member(hidden.body["data"], "name")), u"Cars"_s);   // the whole form comes back
        QVERIFY(!menuNames().contains(u"Cars"_s));
        QCOMPARE(demo->api(u"DELETE"_s, u"/custom-forms/%1"_s.arg(id)).status, 200);
        QCOMPARE(menuNames(), before);
        QCOMPARE(demo->api(u"POST"_s, u"/custom-forms"_s, Json::object({{"name", " "}})).status, 422);
    }

    void fieldsTheirOrderAndTexts()
    {
        const qint64 id = idOf(u"builders"_s);
        const Json added = demo->api(u"POST"_s, u"/custom-forms/%1/fields"_s.arg(id),
                                     Json::object({{"label", "Licence No"}, {"field_type", "text"}})).body["data"];
        QCOMPARE(asString(member(added, "field_key")), u"licence_no"_s);
        CustomForm builders = form(id);
        Json items = Json::array();
        for (qsizetype i = builders.fields.size() - 1, place = 1; i >= 0; --i, ++place)
            items.push_back(Json::object({{"id", builders.fields.at(i).id}, {"sort_order", place}}));
        QCOMPARE(demo->api(u"POST"_s, u"/custom-forms/%1/fields/reorder"_s.arg(id), Json::object({{"items", items}})).status, 200);
        builders = form(id);
        QCOMPARE(builders.fields.first().fieldKey, u"licence_no"_s);
        FormTranslations texts = FormTranslations::of(builders);
        texts.field(u"fr"_s, u"licence_no"_s).label = u"Licence"_s;
        QCOMPARE(demo->api(u"PUT"_s, u"/custom-forms/%1/i18n"_s.arg(id), texts.body()).status, 200);
        QCOMPARE(FormTranslations::of(form(id)).field(u"fr"_s, u"licence_no"_s).label, u"Licence"_s);
    }

    void cannedAiAnswers()
    {
        const qint64 visits = idOf(u"showroom_visits"_s);
        QVERIFY(FormTranslations::of(form(visits)).language(u"en"_s).name.isEmpty());
        QCOMPARE(demo->api(u"POST"_s, u"/custom-forms/%1/ai-translate"_s.arg(visits), Json::object()).status, 200);
        QCOMPARE(FormTranslations::of(form(visits)).language(u"en"_s).name, u"Showroom visits"_s);

        const auto build = [this](Json body) { return AiBuildSummary::of(demo->api(u"POST"_s, u"/custom-forms/ai-builder"_s, body).body["data"]); };
        const AiBuildSummary one = build(Json::object({{"prompt", "Service requests"}}));
        QCOMPARE(one.created, 1);
        QVERIFY(one.onlyCreated);
        const AiBuildSummary linked = build(Json::object({{"prompt", "Suppliers and deliveries linked"}}));
        QCOMPARE(linked.created, 2);
        QVERIFY(!linked.onlyCreated);
        const AiBuildSummary changed = build(Json::object({{"prompt", "Add notes"}, {"form_id", visits}}));
        QCOMPARE(changed.created, 0);
        QCOMPARE(changed.added, 1);
    }
};

KELO_TEST_MAIN(TestCustomFormsDemo)
#include "test_custom_forms_demo.moc"
