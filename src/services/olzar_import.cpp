/*
 * Carries a listing's pictures to our server, one at a time. transferImages drives the work:
 * downloadImage walks the addresses candidates() gives, fetchCandidate requests one of them and
 * judges the answer, and uploadImage stores the bytes. A picture that fails to download or to
 * upload comes back as none and is skipped, so the others still go through.
 */
#include "services/olzar_import.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

// The requests of the listing import: pictures from the marketplace, one
// candidate address after another, and their upload to our server.

namespace {

constexpr int kFetchTimeoutMs = 25000;
constexpr qint64 kMinImageBytes = 1024;
constexpr qint64 kMaxImageBytes = 30 * 1024 * 1024;   // no listing picture comes near it
const char kUserAgent[] = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/126.0.0.0 Safari/537.36";
const char kAccept[] = "image/avif,image/webp,image/apng,image/*,*/*;q=0.8";

// Its own manager: outside hosts get none of our headers, cookies or credentials.
QNetworkAccessManager &marketplaceNetwork()
{
    // The application owns the manager, so it goes with the application and not among the statics
    // after it. The QPointer is null from then on, and a later call makes a new manager instead of
    // using a dangling pointer.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *nam;
}

} // namespace

QCoro::Task<std::optional<std::pair<QByteArray, QString>>> OlzarImport::fetchCandidate(QString url)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("User-Agent", kUserAgent);
    request.setRawHeader("Referer", homePage().toUtf8());
    request.setRawHeader("Accept", kAccept);
    // Ends a transfer that moves no bytes for 25 s; a slow download that keeps moving is not cut.
    request.setTransferTimeout(kFetchTimeoutMs);
    QNetworkReply *sent = marketplaceNetwork().get(request);
    // An answer past 30 MiB is stopped while it comes in. The abort ends the reply with an error,
    // so the body stays empty below and the size check refuses it, even when the status is 200.
    QObject::connect(sent, &QNetworkReply::downloadProgress, sent, [sent](qint64 received, qint64) {
        if (received > kMaxImageBytes)
            sent->abort();
    });
    QPointer<QNetworkReply> reply = co_await sent;
    if (!reply)
        co_return std::nullopt;
    // Deletion waits for the event loop and nothing below suspends, so the reply can still be read
    // here.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString type = QString::fromLatin1(reply->rawHeader("content-type")).toLower();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (status != 200 || body.size() < kMinImageBytes || !type.startsWith(QLatin1String("image/")))
        co_return std::nullopt;
    if (type.contains(QLatin1String("webp"))) {
        try {
            co_return std::pair(toPng(body), QStringLiteral("png"));
        } catch (const std::exception &) {
            co_return std::nullopt;
        }
    }
    co_return std::pair(body, type.contains(QLatin1String("png")) ? QStringLiteral("png") : QStringLiteral("jpg"));
}

QCoro::Task<std::optional<std::pair<QByteArray, QString>>> OlzarImport::downloadImage(QString url)
{
    for (const QString &candidate : candidates(url)) {
        std::optional<std::pair<QByteArray, QString>> image = co_await fetchCandidate(candidate);
        if (image)
            co_return image;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> OlzarImport::uploadImage(QByteArray bytes, QString extension, int index)
{
    const QString fileName = QStringLiteral("olzar_%1_%2.%3")
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(index + 1)
                                 .arg(extension);
    // The registered type is image/jpeg, so "jpg" cannot simply follow "image/" as "png" does.
    const QString type = extension == u"jpg" ? QStringLiteral("image/jpeg") : QStringLiteral("image/") + extension;
    try {
        const Json reply = co_await ApiClient::instance().uploadBytes(QStringLiteral("/products/upload-media"), bytes,
                                                                      fileName, type, {}, QStringLiteral("files"));
        for (const Json &stored : models::optionalList(reply, "data")) {
            const QString url = models::textAt(stored, "url");
            if (!url.isEmpty())
                co_return url;
        }
    } catch (const std::exception &) {
        // A refused or odd upload leaves the picture out.
    }
    co_return std::nullopt;
}

// Both arguments are taken by value: the coroutine may go on after the caller's own objects are
// gone.
QCoro::Task<QList<Json>> OlzarImport::transferImages(OnlineListing listing, Progress progress)
{
    QList<Json> media;
    const int total = int(listing.images.size());
    for (int i = 0; i < total; ++i) {
        // Reported before the picture is tried, so failed pictures count as done too.
        if (progress)
            progress(i, total);
        const std::optional<std::pair<QByteArray, QString>> image = co_await downloadImage(listing.images.at(i));
        if (!image)
            continue;
        const std::optional<QString> url = co_await uploadImage(image->first, image->second, i);
        if (!url)
            continue;
        Json entry = Json::object();
        entry["media_type"] = "image";
        entry["media_url"] = *url;
        // This and sort_order count the pictures stored so far, not i: when the first of three
        // fails, the second becomes primary with sort_order 0 and the third gets 1.
        entry["is_primary"] = media.isEmpty();
        entry["sort_order"] = media.size();
        media.append(entry);
    }
    if (progress)
        progress(total, total);
    co_return media;
}
