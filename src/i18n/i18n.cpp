/*
 * Turns text keys into texts of the current language and formats dates to match it. tr asks the
 * company overrides first, then the separate dictionary that the key's prefix routes to, then
 * trRaw, which reads the merged catalogue and hands back the key itself on a complete miss.
 * Language, overrides, brand, dictionaries and the memo of looked-up texts live in one
 * process-wide State. A change of language or catalogue has to go through L10n::apply, because
 * that is where the memo is emptied.
 */
#include "i18n/i18n.h"

#include "i18n/catalogue.h"
#include "i18n/toolkit_translations.h"
#include "models/readers.h"
#include "utils/json.h"
#include "utils/key_value_store.h"

#include <QLocale>
#include <mutex>

namespace {

const QString kLangKey = QStringLiteral("kelo_lang");
const QString kOverridesKey = QStringLiteral("kelo_app_tr_overrides");
const QString kDefaultLang = QStringLiteral("hy");
const QString kEnglish = QStringLiteral("en");

// The area dictionaries whose keys come by their prefix: their built-in texts,
// without the partner brand, stand before the merged catalogue.
// The website-pages texts are never merged: without a route their keys would
// show as they are. Their own lookup applies the partner brand.
struct AreaRoute {
    const char *prefix;
    const char *dictionary;
    // Handed to trArea: whether the partner brand is put into this dictionary's own texts.
    bool brand;
};
// routeOf takes the first prefix that fits, so a longer prefix would have to stand before a
// shorter one that begins it; none of these overlap.
constexpr AreaRoute kAreaRoutes[] = {
    {"c2.", "16_contacts2", false},
    {"cdb2.", "16_contacts2", false},
    {"mkt2.", "19_marketing2", false},
    {"a2.", "20_automations2", false},
    {"wp.", "wp_webpages", true},
};

const AreaRoute *routeOf(const QString &key)
{
    for (const AreaRoute &route : kAreaRoutes) {
        if (key.startsWith(QLatin1String(route.prefix)))
            return &route;
    }
    return nullptr;
}

// Adds one language part of a dictionary to a map; replace decides who wins a key.
void addPart(TextMap &into, const i18n::DictionaryPtr &dict, const QString &lang, bool replace)
{
    if (!dict)
        return;
    const TextMap &part = dict->part(lang);
    if (into.isEmpty()) {
        // An empty target takes the whole part whichever way replace is set; the first later
        // insert makes the map its own copy, so the dictionary stays unchanged.
        into = part;   // shared, not copied
        return;
    }
    // With replace, {a:1, b:2} followed by {b:3} gives {a:1, b:3}; without it b stays 2.
    for (auto it = part.cbegin(); it != part.cend(); ++it)
        if (replace || !into.contains(it.key()))
            into.insert(it.key(), it.value());
}

// The built-in texts looked up so far in the current language; a lookup reads
// only its own row of each dictionary, not whole languages. Any thread may ask.
class LookedUp
{
public:
    // The outer optional tells whether the key was looked up before, the inner one whether a text
    // was found.
    std::optional<std::optional<QString>> find(const QString &key) const
    {
        const std::lock_guard lock(mutex_);
        const auto it = texts_.constFind(key);
        if (it == texts_.constEnd())
            return std::nullopt;
        // in_place fills the outer optional even when the stored text is absent, so a known miss
        // is not mistaken for a key never asked for.
        return std::optional<std::optional<QString>>(std::in_place, *it);
    }
    void keep(const QString &key, const std::optional<QString> &text)
    {
        const std::lock_guard lock(mutex_);
        texts_.insert(key, text);
    }
    void clear()
    {
        const std::lock_guard lock(mutex_);
        texts_.clear();
    }

private:
    mutable std::mutex mutex_;
    QHash<QString, std::optional<QString>> texts_;
};

struct State {
    i18n::Catalogue catalogue = i18n::builtInCatalogue();
    QString currentLang = kDefaultLang;
    LanguageTextMap overrides;
    // Unset means texts keep the built-in brand name; setBrandOverride never stores a blank name
    // here.
    std::optional<QString> brand;
    L10n *instance = nullptr;
    LookedUp lookedUp;
    // Until a language is applied only the main dictionary speaks the default
    // language; the others give their English.
    bool applied = false;

