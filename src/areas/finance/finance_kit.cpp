/*
 * Turns typed texts, server codes and numbers into the values and labels of the finance screens.
 * Typed amounts and rates first pass through cleanedNumber, so they share one number syntax.
 * Periods and dates are handled as fixed-width texts whose digits are checked by hand, and
 * unreadable input gives an empty result, a default or the text itself. The net pay is computed in
 * scaled integers, so no fraction is lost before the single rounding at its end. Functions that
 * depend on today's date read the local clock, except where the date is passed in.
 */
#include "areas/finance/finance_kit.h"

#include "api/api_exception.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace finance {

namespace {

// No finance code is longer: a longer text is not looked up.
constexpr qsizetype kMaxCodeLength = 64;

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The character must already be known as an ASCII digit; another one gives a meaningless number.
int digitAt(const QString &text, qsizetype at) { return text.at(at).unicode() - u'0'; }

} // namespace

std::optional<QString> codeText(const QString &code)
{
    if (code.size() > kMaxCodeLength)
        return std::nullopt;
    const QString key = QStringLiteral("fin.err.") + code;
    const QString text = i18n::tr(key);
    // A lookup that gives the key itself or an empty text counts as no translation, so a raw key
    // never reaches the user.
    return text != key && !text.isEmpty() ? std::optional<QString>(text) : std::nullopt;
}

QString finErrorMessage(const ApiException &failure)
{
    static const Json noReply;
    QStringList codes;
    const Json &reply = failure.body ? *failure.body : noReply;
    const Json &errors = models::member(reply, "errors");
    const Json &error = models::member(reply, "error");
    // An "errors" list wins even when it is empty: "error" is then not read, and the message falls
    // back to the failure's own text.
    if (errors.is_array()) {
        for (const Json &code : errors) {
            if (codes.size() == kMaxErrorCodes)
                break;
            codes.append(models::textForm(code));
        }
    } else if (!error.is_null()) {
        codes.append(models::textForm(error));
    } else {
        // The failure's text is tried as a code too, so a translated one is shown in the user's
        // language.
        codes.append(api::failureText(failure));
    }
    QStringList texts;
    for (const QString &code : std::as_const(codes)) {
        // Codes without a translation are skipped while another has one: of two codes with one
        // translated, the message is that single line.
        if (const std::optional<QString> text = codeText(code))
            texts.append(*text);
    }
    return texts.isEmpty() ? api::failureText(failure) : texts.join(u'\n');
}

namespace {

// A typed number with blanks dropped and a decimal comma as a point.
QString cleanedNumber(const QString &text)
{
    QString cleaned = text.trimmed();
    // Every comma becomes a point, so "1,250.50" turns into "1.250.50", whose two points make it
    // no number.
    cleaned.replace(u',', u'.');
    cleaned.remove(u' ');
    return cleaned;
}

// A whole number that a qint64 holds exactly.
bool isWhole(double value) { return std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 0x1p53; }

} // namespace

std::optional<qint64> parseAmount(const QString &text) { return money::parseDecimal(cleanedNumber(text)); }

QString dateOnly(const Json &value) { return dateOnly(models::asString(value)); }

QString dateOnly(const QString &text) { return text.left(10); }

QString todayStr() { return QDate::currentDate().toString(Qt::ISODate); }

// Reads the four year digits first, then decides by length: 4 is a year, 7 with a dash a month or
// quarter. Whatever fails a check, such as "2024-13" or "2024-Q5", falls through to the empty kind
// at the end.
TaxPeriod parseTaxPeriod(const QString &text)
{
    const QString t = text.trimmed();
    const bool yearFirst = t.size() >= 4 && isAsciiDigit(t.at(0)) && isAsciiDigit(t.at(1)) && isAsciiDigit(t.at(2))
                           && isAsciiDigit(t.at(3));
    if (yearFirst) {
        const int year = digitAt(t, 0) * 1000 + digitAt(t, 1) * 100 + digitAt(t, 2) * 10 + digitAt(t, 3);
        if (t.size() == 4)
            return {QStringLiteral("year"), year, 1, 1};
        if (t.size() == 7 && t.at(4) == u'-') {
            if (isAsciiDigit(t.at(5)) && isAsciiDigit(t.at(6))) {
                const int month = digitAt(t, 5) * 10 + digitAt(t, 6);
                // The quarter follows from the month: May gives (5 - 1) / 3 + 1 = 2.
                if (month >= 1 && month <= 12)
                    return {QStringLiteral("month"), year, month, (month - 1) / 3 + 1};
            } else if ((t.at(5) == u'Q' || t.at(5) == u'q') && t.at(6) >= u'1' && t.at(6) <= u'4') {
                const int quarter = digitAt(t, 6);
                // The month is the quarter's first: quarter 3 gives 3 * 2 + 1 = 7, July.
                return {QStringLiteral("quarter"), year, 3 * (quarter - 1) + 1, quarter};
            }
        }
    }
    const QDate today = QDate::currentDate();
    return {QString(), today.year(), today.month(), 1};
}

