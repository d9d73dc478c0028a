#pragma once
// The phone countries and currencies a company allows, as the settings map
// stores them (`phone_allowed_countries` with `phone_default_country`,
// `allowed_currencies` with `currency`): the fixed tables the client offers,
// pure readers that only keep codes of those tables, the search over them,
// and the edits of a card that keeps at least one entry allowed and its
// default among the allowed ones.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace country_choices {

struct Country {
    const char *code;   // ISO 3166 alpha-2, upper case
    const char *dial;   // the calling code, without "+"
};
// The 69 countries, in display order.
const QList<Country> &countries();
// The 50 currencies (ISO 4217), in display order.
const QStringList &currencies();
// The flag shown with a currency: its first two letters ("EU" for EUR).
QString currencyFlag(const QString &currency);

// The stored list's known codes (exactly as in the table), in order, without
// repeats; ["AM"] when none is left.
QStringList allowedCountries(const Json &map);
// The stored default when it is allowed, else the first allowed.
QString defaultCountry(const Json &map);
// The stored list's known codes, in order, without repeats; when none is
// left, the stored `currency` if the table knows it, else "AMD".
QStringList allowedCurrencies(const Json &map);
// The stored `currency` when it is allowed, else the first allowed.
QString defaultCurrency(const Json &map);

// The search of the countries card: the text lower-cased without "+"; a
// country shows when its lower-case code or its dial code contains it.
bool countryMatches(const Country &country, const QString &search);
// The search of the currencies card: the lower-case code contains the lower-case text.
bool currencyMatches(const QString &currency, const QString &search);

// What one switch of a card saves, in this order: the new default (the first
// allowed entry, when the list lost `currentDefault`) and then the list.
struct Change {
    std::optional<QString> newDefault;
    QStringList allowed;
};
// Allowing appends the code; disallowing removes it. None when it is the
// last allowed entry: the card refuses and saves nothing.
std::optional<Change> toggle(const QStringList &allowed, const QString &currentDefault, const QString &code, bool on);
// The default a currency change keeps: the stored `currency` ("AMD" when missing).
QString storedCurrency(const Json &map);

} // namespace country_choices