    // The current language's text of a later dictionary wins; else the English
    // of the first dictionary with the English fallback that has the key.
    std::optional<QString> builtInText(const QString &key)
    {
        // Known misses return here too, so a key without a text costs the dictionary reads only
        // once per language.
        if (std::optional<std::optional<QString>> known = lookedUp.find(key))
            return *known;
        const QByteArray utf8 = key.toUtf8();
        std::optional<QString> text;
        // Walks from the last area back to the first and stops at the first hit, which gives the
        // same winner as merging in order with later dictionaries replacing earlier ones.
        for (qsizetype i = catalogue.areas.size() - 1; applied && i >= 0 && !text; --i)
            text = catalogue.areas.at(i)->text(currentLang, utf8);
        if (!text && catalogue.main)
            text = catalogue.main->text(currentLang, utf8);
        // English of the main dictionary comes before the English of any area, and only after
        // every dictionary failed in the current language.
        if (!text && catalogue.main)
            text = catalogue.main->text(kEnglish, utf8);
        // Runs forwards, unlike the loop above: if two areas with the fallback flag have only an
        // English text for the key, the earlier area wins.
        for (qsizetype i = 0; i < catalogue.areas.size() && !text; ++i) {
            if (catalogue.areas.at(i)->englishFallback)
                text = catalogue.areas.at(i)->text(kEnglish, utf8);
        }
        lookedUp.keep(key, text);
        return text;
    }
};

State &state()
{
    // Built at the first call, which also loads the built-in catalogue. It copies kDefaultLang, so
    // no static initialiser of another source file should be the first to call this.
    static State s;
    return s;
}

// The comparison is exact: "ru" is supported, "RU" is not.
bool isSupported(const QString &code)
{
    for (const auto &l : L10n::languages())
        if (l.code == code)
            return true;
    return false;
}

// Reads what encodeOverrides writes: an object of languages, each an object of key to text.
// Anything but an object at the top gives no overrides, and a language whose value is not an
// object gets an empty map.
LanguageTextMap decodeOverrides(const QByteArray &text)
{
    LanguageTextMap result;
    const Json decoded = json::parse(text);
    if (!decoded.is_object())
        return result;
    for (const auto &[lang, texts] : decoded.items()) {
        TextMap map;
        if (texts.is_object())
            for (const auto &[key, value] : texts.items())
                map.insert(QString::fromStdString(key), models::textForm(value));
        result.insert(QString::fromStdString(lang), map);
    }
    return result;
}

QByteArray encodeOverrides(const LanguageTextMap &overrides)
{
    Json out = Json::object();
    for (auto lang = overrides.cbegin(); lang != overrides.cend(); ++lang) {
        Json texts = Json::object();
        for (auto t = lang->cbegin(); t != lang->cend(); ++t)
            texts[t.key().toStdString()] = t.value();
        out[lang.key().toStdString()] = texts;
    }
    return json::dump(out);
}

// Date patterns per language; the year, month and hour letters of the locale
// data translated to Qt's format letters.
struct DatePatterns {
    QString yMMMd;
    QString MMMd;
    QString Hm;
};

DatePatterns patternsFor(const QString &lang)
{
    // U+202F is a narrow no-break space that keeps the year and its abbreviation on one line;
    // letters in single quotes are copied, not read as format letters.
    if (lang == u"ru")
        return {QStringLiteral("d MMM yyyy") + QChar(0x202F) + QStringLiteral("'г'."),
                QStringLiteral("d MMM"), QStringLiteral("HH:mm")};
    if (lang == u"en")
        return {QStringLiteral("MMM d, yyyy"), QStringLiteral("MMM d"), QStringLiteral("HH:mm")};
    if (lang == u"es")
        return {QStringLiteral("d MMM yyyy"), QStringLiteral("d MMM"), QStringLiteral("H:mm")};
    if (lang == u"fr")
        return {QStringLiteral("d MMM yyyy"), QStringLiteral("d MMM"), QStringLiteral("HH:mm")};
    // Armenian, and also the answer for a code outside the five, in step with localeFor.
    return {QStringLiteral("d MMM, yyyy '") + QStringLiteral("թ.") + QStringLiteral("'"),
            QStringLiteral("d MMM"), QStringLiteral("H:mm")};
}

QLocale localeFor(const QString &lang)
{
    if (lang == u"ru") return QLocale(QLocale::Russian, QLocale::Russia);
    if (lang == u"en") return QLocale(QLocale::English, QLocale::UnitedStates);
    if (lang == u"es") return QLocale(QLocale::Spanish, QLocale::Spain);
    if (lang == u"fr") return QLocale(QLocale::French, QLocale::France);
    return QLocale(QLocale::Armenian, QLocale::Armenia);
}

// In English, 5 March 2024 at 14:07 with both flags set uses "MMM d, yyyy HH:mm" and gives "Mar 5,
// 2024 14:07".
QString formatDate(const QDateTime &dt, bool withYear, bool withTime)
{
    const QString lang = state().currentLang;
    const DatePatterns p = patternsFor(lang);
    QString pattern = withYear ? p.yMMMd : p.MMMd;
    if (withTime)
        pattern += QLatin1Char(' ') + p.Hm;
    return localeFor(lang).toString(dt.toLocalTime(), pattern);
}

} // namespace

