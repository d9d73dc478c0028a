// The company settings page as a person uses it: the tabs (always opening on
// the general one, each choice written to the store), the header's save of
// the general values and menu icons (with the one currency of the page, which
// the currencies card shares), the menu icons card, the simple setting
// cards (each change saved at once as its key, a refused one put back), and
// the free keys of the "other" tab with their dialogs.
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/company_settings_area.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/company_settings.h"
#include "screens/company/company_settings_screen.h"
#include "ui/hover_feedback.h"
#include "ui/modal_route.h"
#include "ui/switch_toggle.h"
#include "utils/key_value_store.h"
#include "widgets/app_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::company;

namespace {

// The tests drop one of these two rights at a time: without company.edit the header's save button
// is not shown, and without company.settings.manage the simple cards are disabled.
const QStringList kAllRights{u"company.edit"_s, u"company.settings.manage"_s};

} // namespace

// Each test signs in, scripts the server, then opens the page, in that order, because opening
// waits for a load those answers must serve. Tests call forgetRequests() just before the step they
// measure, so the counts and bodies they check leave out the loading traffic. Members of the
// fixture, such as server, window and taken, are used here without being declared.
class TestCompanySettingsScreen : public QObject, test::company::PageFixture
{
    Q_OBJECT

    CompanySettingsScreen *screen_ = nullptr;

    // Must run before open(). The attachable form carries id 7, the number in the form_7 row of
    // the customers tab. Tests that need a refused or held PUT script their answers themselves
    // instead of calling this.
    void routes(const Json &map = settingsMap())
    {
        serveSettings(*server, map);
        server->onJson(GET, kAttachable, test::envelope(quoted("[{'id': 7, 'name': 'Visits'}]")));
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
    }

    void open()
    {
        // Needs a signed-in user and scripted answers already in place; waitLoaded() then keeps
        // the test from touching cards before the settings have arrived.
        screen_ = place(new CompanySettingsScreen(window.get()));
        waitLoaded(screen_);
    }

    // The page over `map`, opened by the owner; false when it did not load.
    [[nodiscard]] bool openAsOwner(const Json &map = settingsMap())
    {
        if (!signIn(u"owner"_s, kAllRights))
            return false;
        routes(map);
        open();
        // A failed check inside a void helper returns from that helper alone, so routes() and
        // open() cannot report it directly. The test's failed state is read back here and turned
        // into the false that the caller's QVERIFY stops on.
        return !QTest::currentTestFailed();
    }

    // The owner's dialog of a new free key, open on the "other" tab; false
    // when it did not open.
    [[nodiscard]] bool openFreeKeyForm()
    {
        if (!openAsOwner())
            return false;
        showTab(u"other"_s);
        // The dialog is not assumed to be there straight after the press, so the key field is
        // polled for. The pointer turns into true as soon as the field is found, and a timeout
        // gives false.
        return press(u"csetFreeAdd"_s) && QTest::qWaitFor([this] { return inRoute<QLineEdit>(u"csetFreeKeyField"_s); });
    }

    void showTab(const QString &id)
    {
        // Waits for the network first and the event queue second, so that whatever the new tab
        // asks for is answered and its widgets are settled before a test looks them up. Widgets
        // found before a switch should be looked up again, since cards can be made anew.
        QVERIFY(press(u"csetTab-"_s + id));
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
    }

    SwitchToggle *toggle(const QString &name) const { return shown<SwitchToggle>(name); }

    void flip(const QString &name)
    {
        // A missing or disabled switch fails by name instead of crashing or silently ignoring the
        // click. The wait at the end lets the save finish, so this cannot be used while the server
        // holds the PUT back; such a test clicks the switch directly.
        SwitchToggle *row = toggle(name);
        QVERIFY2(row && row->isEnabled(), qPrintable(name));
        row->click();
        QVERIFY(taken->waitForIdle());
    }

