#pragma once
// The company's money transactions, 25 to a page, with the income, expense
// and net of the transactions the filters select; the lookups the filters and
// the form offer (the active accounts, categories and recurring payments,
// asked for one after the other); saves and deletes; the CSV export and the
// import of a file.
//
// The filters (type, account, category, dates) reload the list from its first
// page and the totals; the search reloads only the list. Of overlapping
// loads of the list, the totals or the lookups, only the latest reply
// applies. A save, delete or import the server took reloads the list and
// the totals itself, also when the form that asked for it has gone.

#include "api/request_types.h"
#include "models/finance.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class TransactionsArea final : public QObject
{
    Q_OBJECT
public:
    // The filter panel's values by query key.
    using FilterValues = QMap<QString, QString>;
    static constexpr int kPageSize = 25;

    explicit TransactionsArea(QObject *parent = nullptr);

    // The first page, the lookups and the totals.
    void start();

    const QList<FinanceTransaction> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const QList<MoneyAccount> &accounts() const { return accounts_; }
    const QList<FinanceCategory> &categories() const { return categories_; }
    const QList<RecurringTemplate> &templates() const { return templates_; }
    const FinanceTotals &totals() const { return totals_; }
    const FilterValues &filterValues() const { return filterValues_; }
    const QString &search() const { return search_; }

    // The query of a list page: page, limit, the search when not blank, the filters.
    Query listQuery(int page) const;
    // The filters alone (what the export sends).
    Query filterQuery() const;

    // The list from its first page.
    void setSearch(const QString &text);
    // The list from its first page, and the totals.
    void applyFilters(const FilterValues &values);
    void loadPage(int page);
    void reloadList();
    void loadLookups();
    QCoro::Task<> fetchLookupsNow();
    void loadTotals();

    // POST for a new transaction, PUT for a stored one: the translated refusal, or nothing.
    QCoro::Task<std::optional<QString>> saveTransaction(TransactionInput input, std::optional<qint64> id);
    // The server's refusal text, or nothing once deleted.
    QCoro::Task<std::optional<QString>> deleteTransaction(qint64 id);
    // The CSV of the filtered transactions, named by the server or after today.
    QCoro::Task<Fetched<RawDownload>> exportCsv() const;
    // Sends the file at `path` as the part "file"; the outcome, or the translated refusal.
    QCoro::Task<Fetched<ImportResult>> importFile(QString path);

    static Json transactionBody(const TransactionInput &input);

Q_SIGNALS:
    // The list (its rows, loading, failure or pages).
    void changed();
    void lookupsChanged();
    void totalsChanged();

private:
    QCoro::Task<> fetchLookups(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchTotals(utils::LatestLoad::Ticket ticket);

    QString search_;
    FilterValues filterValues_;
    RowList<FinanceTransaction> list_;
    QList<MoneyAccount> accounts_;
    QList<FinanceCategory> categories_;
    QList<RecurringTemplate> templates_;
    FinanceTotals totals_;
    utils::LatestLoad lookups_;
    utils::LatestLoad totalsLoads_;
};
