#pragma once
// The finance landing page's data: the overview of one call (totals of the
// month, the money accounts, twelve months of income and expense, expenses by
// category, what falls due), the latest load winning; and the money accounts'
// saves and deletes. A save or delete the server took reloads the overview
// itself, also when the form that asked for it has been closed meanwhile.

#include "models/finance.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class FinanceOverviewArea final : public QObject
{
    Q_OBJECT
public:
    explicit FinanceOverviewArea(QObject *parent = nullptr);

    // The overview of the last load that worked; none before one has.
    const std::optional<FinanceOverview> &overview() const { return overview_; }
    // Counts the overviews taken in, so a view rebuilds only for new data.
    int generation() const { return generation_; }
    bool isLoading() const { return loads_.isRunning(); }
    // The text of the last failed load (kept while an earlier overview shows).
    const std::optional<QString> &error() const { return error_; }

    // Loads the overview; one asked for while one runs follows it.
    void reload();
    QCoro::Task<> load();

    // POST for a new account, PUT for a stored one: the translated refusal, or nothing.
    QCoro::Task<std::optional<QString>> saveAccount(AccountInput input, std::optional<qint64> id);
    // The server's refusal text, or nothing once deleted.
    QCoro::Task<std::optional<QString>> deleteAccount(qint64 id);

    static Json accountBody(const AccountInput &input);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    std::optional<FinanceOverview> overview_;
    std::optional<QString> error_;
    int generation_ = 0;
    utils::LatestLoad loads_;
};
