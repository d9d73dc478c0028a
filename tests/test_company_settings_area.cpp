// The company settings map without a window: the readers of its values, the
// general values and menu icons a load reads and the header's save sends,
// one card's save of one key (the value's kind kept, one at a time per key,
// a refused newest value put back), the free keys of the "other" tab and
// the attachable forms of the customer card.
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/company_settings_area.h"
#include "models/company_settings.h"
#include "screens/company/nav_icons_card.h"

#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::company;

namespace {

const QString kCurrencyKey = u"currency"_s;

} // namespace

// Tests the settings area and the functions that read its values, with no page around them.
// loadMap() gives the area its map through a fake GET, putsStored() lets the saves to come
// succeed, and a test then compares the PUT bodies with the map the area holds. A card's save
// changes one key in the held map, while the header's and a free key's save load a new map
// afterwards. Tests tell these apart by comparing the shared pointer from settings().
class TestCompanySettingsArea : public QObject, test::company::PageFixture
{
    Q_OBJECT

    std::unique_ptr<CompanySettingsArea> area_;

    void loadMap(const Json &map)
    {
        server->onJson(GET, kSettings, test::envelope(map));
        loadSettings(area_);
        // Drops the load's own GET, so that a later count of GETs shows reloads alone.
        forgetRequests();
    }

    // The server takes the saves to come.
    void putsStored() { server->onJson(PUT, kSettings, test::envelope(Json::object())); }

