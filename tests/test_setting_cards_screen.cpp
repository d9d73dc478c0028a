// The setting cards of the built-in fields, the phone countries and
// currencies, the help desk and the task approval as a person uses them:
// what each change sends (and in what order, a quick second change last),
// what is refused at the card,
// what a failed save leaves, and what the cards load.
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/company/company_settings_area.h"
#include "areas/company/setting_card_loads.h"
#include "i18n/i18n.h"
#include "screens/company/allowed_codes_cards.h"
#include "screens/company/builtin_fields_card.h"
#include "screens/company/company_settings_screen.h"
#include "screens/company/country_flag.h"
#include "screens/company/helpdesk_card.h"
#include "screens/company/tasks_approval_card.h"
#include "services/product_field_visibility.h"
#include "ui/chips.h"
#include "ui/network_image.h"
#include "ui/switch_toggle.h"
#include "widgets/form/field_problems.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::company;

namespace {

const QString kForms = u"/api/v1/custom-forms"_s;
const QString kAssignees = u"/api/v1/calls/assignees"_s;
const QString kTasksMeta = u"/api/v1/tasks/meta"_s;

} // namespace

// Holds the fixture by private inheritance and drives each card through its object names. The
// usual path is signIn, then loadMap, which scripts the settings and fills area_, then show, which
// places a card and drops the requests its loading made, then flip or a direct click, and last
// putBodies to compare what was sent. Tests that must see a card while it loads use place instead
// of show. QObject has to stay the first base, as moc needs it there.
class TestSettingCardsScreen : public QObject, test::company::PageFixture
{
    Q_OBJECT

    std::unique_ptr<CompanySettingsArea> area_;
    // The time ProductFieldVisibility reads. No test moves it, so when the product settings are
    // read again, time passing cannot be the cause.
    std::chrono::steady_clock::time_point now_{};

    // The page's area over `map`, and the server taking (or refusing) every save.
    void loadMap(const Json &map, int putStatus = 200)
    {
        // The routes are scripted before the area loads, so that its read of the settings finds
        // `map`. putStatus decides how later saves end: 200 stores, 422 refuses.
        serveSettings(*server, map, putStatus);
        loadSettings(area_);
    }

    // Places the card, waits until its own loads are over and then forgets their requests, so
    // asked() and putBodies() count just what the test does afterwards. Returns the pointer it was
    // given.
    template <typename Card>
    Card *show(Card *card)
    {
        place(card);
        addStretch();
        // QVERIFY leaves its function with a bare return, which does not compile in a function
        // that returns a pointer, hence the void lambda. A failure is recorded, but show() itself
        // carries on and still returns the card.
        [this] { QVERIFY(taken->waitForIdle()); }();
        test::drainEvents();
        forgetRequests();
        return card;
    }

    // Clicks a switch as a person would and waits until the saves it caused are answered. The
    // enabled check comes first because a click on a disabled button does nothing, and the test
    // would then fail later with a less clear message. Since it waits, two flips in a row never
    // overlap; a test that needs overlapping saves clicks the toggle itself.
    void flip(const QString &name)
    {
        auto *toggle = shown<SwitchToggle>(name);
        QVERIFY2(toggle && toggle->isEnabled(), qPrintable(name));
        toggle->click();
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
    }

