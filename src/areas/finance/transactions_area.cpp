/*
 * Runs three separate loads: the paged list, the totals and the lookups. The list and the totals
 * both build on filterQuery(), so whatever changes the filters or the stored transactions has to
 * reload both. The totals come from the same path as the list, through a request of their own. The
 * coroutines for totals and lookups check after each successful wait that the area still exists
 * and that their ticket is current, and only then write to members and emit their signal.
 */
#include "areas/finance/transactions_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QPointer>

using namespace finance;

TransactionsArea::TransactionsArea(QObject *parent)
    : QObject(parent),
      list_(paths::transactions, [this](int page) { return listQuery(page); }, &FinanceTransaction::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void TransactionsArea::start()
{
    reloadList();
    loadLookups();
    loadTotals();
}

// Every entry goes in as it stands, in key order, empty values included; a filter that should not
// apply has to be absent from the map.
Query TransactionsArea::filterQuery() const
{
    Query query;
    for (auto it = filterValues_.cbegin(); it != filterValues_.cend(); ++it)
        query.append({it.key(), it.value()});
    return query;
}

Query TransactionsArea::listQuery(int page) const
{
    // Page 2 with the search "rent" and the filter type=expense gives page=2, limit=25,
    // search=rent, type=expense.
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
    api::appendTyped(query, "search", search_);
    query.append(filterQuery());
    return query;
}

void TransactionsArea::setSearch(const QString &text)
{
    // The totals need no reload here, because fetchTotals() builds its query from filterQuery(),
    // which leaves the search text out.
    search_ = text;
    reloadList();
}

void TransactionsArea::applyFilters(const FilterValues &values)
{
    filterValues_ = values;
    reloadList();
    loadTotals();
}

void TransactionsArea::loadPage(int page) { list_.start(page); }

void TransactionsArea::reloadList() { list_.start(1); }

void TransactionsArea::loadLookups()
{
    lookups_.start([this](utils::LatestLoad::Ticket ticket) { return fetchLookups(std::move(ticket)); }, "finance lookups");
}

QCoro::Task<> TransactionsArea::fetchLookupsNow()
{
    return lookups_.run([this](utils::LatestLoad::Ticket ticket) { return fetchLookups(std::move(ticket)); });
}

QCoro::Task<> TransactionsArea::fetchLookups(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // The replies wait in locals until all three are in, so the lists change together: if the
    // third request fails, the first two replies are dropped as well.
    Json accounts, categories, recurring;
    try {
        // One after the other, as the server expects them.
        accounts = co_await ApiClient::instance().get(paths::accounts);
        // Checking between the requests spares the remaining ones once the area is gone or a newer
        // load has started.
        if (!self || !ticket.current())
            co_return;
        categories = co_await ApiClient::instance().get(paths::categories);
        if (!self || !ticket.current())
            co_return;
        recurring = co_await ApiClient::instance().get(paths::recurring);
    } catch (const ApiException &) {
        co_return;   // the lists stay as they were
    }
    // This covers the wait for the third reply, which has no check inside the try block.
    if (!self || !ticket.current())
        co_return;
    accounts_ = activeRows(accounts, &MoneyAccount::fromJson);
    categories_ = activeRows(categories, &FinanceCategory::fromJson);
    templates_ = activeRows(recurring, &RecurringTemplate::fromJson);
    Q_EMIT lookupsChanged();
}

void TransactionsArea::loadTotals()
{
    totalsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchTotals(std::move(ticket)); }, "finance totals");
}

QCoro::Task<> TransactionsArea::fetchTotals(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Query query = filterQuery();
    // Only the "totals" member of the reply is read, so the page is kept to a single row, whatever
    // page the list is showing.
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    query.append({QStringLiteral("limit"), QStringLiteral("1")});
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(paths::transactions, query);
    } catch (const ApiException &) {
        co_return;   // the totals keep their values
    }
    if (!self || !ticket.current())
        co_return;
    totals_ = FinanceTotals::fromJson(models::member(reply, "totals"));
    Q_EMIT totalsChanged();
}

Json TransactionsArea::transactionBody(const TransactionInput &input)
{
    // The type decides which fields count. If the input still holds a transfer account from an
    // earlier choice but its type is now an expense, transfer_account_id goes out as null; a
    // transfer drops the category and the counterparty in the same way.
    const bool transfer = input.type == u"transfer";
    Json body = Json::object();
    body["type"] = input.type;
    body["amount"] = money::toJson(input.amount);
    body["currency"] = input.currency;
    body["transaction_date"] = input.transactionDate;
    body["account_id"] = models::orNull(input.accountId);
    body["transfer_account_id"] = transfer ? models::orNull(input.transferAccountId) : Json();
    body["category_id"] = transfer ? Json() : models::orNull(input.categoryId);
    // A transfer sends an empty text here, whereas the unused ids are sent as null.
    body["counterparty"] = transfer ? QString() : input.counterparty.trimmed();
    body["description"] = input.description.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> TransactionsArea::saveTransaction(TransactionInput input, std::optional<qint64> id)
{
    // Both loads are needed, since a saved transaction can change the rows as well as the sums.
    return api::reloadWhenTaken(saveRecord(paths::transactions, id, transactionBody(input)), this, [this] {
        reloadList();
        loadTotals();
    });
}

QCoro::Task<std::optional<QString>> TransactionsArea::deleteTransaction(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::transactions, id, RefusalText::server), this, [this] {
        reloadList();
        loadTotals();
    });
}

QCoro::Task<Fetched<RawDownload>> TransactionsArea::exportCsv() const
{
    return finance::exportCsv(paths::transactionsExport, filterQuery(), QStringLiteral("finance-transactions"));
}

QCoro::Task<Fetched<ImportResult>> TransactionsArea::importFile(QString path)
{
    QPointer self(this);
    const QList<UploadPart> files{UploadPart{QStringLiteral("file"), path, std::nullopt}};
    const Query fields;
    Fetched<ImportResult> result;
    try {
        const Json reply = co_await ApiClient::instance().postMultipart(paths::transactionsImport, fields, files);
        result.value = ImportResult::fromJson(models::member(reply, "data"));
    } catch (const ApiException &e) {
        // A refused import returns here, before the reloads, so the list and the totals are not
        // asked for again.
        result.failure = finErrorMessage(e);
        co_return result;
    }
    // Only the reloads need the area. The result lives in the coroutine itself, so the caller gets
    // it even when the area was destroyed during the upload.
    if (self) {
        reloadList();
        loadTotals();
    }
    co_return result;
}
