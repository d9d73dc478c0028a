/*
 * Sends each team chat call through the shared ApiClient below one common path. A read lets an
 * ApiException pass on to whoever awaits it, while changes and uploads go through attempt(), which
 * puts the exception's text into the failure of a Fetched.
 */
#include "areas/team_chat/team_chat_requests.h"

#include "api/api_client.h"

namespace {

// Only an ApiException becomes a failure; anything else the call throws still reaches the awaiting
// caller. After a failure the value is as it was default-constructed, so look at the failure
// before using it.
QCoro::Task<Fetched<Json>> attempt(QCoro::Task<Json> call)
{
    Fetched<Json> reply;
    try {
        reply.value = co_await call;
    } catch (const ApiException &e) {
        reply.failure = e.error;
    }
    co_return reply;
}

} // namespace

namespace team_chat {

QString familyPath(const QString &path) { return QStringLiteral("/company/team-chat") + path; }

QCoro::Task<Json> get(QString path, Query query)
{
    co_return co_await ApiClient::instance().get(familyPath(path), std::move(query), true);
}

QCoro::Task<Fetched<Json>> change(QString method, QString path, std::optional<Json> body)
{
    co_return co_await attempt(ApiClient::instance().request(method, familyPath(path), {}, std::move(body), true));
}

QCoro::Task<Fetched<Json>> uploadFile(QString filePath)
{
    co_return co_await attempt(ApiClient::instance().uploadFile(familyPath(QStringLiteral("/upload")), filePath, {},
                                                                QStringLiteral("files"), true));
}

QCoro::Task<Fetched<Json>> uploadBytes(QByteArray bytes, QString fileName, QString contentType)
{
    co_return co_await attempt(ApiClient::instance().uploadBytes(familyPath(QStringLiteral("/upload")), bytes, fileName,
                                                                 contentType, {}, QStringLiteral("files"), true));
}

} // namespace team_chat
