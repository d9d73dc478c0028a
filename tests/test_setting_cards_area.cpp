// The stored forms of the logo stamp, the built-in fields, the phone
// countries and currencies, the help desk and the task approval, read
// without a window; the card edits that decide what is saved; and what the
// cards load besides the settings map.
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/setting_card_loads.h"
#include "models/builtin_fields.h"
#include "models/country_choices.h"
#include "models/logo_stamp.h"
#include "models/task_settings.h"

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using test::dumped;
using test::quoted;

// Test data: JSON, or after "text:" a JSON text holding the rest as it is.
Json storedValue(const QByteArray &data)
{
    if (data.startsWith("text:"))
        return Json(data.mid(5).toStdString());
    return test::j(data);
}

QString stampsText(const QList<logo_stamp::Stamp> &stamps) { return dumped(logo_stamp::extrasJson(stamps)); }

QList<qint64> idsOf(const QList<task_settings::Person> &people)
{
    QList<qint64> ids;
    for (const task_settings::Person &person : people)
        ids.append(person.id);
    return ids;
}

} // namespace

class TestSettingCardsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        QVERIFY(signIn(u"manager"_s, {u"company.settings.manage"_s}));
    }

    void cleanup() { endClient(); }

    // ---- Logo stamp ----------------------------------------------------------------------

    void clampInt_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("read");
        QTest::newRow("digits as text") << QByteArray("text:25") << 8 << 40 << 18 << 25;
        QTest::newRow("above the range") << QByteArray("50") << 8 << 40 << 18 << 40;
        QTest::newRow("below the range") << QByteArray("3") << 8 << 40 << 18 << 8;
        QTest::newRow("a fraction is truncated") << QByteArray("25.9") << 8 << 40 << 18 << 25;
        QTest::newRow("a fraction as text is no integer") << QByteArray("text:25.5") << 8 << 40 << 18 << 18;
        QTest::newRow("null") << QByteArray("null") << 8 << 40 << 18 << 18;
        QTest::newRow("opacity too low") << QByteArray("10") << 30 << 100 << 100 << 30;
        QTest::newRow("a huge number") << QByteArray("1e300") << 8 << 40 << 18 << 40;
        QTest::newRow("a huge text") << QByteArray("text:99999999999999999999999") << 8 << 40 << 18 << 18;
        QTest::newRow("a switch is no number") << QByteArray("true") << 8 << 40 << 18 << 18;
        QTest::newRow("the fallback is not clamped") << QByteArray("text:x") << 30 << 100 << 5 << 5;
    }
    void clampInt()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, fallback);
        QFETCH(int, read);
        QCOMPARE(logo_stamp::clampInt(storedValue(stored), min, max, fallback), read);
    }

    void mainStampReadsItsDefaults_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing stored") << QByteArray("{}")
                                        << u"{'position':'bottom-right','size':18,'opacity':100,'backdrop':'none'}"_s << false;
        QTest::newRow("other case and unknown words")
            << QByteArray(R"({"product_image_logo_position": "Top-Left", "product_image_logo_backdrop": "BLUR",
                              "product_image_logo_enabled": "TRUE", "product_image_logo_opacity": 10})")
            << u"{'position':'bottom-right','size':18,'opacity':30,'backdrop':'none'}"_s << false;
        QTest::newRow("every value stored")
            << QByteArray(R"({"product_image_logo_position": "center", "product_image_logo_backdrop": "blur",
                              "product_image_logo_enabled": true, "product_image_logo_size": "25",
                              "product_image_logo_opacity": 55})")
            << u"{'position':'center','size':25,'opacity':55,'backdrop':'blur'}"_s << true;
    }
    void mainStampReadsItsDefaults()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, stamp);
        QFETCH(bool, enabled);
        const logo_stamp::Settings read = logo_stamp::Settings::fromMap(test::j(map));
        QCOMPARE(dumped(read.main.toJson()), dumped(quoted(stamp.toUtf8().constData())));
        QCOMPARE(read.enabled, enabled);
    }

    void parseExtras_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("JSON text of one object")
            << QByteArray(R"(text:[{"position": "center"}])")
            << u"[{'position':'center','size':18,'opacity':100,'backdrop':'none'}]"_s;
        QTest::newRow("text that is no JSON") << QByteArray("text:[{position") << u"[]"_s;
        QTest::newRow("no list") << QByteArray(R"({"position": "center"})") << u"[]"_s;
        QTest::newRow("six objects give the first four")
            << QByteArray(R"([{"position": "top-left"}, {"position": "top-right"}, {"position": "center"},
                              {"position": "bottom-left"}, {"position": "bottom-right"}, {"position": "top-left"}])")
            << u"[{'position':'top-left','size':18,'opacity':100,'backdrop':'none'},"
               "{'position':'top-right','size':18,'opacity':100,'backdrop':'none'},"
               "{'position':'center','size':18,'opacity':100,'backdrop':'none'},"
               "{'position':'bottom-left','size':18,'opacity':100,'backdrop':'none'}]"_s;
        QTest::newRow("middle and non-objects skipped, not counted")
            << QByteArray(R"([{"position": "middle"}, 3, "x", null, {"position": "top-left", "size": 50, "opacity": "40",
                              "backdrop": "dark"}, {"position": "top-left", "backdrop": "Dark"}])")
            << u"[{'position':'top-left','size':40,'opacity':40,'backdrop':'dark'},"
               "{'position':'top-left','size':18,'opacity':100,'backdrop':'none'}]"_s;
    }
    void parseExtras()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, read);
        QCOMPARE(stampsText(logo_stamp::parseExtras(storedValue(stored))), dumped(quoted(read.toUtf8().constData())));
    }

    void freePositionsAndChoices()
    {
        logo_stamp::Settings stamps;
        stamps.main.position = u"bottom-right"_s;
        stamps.extras = {logo_stamp::Stamp{u"top-left"_s}, logo_stamp::Stamp{u"center"_s}};
        QCOMPARE(stamps.freePositions(), (QStringList{u"top-right"_s, u"bottom-left"_s}));
        QCOMPARE(stamps.freePositions(0), (QStringList{u"top-left"_s, u"top-right"_s, u"bottom-left"_s}));
        QCOMPARE(stamps.choicesOf(0), (QStringList{u"top-left"_s, u"top-right"_s, u"bottom-left"_s}));
        QCOMPARE(stamps.choicesOf(1), (QStringList{u"top-right"_s, u"center"_s, u"bottom-left"_s}));
    }

    void addingAnExtraStamp_data()
    {
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<QString>("added");   // "" when the add does nothing
        QTest::newRow("none yet: the first free place") << QStringList{} << u"top-left"_s;
        QTest::newRow("after the taken places") << QStringList{u"top-left"_s, u"top-right"_s} << u"center"_s;
        QTest::newRow("four already") << QStringList{u"top-left"_s, u"top-right"_s, u"center"_s, u"top-left"_s} << QString();
        QTest::newRow("every place taken")
            << QStringList{u"top-left"_s, u"top-right"_s, u"center"_s, u"bottom-left"_s} << QString();
    }
    void addingAnExtraStamp()
    {
        QFETCH(QStringList, extras);
        QFETCH(QString, added);
        logo_stamp::Settings stamps;
        for (const QString &position : extras)
            stamps.extras.append(logo_stamp::Stamp{position});
        QCOMPARE(stamps.canAddExtra(), !added.isEmpty());
        QCOMPARE(stamps.addExtra(), !added.isEmpty());
        if (added.isEmpty()) {
            QCOMPARE(stamps.extras.size(), extras.size());
            return;
        }
        QCOMPARE(stamps.extras.constLast(), (logo_stamp::Stamp{added, 18, 100, u"none"_s}));
    }

    void placingTheMainStampTakesAnExtrasPlace()
    {
        logo_stamp::Settings stamps;
        stamps.extras = {logo_stamp::Stamp{u"top-left"_s}, logo_stamp::Stamp{u"center"_s},
                         logo_stamp::Stamp{u"top-left"_s, 30}};
        QVERIFY(stamps.placeMain(u"top-left"_s));
        QCOMPARE(stamps.main.position, u"top-left"_s);
        QCOMPARE(stampsText(stamps.extras), dumped(quoted("[{'position':'center','size':18,'opacity':100,'backdrop':'none'}]")));
        QVERIFY(!stamps.placeMain(u"bottom-left"_s));
        QCOMPARE(stamps.extras.size(), 1);
    }

    // The preview on a picture 300 pixels wide (200 high).
    void previewGeometry_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("backdrop");
        QTest::addColumn<QRectF>("logo");
        QTest::addColumn<QRectF>("plate");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("size 18 with none, bottom-right")
            << u"bottom-right"_s << 18 << u"none"_s << QRectF(300 - 7.5 - 54, 200 - 7.5 - 18, 54, 18) << QRectF() << 0.0;
        QTest::newRow("light plate inset 3, radius 4, 4.5 from the edges")
            << u"top-left"_s << 18 << u"light"_s << QRectF(7.5, 7.5, 54, 18) << QRectF(4.5, 4.5, 60, 24) << 4.0;
        QTest::newRow("size 40") << u"top-right"_s << 40 << u"dark"_s << QRectF(300 - 7.5 - 120, 7.5, 120, 40)
                                 << QRectF(300 - 4.5 - 126, 4.5, 126, 46) << 7.2;
        QTest::newRow("size 8") << u"bottom-left"_s << 8 << u"blur"_s << QRectF(7.5, 200 - 7.5 - 8, 24, 8)
                                << QRectF(4.5, 200 - 4.5 - 14, 30, 14) << 4.0;
        QTest::newRow("center whatever the plate") << u"center"_s << 18 << u"dark"_s << QRectF(123, 91, 54, 18)
                                                   << QRectF(120, 88, 60, 24) << 4.0;
        QTest::newRow("an unknown place is bottom-right, an unknown plate none")
            << u"middle"_s << 18 << u"glass"_s << QRectF(238.5, 174.5, 54, 18) << QRectF() << 0.0;
    }
    void previewGeometry()
    {
        QFETCH(QString, position);
        QFETCH(int, size);
        QFETCH(QString, backdrop);
        QFETCH(QRectF, logo);
        QFETCH(QRectF, plate);
        QFETCH(qreal, radius);
        const logo_stamp::Placement placed = logo_stamp::place(300, position, size, backdrop, logo_stamp::kPlaceholderAspect);
        QCOMPARE(placed.logo, logo);
        QCOMPARE(placed.plate, plate);
        QCOMPARE(placed.radius, radius);
    }

    void placeholderLettering_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("fontSize");
        QTest::addColumn<qreal>("spacing");
        QTest::newRow("54 px") << 54.0 << 8.64 << 1.08;
        QTest::newRow("24 px: the smallest letters") << 24.0 << 6.0 << 0.48;
        QTest::newRow("120 px: the largest letters") << 120.0 << 18.0 << 2.4;
    }
    void placeholderLettering()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, fontSize);
        QFETCH(qreal, spacing);
        QCOMPARE(logo_stamp::placeholderFontSize(width), fontSize);
        QCOMPARE(logo_stamp::placeholderLetterSpacing(width), spacing);
    }

    // ---- Built-in fields -----------------------------------------------------------------

    void builtinFieldsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("listHidden");
        QTest::newRow("customer defaults") << u"customer"_s << QByteArray("{}") << QStringList{}
                                           << QStringList{u"phone"_s, u"source"_s, u"date_of_birth"_s, u"address"_s,
                                                          u"notes"_s, u"assigned_to"_s};
        QTest::newRow("lead defaults") << u"lead"_s << QByteArray("{}") << QStringList{}
                                       << QStringList{u"phone"_s, u"job_title"_s, u"notes"_s, u"assigned_to"_s};
        QTest::newRow("product defaults")
            << u"product"_s << QByteArray("{}") << QStringList{}
            << QStringList{u"stock_status"_s, u"sale_price"_s, u"currency"_s, u"stock_quantity"_s, u"featured"_s,
                           u"short_description"_s, u"full_description"_s};
        QTest::newRow("an empty list is kept") << u"product"_s << QByteArray(R"({"product_list_hidden_fields": []})")
                                               << QStringList{} << QStringList{};
        QTest::newRow("a text in tables is the default set")
            << u"lead"_s << QByteArray(R"({"lead_list_hidden_fields": "phone,notes"})") << QStringList{}
            << QStringList{u"phone"_s, u"job_title"_s, u"notes"_s, u"assigned_to"_s};
        QTest::newRow("a text in forms is split, unknown keys kept")
            << u"customer"_s
            << QByteArray(R"({"customer_hidden_fields": "phone, notes,,gone", "customer_list_hidden_fields": ["x", "x"]})")
            << QStringList{u"phone"_s, u"notes"_s, u"gone"_s} << QStringList{u"x"_s};
    }
    void builtinFieldsRead()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, map);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, listHidden);
        QCOMPARE(builtin_fields::hiddenOf(test::j(map), kind), hidden);
        QCOMPARE(builtin_fields::listHiddenOf(test::j(map), kind), listHidden);
    }

    void builtinFieldsOfEachKind()
    {
        QCOMPARE(builtin_fields::defs(u"customer"_s).size(), 13);
        QCOMPARE(builtin_fields::defs(u"lead"_s).size(), 10);
        QCOMPARE(builtin_fields::defs(u"product"_s).size(), 14);
        QCOMPARE(builtin_fields::labelKey(u"lead"_s, "job_title"), u"cset.lf.job_title"_s);
        QCOMPARE(builtin_fields::withKey({u"a"_s, u"b"_s}, u"c"_s, true), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(builtin_fields::withKey({u"a"_s, u"b"_s}, u"a"_s, false), (QStringList{u"b"_s}));
    }

    // ---- Phone countries and currencies -----------------------------------------------------

    void allowedCountries_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("shownDefault");
        QTest::newRow("nothing stored") << QByteArray("{}") << QStringList{u"AM"_s} << u"AM"_s;
        QTest::newRow("a comma text, no default")
            << QByteArray(R"({"phone_allowed_countries": "GE, AM"})") << QStringList{u"GE"_s, u"AM"_s} << u"GE"_s;
        QTest::newRow("unknown, lower-case and repeated codes dropped")
            << QByteArray(R"({"phone_allowed_countries": ["ge", "XX", "DE", "DE", 7], "phone_default_country": "DE"})")
            << QStringList{u"DE"_s} << u"DE"_s;
        QTest::newRow("a default not allowed") << QByteArray(R"({"phone_allowed_countries": ["US", "AM"], "phone_default_country": "GE"})")
                                               << QStringList{u"US"_s, u"AM"_s} << u"US"_s;
    }
    void allowedCountries()
    {
        QFETCH(QByteArray, map);
        QFETCH(QStringList, allowed);
        QFETCH(QString, shownDefault);
        QCOMPARE(country_choices::allowedCountries(test::j(map)), allowed);
        QCOMPARE(country_choices::defaultCountry(test::j(map)), shownDefault);
    }

    void allowedCurrencies_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("shownDefault");
        QTest::newRow("only the stored currency") << QByteArray(R"({"currency": "USD"})") << QStringList{u"USD"_s} << u"USD"_s;
        QTest::newRow("nothing stored") << QByteArray("{}") << QStringList{u"AMD"_s} << u"AMD"_s;
        QTest::newRow("a currency outside the table") << QByteArray(R"({"currency": "XAU"})") << QStringList{u"AMD"_s} << u"AMD"_s;
        QTest::newRow("a list, default outside it")
            << QByteArray(R"({"allowed_currencies": "EUR,usd,GEL", "currency": "AMD"})") << QStringList{u"EUR"_s, u"GEL"_s}
            << u"EUR"_s;
    }
    void allowedCurrencies()
    {
        QFETCH(QByteArray, map);
        QFETCH(QStringList, allowed);
        QFETCH(QString, shownDefault);
        QCOMPARE(country_choices::allowedCurrencies(test::j(map)), allowed);
        QCOMPARE(country_choices::defaultCurrency(test::j(map)), shownDefault);
    }

    void searches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("countries");
        QTest::newRow("a dial code with its plus")
            << u"+37"_s << QStringList{u"AM"_s, u"BY"_s, u"MD"_s, u"LT"_s, u"LV"_s, u"EE"_s};
        QTest::newRow("letters") << u"am"_s << QStringList{u"AM"_s};
        QTest::newRow("capitals") << u"GB"_s << QStringList{u"GB"_s};
    }
    void searches()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, countries);
        QStringList shown;
        for (const country_choices::Country &country : country_choices::countries()) {
            if (country_choices::countryMatches(country, typed))
                shown.append(QString::fromLatin1(country.code));
        }
        QCOMPARE(shown, countries);
        QCOMPARE(country_choices::countries().size(), 69);
        QCOMPARE(country_choices::currencies().size(), 50);
    }

    void currencySearch()
    {
        QStringList shown;
        for (const QString &currency : country_choices::currencies()) {
            if (country_choices::currencyMatches(currency, u"us"_s))
                shown.append(currency);
        }
        QCOMPARE(shown, QStringList{u"USD"_s});
        QCOMPARE(country_choices::currencyFlag(u"EUR"_s), u"EU"_s);
    }

    void switchingAnEntry_data()
    {
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("keptDefault");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("newDefault");   // "" for none
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("allowing appends") << QStringList{u"AM"_s} << u"AM"_s << u"GE"_s << true << false << QString()
                                          << QStringList{u"AM"_s, u"GE"_s};
        QTest::newRow("the last one stays") << QStringList{u"AM"_s} << u"AM"_s << u"AM"_s << false << true << QString()
                                            << QStringList{};
        QTest::newRow("the default disallowed: the first allowed follows")
            << QStringList{u"AMD"_s, u"EUR"_s} << u"EUR"_s << u"EUR"_s << false << false << u"AMD"_s << QStringList{u"AMD"_s};
        QTest::newRow("another disallowed") << QStringList{u"GE"_s, u"AM"_s, u"US"_s} << u"GE"_s << u"AM"_s << false << false
                                            << QString() << QStringList{u"GE"_s, u"US"_s};
        QTest::newRow("a stored default outside the list is replaced")
            << QStringList{u"USD"_s} << u"XAU"_s << u"EUR"_s << true << false << u"USD"_s << QStringList{u"USD"_s, u"EUR"_s};
    }
    void switchingAnEntry()
    {
        QFETCH(QStringList, allowed);
        QFETCH(QString, keptDefault);
        QFETCH(QString, code);
        QFETCH(bool, on);
        QFETCH(bool, refused);
        QFETCH(QString, newDefault);
        QFETCH(QStringList, saved);
        const std::optional<country_choices::Change> change = country_choices::toggle(allowed, keptDefault, code, on);
        QCOMPARE(!change, refused);
        if (!change)
            return;
        QCOMPARE(change->newDefault.value_or(QString()), newDefault);
        QCOMPARE(change->allowed, saved);
    }

    // ---- Help desk and task approval -------------------------------------------------------

    void storedObjects_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("an object is copied") << QByteArray(R"({"task": false, "x": 1})") << u"{'task':false,'x':1}"_s;
        QTest::newRow("JSON text of an object") << QByteArray(R"(text:  {"task": false})") << u"{'task':false}"_s;
        QTest::newRow("JSON text of a list") << QByteArray("text:[1]") << u"{}"_s;
        QTest::newRow("broken JSON text") << QByteArray(R"(text:{"task": )") << u"{}"_s;
        QTest::newRow("a word") << QByteArray("text:yes") << u"{}"_s;
        QTest::newRow("a list") << QByteArray("[{}]") << u"{}"_s;
        QTest::newRow("null") << QByteArray("null") << u"{}"_s;
    }
    void storedObjects()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, read);
        QCOMPARE(dumped(helpdesk::objectOf(storedValue(stored))), dumped(quoted(read.toUtf8().constData())));
    }

    void positiveIds_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("digit texts, zero and negatives") << QByteArray(R"([4, "9", 0, -2, "x", 9, 2.7])")
                                                         << QList<qint64>{4, 9, 9, 2};
        QTest::newRow("a comma text") << QByteArray(R"("4,9")") << QList<qint64>{};
        QTest::newRow("an object") << QByteArray(R"({"a": 4})") << QList<qint64>{};
    }
    void positiveIds()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(task_settings::positiveIds(test::j(stored)), ids);
        QCOMPARE(task_approval::chainOf(test::j(stored)), ids);
    }

    void helpdeskReads_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("shown");   // task form enabled mode priority | missed enabled minutes
        QTest::newRow("nothing stored") << QByteArray("{}") << u"1 1 0 ai medium | 0 60"_s;
        QTest::newRow("pop-up as JSON text, task off")
            << QByteArray(R"(popup:{"task": false})") << u"0 1 0 ai medium | 0 60"_s;
        QTest::newRow("anything but false leaves the pop-up on, only true switches on")
            << QByteArray(R"({"helpdesk_popup": {"task": null, "form": 0},
                              "helpdesk_auto_task": {"enabled": "true", "mode": "ALWAYS", "priority": "urgent"},
                              "helpdesk_missed_callback": {"enabled": true, "minutes": 0}})")
            << u"1 1 0 ai urgent | 1 60"_s;
        QTest::newRow("stored values")
            << QByteArray(R"({"helpdesk_auto_task": {"enabled": true, "mode": "always", "priority": "top"},
                              "helpdesk_missed_callback": {"minutes": "15"}})")
            << u"1 1 1 always medium | 0 15"_s;
    }
    void helpdeskReads()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, shown);
        Json stored = Json::object();
        if (map.startsWith("popup:"))
            stored["helpdesk_popup"] = storedValue("text:" + map.mid(6));
        else
            stored = test::j(map);
        const helpdesk::Settings read = helpdesk::Settings::fromMap(stored);
        const QString seen = QStringLiteral("%1 %2 %3 %4 %5 | %6 %7")
                                 .arg(int(read.popupOffers("task")))
                                 .arg(int(read.popupOffers("form")))
                                 .arg(int(read.autoEnabled()))
                                 .arg(read.autoMode(), read.autoPriority())
                                 .arg(int(read.missedEnabled()))
                                 .arg(read.shownMinutes());
        QCOMPARE(seen, shown);
    }

    void typedMinutes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("minutes");   // 0: refused
        QTest::newRow("blanks around") << u" 15 "_s << qint64(15);
        QTest::newRow("letters") << u"abc"_s << qint64(0);
        QTest::newRow("minus five") << u"-5"_s << qint64(0);
        QTest::newRow("zero") << u"0"_s << qint64(0);
        QTest::newRow("a fraction") << u"1.5"_s << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("too many digits") << u"12345678901"_s << qint64(0);
    }
    void typedMinutes()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, minutes);
        QCOMPARE(helpdesk::minutesFrom(typed).value_or(0), minutes);
    }

    void approvalSwitch_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("missing") << QByteArray("null") << true;
        QTest::newRow("the text false") << QByteArray(R"("false")") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("the text true") << QByteArray(R"("true")") << true;
        QTest::newRow("zero") << QByteArray("0") << true;
    }
    void approvalSwitch()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, on);
        QCOMPARE(task_approval::enabledOf(test::j(stored)), on);
    }

    void chainMovesAndNames()
    {
        QCOMPARE(task_approval::moved({1, 2, 3}, 1, -1), (QList<qint64>{2, 1, 3}));
        QCOMPARE(task_approval::moved({1, 2, 3}, 1, 1), (QList<qint64>{1, 3, 2}));
        QCOMPARE(task_approval::moved({1, 2, 3}, 0, -1), (QList<qint64>{1, 2, 3}));
        QCOMPARE(task_approval::moved({1, 2, 3}, 2, 1), (QList<qint64>{1, 2, 3}));
        const QList<task_settings::Person> users{{4, u"Anna"_s}, {5, QString()}};
        QCOMPARE(task_approval::nameOf(users, 4), u"Anna"_s);
        QCOMPARE(task_approval::nameOf(users, 5), u"#5"_s);
        QCOMPARE(task_approval::nameOf(users, 8), u"#8"_s);
    }

    // ---- Loads ---------------------------------------------------------------------------------

    void helpdeskFormsDropTheInactive_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("a list") << QByteArray(R"([{"id": 1, "name": "Visit", "is_active": 1}, {"id": 2, "is_active": 0},
                                                  {"id": 3, "is_active": false}, {"id": 4}, "x"])")
                                << QList<qint64>{1, 4};
        QTest::newRow("an object with forms") << QByteArray(R"({"forms": [{"id": 7, "is_active": true}]})") << QList<qint64>{7};
        QTest::newRow("an object without forms") << QByteArray(R"({"items": [{"id": 7}]})") << QList<qint64>{};
    }
    void helpdeskFormsDropTheInactive()
    {
        QFETCH(QByteArray, data);
        QFETCH(QList<qint64>, ids);
        server->onJson(GET, u"/api/v1/custom-forms"_s, test::envelope(test::j(data)));
        const auto loaded = test::await(setting_card_loads::helpdeskForms());
        QVERIFY(loaded.ok() && loaded.value->ok());
        QList<qint64> seen;
        for (const helpdesk::Form &form : loaded.value->value)
            seen.append(form.id);
        QCOMPARE(seen, ids);
    }

    void peopleLoads()
    {
        server->onJson(GET, u"/api/v1/calls/assignees"_s,
                       test::envelope(quoted("[{'id': 4, 'label': 'Anna'}, {'id': '9', 'label': 'Karen'}, 5]")));
        server->onJson(GET, u"/api/v1/tasks/meta"_s,
                       test::envelope(quoted("{'users': [{'id': 2, 'name': 'Lilit'}], 'statuses': []}")));
        const auto assignees = test::await(setting_card_loads::callAssignees());
        QVERIFY(assignees.ok() && assignees.value->ok());
        QCOMPARE(idsOf(assignees.value->value), (QList<qint64>{4, 9}));
        QCOMPARE(assignees.value->value.constLast().name, u"Karen"_s);
        const auto approvers = test::await(setting_card_loads::approvers());
        QVERIFY(approvers.ok() && approvers.value->ok());
        QCOMPARE(idsOf(approvers.value->value), (QList<qint64>{2}));
        QCOMPARE(asked(GET, u"/api/v1/tasks/meta"_s), 1);
    }

    void logoAddress_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("suffix");   // of the address; "" for none
        QTest::addColumn<bool>("failed");
        QTest::newRow("a stored path") << QByteArray(R"({"logo_url": " /uploads/logo.png "})") << 200
                                       << u"/uploads/logo.png"_s << false;
        QTest::newRow("no logo") << QByteArray(R"({"logo_url": null})") << 200 << QString() << false;
        QTest::newRow("no object") << QByteArray("[]") << 200 << QString() << false;
        QTest::newRow("a failed request") << QByteArray("{}") << 500 << QString() << true;
    }
    void logoAddress()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, status);
        QFETCH(QString, suffix);
        QFETCH(bool, failed);
        const Json reply = status == 200 ? test::envelope(test::j(data)) : quoted("{'success': false, 'error': 'down'}");
        server->onJson(GET, test::company::kProfile, reply, status);
        const auto logo = test::await(setting_card_loads::companyLogoUrl());
        QVERIFY(logo.ok());
        QCOMPARE(bool(logo.value->failure), failed);
        if (suffix.isEmpty())
            QCOMPARE(logo.value->value, QString());
        else
            QCOMPARE(logo.value->value, server->origin() + suffix);
    }

    void flagAddress()
    {
        QCOMPARE(setting_card_loads::flagUrl(u"am"_s).toString(), server->origin() + u"/images/flags/AM.svg"_s);
    }
};

KELO_TEST_MAIN(TestSettingCardsArea)
#include "test_setting_cards_area.moc"
