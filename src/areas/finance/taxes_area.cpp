/*
 * Builds the tax list's query from the status and the filter values, and sums the rows that come
 * back per currency. A new status, new filters, or a save, payment or delete that went through all
 * lead to reload(), which asks for the list again; list_ reports back through its callback, which
 * becomes the changed() signal. The accounts take a separate path through accountLoads_ and
 * fetchAccounts(), so their result does not touch the tax rows.
 */
#include "areas/finance/taxes_area.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "models/readers.h"

#include <QPointer>

using namespace finance;

// An unpaid overdue row is counted in two sums. With unpaid rows of 100 and 50 in one currency,
// the 50 overdue, and a paid row of 30, pending is 150, overdue 50, paid 30 and overdueCount 1.
TaxStats TaxStats::of(const QList<TaxRecord> &rows, const QString &today)
{
    TaxStats stats;
    for (const TaxRecord &row : rows) {
        const QString currency = row.currencyOrDefault();
        if (row.isPaid()) {
            stats.paid.add(currency, row.amount);
            // Leaving here keeps a paid row out of the overdue sum and count, whatever its due
            // date.
            continue;
        }
        stats.pending.add(currency, row.amount);
        if (row.isOverdue(today)) {
            stats.overdue.add(currency, row.amount);
            ++stats.overdueCount;
        }
    }
    return stats;
}

TaxesArea::TaxesArea(QObject *parent)
    : QObject(parent), list_(paths::taxes, [this](int) { return listQuery(); }, &TaxRecord::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void TaxesArea::start()
{
    reload();
    accountLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchAccounts(std::move(ticket)); }, "tax accounts");
}

TaxStats TaxesArea::stats() const { return TaxStats::of(rows(), todayStr()); }

Query TaxesArea::listQuery() const
{
    Query query;
    if (status_)
        query.append({QStringLiteral("status"), *status_});
    for (auto it = filterValues_.cbegin(); it != filterValues_.cend(); ++it) {
        // A filter with an empty value is left out instead of being sent as an empty parameter.
        if (!it.value().isEmpty())
            query.append({it.key(), it.value()});
    }
    return query;
}

void TaxesArea::setStatus(std::optional<QString> status)
{
    status_ = std::move(status);
    reload();
}

void TaxesArea::applyFilters(const FilterValues &values)
{
    filterValues_ = values;
    reload();
}

void TaxesArea::reload() { list_.start(1); }

QCoro::Task<> TaxesArea::loadAccounts()
{
    return accountLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchAccounts(std::move(ticket)); });
}

QCoro::Task<> TaxesArea::fetchAccounts(utils::LatestLoad::Ticket ticket)
{
    // The area can be destroyed while the reply is awaited. The QPointer turns null then, so it
    // has to be taken before the wait and tested before any member is used.
    QPointer self(this);
    const std::optional<QList<MoneyAccount>> accounts = co_await fetchActive(paths::accounts, &MoneyAccount::fromJson);
    // A superseded ticket or a missing reply leaves the accounts as they were, and no signal goes
    // out.
    if (!self || !ticket.current() || !accounts)
        co_return;
    accounts_ = *accounts;
    Q_EMIT accountsChanged();
}

Json TaxesArea::taxBody(const TaxInput &input)
{
    Json body = Json::object();
    body["tax_type"] = input.taxType;
    body["period"] = input.period;
    body["amount"] = money::toJson(input.amount);
    body["currency"] = input.currency;
    // A tax without a due date sends an explicit null, not an empty string.
    body["due_date"] = input.dueDate.isEmpty() ? Json() : Json(input.dueDate);
    body["account_id"] = models::orNull(input.accountId);
    body["notes"] = input.notes.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> TaxesArea::save(TaxInput input, std::optional<qint64> id)
{
    return api::reloadWhenTaken(saveRecord(paths::taxes, id, taxBody(input)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> TaxesArea::pay(qint64 id)
{
    return api::reloadWhenTaken(postAction(paths::action(paths::taxes, id, "pay")), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> TaxesArea::remove(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::taxes, id, RefusalText::server), this, [this] { reload(); });
}

QCoro::Task<Fetched<RawDownload>> TaxesArea::exportCsv() const
{
    return finance::exportCsv(paths::taxesExport, Query(), QStringLiteral("finance-taxes"));
}
