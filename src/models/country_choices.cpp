/*
 * Holds the fixed country and currency tables and reads a company's allowed lists and defaults
 * from its settings map. The readers filter stored codes through the tables and put in a fallback
 * when nothing is left, so the lists they return are not empty, and the defaults are chosen from
 * those lists. toggle computes the result of one switch without saving it.
 */
#include "models/country_choices.h"

#include "models/company_settings.h"
#include "models/readers.h"

namespace country_choices {

namespace {

// The entries of `stored` that `known` holds, once each, in the stored order.
QStringList knownOnly(const QStringList &stored, const QStringList &known)
{
    // Codes are compared exactly: stored GE, am, AM, GE gives GE, AM, because "am" is not in the
    // table and the second GE is a repeat.
    QStringList kept;
    for (const QString &code : stored) {
        if (known.contains(code) && !kept.contains(code))
            kept.append(code);
    }
    return kept;
}

const QStringList &countryCodes()
{
    // Built once, on first use, from countries(), so a country added there is accepted here too.
    static const QStringList codes = [] {
        QStringList all;
        for (const Country &country : countries())
            all.append(QString::fromLatin1(country.code));
        return all;
    }();
    return codes;
}

QString defaultAmong(const QStringList &allowed, const Json &stored)
{
    const QString code = models::asString(stored);
    // `allowed` must not be empty, since constFirst needs an element; the fallbacks in
    // allowedCountries and allowedCurrencies ensure that.
    return allowed.contains(code) ? code : allowed.constFirst();
}

} // namespace

const QList<Country> &countries()
{
    // Dial codes are not unique: RU and KZ share 7, US and CA share 1. Only the two-letter code
    // identifies an entry.
    static const QList<Country> all{
        {"AM", "374"}, {"GE", "995"}, {"RU", "7"},   {"BY", "375"}, {"UA", "380"}, {"MD", "373"}, {"KZ", "7"},
        {"KG", "996"}, {"UZ", "998"}, {"TJ", "992"}, {"TM", "993"}, {"AZ", "994"}, {"US", "1"},   {"CA", "1"},
        {"GB", "44"},  {"IE", "353"}, {"DE", "49"},  {"FR", "33"},  {"IT", "39"},  {"ES", "34"},  {"PT", "351"},
        {"NL", "31"},  {"BE", "32"},  {"CH", "41"},  {"AT", "43"},  {"SE", "46"},  {"NO", "47"},  {"DK", "45"},
        {"FI", "358"}, {"PL", "48"},  {"CZ", "420"}, {"SK", "421"}, {"HU", "36"},  {"RO", "40"},  {"BG", "359"},
        {"GR", "30"},  {"RS", "381"}, {"HR", "385"}, {"SI", "386"}, {"LT", "370"}, {"LV", "371"}, {"EE", "372"},
        {"CY", "357"}, {"MT", "356"}, {"LU", "352"}, {"TR", "90"},  {"IR", "98"},  {"IQ", "964"}, {"IL", "972"},
        {"LB", "961"}, {"JO", "962"}, {"AE", "971"}, {"SA", "966"}, {"QA", "974"}, {"KW", "965"}, {"BH", "973"},
        {"OM", "968"}, {"EG", "20"},  {"CN", "86"},  {"IN", "91"},  {"JP", "81"},  {"KR", "82"},  {"TH", "66"},
        {"SG", "65"},  {"AU", "61"},  {"NZ", "64"},  {"BR", "55"},  {"AR", "54"},  {"MX", "52"},
    };
    return all;
}

const QStringList &currencies()
{
    // The space that ends the first literal matters: without it the split would yield "RSDTRY" in
    // place of RSD and TRY. A double space would add an empty entry.
    static const QStringList all = QStringLiteral(
        "AMD USD EUR RUB GEL BYN UAH MDL KZT KGS UZS TJS TMT AZN GBP CHF SEK NOK DKK PLN CZK HUF RON BGN RSD "
        "TRY IRR IQD ILS LBP JOD AED SAR QAR KWD BHD OMR EGP CNY INR JPY KRW THB SGD AUD NZD CAD BRL ARS MXN")
                                       .split(u' ');
    return all;
}

QString currencyFlag(const QString &currency) { return currency.left(2); }

QStringList allowedCountries(const Json &map)
{
    QStringList allowed =
        knownOnly(company_settings::settingList(models::member(map, "phone_allowed_countries")), countryCodes());
    if (allowed.isEmpty())
        allowed.append(QStringLiteral("AM"));
    return allowed;
}

QString defaultCountry(const Json &map)
{
    return defaultAmong(allowedCountries(map), models::member(map, "phone_default_country"));
}

QStringList allowedCurrencies(const Json &map)
{
    QStringList allowed = knownOnly(company_settings::settingList(models::member(map, "allowed_currencies")), currencies());
    if (allowed.isEmpty()) {
        // With no usable list, a stored currency of EUR gives just EUR; one outside the table
        // gives AMD.
        const QString stored = storedCurrency(map);
        allowed.append(currencies().contains(stored) ? stored : QStringLiteral("AMD"));
    }
    return allowed;
}

QString defaultCurrency(const Json &map)
{
    return defaultAmong(allowedCurrencies(map), models::member(map, "currency"));
}

// The result is not checked against the table, so a caller that needs a known code must test it,
// as allowedCurrencies does.
QString storedCurrency(const Json &map) { return models::asString(models::member(map, "currency"), QStringLiteral("AMD")); }

bool countryMatches(const Country &country, const QString &search)
{
    // "+374" is searched as "374" and finds AM; a lone "+" becomes empty and matches every
    // country. Digits match anywhere in the dial code, so "7" finds 374 as well as 7.
    const QString text = search.toLower().remove(u'+');
    if (text.isEmpty())
        return true;
    return QString::fromLatin1(country.code).toLower().contains(text) || QString::fromLatin1(country.dial).contains(text);
}

bool currencyMatches(const QString &currency, const QString &search)
{
    return search.isEmpty() || currency.toLower().contains(search.toLower());
}

std::optional<Change> toggle(const QStringList &allowed, const QString &currentDefault, const QString &code, bool on)
{
    // Works on a copy of the list; an unset newDefault means the default stays as it is.
    Change change{std::nullopt, allowed};
    if (on && !change.allowed.contains(code))
        change.allowed.append(code);
    if (!on) {
        // The size is tested first, so constFirst is only called on a list that has an entry.
        if (change.allowed.size() == 1 && change.allowed.constFirst() == code)
            return std::nullopt;
        change.allowed.removeOne(code);
    }
    // Catches switching a code off in a list that was already empty, and guards the constFirst
    // below.
    if (change.allowed.isEmpty())
        return std::nullopt;
    // With AM and GE allowed and AM the default, switching AM off leaves GE and makes it the new
    // default. The check also runs when a code is switched on, so a default outside the list is
    // replaced then too.
    if (!change.allowed.contains(currentDefault))
        change.newDefault = change.allowed.constFirst();
    return change;
}

} // namespace country_choices
