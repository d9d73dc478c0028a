#include "demo_server.h"

#include "models/models.h"

#include <algorithm>

#include <QHttpServerResponder>

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

} // namespace

DemoReply DemoReply::ok(Json data)
{
    Json body = Json::object();
    body["success"] = true;
    body["data"] = std::move(data);
    return {200, body};
}

DemoReply DemoReply::okWith(Json envelope)
{
    Json body = Json::object();
    body["success"] = true;
    for (auto &[k, v] : envelope.items())
        body[k] = v;
    return {200, body};
}

DemoReply DemoReply::fail(int status, const QString &error, const QString &code)
{
    Json body = Json::object();
    body["success"] = false;
    body["error"] = error;
    if (!code.isEmpty())
        body["code"] = code;
    return {status, body};
}

QString DemoRequest::queryText(const char *key) const
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
}

bool DemoRequest::allows(const QString &permission) const
{
    return user && (user->role == u"author" || user->permissions.contains(permission));
}

DemoReply DemoReply::page(const DemoRequest &request, const QList<Json> &rows, int defaultLimit, int maxLimit)
{
    const int asked = request.queryText("limit").toInt();
    const int limit = std::clamp(asked > 0 ? asked : defaultLimit, 1, maxLimit);
    const qsizetype total = rows.size();
    const int pages = int(std::max<qsizetype>(1, (total + limit - 1) / limit));
    const int askedPage = request.queryText("page").toInt();
    const int current = std::clamp(askedPage > 0 ? askedPage : 1, 1, pages);
    Json data = Json::array();
    for (const Json &row : rows.mid(qsizetype(current - 1) * limit, limit))
        data.push_back(row);
    Json pagination = Json::object();
    pagination["page"] = current;
    pagination["limit"] = limit;
    pagination["total"] = total;
    pagination["pages"] = pages;
    Json envelope = Json::object();
    envelope["data"] = data;
    envelope["pagination"] = pagination;
    return okWith(envelope);
}

namespace {

QByteArray dispositionValue(const QByteArray &headers, const QByteArray &key)
{
    const QByteArray marker = key + "=\"";
    const qsizetype start = headers.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    return headers.mid(from, headers.indexOf('"', from) - from);
}

// A multipart/form-data body as the service reads it: its text fields as members
// and its files as "attachments" entries of name, type and size (the demo keeps no bytes).
Json multipartBody(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return nullptr;
    const QByteArray delimiter = "--" + contentType.mid(at + 9).replace('"', "");
    Json fields = Json::object();
    Json files = Json::array();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        const qsizetype headStart = pos + delimiter.size() + 2;
        const qsizetype next = body.indexOf(delimiter, headStart);
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        if (next < 0 || headEnd < 0 || headEnd > next)
            break;
        const QByteArray headers = body.mid(headStart, headEnd - headStart);
        const QByteArray content = body.mid(headEnd + 4, next - headEnd - 6); // without the closing CRLF
        const QString name = QString::fromUtf8(dispositionValue(headers, "name"));
        if (headers.contains("filename=\"")) {
            Json file = Json::object();
            file["file_name"] = QString::fromUtf8(dispositionValue(headers, "filename"));
            file["file_size"] = content.size();
            files.push_back(file);
        } else {
            fields[name.toStdString()] = QString::fromUtf8(content);
        }
        pos = next;
    }
    if (!files.empty())
        fields["attachments"] = files;
    return fields;
}

} // namespace

Json *rowById(Json &list, qint64 id)
{
    for (Json &row : list) {
        if (models::asInt(models::member(row, "id")) == id)
            return &row;
    }
    return nullptr;
}

DemoServer::DemoServer(DemoData &data) : data_(data)
{
    http_.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        const DemoReply reply = dispatch(request);
        responder.write(json::dump(reply.body), "application/json",
                        QHttpServerResponder::StatusCode(reply.status));
    });
}

void DemoServer::route(const QString &method, const QString &pathPattern, Handler handler, bool isPublic,
                       bool apiRoot)
{
    const QString prefix = apiRoot ? QStringLiteral("/api") : QStringLiteral("/api/v1");
    routes_.append({method, QRegularExpression(QRegularExpression::anchoredPattern(prefix + pathPattern)),
                    std::move(handler), isPublic});
}

quint16 DemoServer::listen(quint16 port) { return http_.listen(QHostAddress::LocalHost, port); }

DemoReply DemoServer::dispatch(const QHttpServerRequest &request)
{
    DemoRequest req;
    req.method = methodName(request.method());
    req.path = request.url().path();
    req.query = request.query();
    const QByteArray contentType = request.value("Content-Type");
    req.body = contentType.startsWith("multipart/form-data") ? multipartBody(contentType, request.body())
                                                             : json::parse(request.body());
    if (req.body.is_discarded())
        req.body = nullptr;
    const QByteArray auth = request.value("Authorization");
    if (auth.startsWith("Bearer "))
        req.token = QString::fromUtf8(auth.mid(7));
    if (req.token.isEmpty())
        req.token = req.query.queryItemValue(QStringLiteral("token"));

    for (const Route &r : routes_) {
        if (r.method != req.method)
            continue;
        req.match = r.pattern.match(req.path);
        if (!req.match.hasMatch())
            continue;
        req.user = data_.userForToken(req.token);
        if (!r.isPublic && !req.user)
            return DemoReply::fail(401, QStringLiteral("Unauthorized"));
        return r.handler(req);
    }
    return DemoReply::fail(404, QStringLiteral("Not found: ") + req.method + u' ' + req.path);
}
