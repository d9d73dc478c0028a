/*
 * Lists one mailbox's rules and changes them on the server. saveRule() and deleteRule() only
 * choose method, path and body; changeThenReload() sends them and, once accepted, starts a fresh
 * load instead of editing the rows in place.
 */
#include "areas/email/email_rules_area.h"

#include "areas/email/email_requests.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kRules = QStringLiteral("/email/rules");

QString rulePath(qint64 id) { return kRules + u'/' + QString::number(id); }

} // namespace

// The query callback captures the account id by value, so each load asks for the mailbox given
// here.
EmailRulesArea::EmailRulesArea(qint64 accountId, QObject *parent)
    : QObject(parent), accountId_(accountId),
      list_(kRules, [accountId](int) { return Query{{QStringLiteral("account_id"), QString::number(accountId)}}; },
            &EmailRule::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void EmailRulesArea::reload() { list_.start(1); }

QCoro::Task<> EmailRulesArea::load() { return list_.load(1); }

Json EmailRulesArea::ruleBody(const EmailRuleInput &input) const
{
    Json body = Json::object();
    body["email_account_id"] = accountId_;
    body["description"] = models::orNull(input.description);
    body["name"] = input.name.trimmed();
    body["instructions"] = input.instructions.trimmed();
    body["is_active"] = input.isActive;
    return body;
}

QCoro::Task<std::optional<QString>> EmailRulesArea::changeThenReload(QString method, QString path, std::optional<Json> body)
{
    QPointer self(this);
    const Fetched<Json> done = co_await email_requests::send(std::move(method), std::move(path), std::move(body));
    // The reload is started but not awaited, so the caller can have its answer before the new rows
    // arrive; a refused change leaves the list alone.
    if (done.ok() && self)
        reload();
    co_return done.failure;
}

QCoro::Task<std::optional<QString>> EmailRulesArea::saveRule(EmailRuleInput input, std::optional<qint64> id)
{
    std::optional<Json> body = ruleBody(input);
    // Presence decides, not the number: id 7 gives PUT /email/rules/7, no id gives POST
    // /email/rules.
    const QString method = id ? QStringLiteral("PUT") : QStringLiteral("POST");
    const QString path = id ? rulePath(*id) : kRules;
    co_return co_await changeThenReload(method, path, std::move(body));
}

QCoro::Task<std::optional<QString>> EmailRulesArea::deleteRule(qint64 id)
{
    const QString path = rulePath(id);
    co_return co_await changeThenReload(QStringLiteral("DELETE"), path, std::nullopt);
}
