// The forms designer against the fake server: the list and its states, the
// designer a records view asks for, the form, field, translations and AI
// dialogs with what they send (and how they stay open when refused), deletes
// with their questions, the title star and the field order; and the kit the
// custom-forms screens share (dialog sizes, addresses, names of types).
#include "await.h"
#include "custom_form_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/custom_forms/custom_forms_area.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "nav/nav_icons.h"
#include "screens/custom_forms/custom_field_settings_screen.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "screens/custom_forms/custom_forms_pages.h"
#include "screens/custom_forms/custom_forms_screen.h"
#include "services/desktop_events.h"
#include "ui/elided_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/responsive_table.h"
#include "widgets/web_preview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace test::custom_forms;

namespace {

// Runs the real screen in a window against a scripted server, works it by mouse, keys and
// accessible names, and compares the exact JSON it sends. init() starts the client, scripts two
// forms, signs in and shows the window; cleanup() undoes what outlives a test. Most tests go
// through openList() or openDesigner(), and the latter forgets the requests made so far, so later
// counts cover only what the test itself caused. Dialog tests wait for dialogOpen(), press a
// button in the route, and use routeGone() as the sign that the server accepted. The last tests
// call the shared helpers directly.
const QString kReorder = formPath(7) + u"/fields/reorder"_s;

} // namespace

// QObject has to be the first base for moc. The fixture is a private base whose server, window and
// helpers the tests use unqualified. The screen is held by QPointer, so it reads as null once the
// widget is deleted.
class TestCustomFormsScreen : public QObject, CustomFormsFixture
{
    Q_OBJECT

    QPointer<CustomFormsScreen> screen;

    // Scripts the list and both single forms, because the designer reads its form by id and does
    // not rely on the list entry. Form 4 is Builders and form 7 is Properties, the one most tests
    // design.
    void scriptForms()
    {
        server->onJson(GET, kForms, test::envelope(test::arrayOf({builders(), properties()})));
        server->onJson(GET, formPath(4), formReply(builders()));
        server->onJson(GET, formPath(7), formReply(properties()));
    }

    void openList()
    {
        screen = place(new CustomFormsScreen(window.get()));
        // Waiting for the end of the load alone could pass before the forms are in, so the count
        // is part of the condition.
        QTRY_VERIFY(!screen->area()->formsList().isLoading() && screen->area()->forms().size() == 2);
    }

    // Gets to the designer the way a user does, through the button in the form's row, whose
    // accessible name joins the action and the form's name.
    void openDesigner()
    {
        openList();
        QVERIFY(pressAccessible(formsTable(), u"Fields Properties"_s));
        QTRY_VERIFY(screen->area()->current() && !screen->area()->isBusy());
        // Drops the reads made while opening. Tests that expect exactly one GET of form 7 are
        // counting the read after their own action, and would see more without this.
        forgetRequests();
    }

    ResponsiveTable *formsTable() const { return screen->findChild<ResponsiveTable *>(u"cfFormsTable"_s); }
    ResponsiveTable *fieldsTable() const { return screen->findChild<ResponsiveTable *>(u"cfFieldsTable"_s); }

    // Waits for the button to exist, as a route may still be building its content, and then clicks
    // it with a real mouse event, so a disabled button does not react.
    void pressInRoute(const QString &name)
    {
        QTRY_VERIFY(inRoute<QPushButton>(name));
        QTest::mouseClick(inRoute<QPushButton>(name), Qt::LeftButton);
    }

    // The route open with one of the designer's dialogs, the keyboard in its
    // first input (and the turn that put it there over).
    [[nodiscard]] bool dialogOpen(const QString &name) const
    {
        // qWaitFor() returns false on a timeout and does not fail the test. The result goes back
        // to the caller, whose QVERIFY can then end the test; a check failing in here would leave
        // only this helper.
        const bool settled = QTest::qWaitFor([&] {
            const QWidget *dialog = inRoute<QWidget>(name);
            const QWidget *focus = QApplication::focusWidget();
            return dialog && dialog->isVisible() && focus && dialog->isAncestorOf(focus);
        });
        QCoreApplication::processEvents();
        return settled;
    }

