#pragma once
// The company's taxes, the whole list in one reply: the status chip's
// "status" and the filter panel's values ("tax_type") as the query; the
// totals of the rows shown (pending, overdue and paid, one amount per
// currency, and the number overdue), which keep their values through a failed
// load; the active money accounts the form offers, asked for once; the saves,
// the pay action and deletes; and the CSV export of every tax. A change the
// server took reloads the list itself.

#include "api/request_types.h"
#include "models/finance.h"
#include "services/row_list.h"
#include "utils/latest_load.h"
#include "utils/money.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

// What the statistics cards show.
struct TaxStats {
    money::Sums pending;   // every tax not paid, overdue ones included
    money::Sums overdue;
    money::Sums paid;
    int overdueCount = 0;

    // Of `rows` on `today` ("YYYY-MM-DD"): a tax due that day is not overdue yet.
    static TaxStats of(const QList<TaxRecord> &rows, const QString &today);
};

class TaxesArea final : public QObject
{
    Q_OBJECT
public:
    using FilterValues = QMap<QString, QString>;

    explicit TaxesArea(QObject *parent = nullptr);

    // The first load of the list, and of the accounts.
    void start();

    const QList<TaxRecord> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const QList<MoneyAccount> &accounts() const { return accounts_; }
    const FilterValues &filterValues() const { return filterValues_; }
    const std::optional<QString> &status() const { return status_; }
    // The totals of the rows shown, on today's date.
    TaxStats stats() const;

    // The chip's status when one is chosen, then the filters with a value.
    Query listQuery() const;
    // None: every status.
    void setStatus(std::optional<QString> status);
    void applyFilters(const FilterValues &values);
    void reload();
    QCoro::Task<> loadAccounts();

    // POST for a new tax, PUT for a stored one: the translated refusal, or nothing.
    QCoro::Task<std::optional<QString>> save(TaxInput input, std::optional<qint64> id);
    // Marks the tax paid: the server's refusal text, or nothing.
    QCoro::Task<std::optional<QString>> pay(qint64 id);
    // The server's refusal text, or nothing once deleted.
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // The CSV of every tax, whatever the chip and filters; named by the server or after today.
    QCoro::Task<Fetched<RawDownload>> exportCsv() const;

    static Json taxBody(const TaxInput &input);

Q_SIGNALS:
    void changed();
    void accountsChanged();

private:
    QCoro::Task<> fetchAccounts(utils::LatestLoad::Ticket ticket);

    std::optional<QString> status_;
    FilterValues filterValues_;
    RowList<TaxRecord> list_;
    QList<MoneyAccount> accounts_;
    utils::LatestLoad accountLoads_;
};
