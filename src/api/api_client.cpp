/*
 * Carries the client's HTTP traffic: JSON calls, multipart uploads and downloads all build a
 * request and pass through send(), which returns an HttpResult that the callers turn into a reply
 * or an ApiException. The session's tokens are shared by all calls; a JSON call or postMultipart()
 * refused for an expired token renews it through one shared gate and is repeated once. init() has
 * to run before the first call, since it sets the base address and reads the stored tokens. The
 * functions at the end wrap calls for callers that want a failure text instead of an exception.
 */
#include "api/api_client.h"

#include "api/public_url.h"
#include "api/redirect_policy.h"
#include "api/reply_envelope.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"
#include "utils/local_file.h"
#include "utils/log_redaction.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <memory>

// The threshold is warning, so the debug lines send() writes for each exchange appear only when a
// logging rule turns this category on.
Q_LOGGING_CATEGORY(lcHttp, "kelo.http", QtWarningMsg)

#ifndef KELO_API_ORIGIN
#define KELO_API_ORIGIN "https://api.kelo.example"
#endif

namespace {

const QString kCannotReach = QStringLiteral("Cannot reach server: ");
const QString kNetworkError = QStringLiteral("Network error: ");

// The shift by 20 turns bytes into whole mebibytes, rounded down: 52428800 gives 50, and a cap
// under 1048576 would read as 0.
QString tooLargeToDownload(qint64 cap)
{
    return i18n::trv(QStringLiteral("net.downloadTooLarge"), {{QStringLiteral("mb"), QString::number(cap >> 20)}});
}

// A download kept on disk goes into the cache folder: the temporary folder may
// be memory itself, and a save from the cache to the home folder is a rename.
std::shared_ptr<QTemporaryFile> spoolFile()
{
    // An empty location, or a folder that cannot be made, falls back to the temporary folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    // The file does not exist yet: open() creates it and replaces the X's with a unique ending. It
    // is removed from disk when the last holder of the pointer lets go.
    return std::make_shared<QTemporaryFile>(folder + QStringLiteral("/download-XXXXXX"));
}

QString cannotWrite(const QFile &file)
{
    return kNetworkError + QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") + file.errorString();
}

// A file to send, opened only when it is a regular file: a named pipe would
// hold the window until a writer came, a device might never end.
void openToSend(QFile &file)
{
    // Returns with the file open, or throws an ApiException naming it. A path that is not a
    // regular file gets its own wording, so the user does not look for a permission problem.
    const local_file::Refusal refused = local_file::openRegular(file);
    if (refused == local_file::Refusal::notAFile)
        throw ApiException(kNetworkError + QStringLiteral("Cannot read ") + file.fileName()
                           + QStringLiteral(": not a regular file"));
    if (refused != local_file::Refusal::none)
        throw ApiException(kNetworkError + QStringLiteral("Cannot read ") + file.fileName());
}

// One renewal of the access token that concurrent calls wait on together.
class RenewalGate final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // `failure`: why the renewal could not even be asked (empty when the server answered).
    void done(bool renewed, QString failure);
};

} // namespace

// What one HTTP exchange produced; `status` is absent when no reply came back.
struct ApiClient::HttpResult {
    // Absent and zero are different things here: callers dereference it only after
    // throwIfTransportFailure() has returned, which it does only with a status present.
    std::optional<int> status;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    std::optional<QString> contentType;
    std::optional<QString> contentDisposition;
    bool pastSizeCap = false;   // stopped once it outgrew what it may hold in memory
    bool redirectRefused = false;   // stopped at a redirect to another origin
    bool sinkFailed = false;        // the file a download streams into could not take it

    // A failure that is not a whole HTTP reply becomes the caller's ApiException;
    // a reply cut short by the network fails even when its status line had arrived.
    void throwIfTransportFailure() const
    {
        // Tested first, so the refusal's own text wins over whatever error code the stopped reply
        // carries.
        if (redirectRefused)
            throw ApiException(redirect_policy::refusalText());
        const int e = int(error);
        // Qt also reports HTTP statuses as errors, from 201 up. A 404 with its body has code 203
        // and counts as a whole reply, while a connection closed midway has code 2 and fails even
        // with status 200.
        const bool networkFailure = (e >= 1 && e < 100) || (e >= 101 && e < 200);   // socket and proxy errors
        if (status && !networkFailure)
            return;
        // A cancelled or timed-out exchange also falls in the 1 to 99 range, so it must be tested
        // before the general network branch or its clearer text would never be used.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            throw ApiException(kCannotReach + QStringLiteral("Request timed out"));
        if (networkFailure)
            throw ApiException(kCannotReach + errorString);
        throw ApiException(kNetworkError + errorString);
    }

