// The demo server's interface texts, AI translation terms and change
// history, for trying their pages by hand: overrides in two languages that a
// save and the resets change (and the runtime map follows), terms of every
// group with their status and a run that fills what is missing, and batches
// of every outcome with counters and items. The company's own words (field
// labels, statuses, its messages) come in the language the client asks in.
#include "demo_fixture.h"
#include "json_fixtures.h"
#include "test_main.h"

#include "models/autotranslate.h"
#include "models/change_history.h"
#include "models/readers.h"
#include "models/text_overrides.h"

#include <QSet>

using namespace Qt::StringLiterals;
using test::quoted;

// Requests go through DemoFixture::api, which hands back a status and a body, and the bodies are
// parsed with the models' own readers. A demo reply that drifts from the shape those readers
// expect therefore fails here too. The demo holds state between requests, so the order of the
// steps within a test matters.
class TestCompanyTextsDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Asks the demo anew on each call, so two calls around a change show the state before and
    // after it. The language is joined into the query as it stands, so pass a plain code such as
    // "en".
    text_overrides::OverridesReply overridesOf(const char *lang)
    {
        return text_overrides::OverridesReply::read(demo->api(u"GET"_s, u"/company/translations?scope=app&lang="_s + QLatin1String(lang)).body);
    }

private Q_SLOTS:
    // QtTest runs this before each test function and each data row, so saves, resets and the
    // language set by one row do not reach the next.
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void overridesInTwoLanguagesThatSavesAndResetsChange()
    {
        const text_overrides::OverridesReply english = overridesOf("en");
        QCOMPARE(english.lang, u"en"_s);
        QVERIFY(english.overrides.size() >= 5);
        // The reply for English also carries the counts by language, which is how the Armenian
        // overrides are seen without asking for them.
        QVERIFY(english.counts.value(u"hy"_s) >= 2);
        // One key gets a text and the other an empty one. Both count as saved, hence 2, but the
        // empty text removes the override, so nav.team must be gone from the next reply.
        const Json saved = demo->api(u"PUT"_s, u"/company/translations"_s,
                                     quoted("{'scope': 'app', 'lang': 'en', 'values': {'nav.tasks': 'Jobs', 'nav.team': ''}}")).body;
        QCOMPARE(text_overrides::savedCount(saved), 2);
        QCOMPARE(overridesOf("en").overrides.value(u"nav.tasks"_s), u"Jobs"_s);
        QVERIFY(!overridesOf("en").overrides.contains(u"nav.team"_s));
        // The runtime map is another route with its own shape, the overrides nested by language
        // and then by key. It must show the saved text without any further step.
        const Json runtime = demo->api(u"GET"_s, u"/company/translations/runtime"_s).body;
        QCOMPARE(models::textAt(runtime["data"]["overrides"]["en"], "nav.tasks"), u"Jobs"_s);
        QCOMPARE(demo->api(u"DELETE"_s, u"/company/translations?scope=app&lang=en&key=nav.tasks"_s).status, 200);
        QVERIFY(!overridesOf("en").overrides.contains(u"nav.tasks"_s));
        // With all=1 and no key the reset covers one language. English had at least 5 overrides
        // and lost at most nav.team and nav.tasks, so at least 3 are left for the last check.
        QCOMPARE(demo->api(u"DELETE"_s, u"/company/translations?scope=app&lang=hy&all=1"_s).status, 200);
        QVERIFY(overridesOf("hy").overrides.isEmpty());
        QVERIFY(!overridesOf("en").overrides.isEmpty());
    }

    void termsOfEveryGroupAndARunThatFillsTheGaps()
    {
        // Read before the run and kept, because the edit further down is built from this list.
        const autotranslate::TermsList list = autotranslate::TermsList::fromReply(
            demo->api(u"GET"_s, u"/company/settings/autotranslate-terms/list"_s).body);
        QCOMPARE(list.langs, (QStringList{u"hy"_s, u"en"_s}));
        QVERIFY(list.terms.size() >= 15);
        // Compared as a set, so a group without a term fails as well as a group name that is not
        // expected, whatever the order of the terms.
        QSet<QString> groups;
        for (const autotranslate::Term &term : list.terms)
            groups.insert(term.group);
        QCOMPARE(groups, (QSet<QString>{u"category"_s, u"label"_s, u"placeholder"_s, u"option"_s}));
        const autotranslate::TermsStatus before = autotranslate::TermsStatus::fromJson(
            demo->api(u"GET"_s, u"/company/settings/autotranslate-terms"_s).body["data"]);
        // The demo has to start with a gap. With everything filled, the run below would answer
        // upToDate and not translated.
        QVERIFY(!before.allDone());
        const autotranslate::RunOutcome run = autotranslate::RunOutcome::fromReply(
            demo->api(u"POST"_s, u"/company/settings/autotranslate-terms"_s, Json::object()).body);
        QCOMPARE(run.kind, autotranslate::RunOutcome::Kind::translated);
        QVERIFY(run.terms > 0 && run.credits);
        QVERIFY(autotranslate::TermsStatus::fromJson(demo->api(u"GET"_s, u"/company/settings/autotranslate-terms"_s).body["data"]).allDone());
        // The first run left no gap, so the same request now has nothing to do and must say so
        // with a kind of its own.
        QCOMPARE(autotranslate::RunOutcome::fromReply(demo->api(u"POST"_s, u"/company/settings/autotranslate-terms"_s, Json::object()).body).kind,
                 autotranslate::RunOutcome::Kind::upToDate);
        // An edit from the editor is what the list gives next.
        QCOMPARE(demo->api(u"PUT"_s, u"/company/settings/autotranslate-terms"_s,
                           autotranslate::saveBody(list, {{{0, u"en"_s}, u"Kitchen goods"_s}})).status, 200);
        // The edit was keyed by position 0 and language "en", so the fresh list is checked at its
        // first term.
        const autotranslate::TermsList after = autotranslate::TermsList::fromReply(
            demo->api(u"GET"_s, u"/company/settings/autotranslate-terms/list"_s).body);
        QCOMPARE(after.terms.first().loaded(u"en"_s), u"Kitchen goods"_s);
    }

    // Armenian for a client asking in Armenian (or not saying), English for any
    // other; a label written anew stands in every language.
    void theCompanysWordsFollowTheAskedLanguage_data()
    {
        // The rows fall into two groups: no language and "hy" expect the Armenian texts, "en" and
        // "ru" the English ones. Russian stands for a language that the company's words are not
        // written in.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("fieldLabel");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("orderStatus");
        QTest::addColumn<QString>("imported");
        QTest::newRow("not said") << QString() << u"Նախընտրած լեզու"_s << u"Ընտրեք լեզուն"_s << u"Նոր"_s
                                  << u"Ներմուծվեց 1 կոնտակտ"_s;
        QTest::newRow("Armenian") << u"hy"_s << u"Նախընտրած լեզու"_s << u"Ընտրեք լեզուն"_s << u"Նոր"_s
                                  << u"Ներմուծվեց 1 կոնտակտ"_s;
        QTest::newRow("English") << u"en"_s << u"Preferred language"_s << u"Choose the language"_s << u"New"_s
                                 << u"1 contacts imported"_s;
        QTest::newRow("Russian") << u"ru"_s << u"Preferred language"_s << u"Choose the language"_s << u"New"_s
                                 << u"1 contacts imported"_s;
    }

    void theCompanysWordsFollowTheAskedLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, fieldLabel);
        QFETCH(QString, placeholder);
        QFETCH(QString, orderStatus);
        QFETCH(QString, imported);
        demo->setLanguage(lang);
        // Finds the field by its name, not its place, and fetches the list on each call, so the
        // call after the edit sees the stored label. If the field is not there the result is a
        // JSON null, which the is_object check turns into a failure.
        const auto language = [this]() -> Json {
            const Json fields = demo->api(u"GET"_s, u"/custom-fields?entity_type=customer"_s).body["data"];
            for (const Json &f : fields) {
                if (models::asString(f["field_name"]) == u"preferred_language")
                    return f;
            }
            return nullptr;
        };
        const Json field = language();
        QVERIFY(field.is_object());
        QCOMPARE(models::asString(field["field_label"]), fieldLabel);
        QCOMPARE(models::asString(field["placeholder"]), placeholder);
        QVERIFY(!field.contains("_en"));
        // The route with /all is checked apart from the plain one, since both give labels and each
        // must follow the language.
        const Json all = demo->api(u"GET"_s, u"/custom-fields/all?entity_type=customer"_s).body["data"];
        QVERIFY(!all.empty());
        QCOMPARE(models::asString(all.front()["field_label"]), lang == u"en" || lang == u"ru" ? u"Date of birth"_s
                                                                                            : u"Ծննդյան ամսաթիվ"_s);
        const Json statuses = demo->api(u"GET"_s, u"/customer-interactions/statuses?entity_type=order"_s).body["data"];
        QCOMPARE(models::asString(statuses.front()["status_name"]), orderStatus);
        // One contact is sent, which is where the 1 in the expected message comes from.
        const Json reply = demo->api(u"POST"_s, u"/contacts/bulk"_s,
                                     test::j(R"({"contacts": [{"contact_type": "lead", "first_name": "Nune", "last_name": "Abrahamyan", "email": "nune.a@mail.am"}]})"))
                               .body;
        QCOMPARE(models::asString(reply["message"]), imported);

        // The settings page writes a label: it is the one label from then on.
        Json edited = field;
        edited["field_label"] = "Լեզու / Language";
        // The whole field goes back with just its label changed, as read in the row's language.
        // Any status under 300 counts as success.
        QVERIFY(demo->api(u"PUT"_s, u"/custom-fields/"_s + QString::number(models::asInt(field["id"])), edited).status < 300);
        // Reads the label back in another language than it was written in: "en" goes to "hy", and
        // the other rows go to "en". A label stored for the writer's language alone would fail
        // here.
        demo->setLanguage(lang == u"en" ? u"hy"_s : u"en"_s);
        QCOMPARE(models::asString(language()["field_label"]), u"Լեզու / Language"_s);
    }

    void batchesOfEveryOutcomeWithCountersAndItems()
    {
        const Json page = demo->api(u"GET"_s, u"/change-batches?page=1&limit=25"_s).body;
        // The page of 25 has to hold all the demo's batches, because the total from the statistics
        // is compared with the number of rows below. A demo with more than 25 batches would need a
        // larger limit.
        const QList<change_history::ChangeBatch> rows = models::dataRows(page, &change_history::ChangeBatch::fromJson);
        QSet<QString> outcomes;
        for (const change_history::ChangeBatch &batch : rows)
            outcomes.insert(batch.status);
        QCOMPARE(outcomes, (QSet<QString>{u"completed"_s, u"partial"_s, u"failed"_s, u"pending"_s}));
        const change_history::BatchStats stats =
            change_history::BatchStats::fromJson(demo->api(u"GET"_s, u"/change-batches/stats"_s).body["data"]);
        QCOMPARE(stats.total, rows.size());
        // Pending batches count in the total but in none of the three outcomes, so the sum must
        // stay strictly below it.
        QVERIFY(stats.completed + stats.partial + stats.failed < stats.total);
        const Json failed = demo->api(u"GET"_s, u"/change-batches?page=1&limit=25&status=failed"_s).body;
        // Ties the status filter to the counter: the filtered page must hold as many rows as the
        // statistics call failed. The cast gives QCOMPARE the same type on both sides.
        QCOMPARE(qint64(models::dataRows(failed, &change_history::ChangeBatch::fromJson).size()), stats.failed);
        for (const change_history::ChangeBatch &batch : rows) {
            // The id is dereferenced without a check, so each batch in the list must have one. The
            // batch goes in beside the reply, and its totalItems must match the items that were
            // read.
            const change_history::BatchDetail detail = change_history::BatchDetail::fromReply(
                demo->api(u"GET"_s, u"/change-batches/"_s + QString::number(*batch.id) + u"/items"_s).body, batch);
            QCOMPARE(qint64(detail.items.size()), batch.totalItems);
            for (const change_history::BatchItem &item : detail.items)
                QVERIFY(item.params.is_object());
        }
    }
};

// The moc include has to come after the class, because a Q_OBJECT class declared in a .cpp file
// gets its meta-object code compiled into that same file.
KELO_TEST_MAIN(TestCompanyTextsDemo)
#include "test_company_texts_demo.moc"