// Kinds other than "year" and "quarter" are written as a month, so year 2024 with month 3 gives
// "2024-03". The month and quarter are not range-checked; the caller passes valid ones.
QString composeTaxPeriod(const QString &kind, int year, int month, int quarter)
{
    if (kind.isEmpty() || year < 2000 || year > 2100)
        return QString();
    if (kind == u"year")
        return QString::number(year);
    if (kind == u"quarter")
        return QString::number(year) + QStringLiteral("-Q") + QString::number(quarter);
    return QString::number(year) + u'-' + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

QString monthName(int month) { return i18n::fmtMonthName(month); }

QString taxPeriodLabel(const QString &period)
{
    const QString trimmed = period.trimmed();
    if (trimmed.isEmpty())
        return i18n::kDash;
    const TaxPeriod p = parseTaxPeriod(trimmed);
    if (p.kind == u"month")
        return monthName(p.month) + u' ' + QString::number(p.year);
    if (p.kind == u"quarter") {
        static const char *const kRoman[] = {"I", "II", "III", "IV"};
        // parseTaxPeriod gives this kind only with a quarter of 1 to 4, so the index stays within
        // the four numerals.
        return QString::fromLatin1(kRoman[p.quarter - 1]) + u' ' + i18n::tr("fin.taxes.quarter").toLower() + u' '
               + QString::number(p.year);
    }
    if (p.kind == u"year")
        return QString::number(p.year);
    return trimmed;
}

QString taxName(const std::optional<QString> &taxType, const QString &period)
{
    QString name = i18n::tr(QStringLiteral("fin.taxes.type.") + taxType.value_or(QStringLiteral("other")));
    if (!period.trimmed().isEmpty())
        name += u' ' + taxPeriodLabel(period);
    return name;
}

// The unit is chosen from the size before rounding, so 999,999 shows as "1000K" rather than
// "1.0M".
QString compactNum(double x)
{
    const double a = std::abs(x);
    QString text;
    if (a >= 1e6)
        text = QString::number(x / 1e6, 'f', 1) + u'M';
    else if (a >= 1e3)
        text = QString::number(x / 1e3, 'f', 0) + u'K';
    else
        text = QString::number(x, 'f', 0);
    // A value just below zero is no negative amount on an axis.
    return text == u"-0" ? QStringLiteral("0") : text;
}

QString everyMonthDayText(qint64 day)
{
    if (day == 31)
        return i18n::tr("fin.rec.everyMonthLast");
    return i18n::trv(QStringLiteral("fin.everyMonthDay"), {{QStringLiteral("d"), day}});
}

QString typeLabel(const QString &type) { return i18n::tr(QStringLiteral("fin.tx.type.") + type); }

ImportSummary importSummary(const ImportResult &result)
{
    QStringList lines{i18n::trv(QStringLiteral("fin.tx.importDone"),
                                {{QStringLiteral("n"), result.inserted}, {QStringLiteral("total"), result.total}})};
    if (result.skipped > 0)
        lines.append(i18n::trv(QStringLiteral("fin.tx.importSkipped"), {{QStringLiteral("n"), result.skipped}}));
    // Rows past the eighth are left out of the text, but the warning flag still counts them.
    for (qsizetype i = 0; i < result.errors.size() && i < kShownImportErrors; ++i) {
        const ImportRowError &error = result.errors.at(i);
        // An error without a translation is shown as the server sent it.
        lines.append(i18n::trv(QStringLiteral("fin.tx.importRow"),
                               {{QStringLiteral("n"), error.row}, {QStringLiteral("err"), codeText(error.error).value_or(error.error)}}));
    }
    return {lines.join(u'\n'), !result.errors.isEmpty()};
}

QString exportFileName(const std::optional<QString> &serverName, const QString &stem)
{
    // A blank name counts as none; any other is returned as it came, untrimmed.
    if (serverName && !serverName->trimmed().isEmpty())
        return *serverName;
    return stem + u'-' + todayStr() + QStringLiteral(".csv");
}

qint64 sharePercent(qint64 part, qint64 sum)
{
    if (sum <= 0)
        return 0;
    // Multiplying as long double avoids the overflow that part * 100 could cause in a qint64. A
    // part of 1 in 8 is 12.5 and gives 13.
    return std::llround(static_cast<long double>(part) * 100 / static_cast<long double>(sum));
}

bool isPeriod(const QString &text)
{
    // The length check comes first, so every position read below exists.
    if (text.size() != 7 || text.at(4) != u'-')
        return false;
    for (const qsizetype at : {0, 1, 2, 3, 5, 6}) {
        if (!isAsciiDigit(text.at(at)))
            return false;
    }
    const int month = digitAt(text, 5) * 10 + digitAt(text, 6);
    return month >= 1 && month <= 12;
}

QString currentPeriod() { return todayStr().left(7); }

QString periodOr(const QString &text)
{
    const QString trimmed = text.trimmed();
    return isPeriod(trimmed) ? trimmed : currentPeriod();
}

QString genErrorText(const QString &error)
{
    if (error == u"SALARY_EXISTS")
        return i18n::tr("fin.emp.errSalaryExists");
    if (error == u"NO_WORK_ENTRIES")
        return i18n::tr("fin.emp.errNoWorks");
    if (error == u"ZERO_GROSS")
        return i18n::tr("fin.emp.errZero");
    // A code not listed above passes through unchanged, which also covers a plain message.
    return error;
}

QString quantityText(double quantity)
{
    if (isWhole(quantity))
        return QString::number(quantity, 'f', 0);
    const QString shortest = QString::number(quantity, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(u'.');
    // The length from the point on includes the point itself: "0.125" leaves 4 and is kept, while
    // "2.5" leaves 2 and becomes "2.50".
    return point >= 0 && shortest.size() - point > 3 ? shortest : QString::number(quantity, 'f', 2);
}

// isWhole admits only magnitudes below 2^53, so the cast to qint64 neither overflows nor loses
// digits.
Json numberJson(double value) { return isWhole(value) ? Json(qint64(value)) : Json(value); }

QString rateText(double rate)
{
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    // A text with an exponent, "inf" or "nan" gets no ".0", which would spoil it.
    if (std::isfinite(rate) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString wholeRateText(double rate)
{
    if (!std::isfinite(rate))
        return QStringLiteral("0");
    const QString text = QString::number(std::round(rate), 'f', 0);
    // A small negative rate such as -0.4 rounds to "-0", which is shown as "0".
    return text == u"-0" ? QStringLiteral("0") : text;
}

std::optional<double> parseRate(const QString &text)
{
    const QString cleaned = cleanedNumber(text);
    // The amount syntax and bounds, then the value itself.
    if (!money::parseDecimal(cleaned))
        return std::nullopt;
    bool ok = false;
    const double rate = cleaned.toDouble(&ok);
    return ok && std::isfinite(rate) ? std::optional<double>(rate) : std::nullopt;
}

QString pad2(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

namespace {

// The number of 1 to `most` ASCII digits; none for anything else.
std::optional<int> shortNumber(const QString &text, qsizetype most)
{
    // The length limit keeps the value within an int; callers pass 4 for a year and 2 for a month.
    if (text.isEmpty() || text.size() > most)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The month must be 1 to 12, as it indexes the table. By the century rule 2000 is a leap year and
// 1900 is not.
int daysIn(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Month and day are padded to two digits so that, for years of four digits, comparing the texts
// orders the dates.
QString dayText(int year, int month, int day) { return QString::number(year) + u'-' + pad2(month) + u'-' + pad2(day); }

} // namespace

std::optional<QString> nextDueDate(int day, const QString &start, const QDate &today)
{
    const QString todayText = dayText(today.year(), today.month(), today.day());
    // An empty, past or present start gives way to today.
    const QString base = !start.isEmpty() && start > todayText ? start : todayText;
    // Only the year and month take part; the day through the comparison.
    const QStringList parts = base.split(u'-');
    if (parts.size() < 2)
        return std::nullopt;
    const std::optional<int> baseYear = shortNumber(parts.at(0), 4);
    const std::optional<int> baseMonth = shortNumber(parts.at(1), 2);
    if (!baseYear || !baseMonth || *baseMonth < 1 || *baseMonth > 12)
        return std::nullopt;
    // A day outside the month's range is the first or the last.
    const int dueDay = qBound(1, day, 31);
    // For a well-formed base one of the first two months fits. With day 5 and base 2024-02-10,
    // 2024-02-05 is too early and 2024-03-05 is returned. The bound ends the search for an odd
    // start text.
    for (int i = 0; i < 24; ++i) {
        // Months count from zero here so that division carries the year: December 2024 plus one
        // gives k = 12, which is January 2025.
        const int k = *baseMonth - 1 + i;
        const int year = *baseYear + k / 12;
        const int month = k % 12 + 1;
        // The day is cut per month, not once, so day 31 gives February 29 in 2024 and March 31
        // after it.
        const QString candidate = dayText(year, month, qMin(dueDay, daysIn(year, month)));
        if (candidate >= base)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> nextDueDate(int day, const QString &start) { return nextDueDate(day, start, QDate::currentDate()); }

QString dayHintText(int day, const QString &start, const QDate &today)
{
    QStringList parts{day == 31 ? i18n::tr("fin.rec.dayLast")
                                : i18n::trv(QStringLiteral("fin.rec.daySelected"), {{QStringLiteral("n"), day}})};
    // When no date can be found, the hint leaves this part out and keeps the rest.
    if (const std::optional<QString> next = nextDueDate(day, start.trimmed(), today))
        parts.append(i18n::trv(QStringLiteral("fin.rec.dayHint"), {{QStringLiteral("date"), *next}}));
    // Day 31 needs no such note, since its first part already speaks of the last day.
    if (day == 29 || day == 30)
        parts.append(i18n::tr("fin.rec.dayShortNote"));
    return parts.join(QStringLiteral(" · "));
}

QString dayHintText(int day, const QString &start) { return dayHintText(day, start, QDate::currentDate()); }

namespace {

// A rate's millionths of a percent to a hundredth's (the minor unit's) share: 10^6 * 100.
constexpr qint64 kRateScale = 1'000'000;
// Dividing amount * rate by this gives the share: 12.5% is 12'500'000 millionths, and over 10^8
// that is 0.125.
constexpr qint64 kPercentScale = 100 * kRateScale;

} // namespace

std::optional<qint64> parseExactRate(const QString &text) { return money::parseScaled(cleanedNumber(text), 6); }

// 20'000'000 is sent as the integer 20, and 12'500'000 as 12.5.
Json exactRateJson(qint64 millionths)
{
    if (millionths % kRateScale == 0)
        return Json(millionths / kRateScale);
    return Json(double(millionths) / double(kRateScale));
}

// With a gross of 100'000 minor units and a tax rate of 12.5%, scaled is 10^13 - 1.25 * 10^12 =
// 8.75 * 10^12, which gives 87'500. Both rates apply to gross plus bonus, not one to what the
// other leaves.
qint64 netPreview(const SalaryTexts &texts)
{
    // 128 bits are needed because the sums are scaled by 10^8: a base above about 9.2 * 10^10
    // minor units would already overflow a qint64.
    const auto amount = [](const QString &text) -> __int128 { return parseAmount(text).value_or(0); };
    const auto rate = [](const QString &text) -> __int128 { return parseExactRate(text).value_or(0); };
    const __int128 base = amount(texts.gross) + amount(texts.bonus);
    // Everything in 10^-8 minor units, where the shares are whole.
    const __int128 scaled = base * kPercentScale - base * rate(texts.taxRate) - base * rate(texts.socialRate)
                            - (amount(texts.stamp) + amount(texts.other)) * kPercentScale;
    // Integer division cuts toward zero, so half is added to the magnitude and the sign put back
    // later: -1.5 units become -2, just as 1.5 become 2.
    const __int128 magnitude = scaled < 0 ? -scaled : scaled;
    __int128 rounded = (magnitude + kPercentScale / 2) / kPercentScale;
    // Capped while still 128 bits wide, so the narrowing below cannot overflow. The cap holds for
    // negative results too.
    rounded = qMin<__int128>(rounded, money::kMaxMinor);
    return qint64(scaled < 0 ? -rounded : rounded);
}

} // namespace finance
