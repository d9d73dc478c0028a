// What the agent views read from agents, templates and runs: grid columns,
// colours, schedules, channels, titles and avatar letters, durations, the
// texts of two-language catalogue fields, the template search and grouping,
// the picker's columns, the delivery lines and notes of a run, and the plain
// text of an e-mail.
#include "json_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/agent.h"
#include "models/readers.h"
#include "screens/agents/agent_form.h"
#include "screens/agents/agent_helpers.h"
#include "screens/agents/agent_runs.h"
#include "screens/agents/recipient_row.h"
#include "screens/agents/template_picker.h"

using namespace Qt::Literals::StringLiterals;
using test::j;

namespace {

// Looks the text up at the moment of the call. The data functions call it while building their
// rows, so the expected texts come out in the language set at that time, which is English because
// of initTestCase() and cleanup().
QString key(const char *k) { return i18n::tr(k); }

// Fills one named placeholder of a dictionary text, for example n with 30 in the minutes row of
// schedText_data(). The parameter hides the function key() above, so that function can't be called
// by its plain name in here.
QString sched(const QString &key, const QString &name, const QString &value)
{
    return i18n::trv(key, {{name, value}});
}

// Each entry serves a case in templateSearch() or templateGroups(): CALLS in capitals inside a
// description, a key with a capital in the middle, a template without a category, and one whose
// category is in no catalogue list. The order matters too, since both tests compare their results
// in this order.
const Json kTemplates = j(R"([
  {"key": "daily_digest", "category": "digests", "name_en": "Daily digest", "name_hy": "Օրվա ամփոփում",
   "desc_en": "Orders and CALLS of yesterday", "desc_hy": ""},
  {"key": "debtWatch", "category": "finance", "name_en": "Debts", "desc_en": "Who owes"},
  {"key": "loose", "name_en": "No category", "desc_en": "Shown under other"},
  {"key": "stray", "category": "nowhere", "name_en": "Stray", "desc_en": "In no group"}])");

