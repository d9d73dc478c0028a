/*
 * Sends e-mail requests and hands back either the reply's `data` or a failure text, so callers
 * test a value and need no catch for a refusal. send() does this for any method, get() leaves the
 * same job to api::fetched, and sendMail() goes through send() and keeps only the failure.
 */
#include "areas/email/email_requests.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"

namespace {

Json textList(const QStringList &texts)
{
    // Made an array from the start, so no texts give [] and not null.
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text);
    return list;
}

} // namespace

namespace email_requests {

QCoro::Task<Fetched<Json>> send(QString method, QString path, std::optional<Json> body)
{
    Fetched<Json> data;
    // Only an ApiException becomes a failure; other exceptions go on to the awaiting caller.
    try {
        const Query none;
        const Json reply = co_await ApiClient::instance().request(std::move(method), std::move(path), none, std::move(body));
        data.value = models::member(reply, "data");
    } catch (const ApiException &e) {
        data.failure = e.error;
    }
    co_return data;
}

QCoro::Task<Fetched<Json>> get(QString path, Query query)
{
    return api::fetched<Json>(ApiClient::instance().get(std::move(path), std::move(query)),
                              [](const Json &reply) { return models::member(reply, "data"); });
}

QCoro::Task<std::optional<QString>> sendMail(Json body)
{
    const Fetched<Json> sent = co_await send(QStringLiteral("POST"), QStringLiteral("/email/send"), std::move(body));
    co_return sent.failure;
}

Json mailBody(const EmailOutgoing &mail)
{
    Json body = Json::object();
    body["email_account_id"] = mail.accountId;
    body["to"] = textList(mail.to);
    if (!mail.cc.isEmpty())
        body["cc"] = textList(mail.cc);
    body["subject"] = mail.subject.trimmed();
    body["body_text"] = mail.bodyText;
    // Presence alone counts here: a set but empty text is still sent.
    if (mail.inReplyTo)
        body["in_reply_to"] = *mail.inReplyTo;
    if (mail.threadId)
        body["thread_id"] = *mail.threadId;
    return body;
}

} // namespace email_requests