    // The reply as a JSON object, or the failure the envelope reader names.
    Json object() const
    {
        // Passing the cap makes send() abort the reply, which leaves a cancelled error behind.
        // Tested after the transport check, it would be reported as a timeout.
        if (pastSizeCap)
            throw ApiException(reply_envelope::tooLargeError(status), status);
        throwIfTransportFailure();
        reply_envelope::ObjectOrError read = reply_envelope::readObject(body, status);
        if (!read.object)
            throw ApiException(read.error, status);
        return std::move(*read.object);
    }
};

ApiClient &ApiClient::instance()
{
    // Held by pointer and not deleted: a plain static object would be destroyed after main()
    // returns, when the application object that its network manager relies on is already gone.
    static ApiClient *client = new ApiClient;  // lives until the process ends
    return *client;
}

ApiClient::ApiClient() : nam_(new QNetworkAccessManager(this)) {}

QString ApiClient::tokenKey() { return FlavorConfig::storageKey(QStringLiteral("kelo_token")); }
QString ApiClient::refreshTokenKey() { return FlavorConfig::storageKey(QStringLiteral("kelo_refresh_token")); }
QString ApiClient::partnerIdKey() { return FlavorConfig::storageKey(QStringLiteral("kelo_partner_id")); }
QString ApiClient::baseUrlKey() { return FlavorConfig::storageKey(QStringLiteral("kelo_base_url")); }
QString ApiClient::sessionStoredKey() { return FlavorConfig::storageKey(QStringLiteral("kelo_session_stored")); }

QString ApiClient::detectBaseUrl()
{
    // The environment variable wins over the built-in origin, and one that holds only spaces
    // counts as unset.
    QString origin = qEnvironmentVariable("KELO_API_URL").trimmed();
    if (origin.isEmpty())
        origin = QStringLiteral(KELO_API_ORIGIN);
    // uri() appends "/api" to this origin, so a slash left at the end would give "//api". The loop
    // removes several in a row.
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

void ApiClient::setBaseUrl(const QString &origin) { baseUrl_ = origin; }

QCoro::Task<> ApiClient::init()
{
    auto &store = KeyValueStore::instance();
    baseUrl_ = detectBaseUrl();
    store.setString(baseUrlKey(), baseUrl_);
    partnerId_ = store.getString(partnerIdKey());

    // Cleared before the first suspension, so a call made while the credential store is still
    // answering does not go out with tokens from an earlier init().
    token_.reset();
    refreshToken_.reset();
    // Signed out when the client last ended: the login window does not wait
    // for the credential store (a D-Bus service) to say it holds nothing.
    if (store.getBool(sessionStoredKey()) == false)
        co_return;
    // Reached when the stored flag is true and also when it is absent, so a client that has never
    // written the flag still asks the credential store.
    auto &credentials = CredentialStore::instance();
    const auto token = co_await credentials.read(tokenKey());
    token_ = token.value;
    log_redaction::registerSecret(token_);
    // The flag follows only a read that succeeded. Writing false after a failed one would make the
    // next start skip the store and show a login although a token may be kept there.
    if (token.ok)
        store.setBool(sessionStoredKey(), token_.has_value());
    // Without a token there is no session to refresh.
    if (token_) {
        const auto refresh = co_await credentials.read(refreshTokenKey());
        refreshToken_ = refresh.value;
        log_redaction::registerSecret(refreshToken_);
    }
}

QCoro::Task<> ApiClient::clearSession() { co_await saveTokens(std::nullopt, std::nullopt); }

void ApiClient::setPartnerId(const std::optional<QString> &id)
{
    // An empty id is held as no id, so it is not sent as an empty header or login field.
    partnerId_ = (id && !id->isEmpty()) ? id : std::nullopt;
}

void ApiClient::setDownloadCap(qint64 bytes) { downloadCap_ = bytes; }

void ApiClient::setTimeouts(std::chrono::milliseconds json, std::chrono::milliseconds transfer)
{
    jsonTimeout_ = json;
    transferTimeout_ = transfer;
}

// Builds the address from the origin, "/api", "/v1" unless apiRoot is set, and the path with or
// without its leading slash: "orders" with q = "a b" ends in "/api/v1/orders?q=a%20b".
QUrl ApiClient::uri(QString path, const Query &query, bool apiRoot) const
{
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QUrl url(baseUrl_ + QStringLiteral("/api") + (apiRoot ? QString() : QStringLiteral("/v1")) + path);
    if (!query.isEmpty()) {
        // Everything but the unreserved characters is escaped: a space as "%20", which
        // every server reads as a space (a "+" is read as a space only by form decoders).
        QByteArrayList pairs;
        for (const auto &[key, value] : query)
            pairs.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
        // The pairs are encoded already and are joined with the only bare "&" signs in the query;
        // a value "a&b" arrives as "a%26b" and cannot split its pair. Strict mode takes the text
        // as it stands, without trying to repair it.
        url.setQuery(QString::fromLatin1(pairs.join('&')), QUrl::StrictMode);
    }
    return url;
}

void ApiClient::addHeaders(QNetworkRequest &request, bool withContentType) const
{
    // Multipart requests pass false: the network manager must write that header itself, because it
    // holds the boundary between the parts.
    if (withContentType)
        request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("X-Language", L10n::currentLang().toUtf8());
    if (token_)
        request.setRawHeader("Authorization", "Bearer " + token_->toUtf8());
    if (FlavorConfig::isPartner() && partnerId_ && !partnerId_->isEmpty())
        request.setRawHeader("X-Partner-Id", partnerId_->toUtf8());
}

QNetworkRequest ApiClient::jsonRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    addHeaders(request, true);
    // Qt counts this time from the last bytes moved, not from the start, so a slow transfer that
    // keeps moving is not cut.
    request.setTransferTimeout(int(jsonTimeout_.count()));
    return request;
}