    // The dialogs close only after an accepted save, so a test that waits for this can read the
    // sent body straight afterwards.
    [[nodiscard]] bool routeGone() const
    {
        return QTest::qWaitFor([&] { return route() == nullptr; });
    }

private Q_SLOTS:
    // Runs once before all tests. Many checks compare literal English texts and find buttons by
    // their English accessible names, so the language must be fixed first.
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        // Comes first, because scriptForms() needs the server to be there, and the routes must be
        // scripted before a screen asks for them.
        startClient();
        scriptForms();
        // This request is static and outlives a screen. One left over from an earlier test would
        // open a designer where the list is expected.
        CustomFormsScreen::pendingDesignerFormId.reset();
        QVERIFY(signInAsDesigner());
        QVERIFY(showWindow(QSize(1400, 900)));
    }

    void cleanup()
    {
        // The opener is shared by the whole process, and openingAnAddress() installs one that
        // refers to a local variable, so it must be gone before the next test.
        web_preview::setUrlOpener({});
        // A page requested by one test would otherwise still be there for the next.
        DesktopEvents::instance().reset();
        endClient();
    }

    void pagesAreRegistered()
    {
        registerCustomFormsScreens();
        // The page is owned here through the unique_ptr and deleted at the end of the test.
        const std::unique_ptr<QWidget> designer(app_nav::buildPage(u"custom-forms"_s, std::nullopt));
        QVERIFY(qobject_cast<CustomFormsScreen *>(designer.get()));
        // One page class serves both entities. The entity ends up in the object name, such as
        // customFieldSettings_customer, which tells the two pages apart.
        for (const QString &entity : {u"customer"_s, u"product"_s}) {
            const std::unique_ptr<QWidget> page(app_nav::buildPage(entity + u"-custom-fields"_s, std::nullopt));
            QVERIFY(qobject_cast<CustomFieldSettingsScreen *>(page.get()));
            QCOMPARE(page->objectName(), u"customFieldSettings_"_s + entity);
        }
    }

    void listStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("no forms") << 200 << test::envelope(Json::array()) << u"cfFormsEmptyText"_s;
        QTest::newRow("failed first load") << 500 << test::failure("Server down") << u"cfFormsErrorText"_s;
    }

    void listStates()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, shownName);
        // Removes the two forms scripted by init(), so that the list gets the reply of this data
        // row.
        server->clearRoutes();
        server->onJson(GET, kForms, reply, status);
        screen = place(new CustomFormsScreen(window.get()));
        QTRY_VERIFY(shown<QLabel>(shownName));
        // An empty list is a valid answer with nothing to retry, so its row ends here. The failed
        // row goes on to the Retry button.
        if (status == 200) {
            QCOMPARE(shownLabelText(shownName), i18n::tr(u"pages.custom_forms.empty"_s));
            return;
        }
        QCOMPARE(shownLabelText(shownName), u"Server down"_s);
        // The good replies must be in place before Retry is pressed, since the press sends the
        // request.
        scriptForms();
        QVERIFY(press(u"cfFormsRetry"_s));
        QTRY_COMPARE(screen->area()->forms().size(), 2);
        QTRY_VERIFY(!shown<QLabel>(shownName));
    }

    // A records view asks for its form's designer once: the next screen takes
    // the request after its list, the one after that starts on the list.
    void aDesignerRequestIsTakenOnce()
    {
        CustomFormsScreen::pendingDesignerFormId = 7;
        screen = place(new CustomFormsScreen(window.get()));
        QTRY_VERIFY(screen->area()->current() && screen->area()->current()->id == 7);
        QVERIFY(!CustomFormsScreen::pendingDesignerFormId);
        // Opening the designer this way costs no second read of the list.
        QCOMPARE(requests(GET, kForms).size(), 1);
        QTRY_VERIFY(shown<ElidedLabel>(u"cfDesignerName"_s));
        QCOMPARE(shown<ElidedLabel>(u"cfDesignerName"_s)->text(), u"Properties"_s);
        // Deleting the first screen leaves the second one alone with the static request, which has
        // to be empty by now.
        delete screen;
        forgetRequests();
        openList();
        QCOMPARE(asked(GET, formPath(7)), 0);
        QVERIFY(!screen->area()->current());
    }

    void aNewFormIsSentAndItsDesignerOpens()
    {
        // The reply to the create holds nothing but an id, so the name of the new form can only
        // come from the read of form 31 scripted next.
        server->onJson(POST, kForms, test::envelope(quoted("{'id': 31}")));
        server->onJson(GET, formPath(31), formReply(quoted("{'id': 31, 'name': 'Cars', 'fields': []}")));
        openList();
        QVERIFY(press(u"cfNewForm"_s));
        QVERIFY(dialogOpen(u"cfFormModal"_s));
        QVERIFY(!inRoute<QWidget>(u"cfFormActive"_s));   // a new form has no active box
        // The spaces around the name are there to be trimmed: the body below has "Cars".
        inRoute<QLineEdit>(u"cfFormName"_s)->setText(u"  Cars "_s);
        QTest::mouseClick(inRoute<QToolButton>(u"cfIcon_fa-car"_s), Qt::LeftButton);
        chooseData(inRoute<QComboBox>(u"cfFormMenuParent"_s), u"finance"_s);
        pressInRoute(u"cfFormSave"_s);
        QVERIFY(routeGone());
        // The whole body is compared as text, so an extra or missing key fails too. The untouched
        // inputs show their defaults: an empty description, and show_in_menu set. There is no
        // is_active, matching the box that is absent.
        QCOMPARE(dumped(lastBody(POST, kForms)),
                 uR"({"name":"Cars","description":"","icon":"fa-car","show_in_menu":true,"settings":{"menu_parent":"finance"}})"_s);
        QTRY_VERIFY(screen->area()->current() && screen->area()->current()->id == 31);
        QCOMPARE(snack(), i18n::tr(u"pages.custom_forms.saved"_s));
        // The menu is read again because the new form may belong in it.
        QTRY_VERIFY(asked(GET, kMenu) >= 1);
    }

    // The dialog stays open with what was typed until the server takes it.
    void aRefusedFormKeepsItsDialog()
    {
        server->onJson(POST, kForms, test::failure("Name taken"), 409);
        openList();
        QVERIFY(press(u"cfNewForm"_s));
        QVERIFY(dialogOpen(u"cfFormModal"_s));
        // The first press comes with an empty name. The dialog marks the input itself and sends
        // nothing, which the count of zero confirms.
        pressInRoute(u"cfFormSave"_s);
        QCOMPARE(faultShown(inRoute<QLineEdit>(u"cfFormName"_s)), i18n::tr(u"common.required"_s));
        QCOMPARE(asked(POST, kForms), 0);
        inRoute<QLineEdit>(u"cfFormName"_s)->setText(u"Builders"_s);
        pressInRoute(u"cfFormSave"_s);
        // This time the name passes the dialog's own check and the server refuses it, so the
        // server's message is shown as it came.
        QTRY_COMPARE(snack(), u"Name taken"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"cfFormName"_s)->text(), u"Builders"_s);
        // Save has to be usable again, or the user could not try another name.
        QVERIFY(inRoute<QPushButton>(u"cfFormSave"_s)->isEnabled());
    }

    // A stored form sends its own settings back with the menu place and the
    // map replaced; the map sits on the first active GPS field.
    void anEditedFormKeepsWhatItDoesNotShow()
    {
        Json stored = properties();
        stored["icon"] = "fa-store";   // not one of the grid's
        server->clearRoutes();
        scriptForms();
        server->onJson(GET, formPath(7), formReply(stored));
        server->onJson(PUT, formPath(7), test::envelope(stored));
        openDesigner();
        QVERIFY(press(u"cfFormSettings"_s));
        QVERIFY(dialogOpen(u"cfFormModal"_s));
        QCOMPARE(requests(GET, formPath(7)).size(), 1);   // fetched fresh for the dialog
        // No tile may look chosen, since the stored icon is not in the grid. The body below still
        // has fa-store, so an icon the dialog cannot show is not lost on saving.
        for (QToolButton *tile : route()->findChildren<QToolButton *>()) {
            if (tile->objectName().startsWith(u"cfIcon_"_s))
                QVERIFY2(!tile->isChecked(), qPrintable(tile->objectName()));
        }
        QComboBox *mapField = inRoute<QComboBox>(u"cfFormMapField"_s);
        QCOMPARE(mapField->count(), 1);   // the inactive GPS field is not offered
        QCOMPARE(mapField->currentText(), u"Spot"_s);
        pressInRoute(u"cfFormSave"_s);
        QVERIFY(routeGone());
        // columns has no input in this test and comes through from the stored settings. field_id
        // 75 is the Spot field, the only choice the map box offers.
        QCOMPARE(dumped(lastBody(PUT, formPath(7))),
                 uR"({"name":"Properties","description":"Homes for sale","icon":"fa-store","show_in_menu":true,"is_active":true,"settings":{"menu_parent":"products","columns":3,"map":{"enabled":true,"field_id":75}}})"_s);
    }

    void deletingAFormAsksWithItsNameAndRecords_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void deletingAFormAsksWithItsNameAndRecords()
    {
        QFETCH(bool, confirm);
        server->onJson(DELETE, formPath(7), test::envelope(Json()));
        openList();
        // The list was read once on opening. Forgetting that makes the later check count only the
        // read that follows the delete.
        forgetRequests();
        QVERIFY(pressAccessible(formsTable(), u"Delete Properties"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, i18n::tr(u"pages.custom_forms.delete_form_title"_s));
        // The record count is part of the question, so the user sees how much goes with the form.
        QCOMPARE(dialog()->message, u"Delete form \"Properties\" with all its records (12)? This cannot be undone."_s);
        QVERIFY(answerDialogAndWait(confirm));
        // A cancelled question must send nothing, so the same line expects one request or none
        // depending on the row.
        QTRY_COMPARE(asked(DELETE, formPath(7)), confirm ? 1 : 0);
        if (confirm) {
            QTRY_COMPARE(snack(), i18n::tr(u"pages.custom_forms.deleted"_s));
            // Both the list and the menu showed the form, so both are read again.
            QTRY_VERIFY(asked(GET, kForms) >= 1 && asked(GET, kMenu) >= 1);
        }
    }

    void fieldDialogSends_data()
    {
        QTest::addColumn<std::optional<QString>>("edited");   // the accessible name of its edit button; none: a new field
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // The expected choices show how the text box is read: lines are trimmed, the blank one is
        // dropped, \r\n ends a line like \n does, and the repeated "Red" is kept.
        QTest::newRow("new choice field")
            << std::optional<QString>() << POST << formPath(7) + u"/fields"_s
            << uR"({"label":"Size","field_type":"select","options":{"choices":["Red","Blue","Red"]},"relation_form_id":null,"placeholder":"","help_text":"","width":"full","is_required":false,"show_in_list":false,"is_searchable":true})"_s;
        // Max is emptied in the dialog, so its key disappears from the options, while min and step
        // keep their stored values. The comparison is on text, so 0.0 must not turn into 0.
        QTest::newRow("stored bounds")
            << std::optional<QString>(u"Edit Price"_s) << PUT << formPath(7) + u"/fields/73"_s
            << uR"({"label":"Size","field_type":"money","options":{"min":0.0,"step":1000},"relation_form_id":null,"placeholder":"","help_text":"In AMD","width":"full","is_required":false,"show_in_list":false,"is_searchable":true})"_s;
    }

    void fieldDialogSends()
    {
        QFETCH(std::optional<QString>, edited);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        server->onJson(method, path, test::envelope(Json::object()));
        openDesigner();
        if (edited)
            QVERIFY(pressAccessible(fieldsTable(), *edited));
        else
            QVERIFY(press(u"cfAddField"_s));
        QVERIFY(dialogOpen(u"cfFieldModal"_s));
        // The type can be chosen only for a new field. edited is an optional, so !edited is true
        // when the row names no edit button.
        QCOMPARE(inRoute<QComboBox>(u"cfFieldType"_s)->isEnabled(), !edited);
        inRoute<QLineEdit>(u"cfFieldLabel"_s)->setText(u" Size"_s);
        if (edited) {
            QCOMPARE(inRoute<QLineEdit>(u"cfFieldMax"_s)->text(), u"10"_s);
            // Reading "10" first shows that the stored bound was loaded, so clearing it is a real
            // change.
            inRoute<QLineEdit>(u"cfFieldMax"_s)->clear();
        } else {
            chooseData(inRoute<QComboBox>(u"cfFieldType"_s), u"select"_s);
            pressInRoute(u"cfFieldSave"_s);
            // A select field without choices is held back by the dialog, just as a missing name is
            // in the form dialog.
            QTRY_COMPARE(faultShown(inRoute<QWidget>(u"cfFieldChoices"_s)), i18n::tr(u"common.required"_s));
            inRoute<QPlainTextEdit>(u"cfFieldChoices"_s)->setPlainText(u" Red \n\nBlue\r\nRed"_s);
        }
        // For a new field this is the second press, now with choices; for a stored one it is the
        // first.
        pressInRoute(u"cfFieldSave"_s);
        QVERIFY(routeGone());
        QCOMPARE(dumped(lastBody(method, path)), body);
        QTRY_COMPARE(snack(), i18n::tr(u"pages.custom_forms.saved"_s));
        QCOMPARE(requests(GET, formPath(7)).size(), 1);   // the designer reads its form again
    }

    void aRefusedFieldKeepsItsDialog()
    {
        server->onJson(POST, formPath(7) + u"/fields"_s, test::failure("Key clash"), 409);
        openDesigner();
        QVERIFY(press(u"cfAddField"_s));
        QVERIFY(dialogOpen(u"cfFieldModal"_s));
        inRoute<QLineEdit>(u"cfFieldLabel"_s)->setText(u"Floor"_s);
        pressInRoute(u"cfFieldSave"_s);
        // The refusal shows the server's own words. The route and the typed label checked next
        // must survive it, so that the user can correct the field and save again.
        QTRY_COMPARE(snack(), u"Key clash"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"cfFieldLabel"_s)->text(), u"Floor"_s);
    }

    // A relation points at another form, never at the one being designed.
    void theOwnFormIsNoRelationTarget()
    {
        openDesigner();
        QVERIFY(press(u"cfAddField"_s));
        QVERIFY(dialogOpen(u"cfFieldModal"_s));
        chooseData(inRoute<QComboBox>(u"cfFieldType"_s), u"relation"_s);
        QComboBox *targets = inRoute<QComboBox>(u"cfFieldRelationForm"_s);
        // The box of target forms belongs to the relation type, so the test waits for it to show
        // after the type is chosen.
        QTRY_VERIFY(targets->isVisible());
        // The server has two forms and the designer is on Properties, so Builders alone is left,
        // already selected.
        QCOMPARE(targets->count(), 1);
        QCOMPARE(targets->itemText(0), u"Builders"_s);
        QCOMPARE(targets->currentIndex(), 0);
    }

    void deletingAFieldAsksWithItsLabel()
    {
        server->onJson(DELETE, formPath(7) + u"/fields/72"_s, test::envelope(Json()));
        openDesigner();
        QVERIFY(pressAccessible(fieldsTable(), u"Delete Kind"_s));
        QTRY_VERIFY(dialog());
        // The question says what happens to the stored values, which differs from deleting a form,
        // where the records go too.
        QCOMPARE(dialog()->message, u"Delete field \"Kind\"? Stored values remain but will no longer be shown."_s);
        QVERIFY(answerDialogAndWait(true));
        QTRY_COMPARE(asked(DELETE, formPath(7) + u"/fields/72"_s), 1);
        // Exactly one read after the delete: the designer gets its remaining fields from the
        // server again.
        QTRY_COMPARE(requests(GET, formPath(7)).size(), 1);
        QTRY_COMPARE(snack(), i18n::tr(u"pages.custom_forms.deleted"_s));
    }

    void theCurrentStarClearsTheTitleField()
    {
        // The server's answer to the update is the same form without a title field. The scripted
        // GET still returns the form unchanged, so the cleared title cannot come from reading the
        // form again.
        Json cleared = properties();
        cleared["title_field_id"] = nullptr;
        server->onJson(PUT, formPath(7), test::envelope(cleared));
        openDesigner();
        QVERIFY(pressAccessible(fieldsTable(), u"Use as record title Title"_s));
        // The null must be sent explicitly. An update leaves unmentioned keys alone, so a missing
        // key would not clear anything.
        QTRY_COMPARE(dumped(lastBody(PUT, formPath(7))), uR"({"title_field_id":null})"_s);
        QCOMPARE(requests(PUT, formPath(7)).size(), 1);
        QTRY_VERIFY(!screen->area()->current()->titleFieldId);
    }

    // The arrows are inert while an order is on its way; a refused one reads
    // the form again and says why.
    void theOrderArrows()
    {
        // The held reply keeps the request open until release(), which gives the test time to look
        // at the table while the order is on its way.
        server->on(POST, kReorder, test::ScriptedReply::json(test::failure("Busy"), 409).held());
        openDesigner();
        // The first row has nowhere to go up, so its arrow is disabled even when no request is
        // running.
        QAccessibleInterface *firstUp = accessibleNamed(fieldsTable(), u"Move up Title"_s);
        QVERIFY(firstUp && firstUp->state().disabled);
        QVERIFY(pressAccessible(fieldsTable(), u"Move down Title"_s));
        QVERIFY(server->waitForHeld(1));
        // The row is looked up again, and checked for null, on every attempt, because the table
        // may be redrawn between them.
        QTRY_VERIFY(accessibleNamed(fieldsTable(), u"Move down Price"_s)
                    && accessibleNamed(fieldsTable(), u"Move down Price"_s)->state().disabled);
        QCOMPARE(screen->area()->current()->fields.first().fieldKey, u"kind"_s);   // shown at once
        QVERIFY(server->release(POST, kReorder));
        QTRY_COMPARE(snack(), u"Busy"_s);
        // The refused order is undone by one fresh read of the form, which puts Title first again.
        QTRY_COMPARE(requests(GET, formPath(7)).size(), 1);
        QTRY_COMPARE(screen->area()->current()->fields.first().fieldKey, u"title"_s);
        // Moving Title down puts Kind, field 72, at the front. Places are counted from 1, so it is
        // sent with sort_order 1.
        QCOMPARE(dumped(lastBody(POST, kReorder)["items"][0]), uR"({"id":72,"sort_order":1})"_s);
        QVERIFY(!accessibleNamed(fieldsTable(), u"Move down Price"_s)->state().disabled);
    }

    void translationsSaveEveryLanguage()
    {
        server->onJson(PUT, formPath(7) + u"/i18n"_s, test::envelope(Json()));
        openDesigner();
        QVERIFY(press(u"cfTranslations"_s));
        QVERIFY(dialogOpen(u"cfTrModal"_s));
        QLineEdit *name = inRoute<QLineEdit>(u"cfTrName_en"_s);
        QCOMPARE(name->text(), u"Homes"_s);
        // An empty translation shows the form's own text as its placeholder, so the user sees what
        // is to be translated.
        QCOMPARE(name->placeholderText(), u"Properties"_s);
        QVERIFY(!inRoute<QLineEdit>(u"cfTr_en_price_placeholder"_s));   // no base placeholder, no box
        name->selectAll();
        // Typed as key events over the selected text, because QLineEdit emits textEdited for a
        // user's typing but not for setText().
        QTest::keyClicks(name, u" Houses "_s);
        pressInRoute(u"cfTrSave"_s);
        QVERIFY(routeGone());
        const Json sent = lastBody(PUT, formPath(7) + u"/i18n"_s)["i18n"];
        // All five languages go out although only the English name was touched, since the save
        // replaces the whole set.
        QCOMPARE(sent.size(), 5u);
        QCOMPARE(dumped(sent["en"]["name"]), uR"("Houses")"_s);
        // The untranslated second choice stays as an empty string. Dropping it would move the
        // third translation to the second choice, as they are matched by position.
        QCOMPARE(dumped(sent["ru"]["fields"]["kind"]["choices"]), uR"(["Квартира","","Офис"])"_s);
        QTRY_COMPARE(requests(GET, formPath(7)).size(), 1);   // read again once closed
    }

    // An AI translation replaces every box: with edits not saved it asks first.
    void aiTranslationAsksBeforeReplacingEdits()
    {
        server->onJson(POST, formPath(7) + u"/ai-translate"_s, test::envelope(Json()));
        openDesigner();
        Json translated = properties();
        translated["i18n"]["en"]["name"] = "Estates";
        // Scripted after the designer has opened, so the dialog starts with the old name and
        // "Estates" can only arrive with a later read.
        server->onJson(GET, formPath(7), formReply(translated));
        QVERIFY(press(u"cfTranslations"_s));
        QVERIFY(dialogOpen(u"cfTrModal"_s));
        QLineEdit *name = inRoute<QLineEdit>(u"cfTrName_en"_s);
        name->selectAll();
        QTest::keyClicks(name, u"Mine"_s);
        pressInRoute(u"cfTrAi"_s);
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(false));
        // Saying no must stop the request itself, not just ignore its result, as the run would
        // change the texts on the server.
        QCOMPARE(asked(POST, formPath(7) + u"/ai-translate"_s), 0);
        QCOMPARE(name->text(), u"Mine"_s);
        pressInRoute(u"cfTrAi"_s);
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        // The AI request returns no texts. The new name comes from reading the form again once the
        // request is done.
        QTRY_COMPARE(name->text(), u"Estates"_s);
        QCOMPARE(dumped(lastBody(POST, formPath(7) + u"/ai-translate"_s)), u"{}"_s);
        QTRY_COMPARE(snack(), i18n::tr(u"pages.custom_forms.tr_ai_done"_s));
        QVERIFY(route());   // the dialog stays for a save
    }

    // While the AI translates, Save waits; a box typed into meanwhile keeps
    // its text unless the user lets the AI's replace it too.
    void aiTranslationAsksAboutTextsTypedWhileItRuns_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced") << true;
    }
    void aiTranslationAsksAboutTextsTypedWhileItRuns()
    {
        QFETCH(bool, replace);
        // Holding the reply leaves a stretch of time in which the translation is still running and
        // the test can type.
        server->on(POST, formPath(7) + u"/ai-translate"_s, test::ScriptedReply::json(test::envelope(Json())).held());
        server->onJson(PUT, formPath(7) + u"/i18n"_s, test::envelope(Json()));
        openDesigner();
        Json translated = properties();
        translated["i18n"]["en"]["name"] = "Estates";
        // Two texts change on the server, but only the name will be typed into. That separates the
        // box the question is about from one the AI may fill without asking.
        translated["i18n"]["en"]["description"] = "Listed homes";
        server->onJson(GET, formPath(7), formReply(translated));
        QVERIFY(press(u"cfTranslations"_s));
        QVERIFY(dialogOpen(u"cfTrModal"_s));
        QLineEdit *name = inRoute<QLineEdit>(u"cfTrName_en"_s);
        QLineEdit *description = inRoute<QLineEdit>(u"cfTrDesc_en"_s);
        auto *save = inRoute<QPushButton>(u"cfTrSave"_s);
        pressInRoute(u"cfTrAi"_s);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!dialog());   // nothing typed yet: no question
        // A save at this point would send the old texts while the server is writing new ones.
        QVERIFY(!save->isEnabled());
        name->selectAll();
        QTest::keyClicks(name, u"Mine"_s);
        server->releaseAll();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogMessage(), i18n::tr(u"pages.custom_forms.tr_ai_typed"_s));
        // The reply is in, but Save stays off until the question is answered, because the content
        // of the boxes is not settled yet.
        QVERIFY(!save->isEnabled());
        QVERIFY(answerDialogAndWait(replace));
        // The untouched description takes the AI's text whichever answer is given; the answer
        // decides only about the name.
        QTRY_COMPARE(description->text(), u"Listed homes"_s);
        QCOMPARE(name->text(), replace ? u"Estates"_s : u"Mine"_s);
        QTRY_VERIFY(save->isEnabled());
        pressInRoute(u"cfTrSave"_s);
        QVERIFY(routeGone());
        const Json sent = lastBody(PUT, formPath(7) + u"/i18n"_s)["i18n"]["en"];
        // The saved body must match what the boxes show. After "kept" it mixes both sources: the
        // typed name beside the AI's description.
        QCOMPARE(sent["name"], Json(replace ? "Estates" : "Mine"));
        QCOMPARE(sent["description"], Json("Listed homes"));
    }

    void aiBuilder_data()
    {
        QTest::addColumn<bool>("inDesigner");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<std::optional<qint64>>("opens");
        // The reply reports one created form with 3 added fields. Its form_id 4 decides which
        // designer opens, although the user was on the list.
        QTest::newRow("one form made from the list")
            << false << uR"({"forms":[{"created":true,"form_id":4,"fields_added":3}]})"_s << uR"({"prompt":"Builders"})"_s
            << u"Done: 1 new form(s), +3 / ~0 / −0 fields"_s << std::optional<qint64>(4);
        // A reply without data counts as nothing done: the message is all zeros and the designer
        // stays on form 7. Its body carries form_id because the builder was opened from that form.
        QTest::newRow("no data from the designer")
            << true << u"null"_s << uR"({"prompt":"Builders","form_id":7})"_s
            << u"Done: 0 new form(s), +0 / ~0 / −0 fields"_s << std::optional<qint64>(7);
    }

    void aiBuilder()
    {
        QFETCH(bool, inDesigner);
        QFETCH(QString, reply);
        QFETCH(QString, body);
        QFETCH(QString, toast);
        QFETCH(std::optional<qint64>, opens);
        // Two replies wait for the same address. The first run gets this refusal and the second
        // the success scripted after it.
        server->on(POST, kBuilder, test::ScriptedReply::json(test::failure("Out of credits"), 402));
        server->onJson(POST, kBuilder, test::envelope(test::j(reply.toUtf8())));
        if (inDesigner)
            openDesigner();
        else
            openList();
        QVERIFY(press(inDesigner ? u"cfAiEdit"_s : u"cfAiCreate"_s));
        QVERIFY(dialogOpen(u"cfAiModal"_s));
        pressInRoute(u"cfAiRun"_s);
        // An empty prompt is stopped in the dialog, so it does not use up the scripted refusal.
        QTRY_COMPARE(faultShown(inRoute<QWidget>(u"cfAiPrompt"_s)), i18n::tr(u"common.required"_s));
        inRoute<QPlainTextEdit>(u"cfAiPrompt"_s)->setPlainText(u" Builders "_s);
        pressInRoute(u"cfAiRun"_s);
        QTRY_COMPARE(snack(), u"Out of credits"_s);
        // After the refusal the prompt stands exactly as typed, spaces included. Trimming happens
        // only in the body that is sent.
        QCOMPARE(inRoute<QPlainTextEdit>(u"cfAiPrompt"_s)->toPlainText(), u" Builders "_s);
        QTRY_VERIFY(inRoute<QPushButton>(u"cfAiRun"_s)->isEnabled());
        pressInRoute(u"cfAiRun"_s);
        QVERIFY(routeGone());
        QCOMPARE(dumped(lastBody(POST, kBuilder)), body);
        QTRY_COMPARE(snack(), toast);
        QTRY_VERIFY(screen->area()->current() && screen->area()->current()->id == *opens);
    }

    // ---- The kit ----------------------------------------------------------------

    void dialogWidths_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<double>("asked");
        QTest::addColumn<int>("width");
        QTest::newRow("wide window") << 1440 << 640.0 << 640;
        // 640 does not fit into a window of 600, so the dialog takes 600 - 48 = 552. In the window
        // of 1440 it gets the full 640.
        QTest::newRow("narrow window") << 600 << 640.0 << 552;
        // A width asked for below 320 is raised to 320.
        QTest::newRow("below the least") << 1440 << 200.0 << 320;
    }

    void dialogWidths()
    {
        QFETCH(int, window);
        QFETCH(double, asked);
        QFETCH(int, width);
        const RouteGeometry geometry = responsive::appModalGeometry(custom_forms_common::cfModalOptions(asked));
        QCOMPARE(ModalRoute::frameWidth(geometry, window), width);
        // A content height of 5000 is far more than the window has, so the frame is cut to its
        // limit, 1000 - 80 = 920.
        QCOMPARE(ModalRoute::frameRect(geometry, QSize(window, 1000), 5000).height(), 920);
    }

    void aClickOutsideKeepsTheDialog()
    {
        openList();
        QVERIFY(press(u"cfAiCreate"_s));
        QVERIFY(dialogOpen(u"cfAiModal"_s));
        // The route covers the area around the dialog as well, so a point in its corner is outside
        // the dialog's frame.
        QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(route());
        // The close button still works, which shows that the click outside was ignored and not
        // that the dialog was stuck.
        QVERIFY(press(u"dialogShellClose"_s));
        QVERIFY(routeGone());
        QCOMPARE(asked(POST, kBuilder), 0);
    }

    // Only web, mail and phone addresses open; anything else is copied.
    void openingAnAddress_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web") << u"https://kelo.example/form/7"_s << true;
        QTest::newRow("mail") << u"mailto:sales@kelo.example"_s << true;
        QTest::newRow("phone") << u"tel:+37410555010"_s << true;
        QTest::newRow("file address") << u"file:///etc/hosts"_s << false;
        QTest::newRow("local path") << u"/etc/hosts"_s << false;
        QTest::newRow("other scheme") << u"smb://share/doc"_s << false;
    }

    void openingAnAddress()
    {
        QFETCH(QString, target);
        QFETCH(bool, opened);
        QList<QUrl> handed;
        // Stands in for the system's handler and records each address. Returning true means the
        // address was taken, so nothing has to be copied.
        web_preview::setUrlOpener([&handed](const QUrl &url) {
            handed.append(url);
            return true;
        });
        // The clipboard outlives a test, so it is emptied first; otherwise an old text could be
        // mistaken for a copy made here.
        QGuiApplication::clipboard()->clear();
        custom_forms_common::cfOpenUrl(window.get(), target);
        QCOMPARE(handed, opened ? QList<QUrl>{QUrl(target)} : QList<QUrl>{});
        QCOMPARE(QGuiApplication::clipboard()->text(), opened ? QString() : target);
        QCOMPARE(snack(), opened ? QString() : i18n::tr(u"common.url_copied"_s));
        // An empty address is ignored: the number of addresses handed over stays what it was.
        custom_forms_common::cfOpenUrl(window.get(), QString());
        QCOMPARE(handed.size(), opened ? 1 : 0);
    }

    void anAddressNoHandlerTakesIsCopied()
    {
        // A handler that answers false did not take the address. Even a web address then falls
        // back to the clipboard, with the same message as for a scheme that is not opened.
        web_preview::setUrlOpener([](const QUrl &) { return false; });
        custom_forms_common::cfOpenUrl(window.get(), u"https://kelo.example"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://kelo.example"_s);
        QCOMPARE(snack(), i18n::tr(u"common.url_copied"_s));
    }

    void openFormAsksTheShellForTheRecords()
    {
        // The helper does not open the page itself. It leaves the request with DesktopEvents,
        // where the test reads it back.
        custom_forms_common::cfOpenPage(u"custom-form-7"_s);
        QCOMPARE(DesktopEvents::instance().requestedPage(), std::optional<QString>(u"custom-form-7"_s));
    }

    void namesOfTypesIconsAndDates()
    {
        QCOMPARE(custom_forms_common::cfTypeLabel(u"relation"_s), u"Link to another form"_s);
        // A type without a translated name is shown by its raw key, not as an empty label.
        QCOMPARE(custom_forms_common::cfTypeLabel(u"signature"_s), u"signature"_s);
        // Only the date part is kept, so a value with a time and one without give the same text,
        // and a missing value gives an empty one.
        QCOMPARE(custom_forms_common::cfShortDate(u"2024-05-17T08:00:00Z"_s), u"2024-05-17"_s);
        QCOMPARE(custom_forms_common::cfShortDate(u"2024-05-17"_s), u"2024-05-17"_s);
        QCOMPARE(custom_forms_common::cfShortDate(std::nullopt), QString());
        QCOMPARE(custom_forms_common::cfIcon(u"fa-car"_s), u"directions_car"_s);
        // The name must match in full: without its fa- prefix it is unknown and gets the same
        // general icon as a missing one.
        QCOMPARE(custom_forms_common::cfIcon(u"car"_s), u"list_alt"_s);
        QCOMPARE(custom_forms_common::cfIcon(std::nullopt), u"list_alt"_s);
        const QStringList names = custom_forms_common::cfIconNames();
        // The size and both ends pin the list the icon grid is built from, so adding or removing a
        // name means changing this number as well.
        QCOMPARE(names.size(), 65);
        QCOMPARE(names.first(), u"fa-rectangle-list"_s);
        QCOMPARE(names.last(), u"fa-bolt"_s);
        // The sidebar draws the names it shares with the forms the same way.
        for (const QString &name : names) {
            // The sidebar does not have to know every name. One it lacks gives no value and is
            // skipped; for the rest both sides must agree.
            if (const std::optional<QString> sidebar = NavIcons::material(name))
                QCOMPARE(custom_forms_common::cfIcon(name), *sidebar);
        }
    }
};

KELO_TEST_MAIN(TestCustomFormsScreen)
#include "test_custom_forms_screen.moc"