    QList<Json> putBodies() const
    {
        // Bodies come in the order they were recorded. A request without a JSON body adds a null
        // value rather than being skipped, so the size of the list still equals the number of
        // saves.
        QList<Json> bodies;
        for (const test::RecordedRequest &put : requests(PUT, kSettings))
            bodies.append(put.json.value_or(Json()));
        return bodies;
    }

private Q_SLOTS:
    // The language is fixed because some checks compare literal English, such as "3 more not
    // shown".
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(1100, 1600)));
        // The answer to whether a delete needs a reason is remembered outside the page, so without
        // this reset one test's answer would reach the next and its request counts would be wrong.
        app_dialog::resetDeleteReasonCache();
    }

    void cleanup()
    {
        // Whatever is still open is closed while the window and client exist; the page pointer is
        // cleared next so that no later test can use the old page.
        closeWhatIsOpen();
        screen_ = nullptr;
        // The flavor is a static that outlives the test, and eachChoiceOfATabIsWritten() changes
        // it. Left on partner, it would change the store key for the tests that follow.
        FlavorConfig::flavor = AppFlavor::global;
        endClient();
    }

    // ---- Tabs ----------------------------------------------------------------------------

    void opensOnTheGeneralTabWhateverTheStoreHolds()
    {
        QVERIFY(signIn(u"owner"_s, kAllRights));
        routes();
        // Written before the page opens, so a page that restored its last tab would come up on
        // marketing and fail the checks below.
        KeyValueStore::instance().setString(CompanySettingsScreen::tabStoreKey(), u"marketing"_s);
        open();
        QCOMPARE(screen_->currentTab(), u"general"_s);
        QVERIFY(shown<QAbstractButton>(u"csetTab-general"_s)->isChecked());
        QVERIFY(shown(u"csetGeneralCard"_s));
    }

    void eachChoiceOfATabIsWritten_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("key");
        QTest::newRow("main product") << false << u"company_settings_tab"_s;
        QTest::newRow("partner build") << true << u"partner_company_settings_tab"_s;
    }
    void eachChoiceOfATabIsWritten()
    {
        QFETCH(bool, partner);
        QFETCH(QString, key);
        QVERIFY(openAsOwner());
        // Changed after the page is open, so the partner row passes only if the key is worked out
        // when a tab is chosen, not remembered from the page's construction.
        FlavorConfig::flavor = partner ? AppFlavor::partner : AppFlavor::global;
        QCOMPARE(CompanySettingsScreen::tabStoreKey(), key);
        showTab(u"marketing"_s);
        QCOMPARE(KeyValueStore::instance().getString(key), std::optional<QString>(u"marketing"_s));
        // Also the tab already shown is written again.
        KeyValueStore::instance().remove(key);
        showTab(u"marketing"_s);
        QCOMPARE(KeyValueStore::instance().getString(key), std::optional<QString>(u"marketing"_s));
    }

    void eachTabShowsItsCards_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("general") << u"general"_s << QStringList{u"csetGeneralCard"_s, u"csetNavIconsCard"_s, u"aikCard"_s};
        QTest::newRow("customers") << u"customers"_s
                                   << QStringList{u"csetTabsCard"_s, u"csetCtpCard"_s, u"csetDelReasonCard"_s};
        QTest::newRow("marketing") << u"marketing"_s << QStringList{u"csetMkCard"_s};
        QTest::newRow("other") << u"other"_s << QStringList{u"csetFreeCard"_s};
    }
    // Checks absence as well as presence. On marketing, for example, csetMkCard must be shown and
    // the other seven cards must not.
    void eachTabShowsItsCards()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, cards);
        QVERIFY(openAsOwner());
        showTab(tab);
        // Holds the cards of all four rows: three, three, one and one. A card added to a tab
        // belongs both in its row and here, or its leaking into other tabs goes unnoticed.
        const QStringList every{u"csetGeneralCard"_s, u"csetNavIconsCard"_s, u"aikCard"_s, u"csetTabsCard"_s,
                                u"csetCtpCard"_s,     u"csetDelReasonCard"_s, u"csetMkCard"_s, u"csetFreeCard"_s};
        for (const QString &card : every)
            QVERIFY2(bool(shown(card)) == cards.contains(card), qPrintable(card));
    }

    // A card made again reads the value a card saved since the load.
    void aCardMadeAgainShowsWhatWasSaved()
    {
        QVERIFY(openAsOwner());
        // Forgotten before the switch is flipped, so the zero at the end covers the save and both
        // tab changes: the new value must come from what the page holds, not from another load.
        forgetRequests();
        showTab(u"customers"_s);
        QVERIFY(!toggle(u"csetDelReasonSwitch"_s)->isChecked());
        flip(u"csetDelReasonSwitch"_s);
        showTab(u"marketing"_s);
        showTab(u"customers"_s);
        QVERIFY(toggle(u"csetDelReasonSwitch"_s)->isChecked());
        QCOMPARE(asked(GET, kSettings), 0);
    }

    // ---- The header's save ----------------------------------------------------------------

    void headerSaveSendsTheEditedValues()
    {
        QVERIFY(openAsOwner());
        // Index 0 is 10 items per page, while the loaded map holds 50; the two numbers tell the
        // edit and the later reload apart.
        choose(shown<QComboBox>(u"csetItemsPerPage"_s), 0);
        shown<SwitchToggle>(u"csetCompactMode"_s)->click();
        // Resetting finance must remove its key from nav_icons altogether rather than send the
        // default icon's name; the expected body below has products and tasks and no finance.
        QVERIFY(press(u"csetNavReset_finance"_s));
        QVERIFY(press(u"csetNavChoose_tasks"_s));
        QTRY_VERIFY(inRoute<QToolButton>(u"csetIconTile_fa-truck"_s));
        inRoute<QToolButton>(u"csetIconTile_fa-truck"_s)->click();
        QTRY_VERIFY(!route());
        // Editing another tab in between keeps what the general tab holds.
        showTab(u"other"_s);
        // Comes after the tab change, so the single PUT and the single GET counted below both
        // belong to the save.
        forgetRequests();
        QVERIFY(press(u"csetSave"_s));
        QTRY_COMPARE(requests(PUT, kSettings).size(), 1);
        // The header sends its whole set of values, including untouched ones such as currency and
        // email_notifications, and none of the keys that belong to the simple cards.
        QCOMPARE(dumped(lastBody(PUT, kSettings)),
                 dumped(quoted("{'currency': 'AMD', 'email_notifications': true, 'task_reminders': false, "
                               "'marketing_alerts': false, 'items_per_page': 10, 'compact_mode': false, "
                               "'nav_icons': {'products': 'fa-car', 'tasks': 'fa-truck'}}")));
        QTRY_COMPARE(snack(), i18n::tr("cmp.settingsSaved"));
        QTRY_COMPARE(requests(GET, kSettings).size(), 1);
        waitLoaded(screen_);
        // The scripted GET still answers 50, so finding 50 here instead of the 10 just sent shows
        // that the form was filled again from the reload.
        showTab(u"general"_s);
        // The reload sets the form back to what the server holds.
        QCOMPARE(shown<QComboBox>(u"csetItemsPerPage"_s)->currentText(), u"50"_s);
    }

    void headerSaveKeepsACurrencyACardStored_data()
    {
        QTest::addColumn<int>("chosen");   // -1: none chosen on the general form
        QTest::addColumn<QString>("sent");
        QTest::newRow("the card's currency stands") << -1 << u"EUR"_s;
        QTest::newRow("one chosen on the form wins") << 1 << u"USD"_s;
    }
    // The form loads with one currency, then EUR is saved past it. A header save that sent its
    // loaded value would undo that save, so an untouched form must send EUR, while a choice made
    // on the form (index 1, USD) must win over it.
    void headerSaveKeepsACurrencyACardStored()
    {
        QFETCH(int, chosen);
        QFETCH(QString, sent);
        QVERIFY(openAsOwner());
        // Saves through the page's own area, so the page learns of the new currency without the
        // general form being touched.
        QVERIFY(test::await(screen_->area()->saveSetting(u"currency"_s, "EUR")).ok());
        if (chosen >= 0)
            choose(shown<QComboBox>(u"csetCurrency"_s), chosen);
        forgetRequests();
        QVERIFY(press(u"csetSave"_s));
        QTRY_COMPARE(requests(PUT, kSettings).size(), 1);
        // Compared as dumped JSON, where a text keeps its quotes; hence the quotes put around the
        // expected value.
        QCOMPARE(dumped(lastBody(PUT, kSettings)["currency"]), u"\""_s + sent + u"\""_s);
    }

    // One currency on the page: the currencies card's new default shows on the
    // general form at once, and the form's choice is the one the card stars.
    void theGeneralFormAndTheCurrenciesCardShowOneCurrency()
    {
        QVERIFY(openAsOwner(quoted("{'currency': 'AMD', 'allowed_currencies': ['AMD', 'USD', 'EUR']}")));
        // The same combo box is used to the end of the test, so the card's save has to change it
        // in place; a form built anew would leave this pointer behind.
        auto *currency = shown<QComboBox>(u"csetCurrency"_s);
        QCOMPARE(currency->currentText(), u"AMD"_s);
        shown<QToolButton>(u"csetCur_USDStar"_s)->click();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(dumped(lastBody(PUT, kSettings)), dumped(quoted("{'currency': 'USD'}")));
        QCOMPARE(currency->currentText(), u"USD"_s);
        // The entry is found by its currency code, so the test does not depend on the order in
        // which the list offers the currencies.
        choose(currency, currency->findData(u"EUR"_s));
        QVERIFY(shown<QToolButton>(u"csetCur_EURStar"_s)->isChecked());
        QVERIFY(!shown<QToolButton>(u"csetCur_USDStar"_s)->isChecked());
    }

    // A refusal must not reload the page: a fresh load would put 50 back and lose the 100 chosen
    // here. That is why the test checks both the text still shown and that no GET followed.
    void aRefusedHeaderSaveKeepsTheEdits()
    {
        QVERIFY(signIn(u"owner"_s, kAllRights));
        server->onJson(GET, kSettings, test::envelope(settingsMap()));
        server->onJson(PUT, kSettings, test::failure("Settings are read-only"), 403);
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        open();
        forgetRequests();
        choose(shown<QComboBox>(u"csetItemsPerPage"_s), 3);
        QVERIFY(press(u"csetSave"_s));
        QTRY_COMPARE(snack(), u"Settings are read-only"_s);
        QCOMPARE(shown<QComboBox>(u"csetItemsPerPage"_s)->currentText(), u"100"_s);
        QCOMPARE(asked(GET, kSettings), 0);
    }

    void withoutTheEditRightTheFormStillChangesButCannotSave()
    {
        // Has the settings right but not company.edit, the reverse of
        // withoutTheSettingsRightNothingCanBeChanged().
        QVERIFY(signIn(u"manager"_s, {u"company.settings.manage"_s}));
        routes();
        open();
        QVERIFY(!shown(u"csetSave"_s));
        auto *compact = shown<SwitchToggle>(u"csetCompactMode"_s);
        // Compact mode is on in the loaded map, so one click must leave it off. The change stays
        // in the form, and no PUT may follow from it.
        compact->click();
        QVERIFY(!compact->isChecked());
        QCOMPARE(asked(PUT, kSettings), 0);
    }

    // ---- Menu icons ------------------------------------------------------------------------

    void menuIconRows_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("reset");
        QTest::newRow("the default chosen: no way back needed") << u"main"_s << u"fa-house"_s << false;
        QTest::newRow("another icon chosen") << u"finance"_s << u"fa-gem"_s << true;
        QTest::newRow("the older products key") << u"products"_s << u"fa-car"_s << true;
        QTest::newRow("nothing chosen") << u"media"_s << u"fa-photo-film"_s << false;
    }
    // The reset button stands only where the stored icon differs from the section's default. Rows
    // that have one press it and expect the default back, fa-coins for finance and fa-box for
    // products, with the button gone.
    void menuIconRows()
    {
        QFETCH(QString, section);
        QFETCH(QString, icon);
        QFETCH(bool, reset);
        QVERIFY(openAsOwner());
        // The label carries the icon's name in its "icon" property, which lets the test compare
        // names instead of pictures.
        QCOMPARE(shown<QLabel>(u"csetNavIcon_"_s + section)->property("icon").toString(), icon);
        QCOMPARE(bool(shown(u"csetNavReset_"_s + section)), reset);
        if (!reset)
            return;
        QVERIFY(press(u"csetNavReset_"_s + section));
        QCOMPARE(shown<QLabel>(u"csetNavIcon_"_s + section)->property("icon").toString(),
                 section == u"finance" ? u"fa-coins"_s : u"fa-box"_s);
        QVERIFY(!shown(u"csetNavReset_"_s + section));
    }

    void aNameOutsideTheTableShowsTheDefaultWithAWayBack()
    {
        // The shown icon and the stored choice part ways here: fa-unicorn cannot be drawn, so
        // fa-house appears, yet the stored name still counts as a choice and can be reset.
        QVERIFY(openAsOwner(quoted("{'nav_icons': {'main': 'fa-unicorn'}}")));
        QCOMPARE(shown<QLabel>(u"csetNavIcon_main"_s)->property("icon").toString(), u"fa-house"_s);
        QVERIFY(shown(u"csetNavReset_main"_s));
    }

    // Choosing fa-coins in the picker must end in the same state as pressing reset: the default
    // shown and no reset button, even though an icon was picked by hand.
    void pickingTheDefaultLeavesNoWayBack()
    {
        QVERIFY(openAsOwner());
        QVERIFY(press(u"csetNavChoose_finance"_s));
        QTRY_VERIFY(inRoute<QToolButton>(u"csetIconTile_fa-coins"_s));
        // The group's icon is the one marked.
        QVERIFY(inRoute<QToolButton>(u"csetIconTile_fa-gem"_s)->isChecked());
        inRoute<QToolButton>(u"csetIconTile_fa-coins"_s)->click();
        QTRY_VERIFY(!route());
        QCOMPARE(shown<QLabel>(u"csetNavIcon_finance"_s)->property("icon").toString(), u"fa-coins"_s);
        QVERIFY(!shown(u"csetNavReset_finance"_s));
    }

    // ---- The simple cards ------------------------------------------------------------------

    // Every flip sends the whole list, in the order the tabs were hidden.
    void customerTabsSendTheWholeList()
    {
        QVERIFY(openAsOwner());
        showTab(u"customers"_s);
        // A switch that is on means the tab is visible, while the setting stores the hidden ones,
        // so orders and form_7, both in the stored list, show as off.
        QTRY_VERIFY(toggle(u"csetTab_form_7Switch"_s));
        QVERIFY(!toggle(u"csetTab_ordersSwitch"_s)->isChecked());
        QVERIFY(!toggle(u"csetTab_form_7Switch"_s)->isChecked());
        QVERIFY(toggle(u"csetTab_requestsSwitch"_s)->isChecked());
        forgetRequests();
        // Hiding requests appends it, giving orders, form_7, requests. Showing orders again then
        // takes it out and keeps the rest in place, giving form_7, requests. The second list is
        // right only if it builds on the first save.
        flip(u"csetTab_requestsSwitch"_s);
        flip(u"csetTab_ordersSwitch"_s);
        const QList<Json> bodies = putBodies();
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(dumped(bodies.at(0)), dumped(oneSetting("customer_profile_tabs_hidden", quoted("['orders', 'form_7', 'requests']"))));
        QCOMPARE(dumped(bodies.at(1)), dumped(oneSetting("customer_profile_tabs_hidden", quoted("['form_7', 'requests']"))));
    }

    // An older text value is split at its commas, stripped of blanks and freed of repeats:
    // "orders, parts, orders" becomes orders, parts. Hiding activity appends to that, and the
    // whole goes back as a JSON list.
    void customerTabsStoredAsTextGoBackAsAList()
    {
        QVERIFY(signIn(u"owner"_s, kAllRights));
        // A key hidden twice is one hidden tab.
        routes(quoted("{'customer_profile_tabs_hidden': 'orders, parts, orders'}"));
        open();
        showTab(u"customers"_s);
        QVERIFY(!toggle(u"csetTab_partsSwitch"_s)->isChecked());
        forgetRequests();
        flip(u"csetTab_activitySwitch"_s);
        QCOMPARE(dumped(lastBody(PUT, kSettings)),
                 dumped(oneSetting("customer_profile_tabs_hidden", quoted("['orders', 'parts', 'activity']"))));
    }

    void switchCardsSendTheirKey_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sent");
        QTest::newRow("products from contacts") << u"csetCtp_contact_to_product_enabledSwitch"_s
                                                << u"contact_to_product_enabled"_s << false;
        // "TRUE" is no stored true: the switch shows off and turns on.
        QTest::newRow("hide the contact") << u"csetCtp_contact_to_product_hideSwitch"_s << u"contact_to_product_hide"_s << true;
        QTest::newRow("a reason to delete") << u"csetDelReasonSwitch"_s << u"contact_delete_reason_required"_s << true;
    }
    // The sent column is the value after the flip, so its opposite is what the switch must show on
    // load. Each save carries its one key alone, as a JSON boolean.
    void switchCardsSendTheirKey()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(bool, sent);
        QVERIFY(openAsOwner());
        showTab(u"customers"_s);
        QCOMPARE(toggle(control)->isChecked(), !sent);
        forgetRequests();
        flip(control);
        QCOMPARE(dumped(lastBody(PUT, kSettings)), dumped(oneSetting(qPrintable(key), sent)));
        QCOMPARE(toggle(control)->isChecked(), sent);
    }

    void aRefusedSwitchGoesBack_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("a row of the tabs grid") << u"csetTab_deliveriesSwitch"_s;
        QTest::newRow("a switch of a list") << u"csetCtp_contact_to_product_enabledSwitch"_s;
    }
    // The switch moves at once and returns when the 402 answer comes in. The final count of one
    // PUT matters because putting the switch back in code must not be taken for a new choice and
    // saved again.
    void aRefusedSwitchGoesBack()
    {
        QFETCH(QString, control);
        QVERIFY(signIn(u"owner"_s, kAllRights));
        server->onJson(GET, kSettings, test::envelope(settingsMap()));
        server->onJson(PUT, kSettings, test::failure("Not on your plan"), 402);
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        open();
        showTab(u"customers"_s);
        const bool before = toggle(control)->isChecked();
        flip(control);
        QTRY_COMPARE(snack(), u"Not on your plan"_s);
        QCOMPARE(toggle(control)->isChecked(), before);
        QCOMPARE(requests(PUT, kSettings).size(), 1);
    }

    // Once the switch moves (while its save is out, and after it is stored or
    // refused) the next delete question asks the server again.
    void theDeleteReasonIsReadAfreshAfterItsSave_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("askedDuringTheSave");
        QTest::newRow("stored") << false << false;
        QTest::newRow("refused") << true << false;
        QTest::newRow("asked while the save is out") << false << true;
    }
    // The first question fills the remembered answer and the second, with no GET, proves that it
    // is used. After a plain save or a refusal the next question costs one GET. With the save
    // held, a question asks once during it and again after it, two in all, because an answer read
    // mid-save may already be outdated.
    void theDeleteReasonIsReadAfreshAfterItsSave()
    {
        QFETCH(bool, refused);
        QFETCH(bool, askedDuringTheSave);
        QVERIFY(signIn(u"owner"_s, kAllRights));
        server->onJson(GET, kSettings, test::envelope(settingsMap()));
        if (refused)
            server->onJson(PUT, kSettings, test::failure("No"), 403);
        else
            server->on(PUT, kSettings, askedDuringTheSave ? test::ScriptedReply::json(test::envelope(Json::object())).held()
                                                          : test::ScriptedReply::json(test::envelope(Json::object())));
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        open();
        showTab(u"customers"_s);
        QVERIFY(test::await(app_dialog::deleteReasonRequired()).ok());
        forgetRequests();
        QVERIFY(test::await(app_dialog::deleteReasonRequired()).ok());
        QCOMPARE(asked(GET, kSettings), 0);
        if (askedDuringTheSave) {
            // Clicked directly instead of through flip(), whose wait for an idle network would not
            // end while the PUT is held.
            toggle(u"csetDelReasonSwitch"_s)->click();
            QTRY_COMPARE(server->heldCountTo(PUT, kSettings), 1);
            QVERIFY(test::await(app_dialog::deleteReasonRequired()).ok());
            QCOMPARE(asked(GET, kSettings), 1);
            QVERIFY(server->release(PUT, kSettings));
            QVERIFY(taken->waitForIdle());
        } else {
            flip(u"csetDelReasonSwitch"_s);
        }
        QVERIFY(test::await(app_dialog::deleteReasonRequired()).ok());
        QCOMPARE(asked(GET, kSettings), askedDuringTheSave ? 2 : 1);
    }

    void theFrequencyCap_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");      // empty: nothing sent
        QTest::addColumn<bool>("refused");
        QTest::newRow("a number with blanks") << u" 14 "_s << u"14"_s << false;
        QTest::newRow("no cap") << u"0"_s << u"0"_s << false;
        QTest::newRow("the stored number") << u"7"_s << u""_s << false;
        QTest::newRow("below zero") << u"-2"_s << u""_s << true;
        QTest::newRow("empty") << u""_s << u""_s << true;
        QTest::newRow("letters") << u"a week"_s << u""_s << true;
        QTest::newRow("a fraction") << u"7.5"_s << u""_s << true;
    }
    // The field starts at 7. Return commits what was typed: " 14 " is trimmed and sent, 0 is
    // accepted, and 7 sends nothing because nothing changed. Text that is no whole number from
    // zero up shows the number fault at the field and sends nothing.
    void theFrequencyCap()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(bool, refused);
        QVERIFY(openAsOwner());
        showTab(u"marketing"_s);
        auto *days = shown<QLineEdit>(u"csetFrequencyDays"_s);
        QCOMPARE(days->text(), u"7"_s);
        forgetRequests();
        days->setFocus();
        days->selectAll();
        QTest::keyClicks(days, typed);
        // Typing an empty text presses no key and would leave the selected 7 in place, so the
        // empty row has to delete it explicitly.
        if (typed.isEmpty())
            QTest::keyClick(days, Qt::Key_Backspace);
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(taken->waitForIdle());
        if (refused)
            QCOMPARE(faultShown(days), i18n::tr("validate.number"));
        QCOMPARE(asked(PUT, kSettings), sent.isEmpty() ? 0 : 1);
        // The expected value is an integer, so a cap sent as the text "14" would fail.
        if (!sent.isEmpty())
            QCOMPARE(dumped(lastBody(PUT, kSettings)), dumped(oneSetting("frequency_cap_days", sent.toInt())));
    }

    void withoutTheSettingsRightNothingCanBeChanged()
    {
        QVERIFY(signIn(u"editor"_s, {u"company.edit"_s}));
        routes();
        open();
        showTab(u"customers"_s);
        // One switch from each of the three cards on the customers tab. They must still be there,
        // but disabled: what is set stays readable without the right to change it.
        for (const char *name : {"csetTab_requestsSwitch", "csetCtp_contact_to_product_enabledSwitch", "csetDelReasonSwitch"}) {
            SwitchToggle *row = toggle(QString::fromLatin1(name));
            QVERIFY2(row && !row->isEnabled(), name);
        }
        showTab(u"marketing"_s);
        QVERIFY(!shown<QLineEdit>(u"csetFrequencyDays"_s)->isEnabled());
        QCOMPARE(asked(PUT, kSettings), 0);
    }

    // ---- The free keys -------------------------------------------------------------------

    void freeKeysListed()
    {
        QVERIFY(openAsOwner());
        showTab(u"other"_s);
        QStringList keys;
        // Rows are told apart by the prefix csetFree_, nine characters long, and the rest of the
        // name is the key. The underscore keeps out csetFreeCard and csetFreeAdd.
        for (QWidget *row : shownAll(QString()))
            if (row->objectName().startsWith(u"csetFree_"))
                keys << row->objectName().mid(9);
        // The order is by character code, so the capital in Zone_note puts it before the lowercase
        // keys. Keys with a place elsewhere on the page, such as currency, must not appear.
        QCOMPARE(keys, (QStringList{u"Zone_note"_s, u"delivery_zones"_s, u"helpdesk_popup"_s, u"invoice_prefix"_s,
                                    u"loyalty_points_rate"_s, u"show_prices_with_vat"_s}));
        // Objects and lists are shown only.
        QVERIFY(!HoverFeedback::of(shown(u"csetFree_helpdesk_popup"_s)));
        QVERIFY(!HoverFeedback::of(shown(u"csetFree_delivery_zones"_s)));
        QVERIFY(HoverFeedback::of(shown(u"csetFree_Zone_note"_s)));
        // The old answers are removed before the new map is scripted, so the refresh loads a map
        // whose one key, currency, is reserved, and the empty note takes the place of the rows.
        server->clearRoutes();
        routes(quoted("{'currency': 'AMD'}"));
        QVERIFY(press(u"csetRefresh"_s));
        waitLoaded(screen_);
        showTab(u"other"_s);
        QVERIFY(shown(u"csetFreeNone"_s));
    }

    void freeKeysPastTheCapAreCountedInANote()
    {
        QVERIFY(signIn(u"owner"_s, kAllRights));
        Json map = Json::object();
        // Three keys more than the cap. Padding to four digits makes text order equal number
        // order, so key_0000 is certain to be among the rows kept and the last three are the ones
        // counted.
        for (int i = 0; i < company_settings::kMaxFreeRows + 3; ++i)
            map[QStringLiteral("key_%1").arg(i, 4, 10, QLatin1Char('0')).toStdString()] = i;
        routes(map);
        open();
        showTab(u"other"_s);
        int rows = 0;
        for (QWidget *row : shownAll(QString()))
            rows += row->objectName().startsWith(u"csetFree_") ? 1 : 0;
        QCOMPARE(rows, company_settings::kMaxFreeRows);
        QVERIFY(shown(u"csetFree_key_0000"_s));
        QCOMPARE(shownLabelText(u"csetFreeNotShown"_s), u"3 more not shown"_s);
    }

    void editingAFreeValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a switch") << u"show_prices_with_vat"_s << u"false"_s << u"false"_s;
        QTest::newRow("a number") << u"loyalty_points_rate"_s << u"8"_s << u"8"_s;
        QTest::newRow("a text, as typed") << u"invoice_prefix"_s << u" INV- "_s << u"\" INV- \""_s;
        QTest::newRow("a null made empty") << u"Zone_note"_s << u""_s << u"\"\""_s;
    }
    // The typed text is sent in the type the stored value has: "8" goes out as the number 8 and
    // "false" as a boolean. A text keeps its outer blanks, and a null saved with an empty field
    // becomes an empty text.
    void editingAFreeValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QVERIFY(openAsOwner());
        showTab(u"other"_s);
        HoverFeedback::of(shown(u"csetFree_"_s + key))->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"csetFreeValueField"_s));
        auto *value = inRoute<QLineEdit>(u"csetFreeValueField"_s);
        value->setText(typed);
        forgetRequests();
        inRoute<QPushButton>(u"csetFreeSave"_s)->click();
        QTRY_VERIFY(!route());
        // Compared as dumped JSON, so a number sent as a text would show its quotes and fail.
        QCOMPARE(dumped(lastBody(PUT, kSettings)[key.toStdString()]), sent);
        QTRY_COMPARE(requests(GET, kSettings).size(), 1);
    }

    void cancellingSendsNothing()
    {
        QVERIFY(openFreeKeyForm());
        // The page's own loading is already done by now, so both counts below can only come from
        // cancelling.
        forgetRequests();
        inRoute<QPushButton>(u"csetFreeCancel"_s)->click();
        QTRY_VERIFY(!route());
        QCOMPARE(asked(PUT, kSettings), 0);
        QCOMPARE(asked(GET, kSettings), 0);
    }

    void addingASetting_data()
    {
        QTest::addColumn<QString>("typedKey");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("sentKey");   // empty: nothing sent
        QTest::newRow("a new key, tidied") << u"  Tax   Rate "_s << false << false << u"tax_rate"_s;
        QTest::newRow("a key the map holds: replaced once confirmed") << u"Invoice Prefix"_s << true << true
                                                                      << u"invoice_prefix"_s;
        QTest::newRow("a key the map holds: kept when declined") << u"invoice_prefix"_s << true << false << u""_s;
        QTest::newRow("a reserved key is asked about too") << u"currency"_s << true << true << u"currency"_s;
    }
    // The key is trimmed, lowercased and its runs of blanks joined by one underscore before it is
    // looked up, so "  Tax   Rate " becomes tax_rate and "Invoice Prefix" meets the stored
    // invoice_prefix. The lookup covers the whole map: currency is not listed on this tab but
    // still brings up the question.
    void addingASetting()
    {
        QFETCH(QString, typedKey);
        QFETCH(bool, asked);
        QFETCH(bool, confirm);
        QFETCH(QString, sentKey);
        QVERIFY(openFreeKeyForm());
        inRoute<QLineEdit>(u"csetFreeKeyField"_s)->setText(typedKey);
        inRoute<QLineEdit>(u"csetFreeValueField"_s)->setText(u"EUR"_s);
        forgetRequests();
        inRoute<QPushButton>(u"csetFreeSave"_s)->click();
        if (asked) {
            QTRY_VERIFY(dialog());
            // The question must name the tidied key, the one that would be replaced. The declined
            // row has no sent key, but its typed key is already tidy and serves instead.
            QVERIFY(dialog()->message.contains(sentKey.isEmpty() ? typedKey : sentKey));
            QVERIFY(answerDialogAndWait(confirm));
        }
        QVERIFY(taken->waitForIdle());
        if (sentKey.isEmpty()) {
            // Written with this-> because the column fetched above, also called asked, hides the
            // fixture's counting method.
            QCOMPARE(this->asked(PUT, kSettings), 0);
            // Declining closes the question but not the form beneath it, so the typed key can
            // still be changed.
            QVERIFY(route());
            return;
        }
        QTRY_VERIFY(!route());
        QCOMPARE(dumped(lastBody(PUT, kSettings)), dumped(oneSetting(qPrintable(sentKey), "EUR")));
    }

    void aBlankKeyIsRefusedAtItsField()
    {
        QVERIFY(openFreeKeyForm());
        // Blanks alone leave nothing once trimmed, so this counts as a missing key. The fault
        // shows without waiting, because the check is made before any request.
        inRoute<QLineEdit>(u"csetFreeKeyField"_s)->setText(u"   "_s);
        forgetRequests();
        inRoute<QPushButton>(u"csetFreeSave"_s)->click();
        QCOMPARE(faultShown(inRoute<QLineEdit>(u"csetFreeKeyField"_s)), i18n::tr("common.required"));
        QCOMPARE(asked(PUT, kSettings), 0);
    }
};

KELO_TEST_MAIN(TestCompanySettingsScreen)
#include "test_company_settings_screen.moc"