QCoro::Task<ApiClient::HttpResult> ApiClient::send(QByteArray method, QNetworkRequest request,
                                                   std::optional<QByteArray> body,
                                                   QHttpMultiPart *multipart, ReplyLimit limit, QIODevice *sink)
{
    qCDebug(lcHttp).noquote() << method << log_redaction::maskUrl(request.url());
    redirect_policy::askBeforeRedirects(request);
    QNetworkReply *reply = nullptr;
    // A multipart body is posted whatever the method says.
    if (multipart) {
        reply = nam_->post(request, multipart);
        // The body is read while it is being sent, so it has to live as long as the reply; as its
        // child it is deleted with it, along with the files it owns.
        multipart->setParent(reply);
    } else if (method == "GET") {
        reply = nam_->get(request);
    } else if (method == "POST") {
        reply = nam_->post(request, body.value_or(QByteArray()));
    } else if (method == "PUT") {
        reply = nam_->put(request, body.value_or(QByteArray()));
    } else {
        reply = nam_->sendCustomRequest(request, method, body.value_or(QByteArray()));
    }
    redirect_policy::guard(reply);
    // A successful reply with a sink streams into it; an error page stays in memory.
    const auto intoSink = [reply, sink] {
        // Before the headers arrive the attribute is empty and reads as 0, so nothing is written
        // to the sink until the status is known to be a success.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return sink && status >= 200 && status <= 299;
    };
    // Shared, because the signal handlers keep their own copies of the lambdas while this
    // coroutine is suspended and reads the flag afterwards.
    const auto sinkFailed = std::make_shared<bool>(false);
    const auto drain = [reply, sink, sinkFailed] {
        const QByteArray chunk = reply->readAll();
        // After a failed or short write the chunks are still read but dropped, so they do not pile
        // up in memory before the abort takes effect.
        if (!*sinkFailed && sink->write(chunk) != chunk.size()) {
            *sinkFailed = true;
            // Queued, because abort() emits the reply's closing signals at once and would do so
            // inside the handler that is still running.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    };
    if (sink) {
        connect(reply, &QIODevice::readyRead, reply, [intoSink, drain] {
            if (intoSink())
                drain();
        });
    }
    // What is read into memory is stopped past its cap, not kept.
    const qint64 cap = limit == ReplyLimit::jsonCap ? reply_envelope::kMaxJsonBytes : downloadCap_;
    const auto pastCap = std::make_shared<bool>(false);
    // A body of exactly the cap passes; one byte more stops it. A success streaming into a sink is
    // exempt, since it does not stay in memory, but an error page on the same download is still
    // held to the cap.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, pastCap, cap, intoSink](qint64 received, qint64) {
        if (*pastCap || received <= cap || intoSink())
            return;
        *pastCap = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    // Resumes when the reply has finished, failed or been aborted. It is not freed until
    // deleteLater() below, so everything needed from it is copied out before that.
    co_await reply;

    HttpResult result;
    result.pastSizeCap = *pastCap;
    result.redirectRefused = redirect_policy::refused(reply);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        result.status = status.toInt();
    // Bytes that came after the last readyRead are still in the reply's buffer, and this takes
    // them.
    if (reply->isOpen() && intoSink())   // an aborted (timed-out) reply is closed
        drain();
    else if (reply->isOpen())
        result.body = reply->readAll();
    // Copied only after the last drain, which can itself fail to write.
    result.sinkFailed = *sinkFailed;
    result.error = reply->error();
    result.errorString = reply->errorString();
    if (reply->hasRawHeader("Content-Type"))
        result.contentType = QString::fromUtf8(reply->rawHeader("Content-Type"));
    if (reply->hasRawHeader("Content-Disposition"))
        result.contentDisposition = QString::fromUtf8(reply->rawHeader("Content-Disposition"));
    reply->deleteLater();
    qCDebug(lcHttp).noquote() << method << log_redaction::maskUrl(request.url()) << "->"
                              << (result.status ? QString::number(*result.status) : result.errorString);
    co_return result;
}

QCoro::Task<Json> ApiClient::request(QString method, QString path, Query query,
                                     std::optional<Json> body, bool apiRoot, bool retried)
{
    static const QStringList methods = {QStringLiteral("GET"), QStringLiteral("POST"),
                                        QStringLiteral("PUT"), QStringLiteral("DELETE")};
    // The comparison is exact, so "get" in lower case is refused too, before anything is sent.
    if (!methods.contains(method))
        throw ApiException(kNetworkError + QStringLiteral("Unsupported method ") + method);
    co_return co_await jsonCall(method, path, query, body, apiRoot, retried);
}

QCoro::Task<Json> ApiClient::jsonCall(QString method, QString path, Query query, std::optional<Json> body,
                                      bool apiRoot, bool retried)
{
    const QNetworkRequest req = jsonRequest(uri(path, query, apiRoot));
    std::optional<QByteArray> payload;
    // A body given with GET is dropped, not sent.
    if (body && method != u"GET")
        payload = json::dump(*body);
    // Kept to compare after the wait. Nothing suspends between building the headers and this line,
    // so it is the token the request really carries.
    const std::optional<QString> sentToken = token_;

    const HttpResult result = co_await send(method.toUtf8(), req, payload);
    std::optional<Json> reply = co_await replyOrRenewal(result, sentToken, retried);
    if (reply)
        co_return std::move(*reply);
    // The repeat builds its request afresh and so picks up the new token. It passes retried as
    // true, so a second 401 is thrown and the recursion ends there.
    co_return co_await jsonCall(method, path, query, body, apiRoot, true);
}

// Has three outcomes: the reply when it succeeded, no value when the caller should send again with
// a renewed token, or an ApiException with the server's text, status and code.
QCoro::Task<std::optional<Json>> ApiClient::replyOrRenewal(HttpResult result, std::optional<QString> sentToken,
                                                           bool retried)
{
    const Json reply = result.object();
    if (reply_envelope::isSuccess(reply))
        co_return reply;

    const QString error = reply_envelope::errorText(reply, QStringLiteral("Request failed"));
    // The status is present, since object() throws without one. A 401 whose text does not mention
    // "expired", such as a wrong password, is thrown as it is, because a new token would not help
    // it.
    if (*result.status == 401 && !retried && refreshToken_ && error.toLower().contains(u"expired")) {
        // Another call may have renewed the token while this one was in flight.
        bool renewed = token_ && token_ != sentToken;
        // Two calls leave with token T1 and the first renews it to T2. When the second's 401
        // arrives, the token already differs from the one it sent, so it is repeated without
        // another renewal.
        if (!renewed)
            renewed = co_await renewShared();
        if (renewed)
            co_return std::nullopt;
    }
    throw ApiException(error, result.status, reply_envelope::codeText(reply), reply);
}

QCoro::Task<Json> ApiClient::get(QString path, Query query, bool apiRoot)
{
    co_return co_await request(QStringLiteral("GET"), path, query, std::nullopt, apiRoot);
}

QCoro::Task<Json> ApiClient::post(QString path, std::optional<Json> body, bool apiRoot)
{
    co_return co_await request(QStringLiteral("POST"), path, {}, body, apiRoot);
}

QCoro::Task<Json> ApiClient::put(QString path, std::optional<Json> body)
{
    co_return co_await request(QStringLiteral("PUT"), path, {}, body);
}

QCoro::Task<Json> ApiClient::del(QString path, std::optional<Json> body)
{
    co_return co_await request(QStringLiteral("DELETE"), path, {}, body);
}

// PATCH is not offered through request(): only the verbs of its own list are.
QCoro::Task<Json> ApiClient::patch(QString path, Json body, bool apiRoot)
{
    co_return co_await jsonCall(QStringLiteral("PATCH"), path, {}, body, apiRoot);
}

// The first caller runs the renewal and later ones wait for its result, so a refresh token is not
// spent twice by calls that fail together. The waiting callers get the same answer or the same
// failure.
QCoro::Task<bool> ApiClient::renewShared()
{
    if (renewal_) {
        QPointer<QObject> gate = renewal_;
        const auto [renewed, failure] = co_await qCoro(static_cast<RenewalGate *>(gate.data()), &RenewalGate::done);
        if (!failure.isEmpty())
            throw ApiException(failure);
        co_return renewed;
    }
    // Set before the first suspension, so a call that comes in while the request is in flight
    // finds the gate.
    auto *gate = new RenewalGate(this);
    renewal_ = gate;
    bool renewed = false;
    QString failure;
    // The failure is held, not passed straight on: leaving here would skip the signal, and the
    // waiting calls would stay suspended.
    try {
        renewed = co_await tryRefresh();
    } catch (const ApiException &e) {
        failure = e.error;
    }
    // Cleared before the signal, so a caller that resumes and needs another renewal starts a new
    // one and does not wait on a gate that has already fired.
    renewal_ = nullptr;
    Q_EMIT gate->done(renewed, failure);
    // Deleted later, not at once, because the gate has only just emitted and may still be in use
    // by its receivers.
    gate->deleteLater();
    if (!failure.isEmpty())
        throw ApiException(failure);
    co_return renewed;
}

QCoro::Task<bool> ApiClient::tryRefresh()
{
    // The headers are set by hand and the request goes straight to send(): addHeaders() would
    // attach the expired token, and the JSON path would answer a 401 by asking for a renewal
    // again, from within this one.
    QNetworkRequest req(uri(QStringLiteral("/auth/refresh-token")));
    req.setRawHeader("Content-Type", "application/json");
    req.setTransferTimeout(int(jsonTimeout_.count()));
    Json body = Json::object();
    body["refreshToken"] = refreshToken_.value_or(QString());
    const HttpResult result = co_await send("POST", req, json::dump(body));
    // The server did not answer: the session stays as it is, and the call says why.
    if (result.redirectRefused)
        throw ApiException(redirect_policy::refusalText());

    const Json reply = result.status && !result.pastSizeCap
                           ? reply_envelope::readObject(result.body, result.status).object.value_or(Json())
                           : Json();
    const Json &token = models::member(reply, "token");
    if (reply_envelope::isSuccess(reply) && token.is_string()) {
        const Json &refresh = models::member(reply, "refreshToken");
        // No ?: inside the co_await: GCC 12 destroys the temporaries of its branches twice.
        std::optional<QString> newRefresh;
        if (refresh.is_string())
            newRefresh = models::asString(refresh);
        co_await saveTokens(models::asString(token), newRefresh);
        co_return true;
    }
    co_await saveTokens(std::nullopt, std::nullopt);
    co_return false;
}

QCoro::Task<> ApiClient::saveTokens(std::optional<QString> token, std::optional<QString> refreshToken)
{
    // The tokens in memory change before the first suspension, so calls started while the
    // credential store is still working already use the new session.
    token_ = token;
    refreshToken_ = refreshToken;
    log_redaction::registerSecret(token);
    log_redaction::registerSecret(refreshToken);

    // A store that cannot be reached leaves the session in memory only.
    auto &credentials = CredentialStore::instance();
    auto &store = KeyValueStore::instance();
    if (!token) {
        // Signed out, as the user asked, even where the store keeps an old token.
        store.setBool(sessionStoredKey(), false);
        co_await credentials.remove(tokenKey());
        co_await credentials.remove(refreshTokenKey());
        co_return;
    }
    const bool stored = co_await credentials.write(tokenKey(), *token);
    // When the write failed, the flag says signed out, and the next start goes to the login
    // without asking the store.
    store.setBool(sessionStoredKey(), stored);
    if (refreshToken)
        co_await credentials.write(refreshTokenKey(), *refreshToken);
}

// Goes by the text after the last dot, in any case: "Scan.PDF" is application/pdf, while
// "a.tar.gz" is looked up as "gz" and gives no value. A dot in a folder's name does no harm, as
// the rest of the path then matches no entry.
std::optional<QString> ApiClient::mediaTypeForPath(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    static const QHash<QString, QString> types = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
    };
    const auto it = types.constFind(fileName.mid(dot + 1).toLower());
    if (it == types.constEnd())
        return std::nullopt;
    return *it;
}

namespace {

// Makes one part for each pair, in order, so a repeated name is sent repeatedly. The caller owns
// the result until it is handed to send().
QHttpMultiPart *multipartWithFields(const Query &fields)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    return multipart;
}

QHttpPart filePart(const QString &field, const QString &fileName, const QString &contentType)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(field, fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return part;
}

const QString kOctetStream = QStringLiteral("application/octet-stream");

} // namespace

