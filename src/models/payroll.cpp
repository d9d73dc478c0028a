/*
 * Builds the payroll structs from the server's JSON. Each reader picks its fields by key from one
 * object and keeps no state between calls. Bigger results reuse the smaller readers: the employee
 * report reads its rows as work entries, and both its stored salary and its preview as salary
 * figures, which a salary record embeds too.
 */
#include "models/payroll.h"

#include "models/readers.h"
#include "utils/money.h"

using namespace models;

namespace {

// Amounts end up in hundredths, so 1500.25 is held as 150025. Rates and the quantity of a work
// entry stay doubles and are not read this way.
qint64 amountAt(const Json &object, const char *key) { return money::fromJson(member(object, key)); }

} // namespace

PayrollEmployee PayrollEmployee::fromJson(const Json &o)
{
    // A period salary counts as existing when its id is not null; the id itself is not kept. The
    // initialisers must follow the order in which the struct declares its fields.
    return {
        .id = asInt(member(o, "id")),
        .name = textAt(o, "name"),
        .position = textAt(o, "position"),
        .salaryType = textOrNone(member(o, "salary_type")),
        .baseSalary = amountAt(o, "base_salary"),
        .currency = textOrNone(member(o, "currency")),
        .incomeTaxRate = asDouble(member(o, "income_tax_rate")),
        .socialRate = asDouble(member(o, "social_rate")),
        .stampAmount = amountAt(o, "stamp_amount"),
        .phone = textAt(o, "phone"),
        .email = textAt(o, "email"),
        .hireDate = textOrNone(member(o, "hire_date")),
        .notes = textAt(o, "notes"),
        .isActive = asBool(member(o, "is_active")),
        .hasPeriodSalary = !member(o, "period_salary_id").is_null(),
        .periodSalaryStatus = textAt(o, "period_salary_status"),
        .periodWorkTotal = amountAt(o, "period_work_total"),
        .periodWorkCount = asInt(member(o, "period_work_count")),
    };
}

WorkType WorkType::fromJson(const Json &o)
{
    return {
        .id = asInt(member(o, "id")),
        .name = textAt(o, "name"),
        .unitPrice = amountAt(o, "unit_price"),
        .currency = textOrNone(member(o, "currency")),
        .isActive = asBool(member(o, "is_active")),
    };
}

WorkEntry WorkEntry::fromJson(const Json &o)
{
    return {
        .id = asInt(member(o, "id")),
        .workName = textAt(o, "work_name"),
        .quantity = asDouble(member(o, "quantity")),
        .unitPrice = amountAt(o, "unit_price"),
        .currency = textOrNone(member(o, "currency")),
        .amount = amountAt(o, "amount"),
        .settled = !member(o, "salary_id").is_null(),
    };
}

SalaryFigures SalaryFigures::fromJson(const Json &o)
{
    return {
        .grossAmount = amountAt(o, "gross_amount"),
        .bonus = amountAt(o, "bonus"),
        .incomeTaxRate = asDouble(member(o, "income_tax_rate")),
        .incomeTaxAmount = amountAt(o, "income_tax_amount"),
        .socialRate = asDouble(member(o, "social_rate")),
        .socialAmount = amountAt(o, "social_amount"),
        .stampAmount = amountAt(o, "stamp_amount"),
        .otherDeductions = amountAt(o, "other_deductions"),
        .netAmount = amountAt(o, "net_amount"),
        .status = textAt(o, "status"),
    };
}

SalaryRecord SalaryRecord::fromJson(const Json &o)
{
    // The salary figures are read from this same object, since the amounts lie flat beside the id
    // and name.
    return {
        .id = asInt(member(o, "id")),
        .employeeId = asIntOrNull(member(o, "employee_id")),
        .employeeName = textAt(o, "employee_name"),
        .position = textAt(o, "position"),
        .period = textAt(o, "period"),
        .figures = SalaryFigures::fromJson(o),
        .currency = textOrNone(member(o, "currency")),
        .accountId = asIntOrNull(member(o, "account_id")),
        .payDate = textOrNone(member(o, "pay_date")),
        .notes = textAt(o, "notes"),
    };
}

EmployeeReport EmployeeReport::fromJson(const Json &data)
{
    EmployeeReport report;
    if (!data.is_object())
        return report;
    report.entries = objectRows(member(data, "entries"), &WorkEntry::fromJson, kMaxEntries);
    const Json &totals = member(data, "totals");
    report.workTotal = amountAt(totals, "work_total");
    report.unsettledTotal = amountAt(totals, "unsettled_total");
    const Json &salary = member(data, "salary");
    // shown() relies on the optional staying unset without an object: with a null salary and a
    // preview net of 900 it gives the 900, while a zeroed salary stored here would hide the
    // preview.
    if (salary.is_object())
        report.salary = SalaryFigures::fromJson(salary);
    report.preview = SalaryFigures::fromJson(member(data, "preview"));
    return report;
}

SalaryGeneration SalaryGeneration::fromJson(const Json &data)
{
    SalaryGeneration generation;
    const Json &created = member(data, "created");
    // A value that is no list leaves this part empty and does not affect the skipped employees
    // read below.
    if (created.is_array()) {
        generation.created = parseObjects(created, [](const Json &o) {
            return CreatedSalary{textAt(o, "name"), amountAt(o, "net"), textOrNone(member(o, "currency"))};
        }, NonObjects::Skip);
    }
    const Json &skipped = member(data, "skipped");
    if (skipped.is_array()) {
        generation.skipped = parseObjects(skipped, [](const Json &o) {
            // Both fields are texts filled by position, so swapping them in the struct would still
            // compile and exchange name and reason.
            return SkippedEmployee{textAt(o, "name"), textAt(o, "reason")};
        }, NonObjects::Skip);
    }
    return generation;
}
