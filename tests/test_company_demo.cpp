// The demo server's company administration, for trying the profile and
// settings pages by hand: a profile with every field and its logo, PUTs that
// merge into what is kept, the settings map that needs its right to change,
// AI keys kept by their last four characters only, and the forms a
// customer's card can show as tabs.
#include "demo_fixture.h"
#include "json_fixtures.h"
#include "test_main.h"

#include "models/company_profile.h"
#include "models/country_choices.h"
#include "models/logo_stamp.h"
#include "models/task_settings.h"
#include "models/readers.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace models;
using test::quoted;

// Runs the demo server's company routes and checks both the replies and what later reads give
// back. Qt Test calls init() before each test function and data row, so each starts with a new
// DemoFixture. Requests go three ways: demo->api() for short API paths, demo->call() for paths
// used as they stand, such as pictures, and as() for a call under another user's token. A typical
// test sends a PUT, checks its status and then reads the route again through data(), since a
// status alone does not show what was kept.
class TestCompanyDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Gives the "data" part of the reply and drops the status. A test that needs the status calls
    // demo->api() itself.
    Json data(const QString &path) { return demo->api(u"GET"_s, path).body["data"]; }

    // A call as a seeded user other than the owner.
    DemoReply as(qint64 userId, const QString &method, const QString &path, Json body)
    {
        // The request is put together by hand so that it can carry another user's token. For the
        // same reason the "/api/v1" prefix is added here, and callers pass the short path, as they
        // do with demo->api().
        DemoRequest request;
        request.method = method;
        request.path = u"/api/v1"_s + path;
        request.body = std::move(body);
        // The token is issued for this one call, and the server judges the caller's rights by it.
        request.token = demo->data().issueTokens(userId).first;
        return demo->server().answer(request);
    }