L10n::L10n(QObject *parent) : QObject(parent)
{
    // The latest instance created is the one that notifies.
    state().instance = this;
}

L10n::~L10n()
{
    // An older instance that goes away must not unregister a newer one.
    if (state().instance == this)
        state().instance = nullptr;
}

const QList<UiLanguage> &L10n::languages()
{
    static const QList<UiLanguage> list = {
        {QStringLiteral("hy"), QStringLiteral("Հայերեն")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
    };
    return list;
}

QString L10n::currentLang() { return state().currentLang; }
L10n *L10n::instance() { return state().instance; }

void L10n::init()
{
    auto &store = KeyValueStore::instance();
    const auto stored = store.getString(kOverridesKey);
    state().overrides = stored ? decodeOverrides(stored->toUtf8()) : LanguageTextMap();
    // With nothing stored the default language is applied; apply also replaces a stored code that
    // is not supported.
    apply(store.getString(kLangKey).value_or(kDefaultLang));
}

void L10n::setLanguage(const QString &code)
{
    apply(code);
    // Listeners run after the switch but before the new code is stored, so they should ask
    // currentLang and not the store.
    Q_EMIT changed();
    // Stores the code in force, not the argument: an unsupported "de" is stored as "hy".
    KeyValueStore::instance().setString(kLangKey, state().currentLang);
}

void L10n::applyCompanyOverrides(const LanguageTextMap &overrides)
{
    // The new set replaces the old one for all languages; nothing is merged.
    state().overrides = overrides;
    apply(state().currentLang);
    // This method is static and works without an instance, in which case nobody is notified.
    if (auto *l10n = instance())
        Q_EMIT l10n->changed();
    KeyValueStore::instance().setString(kOverridesKey, QString::fromUtf8(encodeOverrides(overrides)));
}

LanguageTextMap L10n::companyOverrides() { return state().overrides; }

// Merges whole language parts, without overrides, brand or English fallback, so a key missing in
// that language is missing from the result.
TextMap L10n::defaultsFor(const QString &code)
{
    const QString lang = isSupported(code) ? code : kDefaultLang;
    const auto &cat = state().catalogue;
    TextMap base;
    addPart(base, cat.main, lang, true);
    for (const auto &area : cat.areas)
        addPart(base, area, lang, true);
    return base;
}

void L10n::setCatalogue(const i18n::Catalogue &catalogue)
{
    auto &s = state();
    s.catalogue = catalogue;
    // Applying the same language again drops the texts remembered from the previous dictionaries.
    apply(s.currentLang);
}

void L10n::apply(const QString &code)
{
    auto &s = state();
    // currentLang is set only here, after this check, so it holds one of the supported codes.
    s.currentLang = isSupported(code) ? code : kDefaultLang;
    s.applied = true;
    // The memo keeps no language beside its keys; texts of the previous language would be returned
    // without this.
    s.lookedUp.clear();
    i18n::followToolkitLanguage(s.currentLang);
}

namespace i18n {

QString trRaw(const QString &key)
{
    auto &s = state();
    const TextMap own = s.overrides.value(s.currentLang);
    if (const auto it = own.constFind(key); it != own.constEnd())
        return *it;
    // A missing text shows as its key, which trOr and dbLabel rely on to recognise a miss.
    return s.builtInText(key).value_or(key);
}

QString tr(const QString &key)
{
    // A company's own text wins over every built-in one.
    const auto &s = state();
    const TextMap own = s.overrides.value(s.currentLang);
    if (const auto it = own.constFind(key); it != own.constEnd())
        return applyBrand(*it);
    // The overrides were checked above because trArea looks at its dictionary before them.
    if (const AreaRoute *route = routeOf(key))
        return trArea(builtInArea(route->dictionary), key, route->brand);
    return applyBrand(trRaw(key));
}

QString trOr(const QString &key, const QString &fallback)
{
    const QString text = tr(key);
    // A text equal to its own key counts as missing as well.
    return text == key ? fallback : text;
}

QString fill(QString text, const TrArgs &values)
{
    // Replaces each "{name}" everywhere in the text, one pair after another, so a placeholder
    // brought in by an earlier value is filled by a later pair. A null value leaves nothing in its
    // place.
    for (const auto &[name, value] : values)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.isNull() ? QString() : value.toString());
    return text;
}

QString trv(const QString &key, const TrArgs &values) { return fill(tr(key), values); }

QString readableCode(const QString &code)
{
    QString text = code.trimmed();
    text.replace(u'_', u' ').replace(u'-', u' ');
    // Collapses doubled blanks: "birth__date" becomes "birth date" here and "Birth date" below.
    // Letters after the first keep their case.
    text = text.simplified();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString codeLabel(const QString &prefix, const QString &code)
{
    if (code.trimmed().isEmpty())
        return QString();
    // The lookup uses the code as given, untrimmed; only the readable form trims it.
    return trOr(prefix + code, readableCode(code));
}

QString applyBrand(const QString &text)
{
    const auto &brand = state().brand;
    if (!brand)
        return text;
    // replace works in place, hence the copy. The match is case-sensitive.
    QString out = text;
    return out.replace(QStringLiteral("KELO"), *brand);
}

void setBrandOverride(const std::optional<QString> &name)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    // A blank name removes the override, so texts show the built-in brand name again.
    state().brand = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<QString> brandOverride() { return state().brand; }

QString trArea(const Dictionary &dictionary, const QString &key, bool brand)
{
    const QByteArray utf8 = key.toUtf8();
    // A text in the current language wins even over a key that the merged catalogue has too.
    for (const QString &lang : {state().currentLang, kEnglish}) {
        if (const std::optional<QString> text = dictionary.text(lang, utf8))
            return brand ? applyBrand(*text) : *text;
    }
    // Reached when neither language has the key. The merged text gets the brand whatever the flag
    // says, and trRaw consults the company overrides at this point.
    return applyBrand(trRaw(key));
}

QString fmtDate(const QDateTime &dt) { return formatDate(dt, true, false); }
QLocale localeOf(const QString &lang) { return localeFor(lang); }
QString fmtDateIn(const QDateTime &dt, const QString &lang) { return localeFor(lang).toString(dt.toLocalTime(), patternsFor(lang).yMMMd); }
QString fmtShortDate(const QDateTime &dt) { return formatDate(dt, false, false); }
QString fmtDateTime(const QDateTime &dt) { return formatDate(dt, true, true); }
QString fmtShortDateTime(const QDateTime &dt) { return formatDate(dt, false, true); }

QString fmtTime(const QDateTime &dt)
{
    // Date and time must come from the same language, so pattern and locale both use this one
    // copy.
    const QString lang = state().currentLang;
    return localeFor(lang).toString(dt.toLocalTime().time(), patternsFor(lang).Hm);
}

QString fmtMonthName(int month) { return localeFor(state().currentLang).standaloneMonthName(month, QLocale::LongFormat); }

QString fmtMonthYear(QDate month)
{
    const QString lang = state().currentLang;
    const QString name = localeFor(lang).standaloneMonthName(month.month(), QLocale::LongFormat);
    const QString year = QString::number(month.year());
    // For March 2024 the year comes first in Armenian, Spanish joins the two with "de", and
    // English and French give plain name and year, as in "March 2024".
    if (lang == u"hy")
        return year + QStringLiteral(" թ. ") + name;
    if (lang == u"ru")
        return name + QLatin1Char(' ') + year + QStringLiteral(" г.");
    if (lang == u"es")
        return name + QStringLiteral(" de ") + year;
    return name + QLatin1Char(' ') + year;
}

QString fmtWeekdayShort(int dayOfWeek)
{
    return localeFor(state().currentLang).dayName(dayOfWeek, QLocale::ShortFormat);
}

QString dbLabel(const QString &key, const QString &englishName, const QString &armenianName)
{
    // A key ending in a point is a prefix with no code after it, so there is nothing to look up.
    if (!key.isEmpty() && !key.endsWith(QLatin1Char('.'))) {
        const QString translated = tr(key);
        if (translated != key)
            return translated;
    }
    // Each language group prefers its own name but takes the other rather than show an empty
    // label.
    if (state().currentLang == kDefaultLang)
        return armenianName.isEmpty() ? englishName : armenianName;
    return englishName.isEmpty() ? armenianName : englishName;
}

} // namespace i18n
