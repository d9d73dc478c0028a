#pragma once
// The shared e-mail inbox: the threads of every connected mailbox (the search
// and the mailbox filter ask the server, which sends the whole list), the four
// counters, the mailboxes the filter and the senders come from, and the live
// stream "/email/stream", whose "new_message" and "email_processed" reload
// the threads and the counters once the events pause.
//
// Of overlapping loads of one kind only the newest one's reply applies, so the
// list always belongs to the search and filter of the last load asked for. A
// failed thread load keeps the threads it had; failed counters and mailboxes
// keep their values silently.

#include "models/email.h"
#include "services/live_list_timings.h"
#include "services/live_reload.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

using EmailTimings = LiveListTimings;

class EmailArea final : public QObject
{
    Q_OBJECT
public:
    explicit EmailArea(QObject *parent = nullptr, EmailTimings timings = EmailTimings());

    // The threads, the mailboxes and the counters, and the live stream.
    void start();

    const QList<EmailThread> &threads() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    std::optional<QString> error() const { return list_.loader().error(); }
    // None until the server sent counters, and when it sent none.
    const std::optional<EmailStats> &stats() const { return stats_; }
    const QList<EmailAccount> &accounts() const { return accounts_; }
    // The mailboxes that can send, in list order.
    QList<EmailAccount> senders() const;
    // The first thread of that id, while the list holds one.
    std::optional<EmailThread> thread(const QString &threadId) const;

    const QString &search() const { return search_; }
    std::optional<qint64> accountFilter() const { return accountFilter_; }
    // The trimmed search when there is one, then the mailbox.
    Query threadQuery() const;

    // The threads and the counters.
    void refreshAll();
    void loadThreads();
    void loadStats();
    void loadAccounts();
    void setSearch(const QString &text);
    // A mailbox (none: all); the counters stay.
    void setAccountFilter(std::optional<qint64> accountId);

Q_SIGNALS:
    // The threads (their rows, loading or failure).
    void changed();
    void statsChanged();
    void accountsChanged();

private:
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchAccounts(utils::LatestLoad::Ticket ticket);

    EmailTimings timings_;
    QString search_;
    std::optional<qint64> accountFilter_;
    RowList<EmailThread> list_;
    std::optional<EmailStats> stats_;
    QList<EmailAccount> accounts_;
    utils::LatestLoad statsLoads_;
    utils::LatestLoad accountLoads_;
    LiveReload live_;
};