private Q_SLOTS:
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void theProfileHasEveryFieldAndItsLogo()
    {
        const CompanyProfile profile = CompanyProfile::fromJson(data(u"/company/profile"_s));
        for (const QString &text : {profile.companyName, profile.website, profile.industry, profile.logoUrl,
                                    profile.aiKnowledgeBase})
            QVERIFY(!text.isEmpty());
        // These four are optional values: the check is that they were in the reply, not that they
        // hold text.
        QVERIFY(profile.subscriptionPlan && profile.subscriptionStatus && profile.companySlug && profile.createdAt);
        // The logo address is requested just as the profile gives it. Decoding the bytes shows
        // that a picture came back; an error body would give a null image.
        QVERIFY(!QImage::fromData(demo->call(u"GET"_s, profile.logoUrl).bytes).isNull());
        const CompanyAbout about = CompanyAbout::fromJson(data(u"/company/about"_s));
        QVERIFY(!about.aboutText.isEmpty() && !about.foundingYear.isEmpty() && !about.valuesText.isEmpty());
        const KbLimits limits = KbLimits::read(demo->api(u"GET"_s, u"/company/profile/limits"_s).body, KbLimits());
        // The limit has to be below the built-in default. KbLimits::read falls back to that
        // default when a reply has no usable limit, so an equal value could not show that the
        // server sent one.
        QVERIFY(limits.maxBytes < KbLimits().maxBytes);
        // The limit is in bytes, so the seeded text is measured as UTF-8 and not by its length in
        // characters.
        QVERIFY(qint64(profile.aiKnowledgeBase.toUtf8().size()) < limits.maxBytes);
    }

    void profileAndStoryPutsMerge()
    {
        QCOMPARE(demo->api(u"PUT"_s, u"/company/profile"_s, quoted("{'company_name': 'Ararat Home'}")).status, 200);
        const Json profile = data(u"/company/profile"_s);
        QCOMPARE(textAt(profile, "company_name"), u"Ararat Home"_s);
        // The PUT named only company_name, so the seeded website must still be there.
        QCOMPARE(textAt(profile, "website"), u"https://ararat-home.am"_s);
        // The bootstrap data carries the company's name too and has to follow the PUT, or the
        // shell would go on showing the old one.
        QCOMPARE(textAt(demo->data().bootstrapFor(demo->data().users.first())["company"], "company_name"), u"Ararat Home"_s);
        // A name of two blanks counts as missing and is refused with 422.
        QCOMPARE(demo->api(u"PUT"_s, u"/company/profile"_s, quoted("{'company_name': '  '}")).status, 422);
        // A null in the body is a value to store, unlike a key that is left out: founding_year is
        // cleared while about_text, not named here, stays.
        QCOMPARE(demo->api(u"PUT"_s, u"/company/about"_s, quoted("{'founding_year': null}")).status, 200);
        const Json about = data(u"/company/about"_s);
        QVERIFY(member(about, "founding_year").is_null());
        QVERIFY(!textAt(about, "about_text").isEmpty());
    }

    void settingsPutsMergeAndNeedTheirRight()
    {
        const Json seeded = data(u"/company/settings"_s);
        QCOMPARE(textAt(member(seeded, "nav_icons"), "products"), u"fa-couch"_s);
        QVERIFY(seeded.contains("invoice_prefix") && seeded.contains("product_hidden_fields"));
        QCOMPARE(demo->api(u"PUT"_s, u"/company/settings"_s, quoted("{'frequency_cap_days': 14}")).status, 200);
        const Json merged = data(u"/company/settings"_s);
        QCOMPARE(asInt(member(merged, "frequency_cap_days")), 14);
        // The prefix was not in the PUT, so it shows that the map was merged and not replaced.
        QCOMPARE(textAt(merged, "invoice_prefix"), u"AHG-"_s);
        // The support user may look but not change.
        QCOMPARE(as(3, u"PUT"_s, u"/company/settings"_s, quoted("{'frequency_cap_days': 1}")).status, 403);
        // Read again as the owner: 14 instead of 1 shows that the refused PUT changed nothing.
        QCOMPARE(asInt(member(data(u"/company/settings"_s), "frequency_cap_days")), 14);
    }

    void aiKeysAreKeptByTheirLastFour()
    {
        const Json seeded = data(u"/company/ai-keys"_s);
        // The counts below start here: 2 seeded keys, 3 once gemini is added, and 2 again after
        // openai is deleted.
        QCOMPARE(int(seeded.size()), 2);
        const QByteArray secret = "AIzaSecretDemo0042";
        QCOMPARE(demo->api(u"PUT"_s, u"/company/ai-keys"_s,
                           Json::object({{"provider", "gemini"}, {"api_key", secret.constData()}, {"model", nullptr}}))
                     .status,
                 200);
        const Json keys = data(u"/company/ai-keys"_s);
        QCOMPARE(int(keys.size()), 3);
        // The whole reply is searched as text, so the full key may not turn up under any name in
        // it. The next check wants its last four characters, 0042.
        QVERIFY(!json::dump(keys).contains(secret));
        QVERIFY(json::dump(keys).contains("0042"));
        QCOMPARE(demo->api(u"PATCH"_s, u"/company/ai-keys/gemini"_s, quoted("{'is_active': false}")).status, 200);
        QCOMPARE(demo->api(u"DELETE"_s, u"/company/ai-keys/openai"_s).status, 200);
        QCOMPARE(int(data(u"/company/ai-keys"_s).size()), 2);
        // Here even reading is refused to user 3, who gets the same 403 when changing the
        // settings.
        QCOMPARE(as(3, u"GET"_s, u"/company/ai-keys"_s, nullptr).status, 403);
    }

    void attachableFormsAreFormsOfTheCompany()
    {
        const Json attachable = data(u"/custom-forms/attachable"_s);
        // At least two forms, so the loop below has something to check.
        QVERIFY(attachable.size() >= 2);
        for (const Json &form : attachable) {
            // The id from the attachable list must open as a custom form, which ties the two
            // routes to the same forms.
            QCOMPARE(demo->api(u"GET"_s, u"/custom-forms/"_s + QString::number(asInt(member(form, "id")))).status, 200);
            QVERIFY(!textAt(form, "name").isEmpty());
        }
    }

    // Every setting card finds its keys, the help desk its form and users, the approval its users.
    void theSettingCardsHaveTheirData()
    {
        const Json settings = data(u"/company/settings"_s);
        const logo_stamp::Settings stamps = logo_stamp::Settings::fromMap(settings);
        QVERIFY(stamps.enabled && !stamps.extras.isEmpty());
        QVERIFY(country_choices::allowedCountries(settings).size() > 1);
        // The default currency has to be one of the allowed ones.
        QVERIFY(country_choices::allowedCurrencies(settings).contains(country_choices::defaultCurrency(settings)));
        const helpdesk::Settings desk = helpdesk::Settings::fromMap(settings);
        const QList<helpdesk::Form> forms = helpdesk::activeForms(demo->api(u"GET"_s, u"/custom-forms"_s).body);
        // The form the help desk names must be among the active ones, since an id that matches no
        // active form would leave the desk without its form.
        QVERIFY(std::any_of(forms.cbegin(), forms.cend(), [&desk](const helpdesk::Form &f) { return f.id == desk.formId; }));
        const QList<task_settings::Person> assignees = helpdesk::assignees(demo->api(u"GET"_s, u"/calls/assignees"_s).body);
        // The call assignees are as many as the demo's users.
        QCOMPARE(assignees.size(), demo->data().users.size());
        QVERIFY(!assignees.constFirst().name.isEmpty() && !desk.autoAssignees().isEmpty());
        const QList<task_settings::Person> approvers = task_approval::approvers(demo->api(u"GET"_s, u"/tasks/meta"_s).body);
        // A name that begins with # is taken as an approver who was not found, so the ids of the
        // default chain must resolve to names from /tasks/meta.
        for (const qint64 id : task_approval::chainOf(member(settings, "tasks_default_approvers")))
            QVERIFY(!task_approval::nameOf(approvers, id).startsWith(u'#'));
    }

    void flagsOfTheListedCodesOnly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::newRow("a phone country") << u"AM"_s << 200;
        QTest::newRow("the euro's flag") << u"EU"_s << 200;
        QTest::newRow("a code no card lists") << u"ZZ"_s << 404;
    }
    void flagsOfTheListedCodesOnly()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        // Flags are pictures outside the API, so the path goes through call() without the API
        // prefix.
        const DemoReply flag = demo->call(u"GET"_s, u"/images/flags/"_s + code + u".svg"_s);
        QCOMPARE(flag.status, status);
        if (status == 200)
            QVERIFY(!QImage::fromData(flag.bytes, "SVG").isNull());
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output is included at the end, where the
// class is already known.
KELO_TEST_MAIN(TestCompanyDemo)
#include "test_company_demo.moc"
