#include "areas/suppliers/supplier_area.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "areas/suppliers/supplier_requests.h"
#include "areas/suppliers/suppliers_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"

#include <QPointer>

using namespace supplier_common;
using suppliers::trimmedOrNull;
using suppliers::withError;

namespace suppliers {

Json contactBody(const ContactInput &input)
{
    Json body = Json::object();
    body["first_name"] = input.firstName.trimmed();
    body["last_name"] = trimmedOrNull(input.lastName);
    body["job_title"] = trimmedOrNull(input.role);
    body["email"] = trimmedOrNull(input.email);
    body["phone"] = trimmedOrNull(input.phone);
    body["mobile"] = trimmedOrNull(input.mobile);
    body["notes"] = trimmedOrNull(input.notes);
    body["is_primary"] = input.primary ? 1 : 0;
    body["is_active"] = input.active ? 1 : 0;
    return body;
}

Json catalogBody(const CatalogInput &input)
{
    Json body = Json::object();
    body["item_name"] = input.name.trimmed();
    body["supplier_sku"] = input.sku.trimmed();
    body["manufacturer_sku"] = trimmedOrNull(input.manufacturerSku);
    body["barcode"] = trimmedOrNull(input.barcode);
    body["brand"] = trimmedOrNull(input.brand);
    body["category"] = trimmedOrNull(input.category);
    body["description"] = trimmedOrNull(input.description);
    body["is_active"] = input.active ? 1 : 0;
    return body;
}

} // namespace suppliers

SupplierArea::SupplierArea(qint64 id, QObject *parent)
    : QObject(parent), id_(id), recordLoads_([this] { Q_EMIT changed(); }), contactLoads_([this] { Q_EMIT changed(); }),
      catalogLoads_([this] { Q_EMIT changed(); })
{
}

QString SupplierArea::path(const QString &tail) const { return suppliers::supplierPath(id_) + tail; }

void SupplierArea::reloadRecord()
{
    recordLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchRecord(std::move(ticket)); },
                       "supplier");
}

QCoro::Task<> SupplierArea::fetchRecord(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    Json data;
    std::optional<QString> failure;
    try {
        const Json reply = co_await supGet(path());
        data = supData(reply);
        if (!data.is_object())
            failure = i18n::tr("sup.load_one_failed");
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        co_return;
    }
    raw_ = data;
    record_ = suppliers::readRecord(data);
}

utils::LatestLoad &SupplierArea::loadsOf(Tab tab)
{
    return tab == Tab::contacts ? contactLoads_ : catalogLoads_;
}

void SupplierArea::ensure(Tab tab)
{
    const bool read = tab == Tab::contacts ? contacts_.has_value() : catalog_.has_value();
    if (!read && !loadsOf(tab).isRunning())
        reload(tab);
}

void SupplierArea::reload(Tab tab)
{
    loadsOf(tab).start([this, tab](utils::LatestLoad::Ticket ticket) { return fetchList(tab, std::move(ticket)); },
                       "supplier tab");
}

QCoro::Task<> SupplierArea::loadNow(Tab tab)
{
    return loadsOf(tab).run([this, tab](utils::LatestLoad::Ticket ticket) { return fetchList(tab, std::move(ticket)); });
}

QCoro::Task<> SupplierArea::fetchList(Tab tab, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QString tail = tab == Tab::contacts ? QStringLiteral("/contacts") : QStringLiteral("/catalog-items");
    QList<Json> rows;
    try {
        const Json reply = co_await supGet(path(tail));
        rows = supList(reply);
    } catch (const std::exception &) {
        // A list that cannot be read shows as empty.
    }
    if (!self || !ticket.current())
        co_return;
    if (tab == Tab::contacts) {
        QList<SupplierContact> contacts;
        for (const Json &row : rows)
            contacts.append(suppliers::readContact(row));
        contacts_ = contacts;
    } else {
        QList<CatalogItem> items;
        for (const Json &row : rows)
            items.append(suppliers::readCatalogItem(row));
        catalog_ = items;
    }
}

