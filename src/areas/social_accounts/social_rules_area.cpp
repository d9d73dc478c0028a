/*
 * Reads, saves and deletes the reply rules of one account. The account id given to the constructor
 * narrows each load of the list, while save() is static and takes the account from its input. A
 * delete that worked calls load(); after a save the caller has to do so to see the change.
 */
#include "areas/social_accounts/social_rules_area.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <exception>

namespace {

const QString kRulesPath = QStringLiteral("/social-accounts/rules");

QString rulePath(qint64 id) { return kRulesPath + QLatin1Char('/') + QString::number(id); }

} // namespace

SocialRulesArea::SocialRulesArea(qint64 accountId, QObject *parent)
    : QObject(parent),
      list_(kRulesPath, [accountId](int) { return Query{{QStringLiteral("account_id"), QString::number(accountId)}}; },
            &SocialRule::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void SocialRulesArea::load() { list_.start(1); }

QCoro::Task<std::optional<QString>> SocialRulesArea::remove(qint64 id)
{
    co_return co_await api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(rulePath(id))), this, [this] { load(); });
}

Json SocialRulesArea::ruleBody(const SocialRuleInput &input)
{
    Json body = Json::object();
    body["social_account_id"] = input.accountId;
    body["name"] = input.name.trimmed();
    // The description goes back as it came, untrimmed, so that saving from the editor does not
    // lose it.
    body["description"] = models::orNull(input.description);
    body["instructions"] = input.instructions.trimmed();
    body["is_active"] = input.isActive;
    return body;
}

QCoro::Task<std::optional<QString>> SocialRulesArea::save(SocialRuleInput input, std::optional<qint64> id)
{
    return api::refusalOf(api::putOrPost(id.has_value(), id ? rulePath(*id) : kRulesPath, ruleBody(input)));
}
