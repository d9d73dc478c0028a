// The demo server's custom forms, for trying the designer by hand: the seeded
// forms (one with nearly every field type, its map on a GPS field, a relation
// to another form, translations and records), the menu that follows the
// forms, field changes and their order, the canned AI answers, and the
// records' query, map, relation options, delete with references and uploads.
#include "demo_fixture.h"
#include "test_main.h"

#include "areas/custom_forms/custom_form_inputs.h"
#include "areas/custom_forms/custom_form_records.h"
#include "models/custom_form.h"
#include "models/readers.h"

#include <QImage>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace models;

// Sends requests to the demo server through its fixture, with no screen involved, and reads the
// answers with the model and area readers. init() gives each test and each data row its own
// fixture. Forms are found by key through idOf(), so seeded form ids are not written down, while
// the record ids 1 and 2 of the builders form are. Tests that change something read the form, menu
// or record again afterwards, so they check what the server kept and not just what it replied.
class TestCustomFormsDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Asks the server on each call and caches nothing, so a call made after a change sees that
    // change.
    QList<CustomForm> forms()
    {
        return parseObjects(optionalList(demo->api(u"GET"_s, u"/custom-forms"_s).body, "data"), &CustomForm::fromJson,
                            NonObjects::Fail);
    }

    CustomForm form(qint64 id) { return CustomForm::fromJson(demo->api(u"GET"_s, u"/custom-forms/%1"_s.arg(id)).body["data"]); }

    // Fetches the whole list and returns the first match. An unknown key gives 0, and the request
    // built from it then goes to form 0, so a misspelt key shows up as a failure further on.
    qint64 idOf(const QString &key)
    {
        for (const CustomForm &f : forms()) {
            if (f.formKey == key)
                return f.id;
        }
        return 0;
    }

    // Keeps the order of the reply, which lets theMenuFollowsTheForms() compare two whole menus,
    // order included.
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
        // The set drops repeats, so two text fields count once, and the sizes differ as soon as
        // one type has no field in the seeded form.
        QCOMPARE(types.size(), custom_forms::fieldTypes().size());   // every type once at least
        QVERIFY(properties.mapEnabled());
        const QList<CustomFormField> gps = custom_forms::gpsFields(properties);
        // QCOMPARE leaves the test when it fails, so first() on the next line is not reached with
        // an empty list.
        QCOMPARE(gps.size(), 1);
        QCOMPARE(properties.mapFieldId(), std::optional<qint64>(gps.first().id));
        // The map is keyed by the id of the form a relation points at, not by the id of the
        // relation field.
        QCOMPARE(properties.relationForms.value(idOf(u"builders"_s)), u"Շինարարներ"_s);
        QCOMPARE(FormTranslations::of(properties).language(u"en"_s).name, u"Real estate"_s);
        QVERIFY(properties.recordCount >= 3);
        QVERIFY(properties.titleFieldId);
        // The list carries only a field count for each form. The fields themselves come with
        // form(id), which is why the checks above read the form on its own.
        for (const CustomForm &listed : forms())
            QVERIFY2(listed.fields.isEmpty() && listed.fieldCount > 0, qPrintable(listed.name));
    }

    void theRecordsAnswerTheirQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shown");
        QTest::newRow("first page") << u"page=1&limit=25"_s << 39 << 25;
        // With 39 records and 25 to a page, the second page holds the remaining 39 - 25 = 14,
        // while the total stays 39.
        QTest::newRow("last page") << u"page=2&limit=25"_s << 39 << 14;
        QTest::newRow("search") << u"page=1&limit=25&search=%D4%B1%D5%A2%D5%B8%D5%BE%D5%B5%D5%A1%D5%B6"_s << 3 << 3;
        // The limit of 50 is above the 39 seeded records, so a filtered result fits on one page
        // and its total equals the number shown.
        QTest::newRow("a choice") << u"page=1&limit=50&filters=%7B%22kind%22%3A%22%D4%B3%D6%80%D5%A1%D5%BD%D5%A5%D5%B6%D5%B5%D5%A1%D5%AF%22%7D"_s
                                  << 13 << 13;
        QTest::newRow("a lower bound") << u"page=1&limit=50&filters=%7B%22rooms%22%3A%7B%22min%22%3A%226%22%2C%22max%22%3A%22%22%7D%7D"_s
                                       << 7 << 7;
    }

    void theRecordsAnswerTheirQueries()
    {
        QFETCH(QString, query);
        QFETCH(int, total);
        QFETCH(int, shown);
        const qint64 id = idOf(u"properties"_s);
        // The query is appended as it stands, so the data rows must already be percent-encoded.
        const DemoReply reply = demo->api(u"GET"_s, u"/custom-forms/%1/records?"_s.arg(id) + query);
        QCOMPARE(reply.status, 200);
        const CustomFormRecordsPage page = CustomFormRecordsPage::fromJson(reply.body["data"]);
        QCOMPARE(page.total, total);
        QCOMPARE(page.records.size(), shown);
        QVERIFY(page.mapEnabled());
        // The map request takes the same search, filters and paging as the list. The first page
        // therefore gives 25 points, not 39, and each record shown must have a point.
        const DemoReply map = demo->api(u"GET"_s, u"/custom-forms/%1/records?forMap=1&"_s.arg(id) + query);
        QCOMPARE(custom_form_records::mapPointsOf(map.body).size(), shown);
        QVERIFY(!page.relationLabels.isEmpty());
    }

    void aReferencedRecordNeedsForce()
    {
        const qint64 builders = idOf(u"builders"_s);
        QCOMPARE(custom_form_records::relationOptionsOf(demo->api(u"GET"_s, u"/custom-forms/%1/records?forRelation=1"_s.arg(builders)).body)
                     .size(),
                 3);
        const DemoReply refused = demo->api(u"DELETE"_s, u"/custom-forms/%1/records/1"_s.arg(builders));
        // The seeded properties point at this builder, so a plain delete is refused and the reply
        // names the form that holds the references.
        QCOMPARE(refused.status, 409);
        QCOMPARE(asString(member(refused.body, "code")), u"RECORD_REFERENCED"_s);
        // Only the form's name and the opening bracket are compared, which leaves the rest of the
        // text free to change with the seed.
        QVERIFY(custom_form_records::referencedBy(refused.body).startsWith(u"Անշարժ գույք ("_s));
        QCOMPARE(demo->api(u"DELETE"_s, u"/custom-forms/%1/records/1?force=1"_s.arg(builders)).status, 200);
        // Forcing the delete of record 1 does not lift the protection of the others: record 2 is
        // still referenced and still refused.
        QCOMPARE(demo->api(u"DELETE"_s, u"/custom-forms/%1/records/2"_s.arg(builders)).status, 409);
        QVERIFY(demo->api(u"GET"_s, u"/custom-forms/%1/records/1"_s.arg(builders)).status == 404);
    }

    void uploadsAreServedBack()
    {
        // The request is built by hand because it carries a file. It therefore needs the full path
        // with its /api/v1 prefix and the token set here.
        DemoRequest request;
        request.method = u"POST"_s;
        request.path = u"/api/v1/custom-forms/upload"_s;
        request.token = demo->token();
        request.files.append(DemoFile{u"file"_s, u"plan 1.png"_s, "image/png", "png-bytes"});
        const DemoReply stored = demo->server().answer(request);
        QCOMPARE(stored.status, 200);
        const QString url = asString(member(stored.body["data"], "url"));
        QCOMPARE(asString(member(stored.body["data"], "name")), u"plan 1.png"_s);
        // The address is used just as the upload returned it, so this also checks that the stored
        // address can be fetched.
        const DemoReply served = demo->call(u"GET"_s, url);
        QCOMPARE(served.bytes, QByteArray("png-bytes"));
        // The seeded pictures and the painted map are served too.
        const DemoReply photo = demo->call(u"GET"_s, u"/uploads/custom-forms/seed-5-0.png"_s);
        QCOMPARE(photo.contentType, QByteArray("image/png"));
        const DemoReply map = demo->call(u"GET"_s, u"/staticmap.php?center=40.18,44.51&zoom=13&size=640x260&maptype=mapnik"
                                                   "&markers=40.18,44.51,red-pushpin"_s);
        // Bytes that are no image give a null QImage of size 0 x 0, so this one comparison covers
        // both the decoding and the size asked for in the query.
        QVERIFY(QImage::fromData(map.bytes).size() == QSize(640, 260));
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
        // Only is_active is sent. The name that comes back shows that an update leaves the keys it
        // does not mention alone.
        const DemoReply hidden = demo->api(u"PUT"_s, u"/custom-forms/%1"_s.arg(id), Json::object({{"is_active", false}}));
        QCOMPARE(asString(member(hidden.body["data"], "name")), u"Cars"_s);   // the whole form comes back
        QVERIFY(!menuNames().contains(u"Cars"_s));
        QCOMPARE(demo->api(u"DELETE"_s, u"/custom-forms/%1"_s.arg(id)).status, 200);
        // Deleting the form must bring back the very same menu, with no leftover entry and no
        // changed order.
        QCOMPARE(menuNames(), before);
        // A name made of a space alone counts as missing.
        QCOMPARE(demo->api(u"POST"_s, u"/custom-forms"_s, Json::object({{"name", " "}})).status, 422);
    }

    void fieldsTheirOrderAndTexts()
    {
        const qint64 id = idOf(u"builders"_s);
        const Json added = demo->api(u"POST"_s, u"/custom-forms/%1/fields"_s.arg(id),
                                     Json::object({{"label", "Licence No"}, {"field_type", "text"}})).body["data"];
        // The server makes the key from the label: "Licence No" becomes licence_no.
        QCOMPARE(asString(member(added, "field_key")), u"licence_no"_s);
        CustomForm builders = form(id);
        Json items = Json::array();
        // Walks the fields from last to first while the places count up from 1. With four fields,
        // index 3 gets place 1 and index 0 gets place 4, so the field just added moves to the
        // front.
        for (qsizetype i = builders.fields.size() - 1, place = 1; i >= 0; --i, ++place)
            items.push_back(Json::object({{"id", builders.fields.at(i).id}, {"sort_order", place}}));
        QCOMPARE(demo->api(u"POST"_s, u"/custom-forms/%1/fields/reorder"_s.arg(id), Json::object({{"items", items}})).status, 200);
        builders = form(id);
        QCOMPARE(builders.fields.first().fieldKey, u"licence_no"_s);
        // Starts from the texts of the form as just read, because the whole set is sent back, not
        // only the changed label.
        FormTranslations texts = FormTranslations::of(builders);
        texts.field(u"fr"_s, u"licence_no"_s).label = u"Licence"_s;
        QCOMPARE(demo->api(u"PUT"_s, u"/custom-forms/%1/i18n"_s.arg(id), texts.body()).status, 200);
        QCOMPARE(FormTranslations::of(form(id)).field(u"fr"_s, u"licence_no"_s).label, u"Licence"_s);
    }

    void cannedAiAnswers()
    {
        const qint64 visits = idOf(u"showroom_visits"_s);
        // The name must be empty first, or the check after the AI call would prove nothing.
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
        // A form_id makes the builder change that form: a field is added and no form is created.
        // The two calls above leave it out and get new forms, one or two depending on the prompt.
        const AiBuildSummary changed = build(Json::object({{"prompt", "Add notes"}, {"form_id", visits}}));
        QCOMPARE(changed.created, 0);
        QCOMPARE(changed.added, 1);
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output has to be included below it
// for the test to link.
KELO_TEST_MAIN(TestCustomFormsDemo)
#include "test_custom_forms_demo.moc"
