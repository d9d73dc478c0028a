/*
 * Builds the contact requests and turns their outcomes into plain values. Bodies, paths and
 * queries come from ordinary functions that send nothing; the coroutines take those and do the
 * sending. A change answers with an optional refusal, where none means it went through, while a
 * read answers with its value or with a fallback for a failure handled here. Nothing is kept
 * between calls. The coroutines take their parameters by value, so the frame owns them for as long
 * as the request is pending.
 */
#include "areas/contacts/contact_requests.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"

namespace contact_requests {

namespace {

const QString kContacts = QStringLiteral("/contacts");

// The common ending of changeType() and bulkDelete(): the request task itself, not its result,
// goes to api::refusalOf, whose answer is passed on unchanged.
QCoro::Task<std::optional<QString>> post(QString path, std::optional<Json> body)
{
    co_return co_await api::refusalOf(ApiClient::instance().post(std::move(path), std::move(body)));
}

} // namespace

QString contactPath(qint64 id) { return kContacts + QLatin1Char('/') + QString::number(id); }

// Each key is written on every call, so a text the user has emptied goes out as an explicit null
// rather than being left out.
Json contactBody(const ContactDetailsInput &input)
{
    Json body = Json::object();
    body["contact_type"] = input.contactType;
    body["first_name"] = models::trimmedOrNull(input.firstName);
    body["last_name"] = models::trimmedOrNull(input.lastName);
    body["email"] = models::trimmedOrNull(input.email);
    body["phone"] = models::trimmedOrNull(input.phone);
    body["mobile"] = models::trimmedOrNull(input.mobile);
    body["contact_company_name"] = models::trimmedOrNull(input.company);
    body["job_title"] = models::trimmedOrNull(input.jobTitle);
    body["status_id"] = models::orNull(input.statusId);
    body["lead_source_id"] = models::orNull(input.leadSourceId);
    body["notes"] = models::trimmedOrNull(input.notes);
    body["email_consent"] = input.emailConsent;
    body["sms_consent"] = input.smsConsent;
    body["phone_consent"] = input.phoneConsent;
    body["custom_fields"] = input.customFields;
    Json ids = Json::array();
    for (const qint64 id : input.assigneeIds)
        ids.push_back(id);
    body["assigned_to_ids"] = ids;
    // Assignees 7 and 3 give the list [7, 3] and the main one 7; no assignees give [] and null.
    // The emptiness test has to come first, because first() must not be called on an empty list.
    body["assigned_to"] = input.assigneeIds.isEmpty() ? Json() : Json(input.assigneeIds.first());
    return body;
}

QCoro::Task<std::optional<QString>> save(ContactDetailsInput input, std::optional<qint64> id)
{
    Json body = contactBody(input);
    // The id decides both path and verb: 42 gives "/contacts/42" as an edit, none gives
    // "/contacts" as a new contact.
    const QString path = id ? contactPath(*id) : kContacts;
    std::optional<QString> refusal;
    try {
        co_await api::putOrPost(id.has_value(), path, std::move(body));
    } catch (const ApiException &e) {
        // The server's own text is the default, and the code below replaces it for a duplicate
        // alone. Exceptions of other types are not caught and reach the caller.
        refusal = e.error;
        if (e.code == u"duplicate_blocked")
            refusal = i18n::tr("contacts.duplicate");
    }
    co_return refusal;
}

// Trims just as duplicateQuery() does, so a field holding only blanks neither asks for the check
// nor is sent with it. Names alone do not ask for it.
bool duplicateCheckWanted(const ContactDetailsInput &input)
{
    return !input.email.trimmed().isEmpty() || !input.phone.trimmed().isEmpty() || !input.mobile.trimmed().isEmpty();
}

Query duplicateQuery(const ContactDetailsInput &input, std::optional<qint64> excludeId)
{
    Query query;
    // The pairs point at the input's strings instead of copying them, which holds because the
    // input outlives the loop. A first name " Ann " with the other fields blank and 5 excluded
    // gives first_name=Ann and exclude_id=5.
    for (const auto &[key, value] : {std::pair{"first_name", &input.firstName}, std::pair{"last_name", &input.lastName},
                                     std::pair{"email", &input.email}, std::pair{"phone", &input.phone},
                                     std::pair{"mobile", &input.mobile}}) {
        const QString text = value->trimmed();
        if (!text.isEmpty())
            query.append({QString::fromLatin1(key), text});
    }
    if (excludeId)
        query.append({QStringLiteral("exclude_id"), QString::number(*excludeId)});
    return query;
}

QCoro::Task<std::optional<QString>> changeType(qint64 id, bool toCustomer)
{
    const QString path = contactPath(id) + (toCustomer ? QStringLiteral("/convert") : QStringLiteral("/revert"));
    co_return co_await post(path, std::nullopt);
}

QCoro::Task<std::optional<QString>> remove(qint64 id, std::optional<QString> reason)
{
    std::optional<Json> body;
    // Without a reason the request has no body at all; an empty reason still counts as given and
    // is sent as "".
    if (reason) {
        Json object = Json::object();
        object["reason"] = *reason;
        body = std::move(object);
    }
    QCoro::Task<Json> request = ApiClient::instance().del(contactPath(id), std::move(body));
    co_return co_await api::refusalOf(std::move(request));
}

// The ids keep their order and any duplicates. The "reason" key is absent, not null, when there is
// none.
Json bulkDeleteBody(const QList<qint64> &ids, const std::optional<QString> &reason)
{
    Json body = Json::object();
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    body["ids"] = list;
    if (reason)
        body["reason"] = *reason;
    return body;
}

QCoro::Task<std::optional<QString>> bulkDelete(QList<qint64> ids, std::optional<QString> reason)
{
    Json body = bulkDeleteBody(ids, reason);
    co_return co_await post(kContacts + QStringLiteral("/bulk-delete"), std::move(body));
}

// Anything short of an object under "data", be it an exception of any type or another shape, ends
// at the row's raw values. The contact is held by value, so they are still there after the wait.
QCoro::Task<Json> record(Contact contact)
{
    try {
        const Json reply = co_await ApiClient::instance().get(contactPath(contact.id));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            co_return data;
    } catch (...) {
        // The summary never fails: the row's values stand in.
    }
    co_return contact.raw;
}

QCoro::Task<std::optional<QList<LeadSource>>> leadSources()
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kContacts + QStringLiteral("/lead-sources"));
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    // An empty array gives an empty list, which differs from none: the server answered and has no
    // lead sources.
    const Json &data = models::member(reply, "data");
    if (!data.is_array())
        co_return std::nullopt;
    co_return models::parseObjects(data, &LeadSource::fromJson, models::NonObjects::Skip);
}

// Only an ApiException becomes none; the reply is read outside the try block, so trouble in
// reading it is not mistaken for a check that could not be made.
QCoro::Task<std::optional<DuplicateCheck>> checkDuplicate(Query query)
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kContacts + QStringLiteral("/check-duplicate"), std::move(query));
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    co_return DuplicateCheck::fromReply(reply);
}

// Success is judged by the absence of a refusal, not by the presence of a message: a reply without
// a text message leaves both fields empty.
QCoro::Task<ImportOutcome> importRows(Json body)
{
    ImportOutcome outcome;
    try {
        const Json reply = co_await ApiClient::instance().post(kContacts + QStringLiteral("/bulk"), std::move(body));
        const Json &message = models::member(reply, "message");
        if (message.is_string())
            outcome.message = models::asString(message);
    } catch (const ApiException &e) {
        outcome.refusal = e.error;
    }
    co_return outcome;
}

QUrl publicUrl(const QString &path) { return QUrl(ApiClient::instance().publicUrl(path)); }

} // namespace contact_requests
