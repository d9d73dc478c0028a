#pragma once
// What every finance screen reads and writes the same way, without widgets
// or coroutines: the text of a refused call (from the codes in its reply),
// amounts typed by the user, the dates sent, the tax periods and their
// labels, the short numbers of a chart axis, the every-month text of a
// recurring payment, an import's outcome and an export's file name. Each is
// a function of its arguments, the UI language and the clock, bounded and
// linear in its input.

#include "models/finance.h"
#include "utils/json.h"

#include <QString>
#include <optional>

class ApiException;
class QDate;

namespace finance {

// The reply's codes read for a message, at most.
inline constexpr int kMaxErrorCodes = 100;
// The rows an import's message names, at most.
inline constexpr int kShownImportErrors = 8;

// The translations of "fin.err." + each code of the reply (its "errors" list,
// else its "error"), one a line; the failure's own text when none has one.
QString finErrorMessage(const ApiException &failure);
// The translation of a finance error code ("fin.err." + code); none for a code without one.
std::optional<QString> codeText(const QString &code);

// A typed amount in minor units: blanks around and inside dropped, a decimal
// comma read as a point ("1 250,5" is 1250.5); none when that is no number
// ("1,250.50", letters, nothing).
std::optional<qint64> parseAmount(const QString &text);

// A value's text cut to its first ten characters (a date of an ISO text).
QString dateOnly(const Json &value);
QString dateOnly(const QString &text);
// Today's local date, YYYY-MM-DD.
QString todayStr();

// A tax period: "YYYY-MM", "YYYY-Qn" (either case) or "YYYY".
struct TaxPeriod {
    QString kind;   // "month", "quarter", "year", or empty for a text that is no period
    int year = 0;
    int month = 1;
    int quarter = 1;

    bool operator==(const TaxPeriod &) const = default;
};
// The period of a trimmed text; no period: the empty kind and the current
// year and month, quarter 1.
TaxPeriod parseTaxPeriod(const QString &text);
// The text of a period; empty for the empty kind or a year outside 2000 to 2100.
QString composeTaxPeriod(const QString &kind, int year, int month, int quarter);
// "March 2024", "II quarter 2024", "2024"; "—" for nothing; another text unchanged.
QString taxPeriodLabel(const QString &period);
// The tax type's label ("other" when none), then its period's label when it has one.
QString taxName(const std::optional<QString> &taxType, const QString &period);
// The name of month 1 to 12 in the UI language.
QString monthName(int month);

// A chart axis number: 1.3M, 15K, 1000 (no decimals below a million).
QString compactNum(double x);
// "Every month on day n", or the last-day text for day 31.
QString everyMonthDayText(qint64 day);
// The label of a transaction type.
QString typeLabel(const QString &type);

// What an import's alert says, and whether it warns.
struct ImportSummary {
    QString text;
    bool warning = false;
};
ImportSummary importSummary(const ImportResult &result);

// The server's name of an export, else `stem` + "-<today>.csv".
QString exportFileName(const std::optional<QString> &serverName, const QString &stem);

// A part of a positive sum in whole percent, rounded half away from zero.
qint64 sharePercent(qint64 part, qint64 sum);

// ---- Payroll -----------------------------------------------------------------------

// A pay period: exactly "YYYY-MM" with a month of 01 to 12 (ASCII digits).
bool isPeriod(const QString &text);
// This local calendar month, "YYYY-MM".
QString currentPeriod();
// The trimmed text when it is a period, else this month.
QString periodOr(const QString &text);
// The text of a refused salary generation (a code or the server's text).
QString genErrorText(const QString &error);
// A quantity: no decimals when whole ("3"), else at least two and as many as
// it has ("2.50", "0.125").
QString quantityText(double quantity);
// A rate as a form shows it: the shortest decimal, ".0" after a whole one (20.0, 17.5).
QString rateText(double rate);
// A rate rounded to a whole percent for a report line (12.5 gives 13).
QString wholeRateText(double rate);
// A typed rate read as parseAmount reads an amount, but not rounded to hundredths.
std::optional<double> parseRate(const QString &text);
// A typed quantity, read as a rate is: 0.125 kg stays 0.125.
inline std::optional<double> parseQuantity(const QString &text) { return parseRate(text); }
// A number for a request body: an integer when whole, as amounts are sent.
Json numberJson(double value);

// ---- Recurring payments --------------------------------------------------------------

// n in decimal, at least two digits ("05").
QString pad2(int n);
// The next date, "YYYY-MM-DD", a monthly payment on `day` falls due (31 and any
// day past a month's end: that month's last day; a day below 1: the first): counted from the start date
// when it lies after `today`, else from today, the base's own day included,
// within 24 months; none when the base is no "YYYY-MM..." date. Dates are
// compared as texts.
std::optional<QString> nextDueDate(int day, const QString &start, const QDate &today);
std::optional<QString> nextDueDate(int day, const QString &start);
// The hint under the recurring form's day choice: the day (or the last day),
// the next posting from the trimmed start, and for days 29 and 30 the note on
// shorter months, joined by " · ".
QString dayHintText(int day, const QString &start, const QDate &today);
QString dayHintText(int day, const QString &start);

// ---- Salaries ------------------------------------------------------------------------

// The millionths of a percent in an exact rate: a typed rate read as parseAmount
// reads an amount, to six decimals ("12.5" is 12'500'000); none when no number.
std::optional<qint64> parseExactRate(const QString &text);
// The rate as a JSON number: an integer when whole.
Json exactRateJson(qint64 millionths);
// The salary form's amount and rate texts.
struct SalaryTexts {
    QString gross;
    QString bonus;
    QString taxRate;
    QString socialRate;
    QString stamp;
    QString other;
};
// The net pay the salary form previews, in minor units: gross + bonus, less
// their income-tax and social shares, the stamp duty and the other deductions,
// computed exactly and rounded once at the end (half away from zero); a text
// that is no number counts as 0.
qint64 netPreview(const SalaryTexts &texts);

} // namespace finance
