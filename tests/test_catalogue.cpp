// The built-in translation catalogue as a whole: completeness, shape and the
// texts the product already fixes.
#include "test_main.h"

#include "i18n/area_texts.h"
#include "i18n/catalogue.h"
#include "i18n/i18n.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The desktop client's own texts, beyond the service's catalogue.
const QString kDesktop = QStringLiteral("29_desktop");

// The same order as the language columns that filesAreWellFormedWithoutDuplicates demands in each
// file's header. A dictionary must offer all five, except the online-import one, which has the
// first three only.
const QStringList kLanguages = {QStringLiteral("hy"), QStringLiteral("ru"), QStringLiteral("en"),
                                QStringLiteral("es"), QStringLiteral("fr")};

// The website-pages dictionary sits beside the catalogue, not in it, so it is appended on its own.
// mergedSizesAndSharedKeys builds its own list without it, because those texts are never merged.
QList<i18n::DictionaryPtr> allDictionaries()
{
    const auto &b = i18n::builtIn();
    QList<i18n::DictionaryPtr> all{b.catalogue.main};
    all += b.catalogue.areas;
    all.append(b.webpages);
    return all;
}

// Sorted and without repeats, so translations compare equal however they order or repeat their
// placeholders: "{b} and {a}, {b}" gives "{a}", "{b}". The braces stay part of each entry.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    found.removeDuplicates();
    return found;
}

