// The company's own texts of the interface without a window: the section of
// a key, what a load asks and reads, the filters and pages of keys, the
// typing rule, what a save sends and what follows it, the two resets (the
// other keys' unsaved edits kept across the reload of a single reset), text
// typed during a change kept, a language switch that drops the edits at once
// and takes nothing while it loads, and nothing sent without the right.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "text_override_fixtures.h"

#include "areas/company/translations_area.h"
#include "models/text_overrides.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::texts;

namespace {

// The change a case names: a save, a reset of "pages.home", or of every key.
QCoro::Task<> startChange(TranslationsArea *area, QString change)
{
    // The name is taken by value, so the coroutine owns its copy while it is suspended; the area
    // is a plain pointer and must outlive the task. Any name other than the first two, such as
    // "reset all", resets every key.
    if (change == u"save"_s)
        co_await area->save();
    else if (change == u"reset one"_s)
        co_await area->resetKey(u"pages.home"_s);
    else
        co_await area->resetAll();
}

} // namespace

// Each case gets a fresh client from init and usually a signed-in, loaded area from loadWith. The
// area sends through that client, so cleanup destroys the area first. Request counts start after
// the first load, which lets a case state exactly what its own action sent.
class TestTranslationsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<TranslationsArea> area_;

    // The catalogue, the session and the reply have to be in place before the area is created and
    // loaded. A failed check in here returns from this helper only and not from the calling case.
    // The number of generated keys has to cover the gen.k keys that a case overrides, since keys
    // come from the catalogue.
    void loadWith(const Json &overrides, int generated = 0, const QStringList &rights = {kManage})
    {
        useCatalogue(generated);
        QVERIFY(signIn(u"manager"_s, rights));
        serveLoad(*server, overrides);
        area_ = std::make_unique<TranslationsArea>();
        const test::Outcome<void> loaded = test::await(area_->load());
        QVERIFY2(loaded.ok(), qPrintable(loaded.failure()));
        QVERIFY(!area_->error());
        // Drops the requests of the first load, so that a later count of 1 means exactly one
        // reload.
        forgetRequests();
    }

    // Awaits the save. If the task ends without a value, the result is a default TextsSaved, so a
    // case that expects a failure text has to check for it.
    TextsSaved save()
    {
        const test::Outcome<TextsSaved> saved = test::await(area_->save());
        return saved.value.value_or(TextsSaved{});
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    void cleanupTestCase() { useBuiltInCatalogue(); }

    void init() { startClient(); }

    void cleanup()
    {
        area_.reset();
        endClient();
    }

    void sectionOfAKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("section");
        QTest::newRow("the head") << u"nav.team"_s << u"nav"_s;
        // A section is the first segment, except under "pages", where the second one belongs to
        // it: "pages.users.add_team" gives "pages.users". With no second segment, "pages" stands
        // alone.
        QTest::newRow("pages and its second segment") << u"pages.users.add_team"_s << u"pages.users"_s;
        QTest::newRow("a page of two segments is its own") << u"pages.home"_s << u"pages.home"_s;
        QTest::newRow("no dot") << u"title"_s << u"title"_s;
        QTest::newRow("pages alone") << u"pages"_s << u"pages"_s;
        QTest::newRow("deeper keys under pages") << u"pages.custom_forms.list.empty"_s << u"pages.custom_forms"_s;
    }
    void sectionOfAKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, section);
        QCOMPARE(text_overrides::sectionOf(key), section);
    }

    void theSectionsOfTheDropDown()
    {
        const QStringList keys{u"nav.team"_s, u"pages.published"_s, u"title"_s, u"pages.users.add_team"_s,
                               u"nav.home"_s, u"pages.users.edit"_s, u"Zeta"_s};
        // Plain sections come first and those under pages last, although "pages" sorts before
        // "title". Within each group the order is by code units, so the capital in "Zeta" puts it
        // before "nav". The two nav keys and the two pages.users keys are each counted under one
        // entry.
        const QList<std::pair<QString, int>> expected{{u"Zeta"_s, 1}, {u"nav"_s, 2}, {u"title"_s, 1},
                                                      {u"pages.published"_s, 1}, {u"pages.users"_s, 2}};
        QCOMPARE(text_overrides::sectionCounts(keys), expected);
    }

    void aLoadAsksTheCurrentLanguageAndReadsItsReply()
    {
        useCatalogue();
        QVERIFY(signIn(u"manager"_s, {kManage}));
        // The reply differs from the request on purpose: it names another language, holds a null
        // text and a key the catalogue lacks, and has counts that are not whole numbers.
        server->onJson(GET, kTranslations,
                       test::envelope(quoted("{'lang': 'hy', 'overrides': {'title': 'My title', 'nav.team': null, 'gone.key': 'x'},"
                                             " 'override_counts': {'hy': 3, 'en': 2.7, 'ru': 'many'}}")));
        area_ = std::make_unique<TranslationsArea>();
        // The area starts in the interface language, which initTestCase has set to English.
        QCOMPARE(area_->language(), u"en"_s);
        QVERIFY(test::await(area_->load()).ok());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kTranslations)), (QStringList{u"scope=app"_s, u"lang=en"_s}));
        // The reply's language is the one edited from now on; the defaults are those of the language asked.
        QCOMPARE(area_->language(), u"hy"_s);
        // Still the English default, because the defaults were taken for the language asked before
        // the reply named "hy". After a switch to "hy" the same key gives "hy Title".
        QCOMPARE(area_->defaultOf(u"title"_s), u"Title"_s);
        QCOMPARE(area_->storedOf(u"title"_s), u"My title"_s);
        QCOMPARE(area_->storedOf(u"nav.team"_s), u""_s);
        QCOMPARE(area_->countOf(u"hy"_s), 3);
        // A fractional count loses its fraction, 2.7 becoming 2, and a count that is no number
        // reads as 0.
        QCOMPARE(area_->countOf(u"en"_s), 2);
        QCOMPARE(area_->countOf(u"ru"_s), 0);
        // Keys come from the defaults only, sorted by code units.
        QVERIFY(!area_->allKeys().contains(u"gone.key"_s));
        // QString's own order compares code units and ignores the locale, which is the order the
        // keys must come in.
        QStringList sorted = area_->allKeys();
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(area_->allKeys(), sorted);
        QCOMPARE(area_->effectiveValue(u"title"_s), u"My title"_s);
        QCOMPARE(area_->effectiveValue(u"pages.home"_s), u""_s);
    }

    void theFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("onlyModified");
        QTest::addColumn<QStringList>("visible");
        // Case is ignored on both sides: "TEAM" finds the lower-case keys, and "my TI" in the next
        // row finds the stored "My title".
        QTest::newRow("a search in capitals over keys") << u"TEAM"_s << u""_s << false
                                                        << QStringList{u"nav.team"_s, u"pages.users.add_team"_s};
        QTest::newRow("over the stored value") << u"my TI"_s << u""_s << false << QStringList{u"title"_s};
        // The key has "Start" stored and "Draft home" typed over it; the search looks at the typed
        // text.
        QTest::newRow("over the unsaved edit, not what it replaces") << u"draft"_s << u""_s << false
                                                                     << QStringList{u"pages.home"_s};
        // The key itself has an underscore after "add", so the match comes from the key's text.
        // Trimming the search would turn it into "add" and lose this distinction.
        QTest::newRow("a trailing blank is matched") << u"add "_s << u""_s << false << QStringList{u"pages.users.add_team"_s};
        QTest::newRow("a section, not a longer segment") << u""_s << u"pages.users"_s << false
                                                         << QStringList{u"pages.users.add_team"_s};
        // A stored text alone makes a key modified, as with title, which has no unsaved edit here.
        QTest::newRow("only modified") << u""_s << u""_s << true << QStringList{u"pages.home"_s, u"title"_s};
    }
    void theFilters()
    {
        QFETCH(QString, search);
        QFETCH(QString, section);
        QFETCH(bool, onlyModified);
        QFETCH(QStringList, visible);
        loadWith(quoted("{'title': 'My title', 'pages.home': 'Start'}"));
        // Typed before the filters are set, so that each row sees the same mix of one stored text
        // and one stored text with an edit over it.
        area_->type(u"pages.home"_s, u"Draft home"_s);
        area_->setSearch(search);
        area_->setSection(section);
        area_->setOnlyModified(onlyModified);
        QCOMPARE(area_->visibleKeys(), visible);
    }

    void pagesOfFiftyKeys()
    {
        Json overrides = Json::object();
        // The numbers are padded to three digits, gen.k000 to gen.k119, so that the order by code
        // units is also the numeric order.
        for (int i = 0; i < 120; ++i)
            overrides[QStringLiteral("gen.k%1").arg(i, 3, 10, QLatin1Char('0')).toStdString()] = "custom";
        loadWith(overrides, 120);
        area_->setOnlyModified(true);
        QCOMPARE(area_->visibleKeys().size(), 120);
        // 120 keys make pages of 50, 50 and 20, so page 3 starts at index 100, which is gen.k100.
        QCOMPARE(area_->pageCount(), 3);
        area_->setPage(3);
        QCOMPARE(area_->pageKeys().size(), 20);
        QCOMPARE(area_->pageKeys().first(), u"gen.k100"_s);
        // A page past the end is lowered to the last one and not refused.
        area_->setPage(9);
        QCOMPARE(area_->page(), 3);
        // A reload that leaves fewer keys lowers the page to the last one.
        Json fewer = Json::object();
        // 60 modified keys fill two pages, so page 3 no longer exists after the reload.
        for (int i = 0; i < 60; ++i)
            fewer[QStringLiteral("gen.k%1").arg(i, 3, 10, QLatin1Char('0')).toStdString()] = "custom";
        server->onJson(GET, kTranslations, overridesReply("en", fewer));
        QVERIFY(test::await(area_->load()).ok());
        QCOMPARE(area_->page(), 2);
        // A filter change starts from page 1.
        area_->setSearch(u"gen.k0"_s);
        QCOMPARE(area_->page(), 1);
        // The filter for modified keys is still on, so "gen.k0" leaves gen.k000 to gen.k059, 60
        // keys on two pages.
        QCOMPARE(area_->pageCount(), 2);
    }

    void theTypingRule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("edit");   // null: no unsaved edit
        // The typed text is trimmed for the comparison only. With nothing stored, the default or
        // mere blanks leave no edit, while " Crew " is kept with its blanks.
        QTest::newRow("the default typed") << u"nav.team"_s << u" Team "_s << QVariant();
        QTest::newRow("only blanks") << u"nav.team"_s << u"   "_s << QVariant();
        QTest::newRow("a new text, as typed") << u"nav.team"_s << u" Crew "_s << QVariant(u" Crew "_s);
        // With a stored text, that text is the one to compare with: typing it back removes the
        // edit, whereas typing the default is an edit, as it would replace what is stored.
        QTest::newRow("the stored text typed back") << u"title"_s << u"My title "_s << QVariant();
        QTest::newRow("a stored text emptied") << u"title"_s << u""_s << QVariant(u""_s);
        QTest::newRow("the default over a stored text") << u"title"_s << u"Title"_s << QVariant(u"Title"_s);
    }
    void theTypingRule()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QVariant, edit);
        loadWith(quoted("{'title': 'My title'}"));
        // Creates an edit first, so the rows that expect none prove that typing removes it and not
        // merely that none was added.
        area_->type(key, u"something else"_s);
        area_->type(key, typed);
        const std::optional<QString> kept = area_->unsavedOf(key);
        // An absent edit becomes an invalid QVariant, the same as in the data rows, which keeps it
        // apart from an edit whose text is empty.
        QCOMPARE(kept ? QVariant(*kept) : QVariant(), edit);
        QCOMPARE(area_->unsavedCount(), edit.isNull() ? 0 : 1);
    }

    void aSaveSendsTheEditsInTheirOrderThenReloads()
    {
        loadWith(quoted("{'title': 'My title'}"));
        // The first typing gives title its place: it stays first in the body although its text
        // changes again at the end. nav.team is typed three times and ends at its default, so it
        // is not sent at all.
        area_->type(u"title"_s, u""_s);
        area_->type(u"pages.home"_s, u" Start "_s);
        area_->type(u"nav.team"_s, u"Crew"_s);
        area_->type(u"nav.team"_s, u" Team  x"_s);
        area_->type(u"nav.team"_s, u" Team "_s);   // back to the default: no edit
        area_->type(u"common.save"_s, u"Keep"_s);
        area_->type(u"title"_s, u" Title "_s);     // the default, over a stored text
        // Two keys come back as saved and one as reset. The count adds both lists, 2 + 1 = 3.
        server->onJson(PUT, kTranslations, test::envelope(quoted("{'saved': ['pages.home', 'common.save'], 'reset': ['title']}")));
        server->onJson(GET, kTranslations, overridesReply("en", quoted("{'pages.home': ' Start ', 'common.save': 'Keep'}")));
        const TextsSaved saved = save();
        QVERIFY(!saved.failure);
        QCOMPARE(saved.count, 3);
        QCOMPARE(test::dumped(lastBody(PUT, kTranslations)),
                 test::dumped(quoted("{'scope': 'app', 'lang': 'en', 'values': {'title': '', 'pages.home': ' Start ', 'common.save': 'Keep'}}")));
        // The runtime texts are fetched again after a save, so that the interface shows them. The
        // case waits for that request, since it may come after the save has returned.
        QVERIFY(taken->waitFor(GET, kRuntime, 1));
        QCOMPARE(asked(GET, kTranslations), 1);
        QCOMPARE(area_->unsavedCount(), 0);
        // The stored texts come from the reload's reply and not from the edits that were sent.
        QCOMPARE(area_->storedOf(u"common.save"_s), u"Keep"_s);
        QVERIFY(!area_->isSaving());
    }

    void aSaveReplyWithoutDataCountsNothing()
    {
        loadWith(Json::object());
        area_->type(u"title"_s, u"T"_s);
        // A success without a list of saved or reset keys is no failure; it simply counts 0.
        server->onJson(PUT, kTranslations, quoted("{'success': true}"));
        QCOMPARE(save().count, 0);
    }

    void aRefusedSaveKeepsTheEdits()
    {
        loadWith(Json::object());
        area_->type(u"title"_s, u"T"_s);
        // The message of the refusal becomes the failure text. The edit stays, so the user can
        // correct it and save again, and neither the texts nor the runtime are loaded anew.
        server->onJson(PUT, kTranslations, test::failure("Too long"), 422);
        const TextsSaved saved = save();
        QCOMPARE(saved.failure, u"Too long"_s);
        QCOMPARE(area_->unsavedOf(u"title"_s), u"T"_s);
        QCOMPARE(asked(GET, kTranslations), 0);
        QCOMPARE(asked(GET, kRuntime), 0);
        QVERIFY(!area_->isSaving());
    }

    void nothingIsSent_data()
    {
        QTest::addColumn<bool>("canManage");
        QTest::newRow("no edit") << true;
        QTest::newRow("no right") << false;
    }
    void nothingIsSent()
    {
        QFETCH(bool, canManage);
        // The stored title gives the resets something to delete, so in the row without the right
        // only the missing right can hold them back.
        loadWith(quoted("{'title': 'My title'}"), 0, canManage ? QStringList{kManage} : QStringList{u"translations.view"_s});
        if (!canManage)
            area_->type(u"nav.team"_s, u"Crew"_s);
        QCOMPARE(save().count, 0);
        // The resets need the right only.
        if (!canManage) {
            // Without the right a reset ends normally and does not fail; it just sends nothing.
            QVERIFY(test::await(area_->resetAll()).ok());
            QVERIFY(test::await(area_->resetKey(u"title"_s)).ok());
        }
        // Waits until no request is under way, so that one sent late would still be counted below.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(PUT, kTranslations), 0);
        QCOMPARE(asked(DELETE, kTranslations), 0);
    }

    void theResets_data()
    {
        QTest::addColumn<QString>("key");   // empty: reset all
        QTest::addColumn<QStringList>("query");
        QTest::newRow("one key") << u"title"_s << QStringList{u"scope=app"_s, u"lang=en"_s, u"key=title"_s};
        QTest::newRow("every key") << u""_s << QStringList{u"scope=app"_s, u"lang=en"_s, u"all=1"_s};
    }
    void theResets()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, query);
        loadWith(quoted("{'title': 'My title', 'nav.team': 'Crew'}"));
        // One edit on a key with nothing stored and one over a stored text, to follow both kinds
        // through the reload.
        area_->type(u"pages.home"_s, u"Start"_s);
        area_->type(u"nav.team"_s, u"Staff"_s);
        server->onJson(DELETE, kTranslations, test::envelope(Json::object()));
        server->onJson(GET, kTranslations, overridesReply("en", quoted("{'nav.team': 'Crew'}")));
        // Both resets yield an optional failure text. The check below therefore tests first that
        // the task ended well and then that the optional is empty; ok() alone would let a refused
        // reset pass.
        const test::Outcome<std::optional<QString>> reset =
            test::await(key.isEmpty() ? area_->resetAll() : area_->resetKey(key));
        QVERIFY(reset.ok() && !*reset.value);
        const std::optional<test::RecordedRequest> sent = lastRequest(DELETE, kTranslations);
        QVERIFY(sent);
        QCOMPARE(test::queryItemsOf(*sent), query);
        // Scope, language and key travel in the query, and the DELETE has no body.
        QVERIFY(sent->body.isEmpty());
        QVERIFY(taken->waitFor(GET, kRuntime, 1));
        QCOMPARE(asked(GET, kTranslations), 1);
        QVERIFY(!area_->storedOf(u"title"_s));
        if (key.isEmpty()) {
            // Resetting every key also drops the unsaved edits, including the one on a key that
            // had nothing stored.
            QCOMPARE(area_->unsavedCount(), 0);
            return;
        }
        // Resetting one key leaves the unsaved edits of the others, in their order.
        QCOMPARE(area_->unsavedOf(u"pages.home"_s), u"Start"_s);
        // The reload brings the stored "Crew" again, and the edit "Staff" still stands over it.
        QCOMPARE(area_->unsavedOf(u"nav.team"_s), u"Staff"_s);
        QCOMPARE(area_->unsavedCount(), 2);
    }

    void resettingAnUnsavedEditOnlySendsNothing()
    {
        loadWith(Json::object());
        area_->type(u"title"_s, u"T"_s);
        // Nothing is stored for the key, so there is nothing for the server to delete; the reset
        // only drops the edit.
        QVERIFY(test::await(area_->resetKey(u"title"_s)).ok());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(DELETE, kTranslations), 0);
        QCOMPARE(area_->unsavedCount(), 0);
        QCOMPARE(area_->effectiveValue(u"title"_s), u""_s);
    }

    // Text typed while a save's PUT or a reset's DELETE runs is neither dropped
    // nor taken as sent: it stays an edit across the reload that follows.
    void whatIsTypedWhileAChangeRunsStays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("method");
        QTest::newRow("a save") << u"save"_s << PUT;
        QTest::newRow("a reset of one key") << u"reset one"_s << DELETE;
        QTest::newRow("a reset of every key") << u"reset all"_s << DELETE;
    }
    void whatIsTypedWhileAChangeRunsStays()
    {
        QFETCH(QString, change);
        QFETCH(QString, method);
        loadWith(quoted("{'pages.home': 'Start'}"));
        area_->type(u"title"_s, u"Sent"_s);
        // The held reply keeps the request open: the server has received it but answers only on
        // release, which leaves time to type in between.
        server->on(method, kTranslations, test::ScriptedReply::json(test::envelope(quoted("{'saved': ['title']}"))).held());
        // The reload after a save returns the old text and the sent one; after either reset
        // nothing is stored any more.
        server->onJson(GET, kTranslations, overridesReply("en", change == u"save"_s ? quoted("{'pages.home': 'Start', 'title': 'Sent'}")
                                                                                   : Json::object()));
        // The task runs as soon as it is created and is awaited only after the release below.
        QCoro::Task<> running = startChange(area_.get(), change);
        // Once the request has arrived, its content is fixed, so whatever is typed from here on
        // cannot be part of it.
        QVERIFY(server->waitForHeld(1));
        area_->type(u"nav.team"_s, u"Crew"_s);
        if (change == u"save"_s)
            area_->type(u"title"_s, u"Sent, then changed"_s);
        QVERIFY(server->release(method, kTranslations));
        QVERIFY(test::await(std::move(running)).ok());
        QCOMPARE(asked(GET, kTranslations), 1);
        QCOMPARE(area_->unsavedOf(u"nav.team"_s), u"Crew"_s);
        // The save sent "Sent", but the later text differs from it and stays an edit. The single
        // reset concerns pages.home only and leaves title alone. The full reset drops title, typed
        // before it began, but keeps nav.team, typed while it ran.
        QCOMPARE(area_->unsavedOf(u"title"_s), change == u"save"_s        ? std::optional<QString>(u"Sent, then changed"_s)
                                               : change == u"reset one"_s ? std::optional<QString>(u"Sent"_s)
                                                                          : std::nullopt);
    }

    // After a confirmed switch the other language's edits are gone at once, and
    // while the new language loads nothing is typed in, saved or reset.
    void aLanguageSwitchDropsTheEditsAndLoadsReadOnly()
    {
        loadWith(quoted("{'title': 'My title'}"));
        area_->type(u"title"_s, u"Own"_s);
        // Holding the load's reply keeps the area in the state between the two languages for the
        // checks that follow.
        server->on(GET, kTranslations, test::ScriptedReply::json(overridesReply("hy", quoted("{'title': 'Իմ'}"))).held());
        QCoro::Task<> switching = area_->switchLanguage(u"hy"_s);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area_->isLoading());
        QCOMPARE(area_->unsavedCount(), 0);
        // Typing is ignored while the language loads. An edit accepted now would be meant for the
        // old texts but saved to the new language.
        area_->type(u"nav.team"_s, u"Crew"_s);
        QCOMPARE(area_->unsavedCount(), 0);
        QCOMPARE(save().count, 0);
        // Both resets end at once and without an error; the counts after the release prove that
        // they sent nothing.
        QVERIFY(test::await(area_->resetKey(u"title"_s)).ok());
        QVERIFY(test::await(area_->resetAll()).ok());
        QVERIFY(server->release(GET, kTranslations));
        QVERIFY(test::await(std::move(switching)).ok());
        // The zero counts mean something only when no request is still on its way.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(PUT, kTranslations), 0);
        QCOMPARE(asked(DELETE, kTranslations), 0);
        QCOMPARE(area_->storedOf(u"title"_s), u"Իմ"_s);
        QCOMPARE(area_->unsavedCount(), 0);
    }

    void aLanguageSwitchLoadsThatLanguageFromPageOne()
    {
        loadWith(Json::object(), 120);
        // Starts from the last page and with an unsaved edit, so that the return to page 1 and the
        // dropped edit can both be seen.
        area_->setPage(3);
        area_->type(u"title"_s, u"T"_s);
        server->onJson(GET, kTranslations, overridesReply("hy", quoted("{'title': 'Վերնագիր'}")));
        QVERIFY(test::await(area_->switchLanguage(u"hy"_s)).ok());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kTranslations)), (QStringList{u"scope=app"_s, u"lang=hy"_s}));
        QCOMPARE(area_->page(), 1);
        // The defaults follow the language asked for, so after the switch they are those of "hy".
        QCOMPARE(area_->defaultOf(u"title"_s), u"hy Title"_s);
        QCOMPARE(area_->unsavedCount(), 0);
        forgetRequests();
        // A switch to the language already shown does nothing. The requests were forgotten just
        // before, so the count covers this call only.
        QVERIFY(test::await(area_->switchLanguage(u"hy"_s)).ok());
        QCOMPARE(asked(GET, kTranslations), 0);
    }
};

KELO_TEST_MAIN(TestTranslationsArea)
#include "test_translations_area.moc"