QCoro::Task<Json> ApiClient::uploadFile(QString path, QString filePath, Query fields, QString fileField,
                                        bool apiRoot)
{
    // Owned here at first, because opening it can throw before there is a multipart to take it
    // over.
    auto file = std::make_unique<QFile>(filePath);
    openToSend(*file);
    QHttpMultiPart *multipart = multipartWithFields(fields);
    QHttpPart part = filePart(fileField, QFileInfo(filePath).fileName(),
                              mediaTypeForPath(filePath).value_or(kOctetStream));
    part.setBodyDevice(file.get());
    // The part only points to the file and does not own it. As a child of the multipart, which
    // becomes a child of the reply, the file stays open until the exchange is over.
    file.release()->setParent(multipart);
    multipart->append(part);
    co_return co_await sendUpload(path, multipart, apiRoot);
}

QCoro::Task<Json> ApiClient::uploadBytes(QString path, QByteArray bytes, QString fileName,
                                         std::optional<QString> contentType, Query fields,
                                         QString fileField, bool apiRoot)
{
    QString type = mediaTypeForPath(fileName).value_or(kOctetStream);
    // A type given by the caller replaces the guessed one only when it has a slash, and only its
    // first two pieces are kept: "text/csv/x" becomes "text/csv", and "csv" is ignored.
    if (contentType && contentType->contains(QLatin1Char('/'))) {
        const QStringList pieces = contentType->split(QLatin1Char('/'));
        type = pieces.at(0) + QLatin1Char('/') + pieces.at(1);
    }
    QHttpMultiPart *multipart = multipartWithFields(fields);
    QHttpPart part = filePart(fileField, fileName, type);
    part.setBody(bytes);
    multipart->append(part);
    co_return co_await sendUpload(path, multipart, apiRoot);
}