// Whether a text is written in the language's script: whatever Latin words it
// keeps must be acronyms, brand words, placeholders, addresses or code.
bool inScript(const QString &text, char32_t first, char32_t last)
{
    // Removed before any letter is judged. The capitals branch needs a word boundary at both ends,
    // so "PDF" goes while "Save" stays and counts as Latin.
    static const QRegularExpression exempt(QStringLiteral(
        "\\{[^}]*\\}|https?://\\S+|\\S+@\\S+|\\b[A-Z0-9][A-Z0-9_\\-]*\\b|\\b\\w*\\d\\w*\\b|\\b[a-z]+\\.[a-z.]+\\b"));
    QString rest = text;
    rest.remove(exempt);
    bool hasNative = false;
    bool hasLatin = false;
    for (const char32_t c : rest.toUcs4()) {
        hasNative |= c >= first && c <= last;
        hasLatin |= (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    // One native letter is enough, so a Russian sentence that keeps an English word passes. Only a
    // text with Latin letters and no native one fails, such as a plain "Save"; a text of digits or
    // placeholders alone passes.
    return hasNative || !hasLatin;
}

} // namespace

// Checks the built-in translations from two sides: the raw tab-separated files in the resources,
// and the dictionaries and lookups built from them. The structural tests compare keys, languages
// and placeholders across dictionaries, and the lookup tests go through the i18n functions under
// different languages, brands and company texts. All tests share one L10n, whose language outlasts
// a test, so a test that looks up a text by key alone sets the language first. Brand and company
// overrides outlast a call too and are cleared before the test goes on. Several counts are exact,
// so adding or removing texts means updating them here.
class TestCatalogue : public QObject
{
    Q_OBJECT
    L10n *l10n = nullptr;

private Q_SLOTS:
    // Owned by the test object and created once, before the first test runs.
    void initTestCase() { l10n = new L10n(this); }

    // Compares two key sets in both directions: each listed key is taken out of the set of present
    // ones, so what cannot be taken is missing and what remains at the end is unlisted.
    void everyListedKeyIsPresentAndNothingElse()
    {
        QFile file(QStringLiteral(KELO_TEST_DATA_DIR "/catalogue_keys.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList listed = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Pins the list itself, so a key added to the catalogue needs both a line in the file and
        // a new number here.
        QCOMPARE(listed.size(), 4462);

        // The union over the languages: a key that only one language has still counts as present.
        // Whether the languages agree is checked in everyTextIsCompleteAndConsistent.
        QSet<QString> present;
        for (const auto &dict : allDictionaries())
            if (dict->name != kDesktop)
                for (const QString &lang : dict->languages())
                    for (auto it = dict->part(lang).cbegin(); it != dict->part(lang).cend(); ++it)
                        present.insert(it.key());
        QStringList missing;
        // A key listed twice is reported as missing, since the first pass has already removed it.
        for (const QString &key : listed)
            if (!present.remove(key))
                missing.append(key);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.mid(0, 20).join(u' ')));
        QVERIFY2(present.isEmpty(), qPrintable(QStringLiteral("unlisted: ") + QStringList(present.values()).mid(0, 20).join(u' ')));
    }

    // Reads the raw bytes instead of the parsed dictionaries, because a map holds a key once and
    // would hide a repeated row.
    void filesAreWellFormedWithoutDuplicates()
    {
        int files = 0;
        for (QDirIterator it(QStringLiteral(":/i18n")); it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QList<QByteArray> lines = file.readAll().split('\n');
            // The exact column order. A file with Windows line ends fails here, as its last cell
            // would read "fr" plus a carriage return.
            QCOMPARE(lines.first(), QByteArray("key\thy\tru\ten\tes\tfr"));
            QSet<QByteArray> keys;
            for (qsizetype n = 1; n < lines.size(); ++n) {
                // The line end after the last row leaves one empty piece after the split.
                if (lines[n].isEmpty())
                    continue;
                const QList<QByteArray> cells = lines[n].split('\t');
                // A key and five languages: an absent translation still needs its tab, and a tab
                // inside a text would make seven cells. The message gives n + 1 because n counts
                // from zero while editors count lines from one.
                QVERIFY2(cells.size() == 6, qPrintable(file.fileName() + QStringLiteral(":") + QString::number(n + 1)));
                QVERIFY2(!keys.contains(cells.first()), cells.first().constData());
                keys.insert(cells.first());
            }
        }
        // Without this count, an empty resource folder would pass, the loop never having run.
        QCOMPARE(files, 31);
    }

    // Gathers the faults of all dictionaries before failing, so one run shows up to 25 of them and
    // the total.
    void everyTextIsCompleteAndConsistent()
    {
        QStringList faults;
        for (const auto &dict : allDictionaries()) {
            const bool onlineImport = dict->name == u"27_online_import";
            const QStringList languages = onlineImport
                ? QStringList{QStringLiteral("hy"), QStringLiteral("ru"), QStringLiteral("en")} : kLanguages;
            QCOMPARE(dict->languages().size(), languages.size());
            // English is the reference: its keys drive the loop and its placeholders are what each
            // other language must repeat.
            const TextMap english = dict->part(QStringLiteral("en"));
            for (auto it = english.cbegin(); it != english.cend(); ++it) {
                const QStringList expected = placeholders(it.value());
                for (const QString &lang : languages) {
                    const QString text = dict->part(lang).value(it.key());
                    // A key the language lacks reads as an empty text and is reported here too. If
                    // English has "{name}" and a translation drops it, the next branch reports
                    // that.
                    if (text.trimmed().isEmpty())
                        faults.append(dict->name + u' ' + lang + u' ' + it.key() + QStringLiteral(": empty"));
                    else if (placeholders(text) != expected)
                        faults.append(dict->name + u' ' + lang + u' ' + it.key() + QStringLiteral(": placeholders"));
                }
                const QString hy = dict->part(QStringLiteral("hy")).value(it.key());
                const QString ru = dict->part(QStringLiteral("ru")).value(it.key());
                // The Armenian letters and signs; the Russian check below uses the Cyrillic block.
                // The other three languages are written in Latin letters, so their script tells
                // nothing.
                if (!inScript(hy, U'\u0531', U'\u058F'))
                    faults.append(dict->name + QStringLiteral(" hy ") + it.key() + QStringLiteral(": not Armenian: ") + hy);
                if (!inScript(ru, U'\u0400', U'\u04FF'))
                    faults.append(dict->name + QStringLiteral(" ru ") + it.key() + QStringLiteral(": not Cyrillic: ") + ru);
            }
            // The loop above walks the English keys and cannot see a key that only another
            // language has. The sizes show it.
            for (const QString &lang : languages)
                if (dict->part(lang).size() != english.size())
                    faults.append(dict->name + u' ' + lang + QStringLiteral(": key set differs from English"));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults, e.g.:\n")
                                              + faults.mid(0, 25).join(u'\n')));
    }

    void mergedSizesAndSharedKeys()
    {
        // The desktop client's own texts come on top of the service's catalogue.
        const qsizetype own = i18n::builtInArea("29_desktop").part(QStringLiteral("en")).size();
        // Were this zero, the sums below would hold even without the desktop texts.
        QVERIFY(own > 0);
        for (const char *lang : {"hy", "ru", "en"})
            QCOMPARE(L10n::defaultsFor(QString::fromLatin1(lang)).size(), 4365 + own);
        // 18 fewer than the other three languages, since the online-import dictionary has neither
        // Spanish nor French.
        for (const char *lang : {"es", "fr"})
            QCOMPARE(L10n::defaultsFor(QString::fromLatin1(lang)).size(), 4347 + own);

        // Exactly these keys stand in two merged dictionaries.
        QHash<QString, int> seen;
        const auto &cat = i18n::builtIn().catalogue;
        QList<i18n::DictionaryPtr> merged{cat.main};
        merged += cat.areas;
        for (const auto &dict : merged)
            for (const QString &key : dict->part(QStringLiteral("en")).keys())
                ++seen[key];
        // Names each key found more than once, so a newly shared key fails the comparison by its
        // name, not just by a count.
        QStringList twice;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value() > 1)
                twice.append(it.key());
        // A hash has no fixed order, so the keys are sorted to match the alphabetical list below.
        twice.sort();
        QCOMPARE(twice, (QStringList{QStringLiteral("common.add"), QStringLiteral("common.name"),
                                     QStringLiteral("common.send"), QStringLiteral("common.view"),
                                     QStringLiteral("nav.contacts"), QStringLiteral("nav.marketing"),
                                     QStringLiteral("nav.products"), QStringLiteral("nav.tasks")}));
        // One of the shared keys: this fixes the text the lookup gives when two dictionaries carry
        // it.
        l10n->setLanguage(QStringLiteral("hy"));
        QCOMPARE(i18n::tr(QStringLiteral("nav.marketing")), QStringLiteral("Մարկետինգ"));
    }

    void areaLookupsAndFallbacks()
    {
        l10n->setLanguage(QStringLiteral("en"));
        QCOMPARE(i18n::tr(QStringLiteral("ai.title")), QStringLiteral("KELO Assistant"));
        // With a brand set, the general lookup puts it in place of KELO. The marketing lookup
        // keeps KELO, while the website-pages lookup does not.
        i18n::setBrandOverride(QStringLiteral("Acme"));
        QCOMPARE(i18n::tr(QStringLiteral("ai.title")), QStringLiteral("Acme Assistant"));
        QVERIFY(i18n::marketingText(QStringLiteral("mkt2.sa.fbConnected")).contains(QStringLiteral("KELO")));
        QVERIFY(!i18n::webpagesText(QStringLiteral("wp.assistant")).contains(QStringLiteral("KELO")));
        i18n::setBrandOverride(std::nullopt);

        // The website-pages texts are never merged, yet the one lookup reads
        // them (with the brand) as their own lookup does.
        QVERIFY(!L10n::defaultsFor(QStringLiteral("en")).contains(QStringLiteral("wp.title")));
        // A lookup that finds nothing gives the key back, so a result unlike the key proves that a
        // text was found.
        QVERIFY(i18n::webpagesText(QStringLiteral("wp.title")) != QStringLiteral("wp.title"));
        QCOMPARE(i18n::tr(QStringLiteral("wp.title")), i18n::webpagesText(QStringLiteral("wp.title")));
        i18n::setBrandOverride(QStringLiteral("Acme"));
        QCOMPARE(i18n::tr(QStringLiteral("wp.assistant")), i18n::webpagesText(QStringLiteral("wp.assistant")));
        i18n::setBrandOverride(std::nullopt);
        QVERIFY(i18n::contactsText(QStringLiteral("c2.campaign")) != QStringLiteral("c2.campaign"));
        QVERIFY(i18n::automationsText(QStringLiteral("a2.notifyChannels")) != QStringLiteral("a2.notifyChannels"));

        // The online-import texts have no Spanish: English stands in, not the key.
        l10n->setLanguage(QStringLiteral("es"));
        const QString english = i18n::builtInArea("27_online_import").part(QStringLiteral("en")).value(QStringLiteral("oimp.button"));
        QCOMPARE(i18n::tr(QStringLiteral("oimp.button")), english);
    }

    // One lookup serves every key: an area key reads its own dictionary (no
    // partner brand), a company's own text still wins, and trOr falls back
    // only where no dictionary has the key.
    void oneLookupForEveryKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("area");
        QTest::newRow("contacts area") << u"c2.campaign"_s << u"16_contacts2"_s;
        QTest::newRow("company database texts of the contacts area") << u"cdb2.companiesSuffix"_s << u"16_contacts2"_s;
        QTest::newRow("automations area") << u"a2.notifyChannels"_s << u"20_automations2"_s;
        QTest::newRow("marketing area") << u"mkt2.sa.fbConnected"_s << u"19_marketing2"_s;
    }
    // Each row goes through four stages: plain lookups in three languages, a partner brand, a
    // company's own text, and the fallback. Each stage clears its override before the next, or the
    // later comparisons would read the wrong text.
    void oneLookupForEveryKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, area);
        // Kept in a variable because constData() points into it, and it is used until the brand
        // check.
        const QByteArray areaName = area.toLatin1();
        for (const QString &lang : {u"en"_s, u"ru"_s, u"hy"_s}) {
            l10n->setLanguage(lang);
            const QString areaText = i18n::trArea(i18n::builtInArea(areaName.constData()), key, false);
            QVERIFY(areaText != key);
            QCOMPARE(i18n::tr(key), areaText);
        }
        l10n->setLanguage(u"en"_s);
        i18n::setBrandOverride(u"Acme"_s);
        // The right side is asked for without the brand, so equality shows that "Acme" does not
        // reach area texts through the general lookup either.
        QCOMPARE(i18n::tr(key), i18n::trArea(i18n::builtInArea(areaName.constData()), key, false));
        i18n::setBrandOverride(std::nullopt);

        LanguageTextMap overrides;
        overrides[u"en"_s][key] = u"Our own"_s;
        L10n::applyCompanyOverrides(overrides);
        l10n->setLanguage(u"en"_s);
        QCOMPARE(i18n::tr(key), u"Our own"_s);
        // An empty map takes the company's text away again, so the fallback checks see the
        // built-in texts.
        L10n::applyCompanyOverrides({});
        l10n->setLanguage(u"en"_s);
        QCOMPARE(i18n::trOr(key, u"fallback"_s), i18n::tr(key));
        QCOMPARE(i18n::trOr(key + u".missing"_s, u"fallback"_s), u"fallback"_s);
    }

    // Texts the product already fixes appear exactly.
    void fixedTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QFile file(QStringLiteral(KELO_TEST_DATA_DIR "/quoted_texts.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // mid(1) drops the header line.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1);
        // A floor, so that a cut-off file cannot pass with a handful of rows.
        QVERIFY(lines.size() >= 50);
        for (const QString &line : lines) {
            const QStringList cells = line.split(u'\t');
            QTest::newRow(qPrintable(cells[0])) << cells[0] << QStringLiteral("en") << cells[1];
        }
        // The file supplies English texts only; these rows add Armenian ones.
        QTest::newRow("hy common.save") << "common.save" << "hy" << "Պահպանել";
        QTest::newRow("hy common.retry") << "common.retry" << "hy" << "Կրկին փորձել";
        QTest::newRow("hy validate.email") << "validate.email" << "hy" << "Սխալ էլ. փոստ";
        QTest::newRow("hy nav.products") << "nav.products" << "hy" << "Պրոդուկտ";
    }
    // Looks through all dictionaries instead of stopping at the first hit: a key that stands in
    // two must have the fixed text in both.
    void fixedTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, lang);
        QFETCH(QString, text);
        int found = 0;
        for (const auto &dict : allDictionaries()) {
            const auto part = dict->part(lang);
            if (part.contains(key)) {
                ++found;
                QCOMPARE(part.value(key), text);
            }
        }
        // Without this, a key that no dictionary has would pass, nothing having been compared.
        QVERIFY(found > 0);
    }

    // Every dictionary file parses, the English texts all there. How fast is
    // measured by bench_catalogue, not here: a busy machine is no verdict.
    void everyDictionaryParses()
    {
        // Counts the English rows over all files, shared keys once per file. The limit below is
        // only a floor; exact sizes are checked in mergedSizesAndSharedKeys.
        int rows = 0;
        for (QDirIterator it(QStringLiteral(":/i18n")); it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            rows += int(i18n::parseDictionary(file.fileName(), file.readAll(), false)->part(QStringLiteral("en")).size());
        }
        QVERIFY(rows > 4000);
    }
};

KELO_TEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
