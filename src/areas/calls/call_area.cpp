/*
 * Runs the requests for one call, all under the path built from its id. The changes differ in
 * method, path and body alone and share send(), which turns a server refusal into text and emits
 * callChanged() after a success when the action alters the call. The detail is filled by
 * loadDetail() or handed in at construction; changes do not refresh it here.
 */
#include "areas/calls/call_area.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QPointer>

CallArea::CallArea(CallItem call, QObject *parent) : QObject(parent), call_(std::move(call)) {}

// With the detail handed in, loadDetail() is not needed before detail() is read.
CallArea::CallArea(CallItem call, CallDetail detail, QObject *parent)
    : QObject(parent), call_(std::move(call)), detail_(std::move(detail))
{
}

// Call 42 gives "/calls/42"; the actions append their own part to it.
QString CallArea::callPath() const { return QStringLiteral("/calls/") + QString::number(call_.id); }

QCoro::Task<std::optional<QString>> CallArea::loadDetail()
{
    // The area may be destroyed during the request, so detail_ is written only if it still exists.
    QPointer self(this);
    const QString path = callPath();
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    if (self)
        detail_ = CallDetail::fromJson(models::member(reply, "data"));
    co_return std::nullopt;
}

QCoro::Task<Fetched<RawDownload>> CallArea::recording(bool attachment)
{
    Query query;
    // The parameter is left out for playing, so its presence is what asks for the download form.
    if (attachment)
        query.append({QStringLiteral("attachment"), QStringLiteral("1")});
    return api::downloaded(callPath() + QStringLiteral("/recording"), query);
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references to the callers' temporaries could dangle after the wait.
QCoro::Task<std::optional<QString>> CallArea::send(QString method, QString path, std::optional<Json> body, bool changes)
{
    QPointer self(this);
    const QString where = callPath() + path;
    try {
        co_await ApiClient::instance().request(method, where, {}, body);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    // Emitted before the result is returned, so listeners hear of the change before the waiting
    // caller goes on. A refusal has already left above.
    if (self && changes)
        Q_EMIT callChanged();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CallArea::saveTranscript(QString text)
{
    std::optional<Json> body = Json::object();
    (*body)["transcript_text"] = text;
    co_return co_await send(QStringLiteral("PUT"), QStringLiteral("/transcript"), std::move(body), true);
}

QCoro::Task<std::optional<QString>> CallArea::reprocess(QStringList steps)
{
    // Made an array explicitly, so no steps are sent as [] and not as null.
    Json list = Json::array();
    for (const QString &step : steps)
        list.push_back(step);
    std::optional<Json> body = Json::object();
    (*body)["steps"] = std::move(list);
    co_return co_await send(QStringLiteral("POST"), QStringLiteral("/reprocess"), std::move(body), true);
}

QCoro::Task<std::optional<QString>> CallArea::createTask(CallTaskDraft draft)
{
    std::optional<Json> body = taskBody(draft);
    // Passes false: a new task leaves the call as it was, so the log has no reason to reload.
    co_return co_await send(QStringLiteral("POST"), QStringLiteral("/create-task"), std::move(body), false);
}

QCoro::Task<std::optional<QString>> CallArea::linkContact(qint64 contactId)
{
    std::optional<Json> body = Json::object();
    (*body)["contact_id"] = contactId;
    co_return co_await send(QStringLiteral("POST"), QStringLiteral("/link-contact"), std::move(body), true);
}

QCoro::Task<std::optional<QString>> CallArea::remove()
{
    // An empty suffix and no body: the request goes to the call's own path.
    co_return co_await send(QStringLiteral("DELETE"), QString(), std::nullopt, true);
}

Json CallArea::taskBody(const CallTaskDraft &draft)
{
    Json body = Json::object();
    body["title"] = draft.title.trimmed();
    body["description"] = draft.description.trimmed();
    body["priority"] = draft.priority;
    // Without a due date the key is left out altogether. 9 March 2025 goes as "2025-03-09"; the
    // capital MM matters, as mm would mean minutes.
    if (draft.dueDate)
        body["due_date"] = draft.dueDate->toString(QStringLiteral("yyyy-MM-dd"));
    return body;
}