namespace {

// The fields and the opened files, or a failure naming the file that cannot be read.
QHttpMultiPart *multipartWithFiles(const Query &fields, const QList<UploadPart> &files)
{
    // Held by a smart pointer until the end: when the third file cannot be opened, the exception
    // frees the multipart and the two files already open with it.
    auto multipart = std::unique_ptr<QHttpMultiPart>(multipartWithFields(fields));
    for (const UploadPart &upload : files) {
        auto *file = new QFile(upload.path, multipart.get());
        openToSend(*file);
        QHttpPart part = filePart(upload.field, QFileInfo(upload.path).fileName(),
                                  upload.contentType.value_or(
                                      ApiClient::mediaTypeForPath(upload.path).value_or(kOctetStream)));
        part.setBodyDevice(file);
        multipart->append(part);
    }
    return multipart.release();
}

} // namespace

QCoro::Task<Json> ApiClient::postMultipart(QString path, Query fields, QList<UploadPart> files, bool apiRoot)
{
    // The files are streamed, so a repeat after a renewal builds the body afresh.
    for (bool retried = false;; retried = true) {
        QHttpMultiPart *multipart = multipartWithFiles(fields, files);
        QNetworkRequest req(uri(path, {}, apiRoot));
        addHeaders(req, false);
        req.setTransferTimeout(int(transferTimeout_.count()));
        // Taken anew on each pass, so the second one is compared with the renewed token. On that
        // pass replyOrRenewal() either returns a reply or throws, which ends the loop.
        const std::optional<QString> sentToken = token_;
        const HttpResult result = co_await send("POST", req, std::nullopt, multipart);
        std::optional<Json> reply = co_await replyOrRenewal(result, sentToken, retried);
        if (reply)
            co_return std::move(*reply);
    }
}

