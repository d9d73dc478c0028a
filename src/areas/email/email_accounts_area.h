#pragma once
// The company's mailboxes: the list (the latest load wins; a failure keeps the
// rows with its text), one mailbox's whole record, its save, the server's
// connection test and its delete, each ending with the server's refusal text
// or nothing. A delete reloads the list once the server took it.

#include "api/request_types.h"
#include "models/email.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class EmailAccountsArea final : public QObject
{
    Q_OBJECT
public:
    explicit EmailAccountsArea(QObject *parent = nullptr);

    const QList<EmailAccountRecord> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    std::optional<QString> error() const { return list_.loader().error(); }

    void reload();
    QCoro::Task<> load();

    // The whole record of a row; the row as it is when the reply has none.
    QCoro::Task<Fetched<EmailAccountRecord>> loadAccount(EmailAccountRecord row);
    // POST for a new mailbox, PUT for a stored one: the id it is stored under
    // (0 when a create's reply names none).
    QCoro::Task<Fetched<qint64>> saveAccount(EmailAccountInput input, std::optional<qint64> id);
    QCoro::Task<Fetched<EmailConnectionTest>> testAccount(qint64 id);
    QCoro::Task<std::optional<QString>> deleteAccount(qint64 id);

    // Texts trimmed, empty optional texts as null, an empty mailbox as "INBOX",
    // and a password only when one was typed.
    static Json accountBody(const EmailAccountInput &input);

Q_SIGNALS:
    void changed();

private:
    RowList<EmailAccountRecord> list_;
};