    // The settings saves since the last forgetRequests(), oldest first. Tests compare the whole
    // list, so an extra save fails as surely as a missing or misplaced one.
    QStringList putBodies() const { return bodyTexts(requests(PUT, kSettings)); }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    // QtTest runs this before each test and again before each data row, so every row begins with a
    // new client and window.
    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(1100, 1400)));
        // The product cache is static and outlives a single test; without the reset, a list read
        // by an earlier test would make the request counts below come out too low.
        ProductFieldVisibility::reset();
        ProductFieldVisibility::setClock([this] { return now_; });
    }

    // Runs after a failed row too. The next row builds its own area in loadMap, and the static
    // product cache is emptied so nothing read here reaches it.
    void cleanup()
    {
        area_.reset();
        ProductFieldVisibility::reset();
        endClient();
    }

    // ---- Built-in fields ---------------------------------------------------------------------

    // The product screens read the settings again after every save of a product list, stored or refused.
    void productSavesClearTheProductCache_data()
    {
        // The status answered to each save. Both rows expect the same counts, which shows that a
        // refused save clears the cache just like a stored one.
        QTest::addColumn<int>("status");
        QTest::newRow("stored") << 200;
        QTest::newRow("refused") << 422;
    }
    // Counts reads of the settings around two saves. The first ensureLoaded() makes read 1; a
    // later call would be answered from the cache and leave the count at 1, so counts of 2 after
    // the form switch and 3 after the table toggle prove that each save emptied it.
    void productSavesClearTheProductCache()
    {
        QFETCH(int, status);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(Json::object(), status);
        show(new BuiltinFieldsCard(area_.get(), true, u"product"_s));
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        QCOMPARE(asked(GET, kSettings), 1);
        flip(u"csetBf-product_skuSwitch"_s);
        QCOMPARE(putBodies(), QStringList{bodyText("{'product_hidden_fields': ['sku']}")});
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        QCOMPARE(asked(GET, kSettings), 2);
        // No list of hidden table columns is stored, so the card starts from its built-in one. The
        // click makes stock_status visible, and the six keys still hidden are sent as a full list.
        auto *table = shown<QToolButton>(u"csetBf-product_stock_statusTable"_s);
        table->click();
        QVERIFY(taken->waitForIdle());
        // Only the last body is compared, because the sku save is still in the list before it.
        QCOMPARE(putBodies().constLast(),
                 bodyText("{'product_list_hidden_fields': ['sale_price', 'currency', 'stock_quantity', 'featured', "
                      "'short_description', 'full_description']}"));
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        QCOMPARE(asked(GET, kSettings), 3);
    }

    // The stored value is one comma-separated text and goes back as an array. From phone, notes,
    // gone, hiding email appends it to give phone, notes, gone, email; showing phone again then
    // takes out just that key and leaves notes, gone, email. Keys the person did not touch keep
    // their place, so a save loses nothing that was stored.
    void formSwitchesKeepStoredKeys()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(quoted("{'customer_hidden_fields': 'phone, notes, gone'}"));
        show(new BuiltinFieldsCard(area_.get(), true, u"customer"_s));
        QVERIFY(!shown<SwitchToggle>(u"csetBf-customer_phoneSwitch"_s)->isChecked());
        // A field hidden in forms keeps its table toggle, which does not react.
        QVERIFY(!shown<QToolButton>(u"csetBf-customer_phoneTable"_s)->isEnabled());
        QVERIFY(shown<QToolButton>(u"csetBf-customer_emailTable"_s)->isEnabled());
        flip(u"csetBf-customer_emailSwitch"_s);
        flip(u"csetBf-customer_phoneSwitch"_s);
        QCOMPARE(putBodies(), (QStringList{bodyText("{'customer_hidden_fields': ['phone', 'notes', 'gone', 'email']}"),
                                           bodyText("{'customer_hidden_fields': ['notes', 'gone', 'email']}")}));
        // No product list was saved: the product cache stays.
        QCOMPARE(asked(GET, kSettings), 0);
    }

    // ---- Phone countries and currencies -------------------------------------------------------

    void switchingCountriesAndCurrencies_data()
    {
        // The prefix of the card's object names: csetPc with GE gives csetPc_GESwitch and
        // csetPc_GEStar. It also selects which of the two cards the test builds.
        QTest::addColumn<QString>("card");
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QString>("starred");   // after the change
        // With nothing stored, the allowed list starts as the default country alone, so switching
        // on GE sends AM and GE, and AM keeps the star.
        QTest::newRow("allowing a country") << u"csetPc"_s << QByteArray("{}") << u"GE"_s
                                            << QStringList{bodyText("{'phone_allowed_countries': ['AM', 'GE']}")} << u"AM"_s;
        // The default moves to the entry that remains, AM, before GE leaves the list. At each
        // point between the two saves the stored default is therefore still one of the allowed
        // countries. The other order would leave GE as default while it is no longer allowed.
        QTest::newRow("disallowing the default country saves the new default first")
            << u"csetPc"_s << QByteArray("{'phone_allowed_countries': ['GE', 'AM'], 'phone_default_country': 'GE'}")
            << u"GE"_s
            << QStringList{bodyText("{'phone_default_country': 'AM'}"), bodyText("{'phone_allowed_countries': ['AM']}")} << u"AM"_s;
        QTest::newRow("disallowing the default currency")
            << u"csetCur"_s << QByteArray("{'allowed_currencies': ['AMD', 'EUR'], 'currency': 'EUR'}") << u"EUR"_s
            << QStringList{bodyText("{'currency': 'AMD'}"), bodyText("{'allowed_currencies': ['AMD']}")} << u"AMD"_s;
        // Only the default is stored here, not the list. The list then starts from that default,
        // USD, and the new code is appended after it.
        QTest::newRow("allowing a currency") << u"csetCur"_s << QByteArray("{'currency': 'USD'}") << u"EUR"_s
                                             << QStringList{bodyText("{'allowed_currencies': ['USD', 'EUR']}")} << u"USD"_s;
    }
    void switchingCountriesAndCurrencies()
    {
        QFETCH(QString, card);
        QFETCH(QByteArray, map);
        QFETCH(QString, code);
        QFETCH(QStringList, bodies);
        QFETCH(QString, starred);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(quoted(map.constData()));
        // The two branches have different pointer types, and the conditional operator needs one of
        // them cast to the shared base to find a common type.
        AllowedCodesCard *shownCard = card == u"csetPc"
                                          ? static_cast<AllowedCodesCard *>(new PhoneCountriesCard(area_.get(), true))
                                          : new CurrenciesCard(area_.get(), true);
        show(shownCard);
        flip(card + u'_' + code + u"Switch"_s);
        // Polled rather than compared once, because a change of default takes two saves and the
        // second may still be to come when flip() returns.
        QTRY_COMPARE(putBodies(), bodies);
        QCOMPARE(shownCard->shownDefault(), starred);
        QVERIFY(shown<QToolButton>(card + u'_' + starred + u"Star"_s)->isChecked());
        // Every row that is off shows faded, and only those.
        for (ToggleRow *row : shownAll<ToggleRow>())
            QVERIFY2(row->faded() == !row->value(), qPrintable(row->objectName()));
    }

    // A second switch while the first change's new default is on its way: the
    // card's saves go in the order made, so the server and the rows end at the second.
    void aQuickSecondSwitchIsSavedLast()
    {
        // EUR is the default, so switching it off takes two saves, and the USD switch is clicked
        // while the first of them is unanswered.
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(quoted("{'allowed_currencies': ['AMD', 'EUR', 'USD'], 'currency': 'EUR'}"));
        show(new CurrenciesCard(area_.get(), true));
        // Drops the route that answers saves at once. With the held one in its place, a save stays
        // unanswered until the test releases it, which keeps the first change open for as long as
        // the second click needs.
        server->clearRoutes();
        server->on(PUT, kSettings, test::ScriptedReply::json(test::envelope(Json::object())).held());
        shown<SwitchToggle>(u"csetCur_EURSwitch"_s)->click();
        // Makes sure the save of the new default has reached the server before USD is clicked;
        // otherwise the two clicks might not overlap at all.
        QVERIFY(server->waitForHeld(1));
        shown<SwitchToggle>(u"csetCur_USDSwitch"_s)->click();
        // Three saves are expected: the new default, the list without EUR and the list without
        // USD. Each turn waits for a save to arrive before releasing the oldest, so the next one
        // has time to be sent.
        for (int answered = 0; answered < 3; ++answered) {
            QVERIFY(server->waitForHeld(1));
            QVERIFY(server->releaseOldest());
        }
        QVERIFY(taken->waitForIdle());
        // The second body still names USD although USD was clicked before that save was released:
        // each save carries the list as its own change left it. The last body holds both changes,
        // so the server ends with AMD alone.
        QCOMPARE(putBodies(), (QStringList{bodyText("{'currency': 'AMD'}"), bodyText("{'allowed_currencies': ['AMD', 'USD']}"),
                                           bodyText("{'allowed_currencies': ['AMD']}")}));
        QVERIFY(!shown<SwitchToggle>(u"csetCur_USDSwitch"_s)->isChecked());
        QVERIFY(shown<SwitchToggle>(u"csetCur_AMDSwitch"_s)->isChecked());
    }

    // With an empty map just the default entry is allowed, AM or AMD, so switching it off would
    // leave an empty list.
    void theLastEntryStaysAllowed_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("countries") << u"csetPc"_s << u"AM"_s << u"cset.phone_countries_min_one"_s;
        QTest::newRow("currencies") << u"csetCur"_s << u"AMD"_s << u"cset.currencies_min_one"_s;
    }
    // The card refuses the change itself: it shows the message, sends nothing and puts the switch
    // back on, although the click had just turned it off.
    void theLastEntryStaysAllowed()
    {
        QFETCH(QString, card);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(Json::object());
        if (card == u"csetPc")
            show(new PhoneCountriesCard(area_.get(), true));
        else
            show(new CurrenciesCard(area_.get(), true));
        flip(card + u'_' + code + u"Switch"_s);
        QCOMPARE(snack(), i18n::tr(message));
        QCOMPARE(asked(PUT, kSettings), 0);
        QVERIFY(shown<SwitchToggle>(card + u'_' + code + u"Switch"_s)->isChecked());
    }

    // The row counts depend on the built-in lists of countries and currencies. The cleared row
    // expects the full currency list, so adding a currency changes that number, and a new country
    // may change the count for the dial code.
    void searchFiltersTheRows_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("a dial code") << u"csetPc"_s << u"+37"_s << 6;
        QTest::newRow("letters") << u"csetPc"_s << u"am"_s << 1;
        QTest::newRow("a currency") << u"csetCur"_s << u"us"_s << 1;
        QTest::newRow("cleared") << u"csetCur"_s << QString() << 50;
    }
    void searchFiltersTheRows()
    {
        QFETCH(QString, card);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QVERIFY(signIn(u"viewer"_s, {}));
        loadMap(Json::object());
        if (card == u"csetPc")
            show(new PhoneCountriesCard(area_.get(), false));
        else
            show(new CurrenciesCard(area_.get(), false));
        // A first text is set so that the next setText() is a real change. QLineEdit does not emit
        // textChanged when the text stays the same, so clearing an already empty field would not
        // test the filter.
        shown<QLineEdit>(card + u"Search"_s)->setText(u"x"_s);
        shown<QLineEdit>(card + u"Search"_s)->setText(typed);
        QCOMPARE(shownAll<ToggleRow>().size(), rows);
        // Without the right the search still works and nothing reacts.
        QVERIFY(!shownAll<ToggleRow>().constFirst()->toggle()->isEnabled());
    }

    // Each flag is fetched once for the whole page, and drawn at once on a page made again; its code
    // stands in while it loads and when it fails.
    void flagsComeFromTheServerOnce()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                               "<rect width='30' height='20' fill='red'/></svg>";
        // Only AM gets a picture. GE has no route here and serves as the flag that fails to load.
        server->on(GET, u"/images/flags/AM.svg"_s, test::ScriptedReply::raw(svg, 200, "image/svg+xml"));
        loadMap(Json::object());
        forgetRequests();
        // Uses place and not show, since show would wait until the flags had loaded and the code
        // standing in could no longer be seen. Two cards share the page, yet AM is requested once.
        place(new PhoneCountriesCard(area_.get(), true));
        place(new CurrenciesCard(area_.get(), true));
        auto *armenia = shown<CountryFlag>(u"countryFlag-AM"_s);
        QCOMPARE(armenia->shownText(), u"AM"_s);
        // An empty text means that the picture is drawn instead of the code.
        QTRY_COMPARE(armenia->shownText(), QString());
        auto *georgia = shown<CountryFlag>(u"countryFlag-GE"_s);
        // GE reads the same while loading and after failing, so the test waits for the load to end
        // first. Without that wait the next check could pass on a flag that is still loading.
        QTRY_VERIFY(!ImageCache::instance().isLoading(setting_card_loads::flagUrl(u"GE"_s)));
        QCOMPARE(georgia->shownText(), u"GE"_s);
        QCOMPARE(requests(GET, u"/images/flags/AM.svg"_s).size(), 1);
        // A page made again draws the flags it has without asking.
        forgetRequests();
        // The flag is looked up inside the new card, because the first card is still on the page
        // with a flag of the same name. It must have its picture without any waiting.
        auto *again = place(new PhoneCountriesCard(area_.get(), true));
        QCOMPARE(again->findChild<CountryFlag *>(u"countryFlag-AM"_s)->shownText(), QString());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, u"/images/flags/AM.svg"_s).size(), 0);
    }

    void withoutAServerAFlagIsItsCode()
    {
        // The address is blank only while the flag is built and is put back before the wait. A
        // flag made without an address thus asks nothing later either, and the rest of the test
        // run has its server again.
        const QString origin = ApiClient::instance().baseUrl();
        ApiClient::instance().setBaseUrl(QString());
        // The lower-case code comes out in capitals when it stands in for the picture.
        CountryFlag flag(u"am"_s);
        ApiClient::instance().setBaseUrl(origin);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, u"/images/flags/AM.svg"_s).size(), 0);
        QCOMPARE(flag.shownText(), u"AM"_s);
    }

    // ---- Help desk -----------------------------------------------------------------------------

    void helpdeskLoadsFormsThenUsers()
    {
        // Follows the card from its first load to three saves, and checks that each save of the
        // missed call object builds on the one before it.
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(quoted("{'helpdesk_form_id': 2, 'helpdesk_missed_callback': {'minutes': 0, 'note': 'keep'}}"));
        // The forms answer is held so that the order can be seen: while it is open, no request for
        // the users may have been made and the users show a dash.
        server->on(GET, kForms,
                   test::ScriptedReply::json(test::envelope(quoted("[{'id': 1, 'name': 'Call note', 'is_active': 1}, "
                                                                   "{'id': 2, 'name': 'Old', 'is_active': 0}]")))
                       .held());
        server->onJson(GET, kAssignees, test::envelope(quoted("[{'id': 4, 'label': 'Anna'}, {'id': 9, 'label': 'Karen'}]")));
        place(new HelpdeskCard(area_.get(), true));
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(asked(GET, kAssignees), 0);
        QCOMPARE(shownLabelText(u"csetHdAutoUsersNone"_s), u"—"_s);
        QVERIFY(server->release(GET, kForms));
        QTRY_VERIFY(shown<ChipGroup>(u"csetHdAutoUsersGroup"_s));
        auto *form = shown<QComboBox>(u"csetHdForm"_s);
        // One entry is the dash and the other the active form, Call note. The inactive form is not
        // offered, even though its id is the stored one.
        QCOMPARE(form->count(), 2);
        // The stored form is inactive: "—".
        QCOMPARE(form->currentText(), u"—"_s);
        // The stored 0 is not a usable number of minutes, so the field shows 60. The same 60
        // replaces the 0 in the next save of the object, as the bodies below show.
        QCOMPARE(shown<QLineEdit>(u"csetHdMinutes"_s)->text(), u"60"_s);
        forgetRequests();

        flip(u"csetHdMissedSwitch"_s);
        // The second body holds the enabled member from the switch as well as the new assignee, so
        // the card works on from its last change and not from the map first loaded.
        shown<ChipGroup>(u"csetHdMissedUsersGroup"_s)->chip(u"9"_s)->click();
        QVERIFY(taken->waitForIdle());
        chooseData(form, qint64(1));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(putBodies(),
                 (QStringList{bodyText("{'helpdesk_missed_callback': {'minutes': 60, 'note': 'keep', 'enabled': true}}"),
                              bodyText("{'helpdesk_missed_callback': {'minutes': 60, 'note': 'keep', 'enabled': true, "
                                   "'assignees': [9]}}"),
                              bodyText("{'helpdesk_form_id': 1}")}));
    }

    void missedCallMinutes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");   // "" when refused at the field
        QTest::newRow("blanks around") << u" 15 "_s << bodyText("{'helpdesk_missed_callback': {'minutes': 15}}");
        QTest::newRow("letters") << u"soon"_s << QString();
        QTest::newRow("minus five") << u"-5"_s << QString();
        QTest::newRow("zero") << u"0"_s << QString();
    }
    // One column decides every check. With a body expected, exactly that save is sent and the
    // field has no problem; with an empty text nothing is sent and the field shows the number
    // message. 15 with blanks around it is trimmed, and since nothing was stored, the object holds
    // the minutes alone.
    void missedCallMinutes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(Json::object());
        show(new HelpdeskCard(area_.get(), true));
        auto *minutes = shown<QLineEdit>(u"csetHdMinutes"_s);
        minutes->setText(typed);
        // setText() does not emit editingFinished, which Qt sends on Enter or when the field loses
        // focus, so the test emits it to make the card take the value.
        Q_EMIT minutes->editingFinished();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(putBodies(), sent.isEmpty() ? QStringList{} : QStringList{sent});
        QCOMPARE(form::hasProblem(minutes), sent.isEmpty());
        if (sent.isEmpty())
            QCOMPARE(form::problemLine(minutes)->text(), i18n::tr("validate.number"));
    }

    // The objects go back whole: members the card does not show, and assignees it could not match.
    void helpdeskObjectsGoBackWhole()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(quoted("{'helpdesk_popup': {'task': false, 'sound': 'bell'}, "
                       "'helpdesk_auto_task': {'assignees': [4, '77', 0], 'queue': 3}}"));
        server->onJson(GET, kForms, test::envelope(Json::array()));
        server->onJson(GET, kAssignees, test::envelope(quoted("[{'id': 4, 'label': 'Anna'}, {'id': 9, 'label': 'Karen'}]")));
        show(new HelpdeskCard(area_.get(), true));
        // A stored false switches the task off, while the form, absent from the stored object,
        // counts as on. Flipping the form therefore adds an explicit false.
        QVERIFY(!shown<SwitchToggle>(u"csetHdPopupTaskSwitch"_s)->isChecked());
        QVERIFY(shown<SwitchToggle>(u"csetHdPopupFormSwitch"_s)->isChecked());
        flip(u"csetHdPopupFormSwitch"_s);
        chooseData(shown<QComboBox>(u"csetHdMode"_s), u"always"_s);
        QVERIFY(taken->waitForIdle());
        // Changing the mode left the assignees exactly as stored. Changing the assignees rewrites
        // them as numbers: from 4, the text 77 and 0, the 0 is dropped, 77 becomes a number and
        // stays although no loaded user has that id, and 9 is appended.
        shown<ChipGroup>(u"csetHdAutoUsersGroup"_s)->chip(u"9"_s)->click();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(putBodies(),
                 (QStringList{bodyText("{'helpdesk_popup': {'task': false, 'sound': 'bell', 'form': false}}"),
                              bodyText("{'helpdesk_auto_task': {'assignees': [4, '77', 0], 'queue': 3, 'mode': 'always'}}"),
                              bodyText("{'helpdesk_auto_task': {'assignees': [4, 77, 9], 'queue': 3, 'mode': 'always'}}")}));
    }

    // ---- Task approval --------------------------------------------------------------------------

    void theChainIsSentOnlyBySave_data()
    {
        // QtTest runs the data functions after initTestCase(), so the language is already set when
        // the expected text is translated here. The refused row expects the server's own message.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        QTest::newRow("stored") << 200 << i18n::tr("cset.saved");
        QTest::newRow("refused") << 422 << u"Settings are locked"_s;
    }
    // Starts from 5, the text 3 and -1. The -1 is dropped, the text is read as user 3, and 5,
    // which no loaded user has, shows as #5. The text 'false' counts as off.
    void theChainIsSentOnlyBySave()
    {
        QFETCH(int, status);
        QFETCH(QString, snack);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        loadMap(quoted("{'tasks_approvals_enabled': 'false', 'tasks_default_approvers': [5, '3', -1]}"), status);
        server->onJson(GET, kTasksMeta, test::envelope(quoted("{'users': [{'id': 3, 'name': 'Lilit'}, "
                                                              "{'id': 8, 'name': 'Aram'}, 'x']}")));
        show(new TasksApprovalCard(area_.get(), true));
        QVERIFY(!shown<SwitchToggle>(u"csetTaEnabledSwitch"_s)->isChecked());
        QCOMPARE(shownLabelText(u"csetTaName0"_s), u"#5"_s);
        QCOMPARE(shownLabelText(u"csetTaName1"_s), u"Lilit"_s);
        QVERIFY(!shown<QToolButton>(u"csetTaUp0"_s)->isEnabled());
        QVERIFY(!shown<QToolButton>(u"csetTaDown1"_s)->isEnabled());
        auto *pick = shown<QComboBox>(u"csetTaPick"_s);
        // Only Aram can be picked: Lilit is already in the chain, and the entry that is not an
        // object is skipped.
        QCOMPARE(pick->count(), 1);
        chooseData(pick, qint64(8));
        // Adding 8 gives 5, 3, 8; moving row 2 up gives 5, 8, 3; removing row 0 leaves 8, 3. The
        // row numbers in the names are positions, so they refer to the chain as the previous press
        // left it.
        QVERIFY(press(u"csetTaAdd"_s));
        QVERIFY(press(u"csetTaUp2"_s));
        QVERIFY(press(u"csetTaRemove0"_s));
        // Both loaded users are in the chain now. The removed 5 does not come back as a choice,
        // because it is not among them.
        QCOMPARE(pick->count(), 0);
        QCOMPARE(pick->currentIndex(), -1);
        QCOMPARE(asked(PUT, kSettings), 0);
        QVERIFY(press(u"csetTaSave"_s));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(putBodies(), QStringList{bodyText("{'tasks_default_approvers': [8, 3]}")});
        // The fetched column hides the fixture's snack() inside this function, hence the explicit
        // this.
        QTRY_COMPARE(this->snack(), snack);
        // Save can be pressed again after either outcome, so a refused chain can be sent once
        // more.
        QVERIFY(shown<QPushButton>(u"csetTaSave"_s)->isEnabled());
    }

    // ---- The page ---------------------------------------------------------------------------------

    void eachCardTakesItsSlot_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("general") << u"general"_s
                                 << QStringList{u"csetGeneralCard"_s, u"csetPcCard"_s, u"csetCurCard"_s,
                                                u"csetNavIconsCard"_s, u"aikCard"_s};
        QTest::newRow("customers") << u"customers"_s
                                   << QStringList{u"csetBf-customer"_s, u"cfxSection_customer"_s, u"csetTabsCard"_s,
                                                  u"csetCtpCard"_s, u"csetDelReasonCard"_s, u"csetBf-lead"_s};
        QTest::newRow("tasks") << u"tasks"_s << QStringList{u"csetHdCard"_s, u"csetTaCard"_s};
    }
    // Compares names and order exactly, so a card that is added, lost or moved fails here. Both
    // rights are given to the owner.
    void eachCardTakesItsSlot()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, cards);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s, u"company.edit"_s}));
        server->onJson(GET, kSettings, test::envelope(Json::object()));
        auto *screen = place(new CompanySettingsScreen(window.get()));
        QVERIFY(taken->waitForIdle());
        screen->selectTab(tab);
        QVERIFY(taken->waitForIdle());
        QWidget *column = shown(u"csetCards"_s);
        QVERIFY(column);
        QStringList names;
        for (int i = 0; i < column->layout()->count(); ++i) {
            // A layout item that is not a widget, such as a stretch, returns null and is left out
            // of the names.
            if (QWidget *card = column->layout()->itemAt(i)->widget())
                names.append(card->objectName());
        }
        QCOMPARE(names, cards);
    }

    // The products tab starts with its built-in fields and ends with the logo stamp, whatever stands between.
    void theProductsTabEndsWithTheLogoStamp()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s, u"company.edit"_s}));
        server->onJson(GET, kSettings, test::envelope(Json::object()));
        auto *screen = place(new CompanySettingsScreen(window.get()));
        QVERIFY(taken->waitForIdle());
        screen->selectTab(u"products"_s);
        QVERIFY(taken->waitForIdle());
        QLayout *column = shown(u"csetCards"_s)->layout();
        QCOMPARE(column->itemAt(0)->widget()->objectName(), u"csetBf-product"_s);
        // The logo card must be the very last layout item, with no stretch after it.
        QCOMPARE(column->itemAt(column->count() - 1)->widget()->objectName(), u"csetLogoCard"_s);
    }

    // ---- Without the right ------------------------------------------------------------------------

    void nothingReactsWithoutTheRight()
    {
        QVERIFY(signIn(u"viewer"_s, {}));
        loadMap(quoted("{'tasks_default_approvers': [3]}"));
        server->onJson(GET, kAssignees, test::envelope(quoted("[{'id': 4, 'label': 'Anna'}]")));
        // The three cards stand on the page together, so the loops below check the switches and
        // boxes of them all. Each is built with false as its right to edit.
        show(new BuiltinFieldsCard(area_.get(), false, u"lead"_s));
        show(new HelpdeskCard(area_.get(), false));
        show(new TasksApprovalCard(area_.get(), false));
        for (SwitchToggle *toggle : shownAll<SwitchToggle>())
            QVERIFY2(!toggle->isEnabled(), qPrintable(toggle->objectName()));
        for (QToolButton *button : shownAll<QToolButton>(u"csetBf-lead_phoneTable"_s))
            QVERIFY(!button->isEnabled());
        for (QComboBox *box : shownAll<QComboBox>())
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
        QVERIFY(!shown<QLineEdit>(u"csetHdMinutes"_s)->isEnabled());
        // The chips exist only once the users have loaded, so their state cannot be checked before
        // that.
        QTRY_VERIFY(shown<ChipGroup>(u"csetHdAutoUsersGroup"_s));
        QVERIFY(!shown<ChipGroup>(u"csetHdAutoUsersGroup"_s)->chip(u"4"_s)->isEnabled());
        QVERIFY(!shown<QPushButton>(u"csetTaSave"_s)->isEnabled());
        // The stored chain has one row, but its remove button is not shown at all, whereas Save
        // stays visible and disabled.
        QVERIFY(!shown<QToolButton>(u"csetTaRemove0"_s));
    }
};

KELO_TEST_MAIN(TestSettingCardsScreen)
#include "test_setting_cards_screen.moc"
