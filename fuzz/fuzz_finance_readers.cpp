// Finance readers, any bytes: the refusal text of a reply, a typed amount
// and its minor units written back, a tax period and its text, a pay period,
// the overview, an import's outcome with its message, the payroll's rows, a
// period report and a month's salary generation; a recurring payment's next
// due date and day hint, an exact rate, a salary's net preview, and the rows
// of recurring payments, taxes and salaries.
#include "api/api_exception.h"
#include "areas/finance/finance_kit.h"
#include "models/finance.h"
#include "models/payroll.h"
#include "utils/money.h"

#include <QDate>
#include <QStringList>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // A typed amount is bounded and, written back, reads as itself.
    if (const std::optional<qint64> amount = finance::parseAmount(text)) {
        if (*amount > money::kMaxMinor || *amount < -money::kMaxMinor)
            __builtin_trap();
        const QString fixed = money::fixed(*amount);
        if (finance::parseAmount(fixed) != amount)
            __builtin_trap();
        // The body's number is exact while it has at most 15 digits (a double's).
        if (qAbs(*amount) < 1'000'000'000'000'000 && money::fromJson(money::toJson(*amount)) != *amount)
            __builtin_trap();
    }

    // A period read is one the composer writes back the same way.
    const finance::TaxPeriod period = finance::parseTaxPeriod(text);
    if (!period.kind.isEmpty()) {
        if (period.month < 1 || period.month > 12 || period.quarter < 1 || period.quarter > 4)
            __builtin_trap();
        const QString written = finance::composeTaxPeriod(period.kind, period.year, period.month, period.quarter);
        if (!written.isEmpty() && finance::parseTaxPeriod(written) != period)
            __builtin_trap();
    }
    (void)finance::taxPeriodLabel(text);

    // A pay period is seven characters; the rule falls back to one that is.
    if (finance::isPeriod(text) && text.size() != 7)
        __builtin_trap();
    if (!finance::isPeriod(finance::periodOr(text)))
        __builtin_trap();
    if (const std::optional<double> rate = finance::parseRate(text)) {
        if (!std::isfinite(*rate))
            __builtin_trap();
        (void)finance::rateText(*rate);
        (void)finance::wholeRateText(*rate);
    }
    (void)finance::genErrorText(text);

    // A next due date is a day of the base's month or a later one, never before the base.
    const int day = size > 0 ? int(data[0] % 40) : 1;
    const QDate today(2025, 1, 31);
    if (const std::optional<QString> due = finance::nextDueDate(day, text, today)) {
        const QString base = !text.isEmpty() && text > QStringLiteral("2025-01-31") ? text : QStringLiteral("2025-01-31");
        if (*due < base || !QDate::fromString(due->right(5), QStringLiteral("MM-dd")).isValid())
            __builtin_trap();
    }
    (void)finance::dayHintText(day, text, today);
    if (const std::optional<qint64> rate = finance::parseExactRate(text)) {
        if (*rate > money::kMaxMinor || *rate < -money::kMaxMinor)
            __builtin_trap();
        (void)finance::exactRateJson(*rate);
    }
    // The preview of any six texts is an amount held at the bounds.
    const QStringList parts = text.split(u'|');
    const auto part = [&parts](qsizetype i) { return parts.value(i); };
    const qint64 net = finance::netPreview({part(0), part(1), part(2), part(3), part(4), part(5)});
    if (net > money::kMaxMinor || net < -money::kMaxMinor)
        __builtin_trap();

    const Json reply = json::parse(bytes);
    if (reply.is_discarded())
        return 0;
    const ApiException failure(QStringLiteral("fallback"), 400, std::nullopt, reply);
    if (finance::finErrorMessage(failure).isEmpty())
        __builtin_trap();

    const Json replyData = reply.is_object() && reply.contains("data") ? reply["data"] : reply;
    const FinanceOverview overview = FinanceOverview::fromJson(replyData);
    // Shares of totals none of which is negative lie within 0 to 100.
    qint64 sum = 0;
    bool noneNegative = true;
    for (const CategorySpend &spend : overview.expenseByCategory) {
        sum = money::add(sum, spend.total);
        noneNegative = noneNegative && spend.total >= 0;
    }
    for (const CategorySpend &spend : overview.expenseByCategory) {
        const qint64 share = finance::sharePercent(spend.total, sum);
        if (noneNegative && (share < 0 || share > 100))
            __builtin_trap();
    }
    (void)FinanceTotals::fromJson(replyData);
    const ImportResult imported = ImportResult::fromJson(replyData);
    const finance::ImportSummary summary = finance::importSummary(imported);
    if (summary.text.count(u'\n') > finance::kShownImportErrors + 1)
        __builtin_trap();

    const EmployeeReport report = EmployeeReport::fromJson(replyData);
    if (report.entries.size() > EmployeeReport::kMaxEntries)
        __builtin_trap();
    for (const WorkEntry &entry : report.entries)
        (void)finance::quantityText(entry.quantity);
    (void)SalaryGeneration::fromJson(replyData);
    if (replyData.is_array()) {
        for (const Json &row : replyData) {
            (void)PayrollEmployee::fromJson(row);
            (void)WorkType::fromJson(row);
            (void)RecurringTemplate::fromJson(row);
            (void)TaxRecord::fromJson(row).isOverdue(QStringLiteral("2025-01-31"));
            (void)SalaryRecord::fromJson(row);
        }
    }
    return 0;
}