    SettingSave save(const char *key, Json value)
    {
        const test::Outcome<SettingSave> saved = test::await(area_->saveSetting(QString::fromLatin1(key), std::move(value)));
        // A call that gave no result comes back as a default SettingSave, so tests can read its
        // fields without checking first.
        return saved.value.value_or(SettingSave{});
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init() { QVERIFY(startAsSettingsManager()); }

    void cleanup()
    {
        // The area goes before the client through which it sends its requests.
        area_.reset();
        endClient();
    }

    // ---- Readers of stored values ----------------------------------------------------------

    void settingList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("read");
        // Elements that are not text are written out as text; even null becomes the word "null".
        QTest::newRow("a list keeps every element as text") << u"[1, 'a', null]"_s << QStringList{u"1"_s, u"a"_s, u"null"_s};
        QTest::newRow("a list is neither trimmed nor thinned") << u"[' a ', '']"_s << QStringList{u" a "_s, u""_s};
        // Unlike a list, a text is trimmed piece by piece and its blank pieces are dropped: " a ,
        // , b " gives a and b.
        QTest::newRow("a text is split at commas") << u"' a , , b '"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("a text without commas") << u"' orders '"_s << QStringList{u"orders"_s};
        // The stored value is the text ["x", y]. It is not parsed as JSON, so the brackets and
        // quotes stay in the two pieces.
        QTest::newRow("a JSON-looking text is split too") << u"'[\\'x\\', y]'"_s << QStringList{u"[\"x\""_s, u"y]"_s};
        QTest::newRow("an empty text") << u"''"_s << QStringList{};
        QTest::newRow("a text of blanks") << u"'   '"_s << QStringList{};
        QTest::newRow("null") << u"null"_s << QStringList{};
        QTest::newRow("a number") << u"12"_s << QStringList{};
        QTest::newRow("a map") << u"{'a': 1}"_s << QStringList{};
    }
    void settingList()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, read);
        QCOMPARE(company_settings::settingList(quoted(qPrintable(stored))), read);
    }

    void settingListIsCappedOnAHugeValue()
    {
        // Groups of three commas become "a,,", so the text has kMaxListItems names with blank
        // pieces between them. For two items it would be "a,,a,,". The blank pieces must not use
        // up the cap.
        const QString commas = QString(3 * company_settings::kMaxListItems, u',').replace(u",,,"_s, u"a,,"_s);
        QCOMPARE(company_settings::settingList(Json(commas)).size(), company_settings::kMaxListItems);
    }

    void settingBool_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << u"true"_s << true;
        // Besides the real true, the exact text "true" counts as on; other spellings, blanks and
        // the number 1 do not.
        QTest::newRow("the text true") << u"'true'"_s << true;
        QTest::newRow("the text in capitals") << u"'TRUE'"_s << false;
        QTest::newRow("a blank before it") << u"' true'"_s << false;
        QTest::newRow("the number 1") << u"1"_s << false;
        QTest::newRow("the text 1") << u"'1'"_s << false;
        QTest::newRow("false") << u"false"_s << false;
        QTest::newRow("null") << u"null"_s << false;
    }
    void settingBool()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        QCOMPARE(company_settings::settingBool(quoted(qPrintable(stored))), on);
    }

    void generalValuesOfAMap_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("currencies");
        QTest::addColumn<QString>("perPage");
        QTest::addColumn<QList<bool>>("flags");   // e-mail, reminders, alerts, compact
        const QStringList four{u"AMD"_s, u"USD"_s, u"EUR"_s, u"RUB"_s};
        // With nothing stored, the three notification flags are on and the compact mode is off.
        QTest::newRow("nothing stored") << u"{}"_s << u"AMD"_s << four << u"25"_s << QList<bool>{true, true, true, false};
        // A stored currency outside the usual four is offered as a last choice, so that the form
        // can show it and keep it.
        QTest::newRow("a fifth currency, last") << u"{'currency': 'GBP'}"_s << u"GBP"_s << (four + QStringList{u"GBP"_s})
                                                << u"25"_s << QList<bool>{true, true, true, false};
        // 30 is a number but not one of the choices, so it falls back to 25, as a value that does
        // not parse does.
        QTest::newRow("rows per page outside the choices") << u"{'items_per_page': 30}"_s << u"AMD"_s << four << u"25"_s
                                                           << QList<bool>{true, true, true, false};
        QTest::newRow("rows per page no number") << u"{'items_per_page': 'abc'}"_s << u"AMD"_s << four << u"25"_s
                                                 << QList<bool>{true, true, true, false};
        QTest::newRow("rows per page as text") << u"{'items_per_page': '50'}"_s << u"AMD"_s << four << u"50"_s
                                               << QList<bool>{true, true, true, false};
        // These flags are read more loosely than settingBool does: "TRUE" and "1" are on. A value
        // that is not understood, such as "yes", is off and does not take the default of true.
        QTest::newRow("flags of other kinds")
            << u"{'email_notifications': 'yes', 'task_reminders': 'TRUE', 'marketing_alerts': 0, 'compact_mode': '1'}"_s
            << u"AMD"_s << four << u"25"_s << QList<bool>{false, true, false, true};
        // Null counts as not stored, so the defaults apply.
        QTest::newRow("null flags take their defaults")
            << u"{'email_notifications': null, 'compact_mode': null}"_s << u"AMD"_s << four << u"25"_s
            << QList<bool>{true, true, true, false};
    }
    void generalValuesOfAMap()
    {
        QFETCH(QString, map);
        QFETCH(QString, currency);
        QFETCH(QStringList, currencies);
        QFETCH(QString, perPage);
        QFETCH(QList<bool>, flags);
        const auto general = company_settings::GeneralSettings::fromMap(quoted(qPrintable(map)));
        QCOMPARE(general.currency, currency);
        QCOMPARE(company_settings::currencyChoices(general.currency), currencies);
        QCOMPARE(general.itemsPerPage, perPage);
        // The order matches the flags column: e-mail, reminders, alerts, compact.
        QCOMPARE((QList<bool>{general.emailNotifications, general.taskReminders, general.marketingAlerts, general.compactMode}),
                 flags);
    }

    // What a load reads of the icons and what the header's save sends of them.
    void menuIconsSent_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("sent");
        // fa-house is what the main group has anyway, so storing it would add nothing.
        QTest::newRow("a default is not sent") << u"{'nav_icons': {'main': 'fa-house'}}"_s << u"{}"_s;
        QTest::newRow("a name outside the table goes") << u"{'nav_icons': {'main': 'fa-unicorn'}}"_s << u"{}"_s;
        QTest::newRow("a group without a row goes") << u"{'nav_icons': {'custom_forms': 'fa-star'}}"_s << u"{}"_s;
        // The 5 is passed over without spoiling the valid choice beside it.
        QTest::newRow("non-text choices are skipped") << u"{'nav_icons': {'main': 5, 'tasks': 'fa-gem'}}"_s
                                                      << u"{'tasks': 'fa-gem'}"_s;
        QTest::newRow("sent in the card's order") << u"{'nav_icons': {'company': 'fa-city', 'main': 'fa-star'}}"_s
                                                  << u"{'main': 'fa-star', 'company': 'fa-city'}"_s;
        // products_nav_icon is an older key for the same icon. It is read when nav_icons has no
        // choice for products, and the save then writes it in the new form.
        QTest::newRow("the older products icon is taken over")
            << u"{'products_nav_icon': 'fa-car'}"_s << u"{'products': 'fa-car'}"_s;
        QTest::newRow("the products choice wins over the older one")
            << u"{'nav_icons': {'products': 'fa-gem'}, 'products_nav_icon': 'fa-car'}"_s << u"{'products': 'fa-gem'}"_s;
        // Without the entry the next load would take fa-car back from the older key.
        QTest::newRow("products set back to its default beside the older key")
            << u"{'nav_icons': {'products': 'fa-box'}, 'products_nav_icon': 'fa-car'}"_s << u"{'products': 'fa-box'}"_s;
        // The older key gives fa-box on the next load as well, which is the default, so there is
        // nothing to override.
        QTest::newRow("the older key holding the default needs nothing")
            << u"{'products_nav_icon': 'fa-box'}"_s << u"{}"_s;
    }
    void menuIconsSent()
    {
        QFETCH(QString, map);
        QFETCH(QString, sent);
        const Json stored = quoted(qPrintable(map));
        const auto general = company_settings::GeneralSettings::fromMap(stored);
        // The stored map is passed along with the choices, because whether a default icon must be
        // sent depends on the older key in it.
        QCOMPARE(dumped(nav_icon_sections::cleaned(general.navIcons, stored)), dumped(quoted(qPrintable(sent))));
    }

    void menuIconResetSticksAgainstTheOlderKey()
    {
        const Json stored = quoted("{'products_nav_icon': 'fa-car'}");
        auto general = company_settings::GeneralSettings::fromMap(stored);
        // The products group is taken by its place, the fourth in nav_icon_sections::all(), so a
        // new order of that table has to be followed here.
        const nav_icon_sections::NavIconSection products = nav_icon_sections::all().at(3);
        QCOMPARE(nav_icon_sections::effectiveIcon(products, general.navIcons), u"fa-car"_s);
        // Removing the choice is how an icon is reset: the effective icon is then the default
        // again.
        general.navIcons.remove(products.id);
        QCOMPARE(nav_icon_sections::effectiveIcon(products, general.navIcons), u"fa-box"_s);
        QCOMPARE(dumped(nav_icon_sections::cleaned(general.navIcons, stored)), dumped(quoted("{'products': 'fa-box'}")));
    }

    // ---- The header's save ---------------------------------------------------------------

    void headerSaveBody_data()
    {
        // No value means that nobody chose a currency on the form, which is different from
        // choosing the one already stored.
        QTest::addColumn<std::optional<QString>>("chosen");
        QTest::addColumn<QString>("perPage");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("perPageSent");
        // A card stored EUR since the load: the button keeps it unless the form chose one.
        QTest::newRow("currency as the map holds it now") << std::optional<QString>() << u"50"_s << u"EUR"_s << 50;
        QTest::newRow("currency chosen on the form") << std::optional<QString>(u"USD"_s) << u"10"_s << u"USD"_s << 10;
        // "many" is no number, so 25 is sent, the same fallback a load uses.
        QTest::newRow("rows per page that do not parse") << std::optional<QString>() << u"many"_s << u"EUR"_s << 25;
    }
    void headerSaveBody()
    {
        QFETCH(std::optional<QString>, chosen);
        QFETCH(QString, perPage);
        QFETCH(QString, currency);
        QFETCH(int, perPageSent);
        loadMap(quoted("{'currency': 'AMD', 'items_per_page': 50}"));
        putsStored();
        // The map was loaded with AMD. This save puts EUR into the held map, so the rows without a
        // choice must send EUR; AMD would undo the card's save.
        QVERIFY(save("currency", "EUR").stored);
        if (chosen)
            area_->chooseCurrency(*chosen);
        GeneralSettingsInput input;
        input.itemsPerPage = perPage;
        input.marketingAlerts = false;
        input.navIcons = quoted("{'tasks': 'fa-gem'}");
        // The body is built from the input and the map without sending anything, so it can be
        // compared directly.
        const Json body = CompanySettingsArea::generalBody(input, *area_->settings());
        Json expected = Json::object();
        expected["currency"] = currency;
        // The e-mail and reminder flags were not set on the input above, so these are its
        // defaults.
        expected["email_notifications"] = true;
        expected["task_reminders"] = true;
        expected["marketing_alerts"] = false;
        expected["items_per_page"] = perPageSent;
        expected["compact_mode"] = false;
        expected["nav_icons"] = quoted("{'tasks': 'fa-gem'}");
        QCOMPARE(dumped(body), dumped(expected));
    }

    void headerSaveReloadsOnceStored()
    {
        loadMap(settingsMap());
        putsStored();
        // Holding the old map keeps it alive, so the reloaded one cannot get the same address and
        // the comparison below is reliable.
        const std::shared_ptr<Json> before = area_->settings();
        const test::Outcome<std::optional<QString>> saved = test::await(area_->saveGeneral(GeneralSettingsInput{}));
        // Two layers: the outer value says that the call finished, the inner one holds the
        // refusal's text and is empty when the save was stored.
        QVERIFY(saved.ok() && !*saved.value);
        // The reload runs on after the save has returned, so the new map is waited for.
        QTRY_VERIFY(area_->settings() != before);
        QCOMPARE(requests(PUT, kSettings).size(), 1);
        QVERIFY(!area_->isSaving());
    }

    void headerSaveRefusedKeepsTheMap()
    {
        loadMap(settingsMap());
        server->onJson(PUT, kSettings, test::failure("Read-only company"), 403);
        const std::shared_ptr<Json> before = area_->settings();
        const test::Outcome<std::optional<QString>> saved = test::await(area_->saveGeneral(GeneralSettingsInput{}));
        QCOMPARE(saved.value.value_or(std::nullopt), std::optional<QString>(u"Read-only company"_s));
        // Gives a reload that should not happen the time to reach the server before the GETs are
        // counted.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, kSettings), 0);
        // The same pointer as before: a refused save leaves the held map in place.
        QCOMPARE(area_->settings(), before);
    }

    // ---- A card's save of one key ---------------------------------------------------------

    void oneKeyGoesAsItsKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("a number stays a number") << u"product_image_logo_size"_s << u"18"_s;
        QTest::newRow("a switch off") << u"contact_to_product_hide"_s << u"false"_s;
        QTest::newRow("a list of texts") << u"customer_profile_tabs_hidden"_s << u"['orders', 'form_7']"_s;
        QTest::newRow("a list of objects") << u"product_image_logo_extra"_s << u"[{'position': 'top_left', 'size': 12}]"_s;
    }
    void oneKeyGoesAsItsKind()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        loadMap(settingsMap());
        putsStored();
        const Json sent = quoted(qPrintable(value));
        const SettingSave saved = save(qPrintable(key), sent);
        QVERIFY(saved.stored);
        QVERIFY(!saved.failure);
        // The body has the one key alone, with its JSON kind unchanged: 18 goes as a number and
        // not as "18".
        QCOMPARE(dumped(lastBody(PUT, kSettings)), dumped(oneSetting(qPrintable(key), sent)));
        // The held map has the new value without another load.
        QCOMPARE(dumped((*area_->settings())[key.toStdString()]), dumped(sent));
    }

    void aRefusedSaveGoesBackToTheStoredValue_data()
    {
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<QString>("backTo");
        QTest::newRow("the loaded value") << false << u"7"_s;
        // The value to go back to is the last one the server accepted, so after 10 was stored a
        // refused 400 gives 10 and not the loaded 7.
        QTest::newRow("the value saved since") << true << u"10"_s;
    }
    void aRefusedSaveGoesBackToTheStoredValue()
    {
        QFETCH(bool, savedBefore);
        QFETCH(QString, backTo);
        loadMap(settingsMap());
        if (savedBefore) {
            putsStored();
            QVERIFY(save("frequency_cap_days", 10).stored);
            // Removes the accepting answer, so that the next PUT gets the refusal.
            server->clearRoutes();
        }
        server->onJson(PUT, kSettings, test::failure("Too many days"), 422);
        // The spy has to exist before the save, or it would miss the signal.
        QSignalSpy reverted(area_.get(), &CompanySettingsArea::settingReverted);
        const SettingSave saved = save("frequency_cap_days", 400);
        QVERIFY(!saved.stored);
        QCOMPARE(saved.failure, std::optional<QString>(u"Too many days"_s));
        QCOMPARE(dumped((*area_->settings())["frequency_cap_days"]), backTo);
        QCOMPARE(reverted.size(), 1);
        // The signal carries the key, which tells a listener what value to read again.
        QCOMPARE(reverted.first().first().toString(), u"frequency_cap_days"_s);
    }

    void aRefusedNewKeyLeavesTheMap()
    {
        loadMap(Json::object());
        server->onJson(PUT, kSettings, test::failure("No"), 422);
        QVERIFY(!save("contact_to_product_enabled", true).stored);
        // The key was not in the map before, so going back means removing it and not leaving a
        // null or the refused value.
        QVERIFY(!area_->settings()->contains("contact_to_product_enabled"));
    }

    // Quick flips: the first goes, the newest follows it, the ones between never go.
    void savesOfOneKeyGoOneAtATimeTheNewestWinning()
    {
        loadMap(settingsMap());
        // The reply is held, so the first save stays under way while the other two are made.
        server->on(PUT, kSettings, test::ScriptedReply::json(test::envelope(Json::object())).held());
        // The outcomes are shared with the coroutines, which write to them when their saves end.
        auto first = std::make_shared<test::Outcome<SettingSave>>();
        auto between = std::make_shared<test::Outcome<SettingSave>>();
        auto newest = std::make_shared<test::Outcome<SettingSave>>();
        const auto run = [this](std::shared_ptr<test::Outcome<SettingSave>> into, bool value) {
            // The coroutine lambda captures nothing and takes what it needs as parameters.
            // Parameters are copied into the coroutine's frame, while captures would be gone with
            // the temporary lambda once it is suspended.
            return test::launch([](CompanySettingsArea *area, bool v, std::shared_ptr<test::Outcome<SettingSave>> out) -> QCoro::Task<> {
                out->value = co_await area->saveSetting(u"contact_to_product_hide"_s, v);
            }(area_.get(), value, std::move(into)));
        };
        const auto firstDone = run(first, true);
        // The first PUT has to be at the server before the next saves start, so that they really
        // find one under way.
        QVERIFY(server->waitForHeld(1));
        const auto betweenDone = run(between, false);
        const auto newestDone = run(newest, true);
        // The two later saves send nothing yet, although the held map already has the newest
        // value.
        QCOMPARE(asked(PUT, kSettings), 1);
        QCOMPARE(dumped((*area_->settings())["contact_to_product_hide"]), u"true"_s);
        server->releaseAll();
        // Releasing the first reply lets the waiting newest value go out, and its reply is held in
        // turn.
        QVERIFY(server->waitForHeld(1));
        server->releaseAll();
        QTRY_VERIFY(*firstDone && *betweenDone && *newestDone);
        QList<Json> hides;
        for (const test::RecordedRequest &put : requests(PUT, kSettings)) {
            if (put.json->contains("contact_to_product_hide"))
                hides.append((*put.json)["contact_to_product_hide"]);
        }
        // The first and the newest value are both true, so the skipped false would be visible here
        // if it had been sent.
        QCOMPARE(dumped(test::arrayOf(hides)), u"[true,true]"_s);
        QVERIFY(first->value->stored);
        // An overtaken save is neither stored nor failed, so its caller has no error to show.
        QVERIFY(!between->value->stored && !between->value->failure);
        QVERIFY(newest->value->stored);
    }

    // The first save fails while a newer value waits: nothing goes back, the newer one decides.
    void anOvertakenRefusalPutsNothingBack()
    {
        loadMap(settingsMap());
        server->on(PUT, kSettings, test::ScriptedReply::json(test::failure("Busy"), 409).held());
        // Two answers on one route are used in turn: the first PUT gets the held 409, the second
        // one is accepted.
        server->on(PUT, kSettings, test::ScriptedReply::json(test::envelope(Json::object())));
        QSignalSpy reverted(area_.get(), &CompanySettingsArea::settingReverted);
        auto first = std::make_shared<test::Outcome<SettingSave>>();
        const auto firstDone = test::launch([](CompanySettingsArea *area, std::shared_ptr<test::Outcome<SettingSave>> out) -> QCoro::Task<> {
            out->value = co_await area->saveSetting(u"frequency_cap_days"_s, 3);
        }(area_.get(), first));
        // The value 3 must be on its way before 4 is saved; otherwise there would be no refusal to
        // overtake.
        QVERIFY(server->waitForHeld(1));
        const auto newer = test::launch([](CompanySettingsArea *area) -> QCoro::Task<> {
            co_await area->saveSetting(u"frequency_cap_days"_s, 4);
        }(area_.get()));
        server->releaseAll();
        QTRY_VERIFY(*firstDone && *newer);
        // The server did refuse this save, but the newer value makes that irrelevant, so no
        // failure is reported.
        QVERIFY(!first->value->stored && !first->value->failure);
        QCOMPARE(reverted.size(), 0);
        // Going back to the loaded value at this point would have wiped out the 4 that was
        // waiting.
        QCOMPARE(dumped((*area_->settings())["frequency_cap_days"]), u"4"_s);
    }

    // ---- The free keys of the "other" tab ---------------------------------------------------

    void freeKeysLeaveTheReservedOutInCodeUnitOrder()
    {
        QCOMPARE(company_settings::freeKeys(settingsMap()),
                 (QStringList{u"Zone_note"_s, u"delivery_zones"_s, u"helpdesk_popup"_s, u"invoice_prefix"_s,
                              u"loyalty_points_rate"_s, u"show_prices_with_vat"_s}));
        QCOMPARE(company_settings::freeKeys(quoted("{'currency': 'AMD', 'nav_icons': {}}")), QStringList());
    }

    // Past the cap the first keys of that order are listed with their values, the others counted.
    void freeSettingsPastTheCapAreCounted()
    {
        Json map = quoted("{'currency': 'AMD'}");
        const int keys = company_settings::kMaxFreeRows + 5;
        // The keys are added from the highest down, so the order of the rows cannot come from the
        // order of adding. The zeros in front make text order and number order agree: k0009 comes
        // before k0010.
        for (int i = keys; i > 0; --i)
            map[QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0')).toStdString()] = i;
        const company_settings::FreeSettings listed = company_settings::freeSettings(map);
        QCOMPARE(int(listed.shown.size()), company_settings::kMaxFreeRows);
        QCOMPARE(int(listed.notShown), 5);
        QCOMPARE(listed.shown.first().key, u"k0001"_s);
        // The value repeats the number in the key, which shows that a row points to the value of
        // its own key.
        QCOMPARE(dumped(*listed.shown.first().value), u"1"_s);
        QCOMPARE(listed.shown.last().key, QStringLiteral("k%1").arg(company_settings::kMaxFreeRows, 4, 10, QLatin1Char('0')));
        QCOMPARE(dumped(*listed.shown.last().value), QString::number(company_settings::kMaxFreeRows));
        // The rows point into the map they were read from: it stays while they are read.
        const Json settings = settingsMap();
        const company_settings::FreeSettings all = company_settings::freeSettings(settings);
        QCOMPARE(int(all.notShown), 0);
        // Row 3 is invoice_prefix in the order of the free keys checked above.
        QCOMPARE(dumped(*all.shown.at(3).value), dumped(settings["invoice_prefix"]));
    }

    void freeValueShownAndEdited_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("field");
        // Objects and lists are both shown as {…} and cannot be edited, so a plain text field
        // cannot turn them into text.
        QTest::newRow("an object") << u"{'enabled': true}"_s << u"{…}"_s << false << u"{enabled: true}"_s;
        QTest::newRow("a list") << u"['a']"_s << u"{…}"_s << false << u"[a]"_s;
        QTest::newRow("a switch") << u"true"_s << u"true"_s << true << u"true"_s;
        QTest::newRow("a number") << u"5"_s << u"5"_s << true << u"5"_s;
        // Null shows a dash in the list, but its field starts empty, so the dash is not saved as a
        // value.
        QTest::newRow("null") << u"null"_s << u"—"_s << true << u""_s;
    }
    void freeValueShownAndEdited()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(bool, editable);
        QFETCH(QString, field);
        const Json stored = quoted(qPrintable(value));
        QCOMPARE(company_settings::freeValueShown(stored), shown);
        QCOMPARE(company_settings::isEditableFree(stored), editable);
        // The field's text matters for editable values alone.
        if (editable)
            QCOMPARE(company_settings::freeValueText(stored), field);
    }

    // A switch or a number typed back as text stays of its kind; anything else goes as typed.
    void freeValueSentAsItsKind_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a switch typed true") << u"false"_s << u"true"_s << u"true"_s;
        // Blanks and capitals are forgiven when the stored value is a switch: " False " is sent as
        // false.
        QTest::newRow("a switch typed False, blanks around") << u"true"_s << u" False "_s << u"false"_s;
        // A text that fits neither state is sent as text, so the setting changes its kind.
        QTest::newRow("a switch typed otherwise") << u"true"_s << u"yes"_s << u"\"yes\""_s;
        QTest::newRow("a whole number") << u"5"_s << u" 12 "_s << u"12"_s;
        QTest::newRow("a number typed with a fraction") << u"5"_s << u"2.5"_s << u"2.5"_s;
        QTest::newRow("a number typed as words") << u"5"_s << u"five"_s << u"\"five\""_s;
        // The stored kind decides, not the look of what is typed: over a text, 12 goes as "12".
        QTest::newRow("a text that reads as a number") << u"'AHG-'"_s << u"12"_s << u"\"12\""_s;
        // Trimming is for switches and numbers; a text keeps its blanks.
        QTest::newRow("a text with blanks, as typed") << u"'x'"_s << u" y "_s << u"\" y \""_s;
        // A stored null has no kind to keep, so even "true" goes as a text.
        QTest::newRow("a null") << u"null"_s << u"true"_s << u"\"true\""_s;
        QTest::newRow("an empty field") << u"null"_s << u""_s << u"\"\""_s;
    }
    void freeValueSentAsItsKind()
    {
        QFETCH(QString, previous);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(dumped(company_settings::freeValueToSend(quoted(qPrintable(previous)), typed)), sent);
    }

    void freeSettingSavedThenReloaded()
    {
        loadMap(settingsMap());
        putsStored();
        const std::shared_ptr<Json> before = area_->settings();
        const test::Outcome<std::optional<QString>> saved = test::await(area_->saveFreeSetting(u"loyalty_points_rate"_s, u"7"_s));
        QVERIFY(saved.ok() && !*saved.value);
        // The typed "7" goes as the number 7, following the kind of the stored rate.
        QCOMPARE(dumped(lastBody(PUT, kSettings)), dumped(oneSetting("loyalty_points_rate", 7)));
        QTRY_VERIFY(area_->settings() != before);
    }

    void settingKeyFromWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        // A run of blanks of any length becomes one underscore, and those at the ends are dropped
        // before that.
        QTest::newRow("trimmed, lower case, blanks to one _") << u"  Tax   Rate "_s << u"tax_rate"_s;
        QTest::newRow("tabs and line breaks too") << u"a\t\nb"_s << u"a_b"_s;
        // Blanks alone give an empty key and not a single underscore.
        QTest::newRow("blanks only") << u"   "_s << u""_s;
    }
    void settingKeyFromWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QCOMPARE(company_settings::settingKeyFrom(typed), key);
    }

    // ---- Loads ---------------------------------------------------------------------------

    void everyLoadMakesANewMap()
    {
        loadMap(settingsMap());
        const std::shared_ptr<Json> first = area_->settings();
        // The rows per page are kept as text, although the header's save sends them as a number.
        QCOMPARE(area_->general().itemsPerPage, u"50"_s);
        QVERIFY(test::await(area_->load()).ok());
        QVERIFY(area_->settings() != first);
        // A new map with the same content: its address changes with a load even if no value did,
        // so a comparison of pointers notices a reload.
        QCOMPARE(dumped(*area_->settings()), dumped(*first));
    }

    void aFailedLoadKeepsItsText()
    {
        server->onJson(GET, kSettings, test::failure("Settings are offline"), 503);
        area_ = std::make_unique<CompanySettingsArea>();
        // The load finishes normally even when the server fails; the failure is found in error().
        QVERIFY(test::await(area_->load()).ok());
        QCOMPARE(area_->error(), std::optional<QString>(u"Settings are offline"_s));
        // Without any successful load, settings() still points to a map, an empty one, so it can
        // be read without a null check.
        QVERIFY(area_->settings()->empty());
    }

    void attachableFormsTabKeys_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("ids of every kind")
            << u"[{'id': '12', 'name': 'Visits'}, {'id': 12.9, 'name': null}, {'name': 'No id'}, 5]"_s
            << QStringList{u"form_12"_s, u"form_12"_s, u"form_0"_s} << QStringList{u"Visits"_s, u""_s, u"No id"_s};
        // Data that is not a list gives no forms, and the call still counts as a success.
        QTest::newRow("no list") << u"{'id': 1}"_s << QStringList{} << QStringList{};
    }
    void attachableFormsTabKeys()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, names);
        server->onJson(GET, kAttachable, test::envelope(quoted(qPrintable(reply))));
        area_ = std::make_unique<CompanySettingsArea>();
        const auto forms = test::await(area_->loadAttachableForms());
        // The first check is that the call finished, the second that the server's answer was a
        // success.
        QVERIFY(forms.ok() && forms.value->ok());
        QStringList readKeys, readNames;
        for (const company_settings::AttachableForm &form : forms.value->value) {
            readKeys << form.tabKey;
            readNames << form.name;
        }
        QCOMPARE(readKeys, keys);
        QCOMPARE(readNames, names);
    }
};

KELO_TEST_MAIN(TestCompanySettingsArea)
#include "test_company_settings_area.moc"