QCoro::Task<std::optional<QString>> SupplierArea::saveSupplier(SupplierInput input)
{
    QPointer self(this);
    const Json body = suppliers::supplierBody(input);
    try {
        co_await supPut(path(), body);
    } catch (const std::exception &e) {
        co_return withError("sup.save_failed_generic_x", api::failureText(e));
    }
    if (self)
        reloadRecord();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SupplierArea::saveContact(ContactInput input, std::optional<qint64> id)
{
    QPointer self(this);
    const Json body = suppliers::contactBody(input);
    try {
        if (id)
            co_await supPut(path(QStringLiteral("/contacts/") + QString::number(*id)), body);
        else
            co_await supPost(path(QStringLiteral("/contacts")), body);
    } catch (const std::exception &e) {
        co_return withError("sup.contact_save_failed_x", api::failureText(e));
    }
    if (self)
        reload(Tab::contacts);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SupplierArea::deleteContact(qint64 id)
{
    QPointer self(this);
    try {
        co_await supDelete(path(QStringLiteral("/contacts/") + QString::number(id)));
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    if (self)
        reload(Tab::contacts);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SupplierArea::saveCatalogItem(CatalogInput input, std::optional<qint64> id)
{
    QPointer self(this);
    const Json body = suppliers::catalogBody(input);
    qint64 itemId = id.value_or(0);
    try {
        if (id) {
            co_await supPut(path(QStringLiteral("/catalog-items/") + QString::number(*id)), body);
        } else {
            const Json reply = co_await supPost(path(QStringLiteral("/catalog-items")), body);
            const Json &data = supData(reply);
            itemId = data.is_object() ? supInt(models::member(data, "id")) : 0;
        }
    } catch (const std::exception &e) {
        co_return withError("sup.save_failed_generic_x", api::failureText(e));
    }
    if (!input.pendingImages.isEmpty()) {
        std::optional<QString> uploadFailure;
        if (itemId <= 0) {
            // The item is stored but cannot be named: the picked images are said to be lost, not dropped unseen.
            uploadFailure = i18n::tr("sup.item_id_missing");
        } else {
            try {
                co_await supUploadCatalogImages(id_, itemId, input.pendingImages);
            } catch (const std::exception &e) {
                uploadFailure = api::failureText(e);
            }
        }
        if (self && uploadFailure)
            Q_EMIT notice(withError("sup.images_upload_failed_x", *uploadFailure));
    }
    if (self)
        reload(Tab::catalog);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SupplierArea::deleteCatalogItem(qint64 id)
{
    QPointer self(this);
    try {
        co_await supDelete(path(QStringLiteral("/catalog-items/") + QString::number(id)));
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    if (self)
        reload(Tab::catalog);
    co_return std::nullopt;
}

QCoro::Task<Fetched<QList<CatalogImage>>> SupplierArea::loadImages(qint64 itemId)
{
    Fetched<QList<CatalogImage>> result;
    try {
        const Json reply = co_await supGet(path(QStringLiteral("/catalog-items/") + QString::number(itemId) + QStringLiteral("/images")));
        for (const Json &row : supList(reply))
            result.value.append(suppliers::readImage(row));
    } catch (const std::exception &e) {
        result.failure = api::failureText(e);
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> SupplierArea::uploadImages(qint64 itemId, QStringList paths)
{
    try {
        co_await supUploadCatalogImages(id_, itemId, paths);
    } catch (const std::exception &e) {
        co_return withError("sup.images_upload_failed_x2", supShareError(api::failureText(e)));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SupplierArea::deleteImage(qint64 itemId, qint64 imageId)
{
    try {
        co_await supDelete(path(QStringLiteral("/catalog-items/") + QString::number(itemId) + QStringLiteral("/images/")
                                + QString::number(imageId)));
    } catch (const std::exception &e) {
        co_return withError("sup.image_delete_failed_x", api::failureText(e));
    }
    co_return std::nullopt;
}

QString SupplierArea::imageUrl(const QString &fileUrl) { return ApiClient::instance().publicUrl(fileUrl); }