// Takes over the multipart. Its parts are used up by one sending, so a refusal is thrown at once,
// with no renewal and repeat as in postMultipart().
QCoro::Task<Json> ApiClient::sendUpload(QString path, QHttpMultiPart *multipart, bool apiRoot)
{
    QNetworkRequest req(uri(path, {}, apiRoot));
    addHeaders(req, false);
    req.setTransferTimeout(int(transferTimeout_.count()));
    const HttpResult result = co_await send("POST", req, std::nullopt, multipart);
    const Json reply = result.object();
    if (!reply_envelope::isSuccess(reply))
        throw ApiException(reply_envelope::errorText(reply, QStringLiteral("Upload failed")), result.status, reply_envelope::codeText(reply), reply);
    co_return reply;
}

QCoro::Task<RawDownload> ApiClient::getBytes(QString path, Query query, KeepIn keep)
{
    if (token_) {
        // A token pair passed by the caller is removed first, so the address carries just one, the
        // current. When signed out, the caller's query is left as it is.
        query.erase(std::remove_if(query.begin(), query.end(),
                                   [](const auto &pair) { return pair.first == u"token"; }),
                    query.end());
        query.append({QStringLiteral("token"), *token_});
    }
    QNetworkRequest req(uri(path, query));
    addHeaders(req, true);
    co_return co_await download(req, true, keep);
}

