/*
 * Loads and changes the PBX accounts, their numbers and the call-AI rules over HTTP. reload and
 * load go through loads_ into fetch, which sets accounts_, rules_ and error_ together. Deleting an
 * account or a rule leads back there, while saves and number changes only return their outcome and
 * leave the lists as they are. Keys and secrets are registered for log masking in fetch,
 * loadAccount, accountBody and regenerateSecret.
 */
#include "areas/calls/pbx_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"
#include "utils/log_redaction.h"

#include <QPointer>
#include <QRandomGenerator>

namespace {

const QString kAccounts = QStringLiteral("/pbx-accounts");
const QString kRules = QStringLiteral("/pbx-accounts/rules");

QString accountPath(qint64 id) { return kAccounts + u'/' + QString::number(id); }
// Account 7 gives "/pbx-accounts/7/numbers"; a single number's id is appended to that.
QString numbersPath(qint64 accountId) { return accountPath(accountId) + QStringLiteral("/numbers"); }

// The object rows of a list reply's `data`; none when it is not a list.
} // namespace

namespace pbx {

QString webhookUrl(const QString &secret) { return ApiClient::instance().baseUrl() + QStringLiteral("/api/pbx-webhook/") + secret; }

QString newSecret()
{
    QByteArray bytes(24, '\0');
    // The bound is exclusive, so each byte takes any value from 0 to 255.
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    // toHex writes two digits even for small bytes (10 becomes "0a"), so the length does not vary.
    return QString::fromLatin1(bytes.toHex());
}

void maskSecrets(const QList<PbxAccount> &accounts)
{
    for (const PbxAccount &account : accounts) {
        log_redaction::registerSecret(account.atcAuthKey);
        log_redaction::registerSecret(account.webhookSecret);
    }
}

} // namespace pbx

PbxArea::PbxArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    // Registers fetch as the work that both reload and load run; the ticket tells a run whether it
    // is still the latest.
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "PBX accounts");
}

void PbxArea::reload() { loads_.start(); }

QCoro::Task<> PbxArea::load() { return loads_.run(); }

QCoro::Task<> PbxArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // The old error goes at once, but the old rows stay readable until this load has its result.
    error_.reset();
    Q_EMIT changed();
    // Both requests run together.
    QCoro::Task<Json> accountsReply = ApiClient::instance().get(kAccounts);
    QCoro::Task<Json> rulesReply = ApiClient::instance().get(kRules);
    std::optional<QString> failure;
    Json accounts, rules;
    try {
        accounts = co_await std::move(accountsReply);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    // The second reply is awaited even when the first request failed, and the first failure's text
    // is the one kept: if both fail, the error is that of the accounts.
    try {
        rules = co_await std::move(rulesReply);
    } catch (const ApiException &e) {
        if (!failure)
            failure = e.error;
    }
    // Checked after the last await and before any member is written: the area may be gone, or a
    // newer load may have taken over, and then this result is dropped.
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        accounts_.clear();
        rules_.clear();
    } else {
        accounts_ = models::dataRows(accounts, &PbxAccount::fromJson);
        // Comes right after parsing, before anything else can use the new rows.
        pbx::maskSecrets(accounts_);
        rules_ = models::dataRows(rules, &PbxRule::fromJson);
    }
}

QCoro::Task<Fetched<PbxAccount>> PbxArea::loadAccount(PbxAccount row)
{
    // The path is built first because the next line moves `row` away.
    const QString path = accountPath(row.id);
    // Starting from the row means that a failed request or a reply without an object still returns
    // usable data, in the first case together with the failure text.
    Fetched<PbxAccount> account{std::move(row), std::nullopt};
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        if (const Json &full = models::member(reply, "data"); full.is_object())
            account.value = PbxAccount::fromJson(full);
        pbx::maskSecrets({account.value});
    } catch (const ApiException &e) {
        account.failure = e.error;
    }
    co_return account;
}

// Shared by accounts and rules. It is no coroutine itself: it hands on the task of refusalOf, so
// path and body are moved into the call and not kept here.
QCoro::Task<std::optional<QString>> PbxArea::store(bool editing, QString path, Json body)
{
    return api::refusalOf(api::putOrPost(editing, std::move(path), std::move(body)));
}

Json PbxArea::accountBody(const PbxAccountInput &input, bool isNew)
{
    Json body = Json::object();
    body["provider"] = input.provider;
    body["account_label"] = input.accountLabel.trimmed();
    body["atc_base_url"] = input.atcBaseUrl.trimmed();
    body["atc_auth_key"] = input.atcAuthKey.trimmed();
    // The trimmed text is registered because that is the form sent; masking the untrimmed input
    // would miss it in the log.
    log_redaction::registerSecret(input.atcAuthKey.trimmed());
    body["ai_enabled"] = input.aiEnabled;
    body["ai_system_prompt"] = input.aiSystemPrompt.trimmed();
    body["transcript_language"] = input.transcriptLanguage;
    body["auto_create_lead"] = input.autoCreateLead;
    body["sync_auto_create_lead"] = input.syncAutoCreateLead;
    body["is_active"] = input.isActive;
    // A stored account's secret changes only through the server's regeneration.
    if (isNew) {
        body["webhook_secret"] = input.webhookSecret;
        log_redaction::registerSecret(input.webhookSecret);
    }
    return body;
}

