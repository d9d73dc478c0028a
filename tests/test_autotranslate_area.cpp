// AI translation without a window: the chosen languages a stored value
// gives, the status of the terms and its line, what a run reports, and the
// terms editor's list: its order, filters, edits in the order they were
// made, and the body of its save.
#include "autotranslate_fixtures.h"
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/autotranslate_area.h"
#include "i18n/i18n.h"
#include "models/autotranslate.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::terms;

using autotranslate::Cell;

// Tests the two areas behind AI translation without building widgets. Tests of the status and of
// runs create their own AutotranslateArea, while most tests of the terms list share `editor_`,
// filled by loadTerms(). Each test scripts the server's replies first, awaits the call, then
// checks the area's state and the body that was sent.
class TestAutotranslateArea : public QObject, test::company::PageFixture
{
    Q_OBJECT

    std::unique_ptr<TermsEditorArea> editor_;

    // Gives the test a loaded editor and then forgets the requests made so far, so that later
    // checks see only what the test itself causes.
    void loadTerms()
    {
        server->onJson(GET, kTermsList, termsList());
        editor_ = std::make_unique<TermsEditorArea>();
        const test::Outcome<bool> loaded = test::await(editor_->load());
        QVERIFY(loaded.ok() && *loaded.value);
        forgetRequests();
    }

    // visible() returns positions in list().terms, in display order. Turning them into sources
    // lets a test check filter and order in one comparison.
    QStringList visibleSources() const
    {
        QStringList sources;
        for (int position : editor_->visible())
            sources.append(editor_->list().terms.at(position).source);
        return sources;
    }

private Q_SLOTS:
    // Runs before any data function. The rows that call i18n::tr() and those that spell out
    // English words such as "AI credits" rely on the language being set by then.
    void initTestCase() { useEnglishLight(this); }

    void init() { QVERIFY(startAsSettingsManager()); }

    void cleanup()
    {
        // The editor goes before the client does, so it does not outlive what it sends its
        // requests through.
        editor_.reset();
        endClient();
    }