QCoro::Task<RawDownload> ApiClient::getPublicBytes(QString path, KeepIn keep)
{
    // An absolute address is fetched as it is; our token goes only to our own server.
    const bool absolute = path.startsWith(QStringLiteral("http://")) || path.startsWith(QStringLiteral("https://"));
    if (!absolute && !path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    // A relative path is joined to the origin itself, without the "/api/v1" that uri() adds.
    const QUrl url(absolute ? path : baseUrl_ + path);
    QNetworkRequest req(url);
    if (redirect_policy::sameOrigin(url, QUrl(baseUrl_)))
        addHeaders(req, true);
    co_return co_await download(req, false, keep);
}

// Fetches into memory or, for KeepIn::file, into a spool file that the result shares.
// readErrorBody decides both whether an error page is searched for the server's text and whether
// the suggested file name is read.
QCoro::Task<RawDownload> ApiClient::download(QNetworkRequest request, bool readErrorBody, KeepIn keep)
{
    request.setTransferTimeout(int(transferTimeout_.count()));
    std::shared_ptr<QTemporaryFile> file;
    if (keep == KeepIn::file) {
        file = spoolFile();
        if (!file->open())
            throw ApiException(cannotWrite(*file));
    }
    const HttpResult result = co_await send("GET", request, std::nullopt, nullptr, ReplyLimit::downloadCap, file.get());
    if (result.pastSizeCap)
        throw ApiException(tooLargeToDownload(downloadCap_));
    // Writes are buffered, so a full disk may show only at the flush. A sink failure also aborts
    // the reply, so it is tested before the transport error that would hide it.
    if (result.sinkFailed || (file && !file->flush()))
        throw ApiException(cannotWrite(*file));
    result.throwIfTransportFailure();
    const int status = *result.status;
    if (status < 200 || status > 299) {
        QString error = QStringLiteral("Download failed (HTTP %1)").arg(status);
        if (readErrorBody) {
            const Json reply = json::parse(result.body);
            // Only a JSON object with an error in it replaces the general text; an HTML page from
            // a proxy keeps "Download failed (HTTP 502)".
            if (reply.is_object() && !models::member(reply, "error").is_null())
                error = reply_envelope::errorText(reply, error);
        }
        throw ApiException(error, status);
    }
    // With a file, the body is empty and the file stands at its end, where the last write left it.
    RawDownload out{result.body, result.contentType, std::nullopt, file};
    if (readErrorBody && result.contentDisposition) {
        // The quotes are optional and the name ends at a quote or semicolon:
        // filename="report.pdf"; size=3 gives report.pdf. The extended form, filename*=, does not
        // match.
        static const QRegularExpression filenameRe(QStringLiteral("filename=\"?([^\";]+)\"?"));
        const auto match = filenameRe.match(*result.contentDisposition);
        if (match.hasMatch())
            out.filename = match.captured(1);
    }
    co_return out;
}

QString ApiClient::publicUrl(const QString &path) const { return api::publicUrlOn(baseUrl_, path); }

QCoro::Task<Json> ApiClient::login(QString email, QString password)
{
    // Registered before the request is built, so the redaction knows the password by the time
    // anything about this call is logged.
    log_redaction::registerSecret(password);
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    if (FlavorConfig::isPartner() && partnerId_ && !partnerId_->isEmpty())
        body["partner_id"] = *partnerId_;
    const Json reply = co_await post(QStringLiteral("/auth/login"), body);
    co_await saveTokens(models::asStringOrNull(models::member(reply, "token")),
                        models::asStringOrNull(models::member(reply, "refreshToken")));
    co_return reply;
}

QCoro::Task<> ApiClient::logout()
{
    try {
        // Sent before the tokens are dropped, since the server needs the token to know which
        // session ends.
        co_await post(QStringLiteral("/auth/logout"));
    } catch (const ApiException &) {
        // Signing out never fails: the tokens go either way.
    }
    co_await saveTokens(std::nullopt, std::nullopt);
}

QCoro::Task<QString> ApiClient::ping()
{
    const Json reply = co_await get(QStringLiteral("/app/ping"));
    co_return models::asString(models::member(reply, "api_version"), QStringLiteral("?"));
}

QCoro::Task<Json> ApiClient::resolveKey(QString accessKey)
{
    log_redaction::registerSecret(accessKey);
    Json body = Json::object();
    body["access_key"] = accessKey;
    co_return co_await post(QStringLiteral("/partner/resolve-key"), body);
}

QCoro::Task<Json> ApiClient::partnerBranding(QString accessKey)
{
    log_redaction::registerSecret(accessKey);
    Json body = Json::object();
    body["access_key"] = accessKey;
    co_return co_await post(QStringLiteral("/partner/branding"), body);
}

#include "api_client.moc"

namespace api {

// Turns the exception of a failed call into its text; no value means the server accepted it. The
// reply itself is discarded.
QCoro::Task<std::optional<QString>> refusalOf(QCoro::Task<Json> request)
{
    try {
        co_await std::move(request);
    } catch (const std::exception &e) {
        co_return failureText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<Json> putOrPost(bool exists, QString path, std::optional<Json> body)
{
    if (exists)
        co_return co_await ApiClient::instance().put(std::move(path), std::move(body));
    co_return co_await ApiClient::instance().post(std::move(path), std::move(body));
}

// Exceptions end up in the failure field, so the caller tests that before using the value.
QCoro::Task<Fetched<RawDownload>> downloaded(QString path, Query query)
{
    Fetched<RawDownload> file;
    try {
        file.value = co_await ApiClient::instance().getBytes(std::move(path), std::move(query));
    } catch (const std::exception &e) {
        file.failure = failureText(e);
    }
    co_return file;
}

QCoro::Task<std::optional<QString>> reloadWhenTaken(QCoro::Task<std::optional<QString>> change, QPointer<QObject> owner,
                                                    std::function<void()> reload)
{
    const std::optional<QString> refusal = co_await change;
    // The owner may have been destroyed while the change was in flight; the guarded pointer is
    // then null, and reload, which may refer to it, is not called. The refusal is returned either
    // way.
    if (!refusal && owner)
        reload();
    co_return refusal;
}

} // namespace api
