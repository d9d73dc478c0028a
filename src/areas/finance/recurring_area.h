#pragma once
// The company's recurring payments, the whole list in one reply; the active
// money accounts and categories the form offers, asked for once, one after
// the other (a refused one leaves both lists as they were, and after refused
// accounts the categories are not asked for); the template saves, the
// post-now action and deletes. A change the server took reloads the list
// itself, also when the form that asked for it has gone.

#include "models/finance.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class RecurringArea final : public QObject
{
    Q_OBJECT
public:
    explicit RecurringArea(QObject *parent = nullptr);

    // The first load of the list, and the lookups.
    void start();

    const QList<RecurringTemplate> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const QList<MoneyAccount> &accounts() const { return accounts_; }
    const QList<FinanceCategory> &categories() const { return categories_; }

    void reload();
    QCoro::Task<> loadLookups();

    // POST for a new template, PUT for a stored one: the translated refusal, or nothing.
    QCoro::Task<std::optional<QString>> save(RecurringInput input, std::optional<qint64> id);
    // Posts the payment's transaction now: the server's refusal text, or nothing.
    QCoro::Task<std::optional<QString>> postNow(qint64 id);
    // The server's refusal text, or nothing once deleted.
    QCoro::Task<std::optional<QString>> remove(qint64 id);

    // The body of a save: its twelve keys in the server's order.
    static Json recurringBody(const RecurringInput &input);

Q_SIGNALS:
    // The list (its rows, loading or failure).
    void changed();
    void lookupsChanged();

private:
    QCoro::Task<> fetchLookups(utils::LatestLoad::Ticket ticket);

    RowList<RecurringTemplate> list_;
    QList<MoneyAccount> accounts_;
    QList<FinanceCategory> categories_;
    utils::LatestLoad lookups_;
};
