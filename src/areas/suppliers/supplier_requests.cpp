/*
 * Wraps the shared ApiClient in short coroutines, one for each verb the supplier module uses, so
 * that each call passes the same closing flag and the caller gives only a path and its data. Calls
 * with no query pass an empty Query, and those with no body pass nullopt. Catalog images go
 * through the multipart wrapper, one awaited request after another.
 */
#include "areas/suppliers/supplier_requests.h"

#include "api/api_client.h"

namespace supplier_common {

QCoro::Task<Json> supGet(QString path, Query query)
{
    co_return co_await ApiClient::instance().request(QStringLiteral("GET"), std::move(path), std::move(query),
                                                     std::nullopt, true);
}

QCoro::Task<Json> supPost(QString path, Json body)
{
    const Query none;
    co_return co_await ApiClient::instance().request(QStringLiteral("POST"), std::move(path), none, std::move(body), true);
}

QCoro::Task<Json> supPut(QString path, Json body)
{
    const Query none;
    co_return co_await ApiClient::instance().request(QStringLiteral("PUT"), std::move(path), none, std::move(body), true);
}

QCoro::Task<Json> supDelete(QString path)
{
    const Query none;
    co_return co_await ApiClient::instance().request(QStringLiteral("DELETE"), std::move(path), none, std::nullopt, true);
}

QCoro::Task<Json> supPatch(QString path, Json body)
{
    co_return co_await ApiClient::instance().patch(std::move(path), std::move(body), true);
}

QCoro::Task<Json> supUpload(QString path, Query fields, QList<UploadPart> files)
{
    co_return co_await ApiClient::instance().postMultipart(std::move(path), std::move(fields), std::move(files), true);
}

// The paths come by value because the loop holds a reference into the list across each await, and
// the coroutine's own copy lives that long.
QCoro::Task<> supUploadCatalogImages(qint64 supplierId, qint64 itemId, QStringList paths)
{
    const QString target = QStringLiteral("/company/suppliers/") + QString::number(supplierId)
                           + QStringLiteral("/catalog-items/") + QString::number(itemId) + QStringLiteral("/images");
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const QList<UploadPart> files{UploadPart{QStringLiteral("images"), path, std::nullopt}};
        const Query noFields;
        // Nothing is caught here: an exception leaves the loop through this await, which is what
        // ends the run.
        co_await supUpload(target, noFields, files);
    }
}

} // namespace supplier_common
