// The card of AI translation and its terms editor: what each switch saves,
// exactly one status fetch a while after each change (and at start only
// when on), the status line and its buttons, a run's message, and the
// editor: closing at once without languages, a keystroke that changes one
// cell's data only, and a save that closes it with the card's "saved".
#include "autotranslate_fixtures.h"
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/autotranslate_area.h"
#include "areas/company/company_settings_area.h"
#include "i18n/i18n.h"
#include "screens/company/autotranslate_card.h"
#include "screens/company/terms_editor_dialog.h"
#include "ui/busy_button.h"
#include "ui/switch_toggle.h"

#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTextDocument>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::terms;

namespace {

using test::quoted;

// Long enough for a test to see that no fetch has happened right after a save, and short enough
// for the waiting checks to see it arrive.
constexpr auto kShortDelay = std::chrono::milliseconds(600);

} // namespace

// Drives the card and its terms editor through their widgets. open() signs in, scripts the
// replies, loads the settings and places the card; the tests then click and compare both the
// request bodies and what is shown. The card works on `settings_` through a plain pointer, so
// `settings_` must outlive it, and cleanup() releases things in that order.
class TestAutotranslateCard : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<CompanySettingsArea> settings_;
    // Not owned here: the card is created with the window as its parent.
    AutotranslateCard *card_ = nullptr;

    // `map` is the stored settings as the server returns them. The status reply is scripted before
    // the card exists, because a card whose translation is on asks for it at once.
    void open(const Json &map, bool canManage = true)
    {
        QVERIFY(signIn(u"manager"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, test::company::kSettings, test::envelope(map));
        server->onJson(PUT, test::company::kSettings, test::envelope(Json::object()));
        server->onJson(GET, kTerms, test::envelope(quoted("{'terms': 5, 'langs': ['hy', 'en'], 'per_lang': {'hy': 5, 'en': 3}}")));
        settings_ = std::make_unique<CompanySettingsArea>();
        QVERIFY(test::await(settings_->load()).ok());
        // Drops the request that loaded the settings, so that the counts in the tests begin with
        // the card's own requests.
        forgetRequests();
        card_ = place(new AutotranslateCard(settings_.get(), canManage, window.get()));
        addStretch();
    }

    void flip(const QString &name)
    {
        auto *toggle = shown<SwitchToggle>(name);
        // Checked before the click so that a missing or disabled switch fails here with its name,
        // and not later as a request that never came.
        QVERIFY2(toggle && toggle->isEnabled(), qPrintable(name));
        toggle->click();
    }

    // Looked up anew on each call, because the table exists only while the editor is open. It is
    // null otherwise.
    QTableView *editorTable() const { return inRoute<QTableView>(u"termsTable"_s); }

    void openEditor()
    {
        server->onJson(GET, kTermsList, termsList());
        QVERIFY(press(u"csetAtEdit"_s));
        // The list arrives after the dialog opens, so this waits for rows and not just for the
        // table.
        QTRY_VERIFY(editorTable() && editorTable()->model()->rowCount() > 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishLight(this);
        // The delay is static, so setting it once shortens it for every card made by these tests.
        AutotranslateCard::setStatusDelay(kShortDelay);
    }

    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(1100, 900), test::Shown::active));
    }

    void cleanup()
    {
        // A test may end with the editor still open, as the refused save does. Each dialog is
        // closed and its pending events are run before the card and the settings go.
        while (route()) {
            route()->reject();
            test::drainEvents();
        }
        card_ = nullptr;
        endClient();
        settings_.reset();
    }

    void theStatusIsFetchedAtStartOnlyWhenOn_data()
    {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<int>("fetches");
        // The setting is on for the boolean true and for the exact text "true". Other spellings
        // and the number 1 leave it off.
        QTest::newRow("on") << u"true"_s << 1;
        QTest::newRow("on as the text true") << u"'true'"_s << 1;
        QTest::newRow("the text TRUE is off") << u"'TRUE'"_s << 0;
        QTest::newRow("the number 1 is off") << u"1"_s << 0;
    }
    void theStatusIsFetchedAtStartOnlyWhenOn()
    {
        QFETCH(QString, enabled);
        QFETCH(int, fetches);
        // The row's text is put into the JSON as it stands, so a row can supply a boolean, a
        // quoted text or a number.
        open(quoted(qPrintable(u"{'product_autotranslate_enabled': "_s + enabled + u"}"_s)));
        // Waiting for quiet matters most for the rows that expect no fetch, where an early count
        // of 0 would prove nothing.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, kTerms), fetches);
        QCOMPARE(bool(shown(u"csetAtEdit"_s)), fetches == 1);
    }

    // Each save sends only the key that changed. The status is fetched after the delay and not
    // together with the save, so the count is still 0 right after the first save.
    void eachChangeSavesItsKeyAndFetchesTheStatusOnceLater()
    {
        open(quoted("{'product_autotranslate_enabled': false, 'product_autotranslate_langs': ' ru , xx,hy'}"));
        flip(u"csetAtEnableSwitch"_s);
        QVERIFY(taken->waitFor(PUT, test::company::kSettings, 1));
        QCOMPARE(test::dumped(lastBody(PUT, test::company::kSettings)), u"{\"product_autotranslate_enabled\":true}"_s);
        QCOMPARE(asked(GET, kTerms), 0);
        QTRY_COMPARE(asked(GET, kTerms), 1);
        // The stored text " ru , xx,hy" gives ru and hy. Turning English on appends it and writes
        // the whole choice back as a list, without the unknown xx.
        flip(u"csetAtLang-enSwitch"_s);
        QVERIFY(taken->waitFor(PUT, test::company::kSettings, 2));
        QCOMPARE(test::dumped(lastBody(PUT, test::company::kSettings)),
                 u"{\"product_autotranslate_langs\":[\"ru\",\"hy\",\"en\"]}"_s);
        flip(u"csetAtLang-ruSwitch"_s);
        QVERIFY(taken->waitFor(PUT, test::company::kSettings, 3));
        QCOMPARE(test::dumped(lastBody(PUT, test::company::kSettings)), u"{\"product_autotranslate_langs\":[\"hy\",\"en\"]}"_s);
        // One fetch for each of the two changes, and no sooner than its delay.
        QCOMPARE(asked(GET, kTerms), 1);
        // Two changes close together are not merged into one fetch: the count goes from 1 to 3.
        QTRY_COMPARE(asked(GET, kTerms), 3);
    }

    void theStatusLineAndItsButtons_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("usable");
        QTest::newRow("one language behind")
            << u"{'terms': 5, 'langs': ['hy', 'en'], 'per_lang': {'hy': 5, 'en': 3}}"_s
            << i18n::tr(u"cset.autotranslate_terms_pending"_s) + u" — HY: 5/5, EN: 3/5"_s << true;
        // With no terms there is nothing to edit or translate, so the line says so and both
        // buttons are disabled.
        QTest::newRow("no terms") << u"{'terms': 0}"_s << i18n::tr(u"cset.autotranslate_terms_none"_s) << false;
    }
    void theStatusLineAndItsButtons()
    {
        QFETCH(QString, status);
        QFETCH(QString, line);
        QFETCH(bool, usable);
        QVERIFY(signIn(u"manager"_s, {u"company.settings.manage"_s}));
        open(quoted("{'product_autotranslate_enabled': true}"));
        // Scripted after open(), which sets its own status reply, so that the load below gets the
        // status of the row.
        server->onJson(GET, kTerms, test::envelope(quoted(qPrintable(status))));
        // Loads through the card's own area, so the card's line and buttons must follow without a
        // switch being flipped or a delay waited for.
        QVERIFY(test::await(card_->terms()->loadStatus()).ok());
        QCOMPARE(shownLabelText(u"csetAtStatus"_s), line);
        QCOMPARE(shown<QPushButton>(u"csetAtEdit"_s)->isEnabled(), usable);
        QCOMPARE(shown<BusyButton>(u"csetAtRun"_s)->isEnabled(), usable);
    }

    void translateNowPostsAnEmptyObjectAndSaysWhatHappened()
    {
        open(quoted("{'product_autotranslate_enabled': true}"));
        // Lets the fetch at the start finish first. That one and the fetch after the run make the
        // 2 expected below.
        QVERIFY(taken->waitForIdle());
        server->onJson(POST, kTerms, test::envelope(quoted("{'terms': 40, 'langs': ['hy', 'en'], 'credits': 3}")));
        QVERIFY(press(u"csetAtRun"_s));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::dumped(lastBody(POST, kTerms)), u"{}"_s);
        QTRY_COMPARE(snack(), i18n::tr(u"cset.autotranslate_terms_success"_s) + u" — 40 × [hy, en] (3 AI credits)"_s);
        QCOMPARE(asked(GET, kTerms), 2);
        QVERIFY(shown<BusyButton>(u"csetAtRun"_s)->isEnabled());
    }

    // Without the right the card still fetches and shows the status, but it cannot be acted on.
    // The scripted status has 5 terms, so the buttons are disabled for the missing right and not
    // for a lack of terms.
    void withoutTheRightNothingWorks()
    {
        open(quoted("{'product_autotranslate_enabled': true}"), false);
        QVERIFY(taken->waitForIdle());
        QVERIFY(!shown<SwitchToggle>(u"csetAtEnableSwitch"_s)->isEnabled());
        QVERIFY(!shown<QPushButton>(u"csetAtEdit"_s)->isEnabled());
        QVERIFY(!shown<BusyButton>(u"csetAtRun"_s)->isEnabled());
        QVERIFY(!shownLabelText(u"csetAtStatus"_s).isEmpty());
    }

    void anEditorWithoutLanguagesClosesAtOnce()
    {
        server->onJson(GET, kTermsList, test::envelope(quoted("{'langs': [], 'items': [{'source': 'x'}]}")));
        QVERIFY(signIn(u"manager"_s, {u"company.settings.manage"_s}));
        // Calls the dialog directly, without a card. Its result is false because it closed without
        // a save, and the user is told why by a message.
        QCoro::Task<bool> shown = terms_editor_dialog::showTermsEditorDialog(window.get());
        const test::Outcome<bool> closed = test::await(std::move(shown));
        QVERIFY(closed.ok());
        QVERIFY(!*closed.value);
        QTRY_COMPARE(snack(), i18n::tr(u"cset.autotranslate_terms_disabled"_s));
    }

    void theEditorsTableAndItsSave()
    {
        open(quoted("{'product_autotranslate_enabled': true}"));
        QVERIFY(taken->waitForIdle());
        openEditor();
        QTableView *table = editorTable();
        // A heading before each group: the loose term's, then category, label and option.
        QCOMPARE(table->model()->rowCount(), 9);
        QCOMPARE(table->model()->index(0, 0).data().toString(), u"name"_s);
        QCOMPARE(table->model()->headerData(2, Qt::Horizontal).toString(), u"ENGLISH  EN"_s);
        QCOMPARE(table->horizontalHeader()->length(), 600);
        auto *save = inRoute<BusyButton>(u"termsSave"_s);
        QVERIFY(!save->isEnabled());
        // Chairs (row 3) in English: typing into its cell changes its data, never the whole table.
        QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
        const QModelIndex cell = table->model()->index(3, 2);
        table->setCurrentIndex(cell);
        table->edit(cell);
        QLineEdit *editor = nullptr;
        QTRY_VERIFY((editor = inRoute<QLineEdit>(u"termsCell"_s)));
        QTest::keyClicks(editor, u"Chairs"_s);
        QCOMPARE(resets.count(), 0);
        // The data already holds the typed text while the cell editor is still open, so Save and
        // the counter of changes react to each key and not only when the cell is left.
        QCOMPARE(cell.data().toString(), u"Chairs"_s);
        QVERIFY(save->isEnabled());
        QCOMPARE(inRoute<QLabel>(u"termsChanged"_s)->text(),
                 i18n::tr(u"cset.terms_changed_n"_s).replace(u"{n}"_s, u"1"_s));
        server->onJson(PUT, kTerms, test::envelope(Json::object()));
        // Forgets the status fetch made at the start, so that the count of 1 below can only be the
        // fetch that follows the save.
        forgetRequests();
        save->click();
        QTRY_VERIFY(!route());
        // Only the changed cell is sent, not the whole table.
        QCOMPARE(test::dumped(lastBody(PUT, kTerms)),
                 test::dumped(quoted("{'items': [{'entity_type': 'category', 'entity_id': 7, 'field': 'name', 'option_key': '',"
                                     " 'lang': 'en', 'value': 'Chairs'}]}")));
        QTRY_COMPARE(snack(), i18n::tr(u"cset.saved"_s));
        QTRY_COMPARE(asked(GET, kTerms), 1);
    }

    // A term's source is the server's text: its tooltip shows it as written,
    // markup and all, and so does the hint of its empty cells.
    void aTermsMarkupStaysText()
    {
        open(quoted("{'product_autotranslate_enabled': true}"));
        QVERIFY(taken->waitForIdle());
        const QString source = u"<b>Chairs</b> <img src=\"/dev/zero\">"_s;
        Json list = termsList();
        // Item 1 of the list is "Chairs", which the table shows in row 3, below the headings for
        // name and category.
        list["data"]["items"][1]["source"] = source;
        server->onJson(GET, kTermsList, list);
        QVERIFY(press(u"csetAtEdit"_s));
        QTRY_VERIFY(editorTable() && editorTable()->model()->rowCount() > 0);
        QTableView *table = editorTable();
        const QModelIndex cell = table->model()->index(3, 2);
        QCOMPARE(table->model()->index(3, 0).data().toString(), source);
        const QString tip = cell.data(Qt::ToolTipRole).toString();
        QTextDocument shown;
        shown.setHtml(tip);
        // Qt draws a tooltip as rich text when it looks like markup. If this one does, it is
        // rendered first and the resulting text compared, since that is what the user would see.
        // Otherwise the tooltip is compared as it stands.
        QCOMPARE(Qt::mightBeRichText(tip) ? shown.toPlainText() : tip, source);
        table->setCurrentIndex(cell);
        table->edit(cell);
        QLineEdit *editor = nullptr;
        QTRY_VERIFY((editor = inRoute<QLineEdit>(u"termsCell"_s)));
        // The English cell of this term is empty, so its editor shows the source as a hint, with
        // the tags as plain characters.
        QCOMPARE(editor->placeholderText(), source);
    }

    void aRefusedEditorSaveKeepsItOpen()
    {
        open(quoted("{'product_autotranslate_enabled': true}"));
        QVERIFY(taken->waitForIdle());
        openEditor();
        QTableView *table = editorTable();
        // Row 1 is the loose term below its heading, and column 1 is Armenian. Writing through the
        // model makes the same kind of edit as typing, without opening a cell editor.
        QVERIFY(table->model()->setData(table->model()->index(1, 1), u"Ազատ"_s));
        server->onJson(PUT, kTerms, test::failure("Value too long"), 422);
        inRoute<BusyButton>(u"termsSave"_s)->click();
        QVERIFY(taken->waitForIdle());
        QTRY_COMPARE(snack(), u"Value too long"_s);
        // The dialog stays open with Save enabled, so the edit is not lost and can be corrected
        // and sent again.
        QVERIFY(route());
        QVERIFY(inRoute<BusyButton>(u"termsSave"_s)->isEnabled());
    }
};

KELO_TEST_MAIN(TestAutotranslateCard)
#include "test_autotranslate_card.moc"
