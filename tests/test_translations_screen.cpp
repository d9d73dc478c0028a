// The page of the company's own texts: fields only for the 50 rows shown,
// what typing marks, the save from its button and from Ctrl+S or Meta+S
// (nothing without an edit), the questions before a language switch and a
// reset of every key, a single reset keeping the other fields' edits, the
// spinner in place of the page during every load, and the page read-only
// without the right.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "text_override_fixtures.h"

#include "areas/company/translations_area.h"
#include "i18n/i18n.h"
#include "screens/company/translations_screen.h"
#include "ui/busy_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::texts;

// init() and cleanup() give every test its own client and window. Most tests then call open(),
// which signs in, scripts the server, places the screen, waits for its first load and clears the
// request log. From there a test scripts the replies it expects, acts through fields and buttons
// found by object name or key, waits for idle and compares the requests made with what the screen
// shows. Replies have to be scripted before the action that asks for them.
class TestTranslationsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT

    TranslationsScreen *screen_ = nullptr;

    // Sign-in and the scripted replies come before the screen is placed, because the load is
    // awaited straight after. The rights default to managing; viewOnlyWithoutTheRight passes its
    // own list.
    void open(const Json &overrides, int generated = 0, const QStringList &rights = {kManage})
    {
        useCatalogue(generated);
        QVERIFY(signIn(u"manager"_s, rights));
        serveLoad(*server, overrides, quoted("{'en': 2, 'hy': 1}"));
        screen_ = place(new TranslationsScreen(window.get()));
        QVERIFY(taken->waitForIdle());
        // Either key will do: a page holds 50 rows, so with many generated keys one of the two can
        // lie on a later page.
        QTRY_VERIFY(screen_->fieldOf(u"title"_s) || screen_->fieldOf(u"gen.k000"_s));
        // Drops the requests of the first load, so a later count of 1 for GET means exactly one
        // reload caused by the test's own action.
        forgetRequests();
    }

    // Sends real key events, since setText() would not emit textEdited as a user's typing does.
    // Selecting everything first makes the new text replace the old one. The key must have a field
    // on the page now shown.
    void typeInto(const QString &key, const QString &text)
    {
        QLineEdit *field = screen_->fieldOf(key);
        QVERIFY(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    // Tests swap in a catalogue of their own and none puts the old one back; that happens here,
    // once, after the last of them.
    void cleanupTestCase() { useBuiltInCatalogue(); }

    void init()
    {
        startClient();
        // The window has to be active, or fields get no keyboard focus.
        QVERIFY(showWindow(QSize(1200, 900), test::Shown::active));
    }

    void cleanup()
    {
        // A test that fails halfway can leave its question open. Each one is answered with no
        // until none is left, before the client is taken down.
        while (dialog())
            QVERIFY(answerDialogAndWait(false));
        screen_ = nullptr;
        endClient();
    }

    // Does without open(), which would forget the very request examined here.
    void theFirstLoadAsksTheCurrentLanguage()
    {
        useCatalogue();
        QVERIFY(signIn(u"manager"_s, {kManage}));
        server->onJson(GET, kTranslations, overridesReply("en", Json::object()));
        screen_ = place(new TranslationsScreen(window.get()));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kTranslations)), (QStringList{u"scope=app"_s, u"lang=en"_s}));
        QTRY_VERIFY(shown<QLineEdit>(u"trpField"_s));
    }

    void fieldsForTheRowsShownOnly()
    {
        open(Json::object(), 120);
        QCOMPARE(shownAll<QLineEdit>(u"trpField"_s).size(), 50);
        QCOMPARE(shownLabelText(u"trpPage"_s), u"1 / 3"_s);
        QVERIFY(press(u"trpNext"_s));
        QVERIFY(press(u"trpNext"_s));
        QCOMPARE(shownAll<QLineEdit>(u"trpField"_s).size(), 26);   // 120 generated and 6 named keys
        QVERIFY(!shown<QPushButton>(u"trpNext"_s)->isEnabled());
        // Two pages of 50 come before this one, so it starts at row 101 and ends at 100 + 26 =
        // 126.
        QCOMPARE(shownLabelText(u"trpRange"_s),
                 i18n::trv(u"trp.showing"_s, {{u"from"_s, 101}, {u"to"_s, 126}, {u"total"_s, 126}}));
    }

    void typingMarksTheRowAndTheSaveButton()
    {
        open(quoted("{'title': 'My title'}"));
        auto *save = shown<BusyButton>(u"trpSave"_s);
        // Overrides that came with the load are not edits, so there is nothing to save yet.
        QVERIFY(!save->isEnabled());
        // A key with its own text has that text in the field; a key without one shows its default
        // only as the placeholder.
        QCOMPARE(screen_->fieldOf(u"title"_s)->text(), u"My title"_s);
        QCOMPARE(screen_->fieldOf(u"nav.team"_s)->placeholderText(), u"Team"_s);
        typeInto(u"nav.team"_s, u"Crew"_s);
        typeInto(u"pages.home"_s, u"Start"_s);
        QVERIFY(save->isEnabled());
        QCOMPARE(save->text(), i18n::tr(u"trp.save_changes"_s) + u" (2)"_s);
        typeInto(u"pages.home"_s, u"Homepage"_s);   // the default: no edit
        // An edit is judged by value, not by whether the field was touched: of the two keys
        // counted before, only nav.team still differs.
        QCOMPARE(save->text(), i18n::tr(u"trp.save_changes"_s) + u" (1)"_s);
    }

    void theSaveShortcuts_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<bool>("edited");
        QTest::newRow("Ctrl+S with an edit") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << true;
        QTest::newRow("Meta+S with an edit") << QKeyCombination(Qt::MetaModifier, Qt::Key_S) << true;
        QTest::newRow("Ctrl+S with nothing unsaved") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << false;
    }
    void theSaveShortcuts()
    {
        QFETCH(QKeyCombination, keys);
        QFETCH(bool, edited);
        open(Json::object());
        if (edited)
            typeInto(u"title"_s, u"Own title"_s);
        // Scripted for the row without an edit as well; there the count of 0 shows that the screen
        // never asked.
        server->onJson(PUT, kTranslations, test::envelope(quoted("{'saved': ['title'], 'reset': []}")));
        // The keys go to the text field itself, so the shortcut has to work while the user is in
        // the middle of typing.
        QTest::keyClick(screen_->fieldOf(u"title"_s), keys.key(), keys.keyboardModifiers());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(PUT, kTranslations), edited ? 1 : 0);
        if (!edited)
            return;
        // The body carries the edited key alone, not the whole catalogue.
        QCOMPARE(test::dumped(lastBody(PUT, kTranslations)[u"values"_s.toStdString()]), u"{\"title\":\"Own title\"}"_s);
        // A save is followed by one read of the runtime texts and one reload of the page.
        QCOMPARE(asked(GET, kRuntime), 1);
        QCOMPARE(asked(GET, kTranslations), 1);
        QTRY_COMPARE(snack(), i18n::trv(u"trp.saved"_s, {{u"count"_s, 1}}));
    }

    // The reload after a save shows the spinner in place of the page: no field
    // to type into until the texts are back.
    void everyLoadShowsTheSpinnerInPlaceOfThePage()
    {
        open(Json::object());
        typeInto(u"title"_s, u"Own title"_s);
        server->onJson(PUT, kTranslations, test::envelope(quoted("{'saved': ['title']}")));
        // The held reply keeps the reload unfinished until release(), so the state in between can
        // be examined without a race.
        server->on(GET, kTranslations, test::ScriptedReply::json(overridesReply("en", quoted("{'title': 'Own title'}"))).held());
        QVERIFY(press(u"trpSave"_s));
        // Once the reload's request has reached the server, the save has been answered and the
        // load is truly under way.
        QVERIFY(server->waitForHeld(1));
        QTRY_VERIFY(shown(u"trpSpinner"_s));
        QVERIFY(!shown<QLineEdit>(u"trpField"_s));
        QVERIFY(server->release(GET, kTranslations));
        QTRY_VERIFY(shown<QLineEdit>(u"trpField"_s));
        QVERIFY(!shown(u"trpSpinner"_s));
        QCOMPARE(screen_->fieldOf(u"title"_s)->text(), u"Own title"_s);
        QCOMPARE(asked(PUT, kTranslations), 1);
    }

    void aLanguageSwitchWithEditsAsksFirst_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("kept") << false;
        QTest::newRow("discarded") << true;
    }
    void aLanguageSwitchWithEditsAsksFirst()
    {
        QFETCH(bool, discard);
        open(Json::object());
        typeInto(u"title"_s, u"Own"_s);
        // Scripted before the press, as the load can start as soon as the question is answered.
        // When the edits are kept it goes unused.
        server->onJson(GET, kTranslations, overridesReply("hy", Json::object()));
        QVERIFY(press(u"trpLang-hy"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr(u"trp.discard_confirm"_s));
        QVERIFY(answerDialogAndWait(discard));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, kTranslations), discard ? 1 : 0);
        QCOMPARE(screen_->area()->language(), discard ? u"hy"_s : u"en"_s);
        // A click can check a button by itself, so the buttons are compared apart from the area's
        // language: after a refusal English must be checked again.
        QCOMPARE(shown<QPushButton>(u"trpLang-en"_s)->isChecked(), !discard);
        QCOMPARE(screen_->area()->unsavedCount(), discard ? 0 : 1);
    }

    void resettingEveryKeyAsksWithTheCount()
    {
        open(quoted("{'title': 'My title', 'nav.team': 'Crew'}"));
        server->onJson(DELETE, kTranslations, test::envelope(Json::object()));
        QVERIFY(press(u"trpResetAll"_s));
        // The 2 counts the keys with an own text, title and nav.team, not the rows of the
        // catalogue.
        QTRY_COMPARE(dialogMessage(), i18n::trv(u"trp.reset_all_confirm"_s, {{u"count"_s, 2}}));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(DELETE, kTranslations)),
                 (QStringList{u"scope=app"_s, u"lang=en"_s, u"all=1"_s}));
        QCOMPARE(asked(GET, kTranslations), 1);
    }

    void resettingOneKeyKeepsTheOtherFieldsEdits()
    {
        open(quoted("{'title': 'My title'}"));
        typeInto(u"nav.team"_s, u"Crew"_s);
        server->onJson(DELETE, kTranslations, test::envelope(Json::object()));
        // From here on the server reports no overrides, which is why the title field comes back
        // empty after the reset.
        server->onJson(GET, kTranslations, overridesReply("en", Json::object()));
        QList<QToolButton *> resets;
        // The reset buttons share one object name, so the one for title is picked by the end of
        // its accessible name. The size check guards first() against an empty list.
        for (QToolButton *reset : shownAll<QToolButton>(u"trpReset"_s)) {
            if (reset->accessibleName().endsWith(u": Title"_s))
                resets.append(reset);
        }
        QCOMPARE(resets.size(), 1);
        resets.first()->click();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(DELETE, kTranslations)),
                 (QStringList{u"scope=app"_s, u"lang=en"_s, u"key=title"_s}));
        QTRY_COMPARE(screen_->fieldOf(u"title"_s)->text(), u""_s);
        // No reply contains this text, so it can only be the edit the screen carried through the
        // reload. It still counts as 1 on the save button.
        QCOMPARE(screen_->fieldOf(u"nav.team"_s)->text(), u"Crew"_s);
        QCOMPARE(shown<BusyButton>(u"trpSave"_s)->text(), i18n::tr(u"trp.save_changes"_s) + u" (1)"_s);
    }

    void viewOnlyWithoutTheRight()
    {
        open(quoted("{'title': 'My title'}"), 0, {u"translations.view"_s});
        QVERIFY(shown(u"trpViewOnly"_s));
        QVERIFY(!shown(u"trpResetAll"_s));
        // The title has an override, and for a manager such a row has a reset button, so its
        // absence comes from the missing right.
        QVERIFY(!shown(u"trpReset"_s));
        QVERIFY(!shown<BusyButton>(u"trpSave"_s)->isEnabled());
        for (QLineEdit *field : shownAll<QLineEdit>(u"trpField"_s))
            QVERIFY(!field->isEnabled());
    }
};

KELO_TEST_MAIN(TestTranslationsScreen)
#include "test_translations_screen.moc"
