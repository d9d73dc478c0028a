/*
 * Reads, stores, tests and deletes e-mail accounts through the server. The list lives in list_,
 * whose updates are passed on as changed(); the single-account calls are coroutines that hand back
 * a value together with an optional failure text and do not throw for a refused request
 * themselves. Only a deletion reloads the list here, so after saveAccount() the caller has to ask
 * for a reload.
 */
#include "areas/email/email_accounts_area.h"

#include "areas/email/email_requests.h"
#include "models/readers.h"
#include "utils/log_redaction.h"

#include <QPointer>

namespace {

const QString kAccounts = QStringLiteral("/email-accounts");
const QString kInbox = QStringLiteral("INBOX");

QString accountPath(qint64 id) { return kAccounts + u'/' + QString::number(id); }

// Sends a cleared optional text as null and not as an empty string.
Json textOrNull(const QString &text) { return text.isEmpty() ? Json() : Json(text); }

} // namespace

EmailAccountsArea::EmailAccountsArea(QObject *parent)
    : QObject(parent), list_(kAccounts, [](int) { return Query(); }, &EmailAccountRecord::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void EmailAccountsArea::reload() { list_.start(1); }

QCoro::Task<> EmailAccountsArea::load() { return list_.load(1); }

QCoro::Task<Fetched<EmailAccountRecord>> EmailAccountsArea::loadAccount(EmailAccountRecord row)
{
    const QString path = accountPath(row.id);
    // The result starts as the list's row, so the caller still has that data beside the failure
    // text, or when the reply is no object. The path is built before `row` is moved from.
    Fetched<EmailAccountRecord> record{std::move(row), std::nullopt};
    const Fetched<Json> data = co_await email_requests::get(path);
    record.failure = data.failure;
    if (data.ok() && data.value.is_object())
        record.value = EmailAccountRecord::fromJson(data.value);
    co_return record;
}

// Texts are trimmed, but passwords go as typed, since a space may belong to them. A blank password
// is left out of the body altogether, and a blank mailbox becomes INBOX.
Json EmailAccountsArea::accountBody(const EmailAccountInput &input)
{
    Json body = Json::object();
    body["account_label"] = input.accountLabel.trimmed();
    body["email_address"] = input.emailAddress.trimmed();
    body["from_name"] = textOrNull(input.fromName.trimmed());
    body["owner_type"] = input.ownerType;
    body["imap_host"] = input.imapHost.trimmed();
    body["imap_port"] = input.imapPort;
    body["imap_user"] = input.imapUser.trimmed();
    // Registered before the body is built, so the log redaction knows both passwords by the time a
    // request carries them.
    log_redaction::registerSecret(input.imapPassword);
    log_redaction::registerSecret(input.smtpPassword);
    if (!input.imapPassword.isEmpty())
        body["imap_password"] = input.imapPassword;
    const QString mailbox = input.imapMailbox.trimmed();
    body["imap_mailbox"] = mailbox.isEmpty() ? kInbox : mailbox;
    body["imap_secure"] = input.imapSecure;
    body["smtp_host"] = input.smtpHost.trimmed();
    body["smtp_port"] = input.smtpPort;
    body["smtp_user"] = input.smtpUser.trimmed();
    if (!input.smtpPassword.isEmpty())
        body["smtp_password"] = input.smtpPassword;
    body["smtp_secure"] = input.smtpSecure;
    body["ai_enabled"] = input.aiEnabled;
    body["ai_system_prompt"] = textOrNull(input.aiSystemPrompt.trimmed());
    body["auto_create_lead"] = input.autoCreateLead;
    body["is_active"] = input.isActive;
    return body;
}

// An id decides between changing and creating: 7 sends PUT to /email-accounts/7 and gives back 7,
// while none sends POST to /email-accounts and takes the id from the reply. The value is 0 on a
// failure or when the reply is no object.
QCoro::Task<Fetched<qint64>> EmailAccountsArea::saveAccount(EmailAccountInput input, std::optional<qint64> id)
{
    std::optional<Json> body = accountBody(input);
    const QString method = id ? QStringLiteral("PUT") : QStringLiteral("POST");
    const QString path = id ? accountPath(*id) : kAccounts;
    const Fetched<Json> data = co_await email_requests::send(method, path, std::move(body));
    Fetched<qint64> stored{0, data.failure};
    if (data.ok())
        stored.value = id ? *id : data.value.is_object() ? models::asInt(models::member(data.value, "id")) : 0;
    co_return stored;
}

QCoro::Task<Fetched<EmailConnectionTest>> EmailAccountsArea::testAccount(qint64 id)
{
    const QString path = accountPath(id) + QStringLiteral("/test");
    const Fetched<Json> data = co_await email_requests::send(QStringLiteral("POST"), path);
    Fetched<EmailConnectionTest> test{EmailConnectionTest::fromJson(data.value), data.failure};
    co_return test;
}

QCoro::Task<std::optional<QString>> EmailAccountsArea::deleteAccount(qint64 id)
{
    // The area may be gone once the reply arrives; the reload is then skipped, but the caller
    // still gets the outcome.
    QPointer self(this);
    const QString path = accountPath(id);
    const Fetched<Json> deleted = co_await email_requests::send(QStringLiteral("DELETE"), path);
    if (deleted.ok() && self)
        reload();
    co_return deleted.failure;
}
