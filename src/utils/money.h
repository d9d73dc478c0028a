#pragma once
// Money as whole minor units (hundredths), never as binary doubles: read
// exactly from decimal texts, summed without overflow, written back as the
// shortest JSON number and shown with two decimals. Every reader here is
// linear in its input and reads at most kMaxText characters.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <utility>

namespace money {

// The largest amount held, in minor units (10^15 whole units); beyond it an
// amount is held at the bound, a typed one refused.
inline constexpr qint64 kMaxMinor = 100'000'000'000'000'000;
// The longest decimal text read; a longer one is no amount.
inline constexpr qsizetype kMaxText = 64;

// A number the server sent, through its shortest decimal form (1.005 is
// 101, not the 100 of its binary value times 100); not finite: 0.
qint64 minorUnits(double amount);
// A decimal text in the standard number syntax (an optional sign, digits
// with at most one point, an optional exponent), rounded half away from zero
// to the hundredth; none for anything else, blanks included, or past the bounds.
std::optional<qint64> parseDecimal(QStringView text);
// The same syntax held in units of 10^-decimals (0 to 9 of them), rounded half
// away from zero past them, within kMaxMinor of those units.
std::optional<qint64> parseScaled(QStringView text, int decimals);
// A JSON value read leniently: a number, or a text holding one (blanks
// around allowed); anything else is 0.
qint64 fromJson(const Json &value);
// The sum, held at the bounds.
qint64 add(qint64 a, qint64 b);
// The shortest JSON number: 125050 is 1250.5, 150000 the integer 1500.
Json toJson(qint64 minor);
// Two decimals without grouping, as a form shows a stored amount: "1250.50".
QString fixed(qint64 minor);
// The shortest exact text without grouping, as a price is typed: "12.5", "1250".
QString plain(qint64 minor);
// Two decimals, commas between thousands, a blank and the currency: "1,250.50 AMD".
QString shown(qint64 minor, const QString &currency);
// The amount as a plain double, for what only draws it (a chart's bar).
inline double toDouble(qint64 minor) { return double(minor) / 100.0; }

// Amounts of several currencies kept apart: one sum per currency, in the
// order the currencies were first met, each held at the bounds.
class Sums final
{
public:
    void add(const QString &currency, qint64 minor);
    const QList<std::pair<QString, qint64>> &parts() const { return parts_; }
    // Each sum that is not zero as shown(), joined by " · "; "0.00 AMD" when none is.
    QString shown() const;

private:
    QList<std::pair<QString, qint64>> parts_;
};

} // namespace money
