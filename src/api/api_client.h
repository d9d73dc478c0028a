#pragma once

#include "api/api_exception.h"
#include "api/request_types.h"
#include "utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QHttpMultiPart;
class QIODevice;
class QUrl;

// The gateway to the REST server: JSON calls in one envelope, the access token
// and its renewal, the partner id, multipart uploads and raw downloads.
class ApiClient final : public QObject
{
    Q_OBJECT
public:
    static ApiClient &instance();

    // Loads the origin, the tokens (from the credential store, unless the
    // client signed out last time) and the partner id.
    QCoro::Task<> init();
    // The server origin: KELO_API_URL when set, else the origin of the build.
    static QString detectBaseUrl();

    QString baseUrl() const { return baseUrl_; }
    void setBaseUrl(const QString &origin);
    std::optional<QString> token() const { return token_; }
    std::optional<QString> refreshToken() const { return refreshToken_; }
    std::optional<QString> partnerId() const { return partnerId_; }

    bool hasSession() const { return token_ && !token_->isEmpty(); }
    QCoro::Task<> clearSession();
    void setPartnerId(const std::optional<QString> &id);

    QCoro::Task<Json> request(QString method, QString path, Query query = {},
                              std::optional<Json> body = std::nullopt, bool apiRoot = false,
                              bool retried = false);
    QCoro::Task<Json> get(QString path, Query query = {}, bool apiRoot = false);
    QCoro::Task<Json> post(QString path, std::optional<Json> body = std::nullopt, bool apiRoot = false);
    QCoro::Task<Json> put(QString path, std::optional<Json> body = std::nullopt);
    // DELETE ("delete" is a keyword).
    QCoro::Task<Json> del(QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<Json> patch(QString path, Json body, bool apiRoot = false);

    QCoro::Task<Json> uploadFile(QString path, QString filePath, Query fields = {},
                                 QString fileField = QStringLiteral("file"), bool apiRoot = false);
    QCoro::Task<Json> uploadBytes(QString path, QByteArray bytes, QString fileName,
                                  std::optional<QString> contentType = std::nullopt, Query fields = {},
                                  QString fileField = QStringLiteral("file"), bool apiRoot = false);
    // A multipart POST of text fields then files that behaves as a JSON call:
    // the same headers, one renewal and repeat on an expired token, the same
    // envelope rule. Every file is opened first: one that cannot be read fails
    // the call before anything is sent.
    QCoro::Task<Json> postMultipart(QString path, Query fields, QList<UploadPart> files,
                                    bool apiRoot = false);
    QCoro::Task<RawDownload> getBytes(QString path, Query query = {}, KeepIn keep = KeepIn::memory);
    QCoro::Task<RawDownload> getPublicBytes(QString path, KeepIn keep = KeepIn::memory);
    QString publicUrl(const QString &path) const;

    QCoro::Task<Json> login(QString email, QString password);
    QCoro::Task<> logout();
    QCoro::Task<QString> ping();
    QCoro::Task<Json> resolveKey(QString accessKey);
    QCoro::Task<Json> partnerBranding(QString accessKey);

    // Content type by file extension, or none for an unknown one.
    static std::optional<QString> mediaTypeForPath(const QString &fileName);
    QUrl uri(QString path, const Query &query = {}, bool apiRoot = false) const;

    // Transfer time-outs: JSON calls, and uploads and downloads.
    void setTimeouts(std::chrono::milliseconds json, std::chrono::milliseconds transfer);
    // A download is held in memory up to this (the largest file a page shows
    // or saves, a long call recording or a video); past it the download fails.
    // One kept in a file holds in memory only what is not written yet.
    static constexpr qint64 kMaxDownloadBytes = qint64(256) << 20;
    void setDownloadCap(qint64 bytes);   // tests stand in a small one

    static QString tokenKey();
    static QString refreshTokenKey();
    static QString partnerIdKey();
    static QString baseUrlKey();
    // In the settings, not the credential store: whether the client left tokens
    // there. Unset (an older client's settings) reads the store.
    static QString sessionStoredKey();

private:
    ApiClient();

    struct HttpResult;
    // What a reply may hold in memory: a JSON reply, or a download.
    enum class ReplyLimit { jsonCap, downloadCap };
    QNetworkRequest jsonRequest(const QUrl &url) const;
    void addHeaders(QNetworkRequest &request, bool withContentType) const;
    // A JSON call of any verb: one renewal and repeat on an expired token.
    QCoro::Task<Json> jsonCall(QString method, QString path, Query query, std::optional<Json> body,
                               bool apiRoot, bool retried = false);
    // `sink`: where a successful reply's body goes as it arrives, instead of memory.
    QCoro::Task<HttpResult> send(QByteArray method, QNetworkRequest request,
                                 std::optional<QByteArray> body, QHttpMultiPart *multipart = nullptr,
                                 ReplyLimit limit = ReplyLimit::jsonCap, QIODevice *sink = nullptr);
    // A sent call's reply; none when its token had expired and is renewed, so
    // the call may go again once. Any other failure is thrown.
    QCoro::Task<std::optional<Json>> replyOrRenewal(HttpResult result, std::optional<QString> sentToken,
                                                    bool retried);
    QCoro::Task<Json> sendUpload(QString path, QHttpMultiPart *multipart, bool apiRoot);
    QCoro::Task<RawDownload> download(QNetworkRequest request, bool readErrorBody, KeepIn keep);
    QCoro::Task<bool> renewShared();
    QCoro::Task<bool> tryRefresh();
    QCoro::Task<> saveTokens(std::optional<QString> token, std::optional<QString> refreshToken);

    QNetworkAccessManager *nam_;
    QString baseUrl_;
    std::optional<QString> token_;
    std::optional<QString> refreshToken_;
    std::optional<QString> partnerId_;
    std::chrono::milliseconds jsonTimeout_{30000};
    std::chrono::milliseconds transferTimeout_{300000};
    qint64 downloadCap_ = kMaxDownloadBytes;
    QPointer<QObject> renewal_;
};

namespace api {

// The text of `request`'s failure (the server's "error" for a refusal), or
// none once it went through: the end of an area's change.
QCoro::Task<std::optional<QString>> refusalOf(QCoro::Task<Json> request);
// A record's save: PUT to its own path once it exists, else POST to create it.
QCoro::Task<Json> putOrPost(bool exists, QString path, std::optional<Json> body);
// A file from `path`, or the text of why it could not be had.
QCoro::Task<Fetched<RawDownload>> downloaded(QString path, Query query = {});
// Awaits `change` and hands on its refusal; once the server took it, runs
// `reload` while `owner` lives (its page may have gone meanwhile).
QCoro::Task<std::optional<QString>> reloadWhenTaken(QCoro::Task<std::optional<QString>> change, QPointer<QObject> owner,
                                                    std::function<void()> reload);

} // namespace api
