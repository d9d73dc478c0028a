#pragma once
// The AI reply rules of one mailbox: the list (the latest load wins), and the
// save and delete of a rule, each ending with the server's refusal text or
// nothing. A change the server took reloads the list.

#include "models/email.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class EmailRulesArea final : public QObject
{
    Q_OBJECT
public:
    explicit EmailRulesArea(qint64 accountId, QObject *parent = nullptr);

    qint64 accountId() const { return accountId_; }
    const QList<EmailRule> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    std::optional<QString> error() const { return list_.loader().error(); }

    void reload();
    QCoro::Task<> load();

    // POST for a new rule, PUT for a stored one.
    QCoro::Task<std::optional<QString>> saveRule(EmailRuleInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> deleteRule(qint64 id);

    Json ruleBody(const EmailRuleInput &input) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::optional<QString>> changeThenReload(QString method, QString path, std::optional<Json> body);

    qint64 accountId_;
    RowList<EmailRule> list_;
};