// Goes through the catalogue reader instead of building AgentTemplate by hand, so the tests also
// depend on how absent fields are read. Every call parses the JSON again and returns a fresh list.
QList<AgentTemplate> templates() { return AgentCatalog::fromJson(Json{{"templates", kTemplates}}).templates; }

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row and takes the
// columns by name with QFETCH. The names and types in addColumn and QFETCH therefore have to
// agree.
class TestAgentHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first data function, so the expected texts built there are already
    // English.
    void initTestCase() { L10n().setLanguage(u"en"_s); }
    // Runs after every row, also after a failed one. Without it the language set by
    // twoLanguageTexts() or sourceLabels() would leak into the rows and tests that follow.
    void cleanup() { L10n().setLanguage(u"en"_s); }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // 719 and 1000 lie on either side of the step from one column to two. 1440 and 2000 both
        // expect four, so the extra width adds no fifth column, and a narrow 300 still gets one.
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("719") << 719 << 1;
        QTest::newRow("300") << 300 << 1;
        QTest::newRow("1440") << 1440 << 4;
        QTest::newRow("2000") << 2000 << 4;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(agent_screens::gridColumns(width), columns);
    }

    void hexColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("rgba");
        // QColor::rgba() packs the value as AARRGGBB, so the leading FF in the expected numbers is
        // full opacity, not part of the text's six digits.
        QTest::newRow("with #") << u"#0EA5E9"_s << 0xFF0EA5E9u;
        QTest::newRow("without #") << u"0EA5E9"_s << 0xFF0EA5E9u;
        // The three-digit form is not expanded to white. Like the empty and the non-hexadecimal
        // text, it falls back to the default colour 6D5DF6.
        QTest::newRow("short form") << u"#FFF"_s << 0xFF6D5DF6u;
        QTest::newRow("empty") << QString() << 0xFF6D5DF6u;
        QTest::newRow("not hexadecimal") << u"#GG0000"_s << 0xFF6D5DF6u;
    }
    void hexColor()
    {
        QFETCH(QString, text);
        QFETCH(uint, rgba);
        QCOMPARE(agent_screens::hexColor(text).rgba(), rgba);
    }

    void schedText_data()
    {
        QTest::addColumn<Json>("agent");
        QTest::addColumn<QString>("text");
        // A missing interval counts as 30 minutes, and the hour given here must not show up in the
        // text, because an interval schedule has no time of day.
        QTest::newRow("minutes without interval") << j(R"({"schedule_frequency": "minutes", "schedule_hour": 7})")
                                                  << sched(u"ag.sched.everyXMin"_s, u"n"_s, u"30"_s);
        QTest::newRow("hourly: no time") << j(R"({"schedule_frequency": "hourly", "schedule_interval_hours": 2})")
                                         << sched(u"ag.sched.everyX"_s, u"n"_s, u"2"_s);
        // A missing hour reads as 9 and a missing minute as 0, which gives 09:00.
        QTest::newRow("daily without time") << j(R"({"schedule_frequency": "daily"})")
                                            << key("ag.sched.daily") + u" 09:00"_s;
        // The pieces of "1, 3,,5" are trimmed and the empty one is dropped, leaving days 1, 3 and
        // 5. Hour 8 and minute 5 are padded to 08:05.
        QTest::newRow("weekly, an empty piece")
            << j(R"({"schedule_frequency": "weekly", "schedule_days_of_week": "1, 3,,5", "schedule_hour": 8,
                     "schedule_minute": 5})")
            << key("ag.dow.1") + u", "_s + key("ag.dow.3") + u", "_s + key("ag.dow.5") + u" 08:05"_s;
        // With no days the dash stands in for the day list, but the time is still appended.
        QTest::newRow("weekly without days") << j(R"({"schedule_frequency": "weekly", "schedule_hour": 18})")
                                             << u"— 18:00"_s;
        QTest::newRow("monthly") << j(R"({"schedule_frequency": "monthly", "schedule_day_of_month": 15})")
                                 << sched(u"ag.sched.monthly"_s, u"d"_s, u"15"_s) + u" 09:00"_s;
        // Without a frequency the whole text is a dash, even though an hour is present.
        QTest::newRow("no frequency") << j(R"({"schedule_hour": 9})") << u"—"_s;
    }
    void schedText()
    {
        QFETCH(Json, agent);
        QFETCH(QString, text);
        QCOMPARE(agent_screens::schedText(Agent::fromJson(agent)), text);
    }

    // One agent per row feeds four helpers, so a row shows how channel, title, letter and next run
    // come out together for the same card.
    void cardFacts_data()
    {
        QTest::addColumn<Json>("agent");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("next");
        // An absent role title falls back to the name, and the letter is the title's first one in
        // upper case.
        QTest::newRow("sms, no role title")
            << j(R"({"channel": "sms", "name": "sales bot", "status": "active", "next_run_at": null})")
            << QStringList{key("ag.sms")} << u"sales bot"_s << u"S"_s << u"—"_s;
        // An empty role title differs from an absent one: it is kept as it is, the name "x" is not
        // used, and the letter becomes a question mark.
        QTest::newRow("email, empty role title") << j(R"({"channel": "email", "role_title": "", "name": "x"})")
                                                 << QStringList{key("ag.email")} << QString() << u"?"_s << u"—"_s;
        // With neither role title nor name the default role text is the title. An absent channel
        // counts as e-mail.
        QTest::newRow("no channel, nameless") << j(R"({"status": "draft"})") << QStringList{key("ag.email")}
                                              << key("ag.defaultRole") << key("ag.defaultRole").left(1).toUpper()
                                              << u"—"_s;
        // The emoji is one visible character made of several code points: a person, a skin tone, a
        // joiner and a briefcase. The letter has to keep the whole cluster; cutting at the first
        // QChar would leave half a surrogate pair.
        QTest::newRow("both, emoji title")
            << j(R"({"channel": "both", "role_title": "👩🏽‍💼 Analyst"})") << QStringList{key("ag.email"), key("ag.sms")}
            << u"👩🏽‍💼 Analyst"_s << u"👩🏽‍💼"_s << u"—"_s;
        // An empty channel gives both labels, unlike the absent channel above, which gives e-mail
        // alone. The paused agent has a date for its next run, yet a dash is expected.
        QTest::newRow("empty channel, paused")
            << j(R"({"channel": "", "role_title": "ömer", "status": "paused", "next_run_at": "2026-01-02T10:00:00Z"})")
            << QStringList{key("ag.email"), key("ag.sms")} << u"ömer"_s << u"Ö"_s << u"—"_s;
    }
    void cardFacts()
    {
        QFETCH(Json, agent);
        QFETCH(QStringList, channels);
        QFETCH(QString, title);
        QFETCH(QString, letter);
        QFETCH(QString, next);
        const Agent row = Agent::fromJson(agent);
        QCOMPARE(agent_screens::channelLabels(row), channels);
        QCOMPARE(agent_screens::cardTitle(row), title);
        // The letter is taken from the computed title, not from the raw role title, so the
        // fallbacks of cardTitle() are covered here too.
        QCOMPARE(agent_screens::avatarLetter(agent_screens::cardTitle(row)), letter);
        QCOMPARE(agent_screens::nextRunText(row), next);
    }

    void runChannelLabel_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("label");
        QTest::newRow("email") << u"email"_s << key("ag.email");
        QTest::newRow("sms") << u"sms"_s << key("ag.sms");
        QTest::newRow("both") << u"both"_s << key("ag.channelBoth");
        // A channel with no label of its own is made readable: the underscore becomes a blank and
        // the first letter a capital.
        QTest::newRow("unknown") << u"viber_business"_s << u"Viber business"_s;
        QTest::newRow("none") << QString() << QString();
    }
    void runChannelLabel()
    {
        QFETCH(QString, channel);
        QFETCH(QString, label);
        QCOMPARE(agent_screens::runChannelLabel(channel), label);
    }

    void activeAgentShowsItsNextRun()
    {
        const Agent agent = Agent::fromJson(j(R"({"status": "active", "next_run_at": "2026-01-02T10:00:00Z"})"));
        // The expected text is built with fmtDt(), so this checks which date is shown, not how it
        // is formatted. The next check is needed because a dash on both sides would pass this one.
        QCOMPARE(agent_screens::nextRunText(agent), agent_screens::fmtDt(models::asDate(Json("2026-01-02T10:00:00Z"))));
        QVERIFY(agent_screens::nextRunText(agent) != u"—"_s);
    }

    void durationText_data()
    {
        QTest::addColumn<Json>("ms");
        QTest::addColumn<QString>("text");
        // Milliseconds become seconds with one decimal: 1534 gives 1.5s, and 999 rounds up to
        // 1.0s. Values above a minute stay in seconds, while zero and a missing value give an
        // empty text.
        QTest::newRow("1534") << Json(1534) << u"1.5s"_s;
        QTest::newRow("999") << Json(999) << u"1.0s"_s;
        QTest::newRow("61234") << Json(61234) << u"61.2s"_s;
        QTest::newRow("0") << Json(0) << QString();
        QTest::newRow("missing") << Json() << QString();
    }
    void durationText()
    {
        QFETCH(Json, ms);
        QFETCH(QString, text);
        QCOMPARE(agent_screens::durationText(AgentRun::fromJson(Json{{"duration_ms", ms}}).durationMs), text);
    }

    void stripHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // A style block goes together with its content, whatever the case of its tag and across
        // line breaks. Removing just the tags would leave the CSS rules in the text.
        QTest::newRow("only a style block and tags")
            << u"<html><STYLE type=\"x\">p { color: red }\n td {}</style><body><p></p></body></html>"_s << QString();
        // The line break between the two blocks and the double blank after "Orders:" each fold to
        // a single blank.
        QTest::newRow("tags and blanks fold") << u"<h2>Hi</h2>\n<p>Orders:  <b>14</b></p>"_s << u"Hi Orders: 14"_s;
        QTest::newRow("entities stay") << u"<p>A &amp; B</p>"_s << u"A &amp; B"_s;
    }
    void stripHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(agent_screens::stripHtml(html), text);
    }

    void twoLanguageTexts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<Json>("object");
        QTest::addColumn<QString>("text");
        const Json both = j(R"({"name_hy": "Հայերեն", "name_en": "English"})");
        QTest::newRow("hy") << u"hy"_s << both << u"Հայերեն"_s;
        // Languages other than Armenian take the English text first. The other language is used
        // when the wanted one is missing, in both directions, as the last two rows show.
        QTest::newRow("ru takes English") << u"ru"_s << both << u"English"_s;
        QTest::newRow("hy without Armenian") << u"hy"_s << j(R"({"name_en": "English"})") << u"English"_s;
        QTest::newRow("fr without English") << u"fr"_s << j(R"({"name_hy": "Հայերեն"})") << u"Հայերեն"_s;
    }
    void twoLanguageTexts()
    {
        QFETCH(QString, lang);
        QFETCH(Json, object);
        QFETCH(QString, text);
        L10n().setLanguage(lang);
        QCOMPARE(agent_screens::tplText(AgentTemplate::fromJson(object), u"name"_s), text);
    }

    void sourceLabels_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("source");
        QTest::addColumn<QString>("label");
        const Json source = j(R"({"label_hy": "Այցեր", "label_en": "Visits"})");
        // The key has a dictionary text under ag.src, which goes before the catalogue's "Visits".
        QTest::newRow("dictionary wins") << u"en"_s << u"orders_summary"_s << source
                                         << i18n::tr(u"ag.src.orders_summary"_s);
        QTest::newRow("catalogue, English") << u"en"_s << u"showroom_visits"_s << source << u"Visits"_s;
        QTest::newRow("catalogue, Armenian") << u"hy"_s << u"showroom_visits"_s << source << u"Այցեր"_s;
        // Unlike tplText(), which falls back to Armenian for French, a source label without
        // English text falls back to the bare key.
        QTest::newRow("Spanish never takes Armenian")
            << u"es"_s << u"showroom_visits"_s << j(R"({"label_hy": "Այցեր"})") << u"showroom_visits"_s;
        QTest::newRow("no source: the key") << u"en"_s << u"showroom_visits"_s << Json() << u"showroom_visits"_s;
    }
    void sourceLabels()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(Json, source);
        QFETCH(QString, label);
        L10n().setLanguage(lang);
                // srcLabel() takes a pointer that may be null, so the optional holds the parsed
                // entry for the length of the call. A null Json stands for a source that the
                // catalogue does not list.
                const std::optional<AgentLabelled> entry =
            source.is_object() ? std::optional<AgentLabelled>(AgentLabelled::fromJson(source)) : std::nullopt;
        QCOMPARE(agent_screens::srcLabel(key, entry ? &*entry : nullptr), label);
    }

    void templateSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("keys");
        // A query of blanks counts as empty after trimming and matches every template.
        QTest::newRow("empty") << u"  "_s << QStringList{u"daily_digest"_s, u"debtWatch"_s, u"loose"_s, u"stray"_s};
        QTest::newRow("name in capitals") << u" DAILY "_s << QStringList{u"daily_digest"_s};
        QTest::newRow("description in small letters") << u"calls"_s << QStringList{u"daily_digest"_s};
        QTest::newRow("key as written") << u"_digest"_s << QStringList{u"daily_digest"_s};
        // debtWatch contains this very text, yet no match is expected: the query is turned to
        // small letters, while the key is compared as it is written.
        QTest::newRow("a key's capitals never match") << u"Watch"_s << QStringList();
        QTest::newRow("nothing") << u"zebra"_s << QStringList();
    }
    void templateSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, keys);
        QStringList found;
        for (const AgentTemplate &tmpl : templates())
            if (template_picker::matches(tmpl, query))
                found << tmpl.key;
        QCOMPARE(found, keys);
    }

    void templateGroups()
    {
        // The order here differs from that of the templates on purpose, so the expected groups
        // prove that the categories set the order. The category "empty" has no template, and
        // "other" takes in the template that has no category.
        const QList<AgentLabelled> categories = AgentCatalog::fromJson(Json{{"template_categories", j(R"([
          {"key": "finance", "icon": "fa-money-bill-wave"}, {"key": "empty"},
          {"key": "other", "label_en": "Other"}, {"key": "digests"}])")}}).categories;
        const QList<template_picker::Group> groups = template_picker::groups(templates(), categories);
        QStringList titles;
        QList<QStringList> keys;
        for (const auto &group : groups) {
            titles << group.title;
            QStringList inGroup;
            for (const AgentTemplate &tmpl : group.templates)
                inGroup << tmpl.key;
            keys << inGroup;
        }
        // Catalogue order; the empty category and the stray template are left out.
        QCOMPARE(titles, (QStringList{key("ag.cat.finance"), key("ag.cat.other"), key("ag.cat.digests")}));
        QCOMPARE(keys, (QList<QStringList>{{u"debtWatch"_s}, {u"loose"_s}, {u"daily_digest"_s}}));
        // The catalogue's icon name is translated to the one the app draws. A failed QCOMPARE
        // leaves the slot, so first() is not reached on an empty list.
        QCOMPARE(groups.first().icon, u"payments"_s);

        // Without categories: one untitled group of every match.
        const auto single = template_picker::groups(templates(), {});
        QCOMPARE(single.size(), 1);
        QVERIFY(single.first().title.isEmpty());
        // The stray template counts here: with no categories to sort by, nothing is left out, so
        // all four appear.
        QCOMPARE(single.first().templates.size(), 4);
        QVERIFY(template_picker::groups({}, categories).isEmpty());
    }

    void pickerColumns_data()
    {
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("width");
        // Columns are separated by gaps of 10, which are taken off before the width is divided.
        // For 470 that is (470 - 10) / 2 = 230, and for 1200 it is (1200 - 30) / 4 = 292.5. One
        // column takes the full inner width.
        QTest::newRow("200") << 200 << 9 << 1 << 200.0;
        QTest::newRow("470") << 470 << 9 << 2 << 230.0;
        QTest::newRow("1200") << 1200 << 9 << 4 << 292.5;
        // A group of fewer cards than would fit shares the row between them.
        QTest::newRow("1000, two cards") << 1000 << 2 << 2 << 495.0;
        QTest::newRow("1000, one card") << 1000 << 1 << 1 << 1000.0;
    }
    void pickerColumns()
    {
        QFETCH(int, inner);
        QFETCH(int, cards);
        QFETCH(int, columns);
        QFETCH(double, width);
        const auto computed = template_picker::columnsFor(inner, cards);
        QCOMPARE(computed.count, columns);
        QCOMPARE(computed.width, width);
    }

    void deliveryLines_data()
    {
        QTest::addColumn<Json>("results");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<bool>>("failed");
        const QString queued = key("ag.queued") + u": "_s;
        // An error text replaces the counts and marks the line as failed. The job number is added
        // after the queued count.
        QTest::newRow("queued with a job, an SMS error")
            << j(R"({"skipped": false, "email": {"queued": 3, "job_id": 17}, "sms": {"queued": 0, "error": "No balance"}})")
            << QStringList{u"EMAIL: "_s + queued + u"3 · job #17"_s, u"SMS: No balance"_s} << QList<bool>{false, true};
        // Failed and rejected counts are appended to the line but do not mark it as failed; that
        // flag goes with an error. A null channel gives no line at all.
        QTest::newRow("failed and rejected counts")
            << j(R"({"sms": {"queued": 1, "failed": 2, "rejected": 1}, "email": null})")
            << QStringList{u"SMS: "_s + queued + u"1 · "_s + key("ag.failedN") + u": 2 · "_s + key("ag.rejectedN") +
                           u": 1"_s}
            << QList<bool>{false};
        // A channel value that is not an object is shown as it stands after the channel's name.
        QTest::newRow("a plain value") << j(R"({"email": "sent"})") << QStringList{u"EMAIL: sent"_s}
                                       << QList<bool>{false};
        QTest::newRow("nothing delivered") << j(R"({"skipped": true})") << QStringList() << QList<bool>();
    }
    void deliveryLines()
    {
        QFETCH(Json, results);
        QFETCH(QStringList, lines);
        QFETCH(QList<bool>, failed);
        // Texts and flags are collected into two parallel lists, so position i in both belongs to
        // the same line.
        QStringList texts;
        QList<bool> failures;
        for (const auto &line : models::agentDeliveryLines(results)) {
            texts << line.text;
            failures << line.failed;
        }
        QCOMPARE(texts, lines);
        QCOMPARE(failures, failed);
    }

    void conditionNote_data()
    {
        QTest::addColumn<Json>("results");
        QTest::addColumn<QString>("note");
        // Both notes would apply here. The skip note comes out alone, and its known reason is
        // replaced by a dictionary text, while an unknown reason such as "holiday" is shown as
        // received.
        QTest::newRow("skipped wins over the condition")
            << j(R"({"skipped": true, "reason": "no_activity", "condition": {"met": false, "reason": "r"}})")
            << key("ag.skippedNote") + u' ' + key("ag.skipNoActivity");
        QTest::newRow("skipped, condition not met") << j(R"({"skipped": true, "reason": "condition_not_met"})")
                                                    << key("ag.skippedNote") + u' ' + key("ag.skipCondition");
        QTest::newRow("skipped, free reason") << j(R"({"skipped": true, "reason": "holiday"})")
                                              << key("ag.skippedNote") + u" holiday"_s;
        QTest::newRow("condition not met") << j(R"({"condition": {"met": false, "reason": "No debts today"}})")
                                           << key("ag.conditionNotMetNote") + u" No debts today"_s;
        // The note needs a literal false. Null, a missing field and the number 0 all give an empty
        // note, so a plain truth test on the value would break these rows.
        QTest::newRow("met null") << j(R"({"condition": {"met": null, "reason": "x"}})") << QString();
        QTest::newRow("met missing") << j(R"({"condition": {"reason": "x"}})") << QString();
        QTest::newRow("met 0 is not false") << j(R"({"condition": {"met": 0}})") << QString();
    }
    void conditionNote()
    {
        QFETCH(Json, results);
        QFETCH(QString, note);
        QCOMPARE(models::agentConditionNote(results), note);
    }

    void formReaders()
    {
        // The order of the text is kept, 0 is a valid day, and a piece that is no number is
        // skipped. When no day is left, the result is day 1, so the form never starts with an
        // empty choice.
        QCOMPARE(agent_form::parseWeekdays(u"5, 0,x,3"_s), (QList<int>{5, 0, 3}));
        QCOMPARE(agent_form::parseWeekdays(u"a,,b"_s), QList<int>{1});
        QCOMPARE(agent_form::parseWeekdays(QString()), QList<int>{1});
        // The label is the first of these that has text: the trimmed name, the e-mail, the phone,
        // and at last the id after a hash sign. An empty last name must not leave a blank behind
        // "Ann".
        QCOMPARE(agent_form::userLabel(AgentUser::fromJson(j(R"({"id": 4, "first_name": " Ann ", "last_name": ""})"))), u"Ann"_s);
        QCOMPARE(agent_form::userLabel(AgentUser::fromJson(j(R"({"id": 4, "email": "a@b.am", "phone": "+374"})"))), u"a@b.am"_s);
        QCOMPARE(agent_form::userLabel(AgentUser::fromJson(j(R"({"id": 4, "phone": "+374"})"))), u"+374"_s);
        QCOMPARE(agent_form::userLabel(AgentUser::fromJson(j(R"({"id": 4})"))), u"#4"_s);
    }
};

KELO_TEST_MAIN(TestAgentHelpers)
#include "test_agent_helpers.moc"
