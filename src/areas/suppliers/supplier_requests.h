#pragma once
// The requests of the supplier module. Every one goes to the API's root (the
// origin + "/api" + path, without "/v1"), renews an expired token once, and
// hands back the whole reply envelope; failures reach the caller as they are.

#include "api/request_types.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace supplier_common {

QCoro::Task<Json> supGet(QString path, Query query = {});
QCoro::Task<Json> supPost(QString path, Json body);
QCoro::Task<Json> supPut(QString path, Json body);
QCoro::Task<Json> supDelete(QString path);
QCoro::Task<Json> supPatch(QString path, Json body);
// A multipart POST: the text fields in the order given, then the files.
QCoro::Task<Json> supUpload(QString path, Query fields, QList<UploadPart> files);

// Sends a catalog item's picked images one request each, in the order picked,
// each in the part "images"; an empty path is passed over. The first failed
// upload ends it: those before it stand, those after it are not sent.
QCoro::Task<> supUploadCatalogImages(qint64 supplierId, qint64 itemId, QStringList paths);

} // namespace supplier_common
