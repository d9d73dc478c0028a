/*
 * Checks text lookup, language choice, company overrides, brand replacement, placeholders, labels
 * and date formats against a small catalogue built here, so the expected strings do not depend on
 * the shipped translations. The catalogue is installed once; after that the language, the
 * overrides and the brand are shared state that the free functions in i18n read. A reset therefore
 * runs before each test and each data row, and the tests that look texts up choose or load their
 * language first. Some tests also use the key-value store directly, to check what is saved and
 * what is loaded from it.
 */
#include "test_main.h"

#include "i18n/i18n.h"
#include "utils/key_value_store.h"

#include <QSignalSpy>

namespace {

using i18n::Dictionary;
using i18n::DictionaryPtr;

// Gives the key one text per supported language: prefix, dash, language code. Prefix "save" gives
// "save-ru" under ru and "save-fr" under fr, so a failed comparison shows which language answered.
LanguageTextMap allLanguages(const QString &key, const QString &prefix)
{
    LanguageTextMap parts;
    for (const auto &lang : L10n::languages())
        parts[lang.code][key] = prefix + QLatin1Char('-') + lang.code;
    return parts;
}

// The texts must be complete before this call, since nothing can be added through the const
// pointer afterwards. With fallback false, tr() does not offer this dictionary's English texts to
// other languages.
DictionaryPtr dictionary(QString name, bool fallback, LanguageTextMap parts)
{
    return std::make_shared<const Dictionary>(Dictionary{std::move(name), fallback, std::move(parts)});
}

// A small catalogue shaped like the real one: a main dictionary, an area that
// wins a shared key, an area outside the English fallback, and an area with
// its own lookup.
struct Fixture {
    // Kept as members as well as in the catalogue, because the area tests pass *fx.automations
    // straight to trArea().
    DictionaryPtr main, nav, settings, automations;

    Fixture()
    {
        LanguageTextMap mainParts = allLanguages(QStringLiteral("common.save"), QStringLiteral("save"));
        // The Armenian spelling differs from the one in nav, so a lookup shows which of the two
        // dictionaries won.
        mainParts[QStringLiteral("hy")][QStringLiteral("nav.marketing")] = QStringLiteral("Մարքեթինգ");
        mainParts[QStringLiteral("en")][QStringLiteral("nav.marketing")] = QStringLiteral("Marketing");
        mainParts[QStringLiteral("en")][QStringLiteral("ai.title")] = QStringLiteral("KELO Assistant");
        // No other language has this key, so asking for it in fr has to go through the English
        // fallback.
        mainParts[QStringLiteral("en")][QStringLiteral("only.english")] = QStringLiteral("English only");
        main = dictionary(QStringLiteral("main"), true, mainParts);

        LanguageTextMap navParts;
        navParts[QStringLiteral("hy")][QStringLiteral("nav.marketing")] = QStringLiteral("Մարկետինգ");
        navParts[QStringLiteral("en")][QStringLiteral("nav.marketing")] = QStringLiteral("Marketing");
        navParts[QStringLiteral("en")][QStringLiteral("billing.cr_remaining_of")] = QStringLiteral("{left} / {total} left");
        nav = dictionary(QStringLiteral("nav"), true, navParts);

        LanguageTextMap settingsParts;
        settingsParts[QStringLiteral("en")][QStringLiteral("cset.saved")] = QStringLiteral("Saved");
        settings = dictionary(QStringLiteral("settings"), false, settingsParts);

        LanguageTextMap autoParts = allLanguages(QStringLiteral("a2.create"), QStringLiteral("create"));
        // Has an English text only and holds the brand word, so it serves both the area's own
        // fallback and the brand test.
        autoParts[QStringLiteral("en")][QStringLiteral("a2.brand")] = QStringLiteral("KELO rules");
        automations = dictionary(QStringLiteral("automations"), true, autoParts);
    }

    // The order matters: the areas come after main, and a later dictionary wins a key that both
    // have.
    i18n::Catalogue catalogue() const { return {main, {nav, settings, automations}}; }
};

} // namespace