QCoro::Task<std::optional<QString>> PbxArea::saveAccount(PbxAccountInput input, std::optional<qint64> id)
{
    // No id means a new account: the body then carries the webhook secret and goes to
    // "/pbx-accounts". With id 7 it goes to "/pbx-accounts/7" without the secret.
    Json body = accountBody(input, !id);
    const QString path = id ? accountPath(*id) : kAccounts;
    co_return co_await store(id.has_value(), path, std::move(body));
}

QCoro::Task<std::optional<QString>> PbxArea::deleteThenReload(QString path)
{
    // The reload hangs on the server's acceptance, so a refused delete leaves the lists untouched
    // and only returns its text.
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(path)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> PbxArea::deleteAccount(qint64 id) { return deleteThenReload(accountPath(id)); }

QCoro::Task<std::optional<QString>> PbxArea::deleteRule(qint64 id) { return deleteThenReload(kRules + u'/' + QString::number(id)); }

QCoro::Task<Fetched<QString>> PbxArea::regenerateSecret(qint64 id, QString current)
{
    const QString path = accountPath(id) + QStringLiteral("/regenerate-secret");
    Fetched<QString> secret{current, std::nullopt};
    try {
        const Json reply = co_await ApiClient::instance().post(path);
        // The secret is read from the top level of the reply, not from "data" as in loadAccount.
        secret.value = models::asString(models::member(reply, "webhook_secret"), current);
        log_redaction::registerSecret(secret.value);
    } catch (const ApiException &e) {
        secret.failure = e.error;
    }
    co_return secret;
}

QCoro::Task<Fetched<QList<PbxNumber>>> PbxArea::loadNumbers(qint64 accountId)
{
    // The numbers come out of the account's own reply; the "/numbers" path serves only changes.
    return api::fetched<QList<PbxNumber>>(ApiClient::instance().get(accountPath(accountId)), [](const Json &reply) {
        const Json &data = models::member(reply, "data");
        return data.is_object() ? PbxAccount::fromJson(data).numbers : QList<PbxNumber>();
    });
}

QCoro::Task<std::optional<QString>> PbxArea::addNumber(qint64 accountId, PbxNumberInput input)
{
    Json body = Json::object();
    body["phone_number"] = input.phoneNumber.trimmed();
    body["extension"] = input.extension.trimmed();
    body["label"] = input.label.trimmed();
    body["assigned_user_id"] = input.assignedUserId;
    const QString path = numbersPath(accountId);
    co_return co_await api::refusalOf(ApiClient::instance().post(path, std::move(body)));
}

QCoro::Task<std::optional<QString>> PbxArea::reassignNumber(qint64 accountId, qint64 numberId, std::optional<qint64> userId)
{
    const QString path = numbersPath(accountId) + u'/' + QString::number(numberId);
    Json body = Json::object();
    // The key is sent even when no user is given, so that taking a number away from its user is
    // also an explicit change.
    body["assigned_user_id"] = models::orNull(userId);
    try {
        // Path and body are passed without a move because the PUT below may need them again.
        co_await ApiClient::instance().patch(path, body);
        co_return std::nullopt;
    } catch (const ApiException &) {
        // Servers without PATCH on numbers take the same body as PUT.
    }
    // Stands after the handler because C++ allows no co_await inside a catch block. Any
    // ApiException from the PATCH leads here, and the caller then gets the outcome of the PUT.
    co_return co_await api::refusalOf(ApiClient::instance().put(path, body));
}

QCoro::Task<std::optional<QString>> PbxArea::deleteNumber(qint64 accountId, qint64 numberId)
{
    const QString path = numbersPath(accountId) + u'/' + QString::number(numberId);
    co_return co_await api::refusalOf(ApiClient::instance().del(path));
}

Json PbxArea::ruleBody(const PbxRuleInput &input)
{
    Json body = Json::object();
    body["name"] = input.name.trimmed();
    body["instructions"] = input.instructions.trimmed();
    body["pbx_account_id"] = models::orNull(input.pbxAccountId);
    body["is_active"] = input.isActive;
    // The form has no description field: an edit sends the stored one back.
    body["description"] = models::orNull(input.description);
    return body;
}

QCoro::Task<std::optional<QString>> PbxArea::saveRule(PbxRuleInput input, std::optional<qint64> id)
{
    Json body = ruleBody(input);
    // Rule 3 is stored at "/pbx-accounts/rules/3"; a new one goes to the list's own path.
    const QString path = id ? kRules + u'/' + QString::number(*id) : kRules;
    co_return co_await store(id.has_value(), path, std::move(body));
}
