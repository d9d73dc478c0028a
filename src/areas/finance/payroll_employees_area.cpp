/*
 * Loads the employees with a query made from the stored filters and search, and works out
 * statistics from the loaded rows on request. Setters store the new value before they reload,
 * because listQuery() reads the stored values. Employee saves and deletes reload the list once
 * taken, while generateSalaries only hands its result to the caller and starts no load.
 */
#include "areas/finance/payroll_employees_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "areas/finance/work_types_area.h"
#include "models/readers.h"

#include <cmath>

using namespace finance;

namespace {

// A rate as a JSON number: a whole one as an integer.
Json rateJson(double rate)
{
    // 20.0 is written as 20, while 12.5 stays a double. The 1e15 bound keeps the cast well inside
    // qint64 and in the range where a double holds whole numbers exactly. NaN and the infinities
    // fail the first test, so they never reach the cast, which would be undefined for them.
    if (std::isfinite(rate) && rate == std::trunc(rate) && std::abs(rate) < 1e15)
        return Json(qint64(rate));
    return Json(rate);
}

} // namespace

// The callback ignores its number because the whole list comes in one reply. The work types area
// is a QObject child of this one, so Qt deletes it with its parent.
PayrollEmployeesArea::PayrollEmployeesArea(QObject *parent)
    : QObject(parent),
      list_(paths::employees, [this](int) { return listQuery(); }, &PayrollEmployee::fromJson),
      workTypes_(new WorkTypesArea(this))
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void PayrollEmployeesArea::start()
{
    reload();
    workTypes_->reload();
}

QString PayrollEmployeesArea::period() const { return periodOr(filterValues_.value(QStringLiteral("period"))); }

Query PayrollEmployeesArea::listQuery() const
{
    Query query{{QStringLiteral("period"), period()}};
    // Only the exact text "1" turns this on; for other values the key is left out, not sent as 0.
    if (filterValues_.value(QStringLiteral("include_inactive")) == u"1")
        query.append({QStringLiteral("include_inactive"), QStringLiteral("1")});
    api::appendTyped(query, "search", search_);
    return query;
}

PayrollStats PayrollEmployeesArea::stats() const
{
    PayrollStats stats;
    for (const PayrollEmployee &row : rows()) {
        // Inactive rows are in the list when the filter asks for them, and skipping them here
        // keeps that filter from changing the figures.
        if (!row.isActive)
            continue;
        ++stats.activeCount;
        // A monthly employee with base 1000 and period work 200 adds 1000 to monthlyTotal and 200
        // to worksTotal; one of another salary type adds only the work.
        if (row.salaryType == u"monthly")
            stats.monthlyTotal.add(row.currencyOrDefault(), row.baseSalary);
        stats.worksTotal.add(row.currencyOrDefault(), row.periodWorkTotal);
        if (row.hasPeriodSalary)
            ++stats.generatedCount;
    }
    return stats;
}

void PayrollEmployeesArea::applyFilters(const FilterValues &values)
{
    filterValues_ = values;
    reload();
}

void PayrollEmployeesArea::setSearch(const QString &text)
{
    search_ = text;
    reload();
}

void PayrollEmployeesArea::reload() { list_.start(1); }

Json PayrollEmployeesArea::employeeBody(const EmployeeInput &input)
{
    Json body = Json::object();
    body["name"] = input.name.trimmed();
    body["position"] = input.position.trimmed();
    body["salary_type"] = input.salaryType;
    body["base_salary"] = money::toJson(input.baseSalary);
    body["currency"] = input.currency;
    body["income_tax_rate"] = rateJson(input.incomeTaxRate);
    body["social_rate"] = rateJson(input.socialRate);
    body["stamp_amount"] = money::toJson(input.stampAmount);
    body["phone"] = input.phone.trimmed();
    body["email"] = input.email.trimmed();
    // An empty date is sent as null, not as an empty string.
    body["hire_date"] = input.hireDate.isEmpty() ? Json() : Json(input.hireDate);
    body["notes"] = input.notes.trimmed();
    // With isActive unset the key is absent, which is different from sending false.
    if (input.isActive)
        body["is_active"] = *input.isActive;
    return body;
}

QCoro::Task<std::optional<QString>> PayrollEmployeesArea::saveEmployee(EmployeeInput input, std::optional<qint64> id)
{
    return api::reloadWhenTaken(saveRecord(paths::employees, id, employeeBody(input)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> PayrollEmployeesArea::deleteEmployee(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::employees, id, RefusalText::server), this, [this] { reload(); });
}

QCoro::Task<Fetched<SalaryGeneration>> PayrollEmployeesArea::generateSalaries(QString period)
{
    Json body = Json::object();
    body["period"] = period.trimmed();
    Fetched<SalaryGeneration> generated;
    try {
        const Json reply = co_await ApiClient::instance().post(paths::generateSalaries, std::move(body));
        generated.value = SalaryGeneration::fromJson(models::member(reply, "data"));
    } catch (const ApiException &e) {
        // The value stays default-constructed on this path, so a caller has to look at the failure
        // before using it.
        generated.failure = finErrorMessage(e);
    }
    co_return generated;
}
