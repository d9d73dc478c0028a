#include "areas/comm_log/comm_log_area.h"

#include "api/api_client.h"
#include "models/readers.h"

namespace {

const QString kPath = QStringLiteral("/customer-interactions/communications");

// The form fields of a multipart request: the same values as text.
Query formFields(const Json &body)
{
    Query fields;
    for (const auto &[key, value] : body.items())
        fields.append({QString::fromStdString(key), models::textForm(value)});
    return fields;
}

QList<UploadPart> attachmentParts(const QStringList &paths)
{
    QList<UploadPart> parts;
    for (const QString &path : paths)
        parts.append(UploadPart{QStringLiteral("attachments"), path, QStringLiteral("application/octet-stream")});
    return parts;
}

QCoro::Task<> send(Json body, QStringList paths)
{
    if (paths.isEmpty()) {
        co_await ApiClient::instance().post(kPath, body);
        co_return;
    }
    co_await ApiClient::instance().postMultipart(kPath, formFields(body), attachmentParts(paths));
}

} // namespace

namespace comm_log {

Json body(const CommLogInput &input)
{
    const bool scheduled = input.actionType == kScheduled;
    Json body = Json::object();
    body["contact_id"] = input.contactId;
    body["action_type"] = input.actionType;
    body["channel"] = input.channel;
    body["message_title"] = input.title;
    body["message_content"] = input.content;
    // A time picked before switching to another type belongs to no other type.
    if (scheduled && input.scheduledAt)
        body["scheduled_at"] = *input.scheduledAt;
    if (scheduled) {
        body["notify_all_workers"] = input.notifyAll ? "1" : "0";
        if (!input.notifyAll && !input.notifyIds.isEmpty()) {
            Json ids = Json::array();
            for (const qint64 id : input.notifyIds)
                ids.push_back(id);
            body["notify_worker_ids"] = QString::fromUtf8(json::dump(ids));
        }
    }
    return body;
}

QCoro::Task<std::optional<QString>> save(CommLogInput input, QStringList paths)
{
    try {
        co_await send(body(input), std::move(paths));
    } catch (const std::exception &e) {
        // A file that cannot be read fails the call with its own message.
        co_return api::failureText(e);
    }
    co_return std::nullopt;
}

} // namespace comm_log