class TestI18n : public QObject
{
    Q_OBJECT
    Fixture fx;
    // Created in initTestCase() with this object as its parent, which deletes it.
    L10n *l10n = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        l10n = new L10n(this);
        L10n::setCatalogue(fx.catalogue());
    }

    // Qt Test calls this before each test function and each data row, so no row sees the language,
    // overrides or brand left by the one before.
    void init()
    {
        KeyValueStore::instance().remove(QStringLiteral("kelo_lang"));
        KeyValueStore::instance().remove(QStringLiteral("kelo_app_tr_overrides"));
        L10n::applyCompanyOverrides({});
        i18n::setBrandOverride(std::nullopt);
        // Armenian is the common start, so a test that goes to another language makes a real
        // change.
        l10n->setLanguage(QStringLiteral("hy"));
    }

    void lookupChain_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("current language") << "ru" << "common.save" << "save-ru";
        QTest::newRow("later dictionary wins") << "hy" << "nav.marketing" << "Մարկետինգ";
        QTest::newRow("english fallback") << "fr" << "only.english" << "English only";
        // The English text "Saved" exists, but settings is outside the fallback, so ru gets the
        // key back. The next row finds the same text because en is then the current language.
        QTest::newRow("no english fallback for area outside the list") << "ru" << "cset.saved" << "cset.saved";
        QTest::newRow("merged area in its language") << "en" << "cset.saved" << "Saved";
        QTest::newRow("unknown key is itself") << "es" << "no.such.key" << "no.such.key";
        QTest::newRow("empty key") << "en" << "" << "";
    }
    void lookupChain()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        l10n->setLanguage(lang);
        QCOMPARE(i18n::tr(key), expected);
    }

    void setLanguageNotifiesAndPersists()
    {
        // The spy is made after init() has set its language, so only the changes made in this test
        // are counted.
        QSignalSpy spy(l10n, &L10n::changed);
        l10n->setLanguage(QStringLiteral("es"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(L10n::currentLang(), QStringLiteral("es"));
        QCOMPARE(KeyValueStore::instance().getString(QStringLiteral("kelo_lang")), std::optional<QString>(QStringLiteral("es")));

        l10n->setLanguage(QStringLiteral("de"));   // unsupported: Armenian, and that is stored
        QCOMPARE(L10n::currentLang(), QStringLiteral("hy"));
        QCOMPARE(KeyValueStore::instance().getString(QStringLiteral("kelo_lang")), std::optional<QString>(QStringLiteral("hy")));
    }

    void initReadsStoredStateWithoutNotifying()
    {
        auto &store = KeyValueStore::instance();
        // Written straight to the store, so l10n knows nothing of it until init() reads it. An
        // unknown language falls back to hy, and overrides that cannot be parsed count as none.
        store.setString(QStringLiteral("kelo_lang"), QStringLiteral("xx"));
        store.setString(QStringLiteral("kelo_app_tr_overrides"), QStringLiteral("not json"));
        QSignalSpy spy(l10n, &L10n::changed);
        l10n->init();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(L10n::currentLang(), QStringLiteral("hy"));
        QVERIFY(L10n::companyOverrides().isEmpty());

        store.setString(QStringLiteral("kelo_lang"), QStringLiteral("ru"));
        // Two odd shapes in valid JSON: the number 5 is read as the text "5", and a language whose
        // value is not an object is kept with an empty map.
        store.setString(QStringLiteral("kelo_app_tr_overrides"),
                        QStringLiteral(R"({"ru": {"common.save": "Сохр", "n": 5}, "en": "oops"})"));
        l10n->init();
        QCOMPARE(L10n::currentLang(), QStringLiteral("ru"));
        QCOMPARE(i18n::tr(QStringLiteral("common.save")), QStringLiteral("Сохр"));
        QCOMPARE(L10n::companyOverrides().value(QStringLiteral("ru")).value(QStringLiteral("n")), QStringLiteral("5"));
        QVERIFY(L10n::companyOverrides().contains(QStringLiteral("en")));
        QVERIFY(L10n::companyOverrides().value(QStringLiteral("en")).isEmpty());
    }

    void overridesApplyPerLanguageAndPersist()
    {
        QSignalSpy spy(l10n, &L10n::changed);
        LanguageTextMap overrides;
        overrides[QStringLiteral("ru")][QStringLiteral("common.save")] = QStringLiteral("Записать");
        overrides[QStringLiteral("ru")][QStringLiteral("a2.create")] = QStringLiteral("Своё");
        overrides[QStringLiteral("ru")][QStringLiteral("brand.new")] = QStringLiteral("Новый ключ");
        // Applied while the language is still hy, although the texts are for ru; changed() comes
        // once for the whole map, not once per text.
        L10n::applyCompanyOverrides(overrides);
        QCOMPARE(spy.count(), 1);

        l10n->setLanguage(QStringLiteral("ru"));
        QCOMPARE(i18n::tr(QStringLiteral("common.save")), QStringLiteral("Записать"));
        // No dictionary has this key: an override can add a text as well as replace one.
        QCOMPARE(i18n::tr(QStringLiteral("brand.new")), QStringLiteral("Новый ключ"));
        // The area lookup keeps its built-in text.
        QCOMPARE(i18n::tr(QStringLiteral("a2.create")), QStringLiteral("Своё"));
        QCOMPARE(i18n::trArea(*fx.automations, QStringLiteral("a2.create"), false), QStringLiteral("create-ru"));
        // defaultsFor() gives the built-in text even while an override for the same key is in
        // force.
        QCOMPARE(L10n::defaultsFor(QStringLiteral("ru")).value(QStringLiteral("common.save")), QStringLiteral("save-ru"));

        l10n->setLanguage(QStringLiteral("en"));
        QCOMPARE(i18n::tr(QStringLiteral("common.save")), QStringLiteral("save-en"));

        const auto stored = KeyValueStore::instance().getString(QStringLiteral("kelo_app_tr_overrides"));
        // The text is looked for as plain Cyrillic, so the stored form must not escape it.
        QVERIFY(stored && stored->contains(QStringLiteral("Записать")));
    }

    // The area's own texts are tried first, with English standing in for fr, then tr(), which ends
    // at the key itself. So a2.brand comes from the area, common.save from main, and "missing"
    // from neither.
    void areaLookupFallsBackThroughTr()
    {
        l10n->setLanguage(QStringLiteral("fr"));
        QCOMPARE(i18n::trArea(*fx.automations, QStringLiteral("a2.brand"), false), QStringLiteral("KELO rules"));
        QCOMPARE(i18n::trArea(*fx.automations, QStringLiteral("common.save"), false), QStringLiteral("save-fr"));
        QCOMPARE(i18n::trArea(*fx.automations, QStringLiteral("missing"), false), QStringLiteral("missing"));
    }

    void brandReplacement()
    {
        l10n->setLanguage(QStringLiteral("en"));
        // The blanks around the name are trimmed before it is used.
        i18n::setBrandOverride(QStringLiteral("  Acme CRM "));
        QCOMPARE(i18n::tr(QStringLiteral("ai.title")), QStringLiteral("Acme CRM Assistant"));
        // The match is case-sensitive: only the word in capitals is replaced.
        QCOMPARE(i18n::applyBrand(QStringLiteral("kelo Kelo KELO")), QStringLiteral("kelo Kelo Acme CRM"));
        QCOMPARE(i18n::trArea(*fx.automations, QStringLiteral("a2.brand"), false), QStringLiteral("KELO rules"));
        // The last argument of trArea() decides whether the brand is replaced; with false the text
        // stays as the dictionary has it.
        QCOMPARE(i18n::trArea(*fx.automations, QStringLiteral("a2.brand"), true), QStringLiteral("Acme CRM rules"));

        // A name of blanks alone counts as no override, so the built-in brand comes back.
        i18n::setBrandOverride(QStringLiteral("   "));
        QVERIFY(!i18n::brandOverride());
        QCOMPARE(i18n::tr(QStringLiteral("ai.title")), QStringLiteral("KELO Assistant"));
    }

    void placeholders()
    {
        l10n->setLanguage(QStringLiteral("en"));
        const QString key = QStringLiteral("billing.cr_remaining_of");
        QCOMPARE(i18n::trv(key, {{QStringLiteral("left"), 3}, {QStringLiteral("total"), 10}}), QStringLiteral("3 / 10 left"));
        // An invalid QVariant fills its placeholder with nothing, while a name that is not passed,
        // as in the next check, leaves the placeholder standing.
        QCOMPARE(i18n::trv(key, {{QStringLiteral("left"), QVariant()}, {QStringLiteral("total"), 10}}), QStringLiteral(" / 10 left"));
        QCOMPARE(i18n::trv(key, {{QStringLiteral("left"), 3}}), QStringLiteral("3 / {total} left"));
        // Sequential: a value holding a later placeholder is filled by that entry.
        QCOMPARE(i18n::fill(QStringLiteral("{a}"), {{QStringLiteral("a"), QStringLiteral("{b}")}, {QStringLiteral("b"), 2}}),
                 QStringLiteral("2"));
    }

    // A translation of the key wins over both stored texts. Without one, hy prefers the Armenian
    // text and the other languages the English one, and each takes the other text when its own is
    // empty.
    void dbLabel_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("hy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("translated key") << "ru" << "common.save" << "Save it" << "Պահ" << "save-ru";
        QTest::newRow("key ending in dot, ru") << "ru" << "permissions." << "View" << "Դիտել" << "View";
        QTest::newRow("key ending in dot, ru, no english") << "ru" << "permissions." << "" << "Դիտել" << "Դիտել";
        QTest::newRow("untranslated, hy") << "hy" << "permissions.x" << "View" << "Դիտել" << "Դիտել";
        QTest::newRow("untranslated, hy, no armenian") << "hy" << "permissions.x" << "View" << "" << "View";
        QTest::newRow("empty key") << "en" << "" << "View" << "Դիտել" << "View";
    }
    void dbLabel()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, en);
        QFETCH(QString, hy);
        QFETCH(QString, expected);
        l10n->setLanguage(lang);
        QCOMPARE(i18n::dbLabel(key, en, hy), expected);
    }

    // A stored code shows its label when the dictionary has one, else the code
    // in readable form, never as it is stored.
    void codeLabel_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("labelled code") << "ru" << "common." << "save" << "save-ru";
        QTest::newRow("snake case") << "hy" << "recf.pm." << "bank_transfer" << "Bank transfer";
        // Blanks at the ends go, dashes and underscores become spaces, a run of them becomes one
        // space, and the first letter is raised.
        QTest::newRow("dashes and blanks") << "en" << "x." << "  follow-up__call " << "Follow up call";
        QTest::newRow("already readable") << "en" << "x." << "Regular customer" << "Regular customer";
        QTest::newRow("one letter") << "en" << "x." << "a" << "A";
        QTest::newRow("not Latin") << "hy" << "x." << "մեծ_պատվեր" << "Մեծ պատվեր";
        QTest::newRow("empty") << "en" << "common." << "" << "";
        // A code of blanks is treated like an empty one, so the prefix alone is never shown as a
        // label.
        QTest::newRow("blank") << "en" << "common." << "   " << "";
    }
    void codeLabel()
    {
        QFETCH(QString, lang);
        QFETCH(QString, prefix);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        l10n->setLanguage(lang);
        QCOMPARE(i18n::codeLabel(prefix, code), expected);
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("shortDateTime");
        QTest::newRow("en") << "en" << "Mar 5, 2024 14:07" << "Mar 5 14:07";
        QTest::newRow("hy") << "hy" << "5 մրտ, 2024 թ. 14:07" << "5 մրտ 14:07";
        // The space before "г." is the narrow no-break space U+202F, written by its code because
        // it looks like a plain space in an editor.
        QTest::newRow("ru") << "ru" << QStringLiteral("5 мар. 2024") + QChar(0x202F) + QStringLiteral("г. 14:07") << "5 мар. 14:07";
        QTest::newRow("es") << "es" << "5 mar 2024 14:07" << "5 mar 14:07";
        QTest::newRow("fr") << "fr" << "5 mars 2024 14:07" << "5 mars 14:07";
    }
    void dateFormats()
    {
        QFETCH(QString, lang);
        QFETCH(QString, dateTime);
        QFETCH(QString, shortDateTime);
        l10n->setLanguage(lang);
        // Built in local time, so the expected 14:07 holds in whatever zone the test runs.
        const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7), Qt::LocalTime);
        QCOMPARE(i18n::fmtDateTime(dt), dateTime);
        QCOMPARE(i18n::fmtShortDateTime(dt), shortDateTime);
        QVERIFY(i18n::fmtDate(dt).contains(QStringLiteral("2024")));
        QVERIFY(!i18n::fmtShortDate(dt).contains(QStringLiteral("2024")));
        // A UTC instant is shown in local time.
        QCOMPARE(i18n::fmtDateTime(dt.toUTC()), dateTime);
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the moc output is included below it, where
// the class is already declared.
KELO_TEST_MAIN(TestI18n)
#include "test_i18n.moc"