    void theChosenLanguages_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("chosen");
        // A stored text is split at the commas and each part is trimmed: " ru ", " xx" and "hy "
        // become ru, xx and hy, and the unknown xx is dropped.
        QTest::newRow("a text in stored order, unknown codes dropped") << u"' ru , xx,hy '"_s << QStringList{u"ru"_s, u"hy"_s};
        QTest::newRow("a list, each once") << u"['en', 'fr', 'en']"_s << QStringList{u"en"_s, u"fr"_s};
        // Items of a list are not trimmed and their case is not changed, unlike the blanks in a
        // stored text. So "HY" and " en" match no known code and only "es" stays.
        QTest::newRow("codes as written only") << u"['HY', 'es', ' en']"_s << QStringList{u"es"_s};
        QTest::newRow("nothing stored") << u"null"_s << QStringList{};
        QTest::newRow("another kind") << u"{'hy': true}"_s << QStringList{};
    }
    void theChosenLanguages()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, chosen);
        QCOMPARE(autotranslate::chosenLanguages(quoted(qPrintable(stored))), chosen);
    }

    void theStatusLine_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<bool>("hasTerms");
        // English has 3 of 5 terms, and one language behind is enough to make the whole status not
        // done.
        QTest::newRow("one language behind") << u"{'terms': 5, 'langs': ['hy', 'en'], 'per_lang': {'hy': 5, 'en': 3}}"_s
                                             << false << u"HY: 5/5, EN: 3/5"_s << true;
        // A count of 5.9 is read as 5, which still covers all 5 terms.
        QTest::newRow("all there") << u"{'terms': 5, 'langs': ['hy', 'en'], 'per_lang': {'hy': 5, 'en': 5.9}}"_s << true
                                   << u"HY: 5/5, EN: 5/5"_s << true;
        // With no languages there is none that could be behind, so the status is done and the
        // counts are empty.
        QTest::newRow("no languages counted") << u"{'terms': 5.7}"_s << true << u""_s << true;
        // Without per_lang each language counts as 0. The number 3 in the list of languages is
        // kept and shown as the text "3".
        QTest::newRow("a missing count is none") << u"{'terms': 2, 'langs': ['fr', 3]}"_s << false << u"FR: 0/2, 3: 0/2"_s
                                                 << true;
        // No terms means nothing is missing, so this is done as well. Only hasTerms() tells it
        // from a finished translation.
        QTest::newRow("no terms") << u"{'terms': 0, 'langs': ['hy']}"_s << true << u"HY: 0/0"_s << false;
    }
    void theStatusLine()
    {
        QFETCH(QString, status);
        QFETCH(bool, done);
        QFETCH(QString, counts);
        QFETCH(bool, hasTerms);
        const autotranslate::TermsStatus read = autotranslate::TermsStatus::fromJson(quoted(qPrintable(status)));
        QCOMPARE(read.allDone(), done);
        QCOMPARE(read.counts(), counts);
        QCOMPARE(autotranslate::hasTerms(read), hasTerms);
        // Before any status both buttons work.
        QVERIFY(autotranslate::hasTerms(std::nullopt));
    }

    void whatARunReports_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        const QString success = i18n::tr(u"cset.autotranslate_terms_success"_s);
        // The line is made of the success text, the number of terms, the languages in brackets
        // and, when there are credits, their number.
        QTest::newRow("translated, with credits")
            << u"{'terms': 40, 'langs': ['hy', 'en'], 'credits': 3}"_s << success + u" — 40 × [hy, en] (3 AI credits)"_s;
        // Credits sent as the text "5" are not counted as a number, so the part in parentheses is
        // left out.
        QTest::newRow("no credits part for 0 or a text") << u"{'terms': 2, 'langs': ['fr'], 'credits': '5'}"_s
                                                         << success + u" — 2 × [fr]"_s;
        // A reply without data still counts as a success, with 0 terms and an empty list of
        // languages.
        QTest::newRow("no data") << u"null"_s << success + u" — 0 × []"_s;
        QTest::newRow("up to date") << u"{'skipped': 'up_to_date'}"_s << i18n::tr(u"cset.autotranslate_terms_up_to_date"_s);
        QTest::newRow("no languages") << u"{'skipped': 'no_langs'}"_s << i18n::tr(u"cset.autotranslate_terms_disabled"_s);
        // A reason without a text of its own is shown as the server sent it. If the reply also has
        // an error text, as in the next row, that is shown instead.
        QTest::newRow("another reason, as sent") << u"{'skipped': 'busy'}"_s << u"busy"_s;
        QTest::newRow("another reason with its error") << u"{'skipped': 'quota', 'error': 'No credits left'}"_s
                                                       << u"No credits left"_s;
    }
    void whatARunReports()
    {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        server->onJson(POST, kTerms, test::envelope(quoted(qPrintable(reply))));
        // The status reply differs from every run reply: 3 terms can only come from the fetch
        // after the run, not from the run's own numbers.
        server->onJson(GET, kTerms, test::envelope(quoted("{'terms': 3, 'langs': ['hy'], 'per_lang': {'hy': 3}}")));
        AutotranslateArea area;
        // The outcome tells whether the call finished. The optional text inside it is the message
        // to show.
        const test::Outcome<std::optional<QString>> ran = test::await(area.translateNow());
        QVERIFY(ran.ok());
        QCOMPARE(ran.value->value_or(QString()), message);
        QCOMPARE(test::dumped(lastBody(POST, kTerms)), u"{}"_s);
        // The status is fetched again at once.
        QCOMPARE(asked(GET, kTerms), 1);
        QVERIFY(area.status());
        QCOMPARE(area.status()->terms, 3);
        QVERIFY(!area.isTranslating());
    }

    void aRefusedRunShowsTheRefusalAndAFailedStatusKeepsTheLast()
    {
        // The first status succeeds and is loaded before the failing replies are scripted, so
        // there is a last status to keep.
        server->onJson(GET, kTerms, test::envelope(quoted("{'terms': 3}")));
        AutotranslateArea area;
        QVERIFY(test::await(area.loadStatus()).ok());
        server->onJson(POST, kTerms, test::failure("Not enough credits"), 402);
        server->onJson(GET, kTerms, test::failure("Down"), 500);
        const test::Outcome<std::optional<QString>> ran = test::await(area.translateNow());
        // The refusal of the run must win: the status fetch after it fails too, but its "Down"
        // does not replace the message.
        QCOMPARE(ran.value->value_or(QString()), u"Not enough credits"_s);
        QCOMPARE(area.status()->terms, 3);
    }

    void theTermsAsListed()
    {
        loadTerms();
        const autotranslate::TermsList &list = editor_->list();
        QCOMPARE(list.langs, (QStringList{u"hy"_s, u"en"_s}));
        QCOMPARE(list.terms.at(0).entityId, 42);
        QCOMPARE(list.terms.at(2).entityId, 0);
        QCOMPARE(list.terms.at(3).group, u"name"_s);
        QCOMPARE(list.terms.at(3).optionKey, u""_s);
        // A cell is named by the term's position in the loaded list and the language, not by the
        // place on screen. Position 1 is "Chairs". Its missing English translation is read as an
        // empty text.
        QCOMPARE(editor_->loaded({1, u"en"_s}), u""_s);
        // By the rank of the group, a group outside the order first, else in list order.
        QCOMPARE(visibleSources(), (QStringList{u"Loose"_s, u"Chairs"_s, u"Tables"_s, u"Colour"_s, u"Red"_s}));
        QCOMPARE(editor_->groupsInUse(), (QStringList{u"category"_s, u"label"_s, u"option"_s}));
        editor_->setGroup(u"category"_s);
        QCOMPARE(visibleSources(), (QStringList{u"Chairs"_s, u"Tables"_s}));
        // "all" lifts the filter by group, so the search below covers every term again.
        editor_->setGroup(u"all"_s);
        // The search ignores case and outer blanks.
        editor_->setSearch(u"  COLOUR "_s);
        // The source, the field label, or a current value.
        QCOMPARE(visibleSources(), (QStringList{u"Colour"_s, u"Red"_s}));
        editor_->setSearch(u"sofa"_s);
        // The search also looks at unsaved edits: "sofa" finds "Chairs" only while its Armenian
        // cell holds "Sofas", and nothing once that is emptied.
        QVERIFY(editor_->setCell({1, u"hy"_s}, u"Sofas"_s));
        QCOMPARE(visibleSources(), (QStringList{u"Chairs"_s}));
        QVERIFY(editor_->setCell({1, u"hy"_s}, u""_s));
        QCOMPARE(visibleSources(), QStringList{});
    }

    void aListWithoutLanguagesHasNothingToEdit()
    {
        server->onJson(GET, kTermsList, test::envelope(quoted("{'langs': [], 'items': [{'source': 'x'}]}")));
        TermsEditorArea editor;
        const test::Outcome<bool> loaded = test::await(editor.load());
        QVERIFY(loaded.ok());
        // False means there is nothing to edit because no languages are set. The item in the reply
        // is not kept either.
        QVERIFY(!*loaded.value);
        QVERIFY(editor.list().terms.isEmpty());
    }

    void aFailedListShowsItsText()
    {
        server->onJson(GET, kTermsList, test::failure("Terms unavailable"), 503);
        TermsEditorArea editor;
        const test::Outcome<bool> loaded = test::await(editor.load());
        // A failed request still gives true, unlike a list without languages. The caller therefore
        // has to look at error() to tell a failure from a loaded list.
        QVERIFY(loaded.ok() && *loaded.value);
        QCOMPARE(editor.error(), u"Terms unavailable"_s);
        QVERIFY(!editor.isLoading());
    }

    // setCell() returns true only when a cell turns from unchanged to changed or back. Edits are
    // kept in the order in which their cells became changed. Typing the loaded value back removes
    // the edit, and changing the cell again puts it at the end, so "Red " comes before "Color"
    // although "Color" was typed first.
    void editsInTheOrderMadeAndTheirSave()
    {
        loadTerms();
        QVERIFY(editor_->setCell({0, u"en"_s}, u"Color"_s));
        QVERIFY(!editor_->setCell({0, u"en"_s}, u"Colr"_s));      // still changed: no flip
        // The blank at the end is kept and sent, since values are not trimmed.
        QVERIFY(editor_->setCell({2, u"en"_s}, u"Red "_s));
        QVERIFY(editor_->setCell({0, u"en"_s}, u"Colour"_s));     // typed back: the edit goes
        QVERIFY(editor_->setCell({0, u"en"_s}, u"Color"_s));      // and comes again at the end
        QVERIFY(!editor_->setCell({1, u"en"_s}, u""_s));          // a null translation left empty
        // Emptying a cell that had a translation is an edit too, and it is sent as an empty value.
        QVERIFY(editor_->setCell({0, u"hy"_s}, u""_s));           // cleared
        QCOMPARE(editor_->edits().size(), 3);
        server->onJson(PUT, kTerms, test::envelope(Json::object()));
        const test::Outcome<std::optional<QString>> saved = test::await(editor_->save());
        // No text inside the outcome means that the save succeeded.
        QVERIFY(saved.ok() && !*saved.value);
        // Both sides go through the same dump, so spacing does not matter, but the order of the
        // items does.
        QCOMPARE(test::dumped(lastBody(PUT, kTerms)), test::dumped(quoted(R"({'items': [
            {'entity_type': 'product_field', 'entity_id': 0, 'field': 'options', 'option_key': 'red', 'lang': 'en', 'value': 'Red '},
            {'entity_type': 'product_field', 'entity_id': 42, 'field': 'label', 'option_key': '', 'lang': 'en', 'value': 'Color'},
            {'entity_type': 'product_field', 'entity_id': 42, 'field': 'label', 'option_key': '', 'lang': 'hy', 'value': ''}
        ]})")));
    }

    void aRefusedSaveKeepsTheEdits()
    {
        loadTerms();
        QVERIFY(editor_->setCell({3, u"en"_s}, u"Free"_s));
        server->onJson(PUT, kTerms, test::failure("Value too long"), 422);
        const test::Outcome<std::optional<QString>> saved = test::await(editor_->save());
        QCOMPARE(saved.value->value_or(QString()), u"Value too long"_s);
        // The edit stays after the refusal and the saving flag is cleared, so the user can correct
        // the value and save again.
        QCOMPARE(editor_->edits().size(), 1);
        QVERIFY(!editor_->isSaving());
    }
};

KELO_TEST_MAIN(TestAutotranslateArea)
#include "test_autotranslate_area.moc"
