/*
 * Loads the salaries, the money accounts and the employees through three separate loaders, so a
 * slow or refused one does not hold back the others. The setters store the search or filters and
 * then reload, an order that matters because listQuery() reads the stored values. Statistics are
 * worked out afresh from the current rows at each stats() call. Saves, payments and deletes reload
 * the list once the server took them, but not the two lookups.
 */
#include "areas/finance/salaries_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "models/readers.h"

#include <QPointer>

using namespace finance;

SalaryStats SalaryStats::of(const QList<SalaryRecord> &rows)
{
    SalaryStats stats;
    for (const SalaryRecord &row : rows) {
        const QString currency = row.currencyOrDefault();
        const SalaryFigures &f = row.figures;
        // Gross 1000 with bonus 100, income tax 150, social 50, stamp 5 and other deductions 10
        // adds 1100 to gross and 215 to deductions. The net below is the row's own netAmount, not
        // the difference of these two.
        stats.gross.add(currency, money::add(f.grossAmount, f.bonus));
        stats.deductions.add(currency,
                             money::add(money::add(f.incomeTaxAmount, f.socialAmount), money::add(f.stampAmount, f.otherDeductions)));
        stats.net.add(currency, f.netAmount);
        // A pending row counts in both net and pendingNet, so pendingNet is a part of net and must
        // not be added to it.
        if (row.isPending())
            stats.pendingNet.add(currency, f.netAmount);
    }
    return stats;
}

SalariesArea::SalariesArea(QObject *parent)
    : QObject(parent), list_(paths::salaries, [this](int) { return listQuery(); }, &SalaryRecord::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void SalariesArea::start()
{
    reload();
    // Accounts and employees each have their own LatestLoad, so asking again for one does not make
    // the other's ticket out of date. Both report through lookupsChanged(), which therefore can
    // come once for each.
    accountLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchAccounts(std::move(ticket)); }, "salary accounts");
    employeeLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchEmployees(std::move(ticket)); }, "salary employees");
}

Query SalariesArea::filterQuery() const
{
    Query query;
    // QMap iterates in key order, so the query order does not depend on the order in which filters
    // were set. A value of " 5 " goes out as "5", and one of blanks only is dropped.
    for (auto it = filterValues_.cbegin(); it != filterValues_.cend(); ++it) {
        const QString value = it.value().trimmed();
        if (!value.isEmpty())
            query.append({it.key(), value});
    }
    return query;
}

Query SalariesArea::listQuery() const
{
    Query query;
    api::appendTyped(query, "search", search_);
    query.append(filterQuery());
    return query;
}

void SalariesArea::setSearch(const QString &text)
{
    search_ = text;
    reload();
}

void SalariesArea::applyFilters(const FilterValues &values)
{
    filterValues_ = values;
    reload();
}

void SalariesArea::reload() { list_.start(1); }

QCoro::Task<> SalariesArea::loadAccounts()
{
    return accountLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchAccounts(std::move(ticket)); });
}

QCoro::Task<> SalariesArea::loadEmployees()
{
    return employeeLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchEmployees(std::move(ticket)); });
}

QCoro::Task<> SalariesArea::fetchAccounts(utils::LatestLoad::Ticket ticket)
{
    // The area may be gone when the reply arrives; QPointer makes that visible, and it has to be
    // tested before any member is touched.
    QPointer self(this);
    const std::optional<QList<MoneyAccount>> accounts = co_await fetchActive(paths::accounts, &MoneyAccount::fromJson);
    // A refused or overtaken load stops here without a signal, and the accounts of an earlier load
    // stay on offer.
    if (!self || !ticket.current() || !accounts)
        co_return;
    accounts_ = *accounts;
    Q_EMIT lookupsChanged();
}

QCoro::Task<> SalariesArea::fetchEmployees(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // Every active employee, whatever the period.
    const std::optional<QList<PayrollEmployee>> employees = co_await fetchActive(paths::employees, &PayrollEmployee::fromJson);
    // The same three tests in the same order: the area still exists, the load is still the latest,
    // and the server did not refuse.
    if (!self || !ticket.current() || !employees)
        co_return;
    employees_ = *employees;
    Q_EMIT lookupsChanged();
}

Json SalariesArea::salaryBody(const SalaryInput &input)
{
    Json body = Json::object();
    // The id goes out as null when no employee is set, with the key kept; the name below is sent
    // in either case.
    body["employee_id"] = models::orNull(input.employeeId);
    body["employee_name"] = input.employeeName.trimmed();
    body["position"] = input.position.trimmed();
    body["period"] = input.period.trimmed();
    body["gross_amount"] = money::toJson(input.grossAmount);
    body["bonus"] = money::toJson(input.bonus);
    body["income_tax_rate"] = exactRateJson(input.incomeTaxRate);
    body["social_rate"] = exactRateJson(input.socialRate);
    body["stamp_amount"] = money::toJson(input.stampAmount);
    body["other_deductions"] = money::toJson(input.otherDeductions);
    body["currency"] = input.currency;
    body["account_id"] = models::orNull(input.accountId);
    // No pay date is sent as null, not as an empty string.
    body["pay_date"] = input.payDate.isEmpty() ? Json() : Json(input.payDate);
    body["notes"] = input.notes.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> SalariesArea::save(SalaryInput input, std::optional<qint64> id)
{
    return api::reloadWhenTaken(saveRecord(paths::salaries, id, salaryBody(input)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> SalariesArea::pay(qint64 id)
{
    // For id 7 this posts an empty object to "/finance/salaries/7/pay"; the new status arrives
    // with the reload, as no row is changed here.
    return api::reloadWhenTaken(postAction(paths::action(paths::salaries, id, "pay")), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> SalariesArea::remove(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::salaries, id, RefusalText::server), this, [this] { reload(); });
}

QCoro::Task<Fetched<RawDownload>> SalariesArea::exportCsv() const
{
    // The filters are read at the moment of the call, so changing them later does not affect an
    // export already under way.
    return finance::exportCsv(paths::salariesExport, filterQuery(), QStringLiteral("finance-salaries"));
}

// Being static, it uses no state of the area, so it needs no check after the wait that the area
// still exists.
QCoro::Task<std::optional<qint64>> SalariesArea::unsettledWork(qint64 employeeId, QString period)
{
    const Query query{{QStringLiteral("period"), period.trimmed()}};
    const QString path = paths::employeeReport(employeeId);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path, query);
    } catch (const ApiException &) {
        // A refusal gives nullopt and not 0, so the caller can tell it from a month with nothing
        // unsettled.
        co_return std::nullopt;
    }
    co_return EmployeeReport::fromJson(models::member(reply, "data")).unsettledTotal;
}
