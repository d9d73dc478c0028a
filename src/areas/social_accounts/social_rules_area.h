#pragma once
// The AI reply rules of one social account: the list (one reply), the save of
// one rule and its delete, after which the list is read again.

#include "api/request_types.h"
#include "models/social_account.h"
#include "services/row_list.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// What the rule editor holds when the user saves.
struct SocialRuleInput {
    qint64 accountId = 0;
    QString name;
    QString instructions;
    bool isActive = true;
    // The description the rule has: the editor has no field for it.
    std::optional<QString> description;
};

class SocialRulesArea final : public QObject
{
    Q_OBJECT
public:
    explicit SocialRulesArea(qint64 accountId, QObject *parent = nullptr);

    const QList<SocialRule> &rules() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    std::optional<QString> error() const { return list_.loader().error(); }

    void load();
    // The refusal text, or nothing once deleted (the list is then read again).
    QCoro::Task<std::optional<QString>> remove(qint64 id);

    static Json ruleBody(const SocialRuleInput &input);
    // Creates (no id) or changes a rule: the refusal text or nothing.
    static QCoro::Task<std::optional<QString>> save(SocialRuleInput input, std::optional<qint64> id);

Q_SIGNALS:
    void changed();

private:
    RowList<SocialRule> list_;
};
