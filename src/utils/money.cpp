/*
 * Turns decimal texts and JSON numbers into int64 hundredths and back. Parsing works on the digits
 * themselves: parseScaled() collects them, works out a power-of-ten shift and rounds on the first
 * digit dropped, and doubles take the same path through their shortest text. Sums and formatted
 * amounts are clamped to kMaxMinor, which leaves int64 room for the arithmetic.
 */
#include "utils/money.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace money {

namespace {

// The exponent is read up to this size; any larger one is past the bounds anyway.
constexpr int kMaxExponent = 100000;
// Digits an int64 holds with room to spare.
constexpr qsizetype kMaxDigits = 18;

// ASCII digits only: valueOf() subtracts '0', which would give wrong values for the digits of
// other scripts.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

qint64 held(qint64 minor) { return qBound(-kMaxMinor, minor, kMaxMinor); }

// The decimal digits as a number (at most kMaxDigits of them).
qint64 valueOf(const QString &digits)
{
    qint64 value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

QString unsignedFixed(qint64 magnitude)
{
    const qint64 cents = magnitude % 100;
    // The cents are padded by hand: 1205 is "12.05", not "12.5".
    return QString::number(magnitude / 100) + u'.' + (cents < 10 ? QStringLiteral("0") : QString()) + QString::number(cents);
}

} // namespace

std::optional<qint64> parseDecimal(QStringView text) { return parseScaled(text, 2); }

std::optional<qint64> parseScaled(QStringView text, int decimals)
{
    decimals = qBound(0, decimals, 9);
    const qsizetype n = text.size();
    if (n == 0 || n > kMaxText)
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    // The significant digits (leading zeros dropped) and how many stood after the point.
    QString digits;
    int fractionDigits = 0;
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) {
            anyDigit = true;
            // Counted even for zeros that are not kept: "0.05" leaves the digits "5" with two
            // fraction digits.
            if (point)
                ++fractionDigits;
            if (!digits.isEmpty() || c != u'0')
                digits.append(QChar(c));
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            // Stops at an exponent or at a character that doesn't belong; the check for leftover
            // text below refuses the latter, as in "1.2.3".
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        if (i == n || !isDigit(text[i].unicode()))
            return std::nullopt;
        for (; i < n && isDigit(text[i].unicode()); ++i)
            exponent = qMin(kMaxExponent, exponent * 10 + (text[i].unicode() - u'0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    // Zero stays zero whatever its exponent; "0e50" would otherwise be refused for its large
    // shift.
    if (digits.isEmpty())
        return 0;
    // The amount in units of 10^-decimals is digits x 10^shift.
    const int shift = exponent - fractionDigits + decimals;
    // For "12.5" with two decimals the digits are "125" and the shift is 0 - 1 + 2 = 1, giving
    // 1250.
    qint64 magnitude = 0;
    if (shift >= 0) {
        // The first digit is not zero, so more than 18 digits means at least 10^18, which is past
        // kMaxMinor. Up to 18 digits the multiplication fits an int64.
        if (digits.size() + shift > kMaxDigits)
            return std::nullopt;
        magnitude = valueOf(digits);
        for (int k = 0; k < shift; ++k)
            magnitude *= 10;
    } else {
        const qsizetype dropped = -qsizetype(shift);
        const qsizetype kept = digits.size() - dropped;
        if (kept > kMaxDigits)
            return std::nullopt;
        // "1.005" keeps "100" and drops a 5, giving 101. "0.005" keeps no digits and still rounds
        // up to 1; with "0.0005" even the first digit dropped is a zero not held in the digits, so
        // the result is 0.
        if (kept >= 0) {
            magnitude = valueOf(digits.left(kept));
            // Half away from zero: the first digit dropped decides.
            if (digits.at(kept).unicode() >= u'5')
                ++magnitude;
        }
    }
    // Checked after rounding, which can itself carry an amount over the bound.
    if (magnitude > kMaxMinor)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

qint64 minorUnits(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    const QString shortest = QString::number(amount, 'g', QLocale::FloatingPointShortest);
    if (const std::optional<qint64> minor = parseDecimal(shortest))
        return *minor;
    // The text of a finite double is always valid syntax, so a refusal can only mean the amount is
    // too large.
    return amount > 0 ? kMaxMinor : -kMaxMinor;
}

qint64 fromJson(const Json &value)
{
    // Tested first because is_number_integer() is true for unsigned values as well, and one above
    // the int64 range would turn negative if read as signed.
    if (value.is_number_unsigned()) {
        const auto whole = value.get<quint64>();
        return whole > quint64(kMaxMinor / 100) ? kMaxMinor : qint64(whole) * 100;
    }
    if (value.is_number_integer()) {
        const auto whole = value.get<qint64>();
        // Clamped before the multiplication, which could overflow otherwise.
        return held(qBound(-kMaxMinor / 100, whole, kMaxMinor / 100) * 100);
    }
    if (value.is_number_float())
        return minorUnits(value.get<double>());
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        // A text past the bounds gives 0, while a number past them is held at the bound.
        return parseDecimal(text).value_or(0);
    }
    return 0;
}

qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Only two amounts of the same sign can overflow, so the sign of `a` tells which bound
    // applies.
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? kMaxMinor : -kMaxMinor;
    return held(sum);
}

Json toJson(qint64 minor)
{
    if (minor % 100 == 0)
        return Json(minor / 100);
    return Json(double(minor) / 100.0);
}

QString fixed(qint64 minor)
{
    // Clamped before negating, since the smallest int64 has no positive counterpart.
    const qint64 magnitude = minor < 0 ? -held(minor) : held(minor);
    // The sign is written separately because a whole part of 0 would lose it: -5 is "-0.05".
    return (minor < 0 ? QStringLiteral("-") : QString()) + unsignedFixed(magnitude);
}

QString plain(qint64 minor)
{
    QString text = fixed(minor);
    // The point from fixed() stops the loop, so zeros of the whole part survive: "100.00" becomes
    // "100." and then "100".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString shown(qint64 minor, const QString &currency)
{
    const qint64 magnitude = minor < 0 ? -held(minor) : held(minor);
    const QString whole = QString::number(magnitude / 100);
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype k = 0; k < whole.size(); ++k) {
        // A comma goes in where the digits left are a multiple of three: in "1250" before the 2,
        // giving "1,250".
        if (k > 0 && (whole.size() - k) % 3 == 0)
            grouped.append(u',');
        grouped.append(whole.at(k));
    }
    const QString cents = unsignedFixed(magnitude).section(u'.', 1);
    return (minor < 0 ? QStringLiteral("-") : QString()) + grouped + u'.' + cents + u' ' + currency;
}

void Sums::add(const QString &currency, qint64 minor)
{
    for (auto &[code, sum] : parts_) {
        if (code == currency) {
            // Qualified because the member add() hides the free function here.
            sum = money::add(sum, minor);
            return;
        }
    }
    parts_.append({currency, held(minor)});
}

QString Sums::shown() const
{
    QStringList texts;
    for (const auto &[code, sum] : parts_) {
        // A currency whose amounts cancel out keeps its place in parts_ but is left out of the
        // text.
        if (sum != 0)
            texts.append(money::shown(sum, code));
    }
    return texts.isEmpty() ? money::shown(0, QStringLiteral("AMD")) : texts.join(QStringLiteral(" · "));
}

} // namespace money
