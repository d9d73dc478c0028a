/*
 * Holds the state of one supplier's page and sends its changes to the server. The record and the
 * four tab lists each have their own load; a list is asked for by ensure() when its tab is first
 * needed, and fetchList() turns the reply into typed rows. Simple saves and deletes go through
 * change(), which reloads the tab after a success, and changeShare() adds a busy mark for the link
 * around it. Methods that return an optional text give nothing on success and the text to show on
 * failure. Since the area can be destroyed during a request, a QPointer is tested before a reload
 * or signal that follows one.
 */
#include "areas/suppliers/supplier_area.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/fetched.h"
#include "areas/suppliers/supplier_requests.h"
#include "areas/suppliers/suppliers_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"
#include "state/app_state.h"

#include <QPointer>

using namespace supplier_common;
using suppliers::trimmedOrNull;
using suppliers::withError;

namespace suppliers {

// The first name goes out as trimmed text even when blank, while the other text fields become
// null. The two flags are sent as the numbers 1 and 0, not as JSON booleans.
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

// Name and supplier SKU stay text when blank, the remaining text fields turn to null.
// pendingImages is not part of the body: saveCatalogItem() uploads those in requests of their own.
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

Json priceListBody(const PriceListInput &input)
{
    Json body = Json::object();
    body["name"] = input.name.trimmed();
    body["currency"] = input.currency;
    body["notes"] = trimmedOrNull(input.notes);
    // Unlike contacts and catalog items, a price list carries its state as a word, not as
    // is_active 1 or 0.
    body["status"] = input.active ? "active" : "inactive";
    return body;
}

Json shareBody(const ShareInput &input)
{
    Json body = Json::object();
    bool number = false;
    // The flag decides, not the value, because a failed conversion also yields 0. " 42 " is sent
    // as the number 42; a blank or "abc" is sent as null.
    const qint64 listId = input.priceListId.trimmed().toLongLong(&number);
    body["price_list_id"] = number ? Json(listId) : Json();
    body["expires_at"] = trimmedOrNull(input.expiresAt);
    // The form the supplier opens speaks the company's language, not the one of this screen.
    body["language"] = "hy";
    // These four go out as the input holds them, without the 1 or 0 mapping of the other bodies.
    body["allow_add"] = input.allowAdd;
    body["allow_edit"] = input.allowEdit;
    body["allow_delete"] = input.allowDelete;
    body["allow_import"] = input.allowImport;
    return body;
}

// An existing list is addressed by its own id directly under the root, with no supplier in the
// path. Only reading the lists and creating one go through the supplier's path.
QString priceListPath(qint64 priceListId) { return kRoot + QStringLiteral("/price-lists/") + QString::number(priceListId); }

} // namespace suppliers

// Each load has its own object, so starting one tab's load does not make the ticket of another tab
// or of the record stale. All of them report through the same changed() signal.
SupplierArea::SupplierArea(qint64 id, QObject *parent)
    : QObject(parent), id_(id), recordLoads_([this] { Q_EMIT changed(); }), contactLoads_([this] { Q_EMIT changed(); }),
      catalogLoads_([this] { Q_EMIT changed(); }), priceListLoads_([this] { Q_EMIT changed(); }),
      shareLoads_([this] { Q_EMIT changed(); })
{
}

QString SupplierArea::path(const QString &tail) const { return suppliers::supplierPath(id_) + tail; }

void SupplierArea::reloadRecord()
{
    recordLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchRecord(std::move(ticket)); },
                       "supplier");
}

// Clears the old error before asking but keeps the old record, which stays in place when the new
// read fails; error_ then holds the reason beside it.
QCoro::Task<> SupplierArea::fetchRecord(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    Json data;
    std::optional<QString> failure;
    try {
        const Json reply = co_await supGet(path());
        // Copied out of the reply, because the reply ends with the try block and the data is read
        // after it.
        data = supData(reply);
        // A reply that arrives without an object is treated as a failed load, so readRecord() is
        // not given something else.
        if (!data.is_object())
            failure = i18n::tr("sup.load_one_failed");
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    // Tested before the failure is looked at, so an outdated request can neither replace the
    // record nor show its error.
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        co_return;
    }
    // The JSON and the record read from it are set together and so describe the same reply.
    raw_ = data;
    record_ = suppliers::readRecord(data);
}

// Shares leave the switch and are answered by the last return. A new Tab value without a case
// would therefore silently use the shares load; isRead() is built the same way, so extend both
// together with fetchList().
utils::LatestLoad &SupplierArea::loadsOf(Tab tab)
{
    switch (tab) {
    case Tab::contacts: return contactLoads_;
    case Tab::catalog: return catalogLoads_;
    case Tab::priceLists: return priceListLoads_;
    case Tab::shares: break;
    }
    return shareLoads_;
}

// Read means that a list was stored, even an empty one. A tab with no rows is thus not asked for
// again by ensure().
bool SupplierArea::isRead(Tab tab) const
{
    switch (tab) {
    case Tab::contacts: return contacts_.has_value();
    case Tab::catalog: return catalog_.has_value();
    case Tab::priceLists: return priceLists_.has_value();
    case Tab::shares: break;
    }
    return shares_.has_value();
}

// Contacts and catalog need no further right here; price lists and share links each depend on one.
bool SupplierArea::mayRead(Tab tab) const
{
    if (tab == Tab::priceLists)
        return AppState::userCan(QStringLiteral("supplier_prices.view"));
    if (tab == Tab::shares)
        return AppState::userCan(QStringLiteral("supplier_shares.manage"));
    return true;
}

// Safe to call repeatedly: a list that is stored or on its way is not asked for again. Without the
// right to price lists nothing is asked and the tab stays unread, while the shares tab is marked
// as read with an empty list.
void SupplierArea::ensure(Tab tab)
{
    if (isRead(tab) || loadsOf(tab).isRunning())
        return;
    if (tab == Tab::shares && !mayRead(tab)) {
        // Nothing is asked: the links are none of this user's business.
        shares_ = QList<ShareLink>();
        Q_EMIT changed();
        return;
    }
    if (mayRead(tab))
        reload(tab);
}

// Asks in every case, without looking at rights or at what is already stored. Those checks are in
// ensure(), so call that one to open a tab and this one after a change.
void SupplierArea::reload(Tab tab)
{
    loadsOf(tab).start([this, tab](utils::LatestLoad::Ticket ticket) { return fetchList(tab, std::move(ticket)); },
                       "supplier tab");
}

// The same fetch as reload(), but handed back as a task, for callers that need the list before
// they can go on.
QCoro::Task<> SupplierArea::loadNow(Tab tab)
{
    return loadsOf(tab).run([this, tab](utils::LatestLoad::Ticket ticket) { return fetchList(tab, std::move(ticket)); });
}

// One fetch for all four tabs: the first switch picks the address, the second the reader and the
// member to fill. A new tab needs a case in both.
QCoro::Task<> SupplierArea::fetchList(Tab tab, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    QString tail;
    switch (tab) {
    case Tab::contacts: tail = QStringLiteral("/contacts"); break;
    case Tab::catalog: tail = QStringLiteral("/catalog-items"); break;
    case Tab::priceLists: tail = QStringLiteral("/price-lists"); break;
    case Tab::shares: tail = QStringLiteral("/share-links"); break;
    }
    Json reply;
    try {
        reply = co_await supGet(path(tail));
    } catch (const std::exception &) {
        // A list that cannot be read shows as empty.
        reply = Json::array();
    }
    // When a save starts a second load while the first is still out, the first reply ends here and
    // the newer one fills the list.
    if (!self || !ticket.current())
        co_return;
    // Contacts and catalog rows are read one by one into a local list and stored when complete;
    // the price list and share readers take the whole reply.
    switch (tab) {
    case Tab::contacts: {
        QList<SupplierContact> contacts;
        for (const Json &row : supList(reply))
            contacts.append(suppliers::readContact(row));
        contacts_ = contacts;
        break;
    }
    case Tab::catalog: {
        QList<CatalogItem> items;
        for (const Json &row : supList(reply))
            items.append(suppliers::readCatalogItem(row));
        catalog_ = items;
        break;
    }
    case Tab::priceLists: priceLists_ = supplier_prices::readPriceLists(reply); break;
    case Tab::shares: shares_ = supplier_prices::readShareLinks(reply); break;
    }
}

// Builds the function that change() applies to a failure's text. Without a key the text is shown
// as it is. The key is kept as a bare pointer, so pass a string literal or something else that
// outlives the request.
SupplierArea::Words SupplierArea::refusedAs(const char *key)
{
    if (!key)
        return [](const QString &failure) { return failure; };
    return [key](const QString &failure) { return withError(key, failure); };
}

// Both callables are taken by value, so they live in the coroutine as long as the request runs,
// even if the area goes away. They should therefore hold copies of what they need and not reach
// into the area.
QCoro::Task<std::optional<QString>> SupplierArea::change(Tab tab, Send send, Words words)
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await send();
    } catch (const std::exception &e) {
        failure = words(api::failureText(e));
    }
    // A refused change leaves the list as it is. The reload is started but not awaited, so the
    // caller gets its answer while the new rows are still on their way.
    if (self && !failure)
        reload(tab);
    co_return failure;
}

// The link is marked busy before the request and released after it whether it succeeded or was
// refused. On success change() has already started the reload by the time the mark is removed.
QCoro::Task<std::optional<QString>> SupplierArea::changeShare(qint64 shareId, Send send, Words words)
{
    QPointer self(this);
    setBusy(shareId, true);
    const std::optional<QString> failure = co_await change(Tab::shares, std::move(send), std::move(words));
    if (self)
        setBusy(shareId, false);
    co_return failure;
}

// Does not use change(), because what has to be read again is the record and not a tab.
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

// The id decides between the two requests: with id 7 the body is PUT to ".../contacts/7", without
// one it is POSTed to ".../contacts".
QCoro::Task<std::optional<QString>> SupplierArea::saveContact(ContactInput input, std::optional<qint64> id)
{
    const Json body = suppliers::contactBody(input);
    QString target = path(QStringLiteral("/contacts"));
    if (id)
        target += u'/' + QString::number(*id);
    const bool edit = id.has_value();
    const Send send = [target, body, edit]() { return edit ? supPut(target, body) : supPost(target, body); };
    co_return co_await change(Tab::contacts, send, refusedAs("sup.contact_save_failed_x"));
}

QCoro::Task<std::optional<QString>> SupplierArea::deleteContact(qint64 id)
{
    const QString target = path(QStringLiteral("/contacts/") + QString::number(id));
    const Send send = [target]() { return supDelete(target); };
    co_return co_await change(Tab::contacts, send, refusedAs(nullptr));
}

// Works in two steps, since the images can only be uploaded to an item that has an id: first the
// item is stored, then the picked images are sent. Only a failure of the first step is returned. A
// failed upload is told through notice(), and the method still ends as a success because the item
// itself was saved.
QCoro::Task<std::optional<QString>> SupplierArea::saveCatalogItem(CatalogInput input, std::optional<qint64> id)
{
    QPointer self(this);
    const Json body = suppliers::catalogBody(input);
    // 0 stands for "not known yet" and is replaced by the id in the reply when the item is new.
    qint64 itemId = id.value_or(0);
    try {
        if (id) {
            co_await supPut(path(QStringLiteral("/catalog-items/") + QString::number(*id)), body);
        } else {
            const Json reply = co_await supPost(path(QStringLiteral("/catalog-items")), body);
            const Json &data = supData(reply);
            // A reply without an object leaves 0, which leads to the missing id text below if
            // images were picked; without images it has no effect.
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
    // Started after the upload has ended, so the list is not read while images are still being
    // sent. It also runs when the upload failed, as the item has changed anyway.
    if (self)
        reload(Tab::catalog);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SupplierArea::deleteCatalogItem(qint64 id)
{
    const QString target = path(QStringLiteral("/catalog-items/") + QString::number(id));
    const Send send = [target]() { return supDelete(target); };
    co_return co_await change(Tab::catalog, send, refusedAs(nullptr));
}

// Gives a form the catalog, waiting for a load only when none was stored yet. A stored empty list
// is returned as it is, which includes one left by a failed read.
QCoro::Task<QList<CatalogItem>> SupplierArea::catalogItems()
{
    QPointer self(this);
    if (!catalog_) {
        try {
            co_await loadNow(Tab::catalog);
        } catch (const std::exception &) {
            // The form then offers no item.
        }
    }
    if (!self)
        co_return QList<CatalogItem>();
    // The list can still be unset here, for instance when the awaited load threw or its ticket had
    // gone stale; the form then gets an empty list.
    co_return catalog_.value_or(QList<CatalogItem>());
}

// Creating and editing use different addresses: a new list is POSTed under the supplier, an
// existing one is PUT to priceListPath().
QCoro::Task<std::optional<QString>> SupplierArea::savePriceList(PriceListInput input, std::optional<qint64> id)
{
    const Json body = suppliers::priceListBody(input);
    QString target = path(QStringLiteral("/price-lists"));
    if (id)
        target = suppliers::priceListPath(*id);
    const bool edit = id.has_value();
    const Send send = [target, body, edit]() { return edit ? supPut(target, body) : supPost(target, body); };
    co_return co_await change(Tab::priceLists, send, refusedAs("sup.price_list_save_failed_x"));
}

QCoro::Task<std::optional<QString>> SupplierArea::deletePriceList(qint64 id)
{
    const QString target = suppliers::priceListPath(id);
    const Send send = [target]() { return supDelete(target); };
    co_return co_await change(Tab::priceLists, send, refusedAs("sup.price_list_delete_failed_x"));
}

// The counterpart of catalogItems() for price lists. It asks without consulting mayRead(), and a
// refusal by the server ends as an empty choice.
QCoro::Task<QList<PriceList>> SupplierArea::shareChoices()
{
    QPointer self(this);
    if (!priceLists_) {
        try {
            co_await loadNow(Tab::priceLists);
        } catch (const std::exception &) {
            // The sheet then offers no list.
        }
    }
    if (!self)
        co_return QList<PriceList>();
    co_return priceLists_.value_or(QList<PriceList>());
}

QString SupplierArea::sharePath(qint64 shareId, const QString &tail) const
{
    return path(QStringLiteral("/share-links/") + QString::number(shareId) + tail);
}

// The ids form a list, and one entry is removed at a time. If two actions run on link 5, the list
// holds 5 twice, and the link stays busy until both have ended.
void SupplierArea::setBusy(qint64 shareId, bool busy)
{
    if (busy)
        busyShares_.append(shareId);
    else
        busyShares_.removeOne(shareId);
    Q_EMIT changed();
}

// Sets no busy mark, as there is no id to mark yet, and starts no reload of the shares tab. A
// reply from which no address can be made is reported as a failure although the request itself
// went through.
QCoro::Task<Fetched<QString>> SupplierArea::createShare(ShareInput input)
{
    const Json body = suppliers::shareBody(input);
    Fetched<QString> result;
    try {
        const Json reply = co_await supPost(path(QStringLiteral("/share-links")), body);
        const std::optional<QString> address = supplier_prices::shareAddress(supData(reply), ApiClient::instance().baseUrl());
        if (address)
            result.value = *address;
        else
            result.failure = withError("sup.share_create_failed_x", i18n::tr("sup.share_no_address"));
    } catch (const std::exception &e) {
        result.failure = withError("sup.share_create_failed_x", api::failureText(e));
    }
    co_return result;
}

// Written out instead of using changeShare(), because the caller needs the new address from the
// reply, and because the tab must be reloaded even when a failure is returned.
QCoro::Task<Fetched<QString>> SupplierArea::rotateShare(qint64 shareId)
{
    QPointer self(this);
    setBusy(shareId, true);
    Fetched<QString> result;
    bool rotated = false;
    try {
        const Json empty = Json::object();
        const Json reply = co_await supPost(sharePath(shareId, QStringLiteral("/rotate")), empty);
        // Set as soon as the reply is in and before the address is read. If reading it fails, the
        // result is a failure but the list is still reloaded.
        rotated = true;
        const std::optional<QString> address = supplier_prices::shareAddress(supData(reply), ApiClient::instance().baseUrl());
        if (address)
            result.value = *address;
        else
            result.failure = withError("sup.rotate_failed_x", i18n::tr("sup.share_no_address"));
    } catch (const std::exception &e) {
        result.failure = withError("sup.rotate_failed_x", api::failureText(e));
    }
    // The result does not depend on the area and is returned either way; the busy mark and the
    // reload do.
    if (!self)
        co_return result;
    setBusy(shareId, false);
    // The old key is gone once the server rotated it, whatever its reply shows.
    if (rotated)
        reload(Tab::shares);
    co_return result;
}

// Sends the delete to the link's own address, while deleteShare() sends it to "/permanent" below
// it. The two differ only in that address and in the words of a refusal.
QCoro::Task<std::optional<QString>> SupplierArea::revokeShare(qint64 shareId)
{
    const QString target = sharePath(shareId);
    const Send send = [target]() { return supDelete(target); };
    co_return co_await changeShare(shareId, send, refusedAs(nullptr));
}

QCoro::Task<std::optional<QString>> SupplierArea::deleteShare(qint64 shareId)
{
    const QString target = sharePath(shareId, QStringLiteral("/permanent"));
    const Send send = [target]() { return supDelete(target); };
    const Words words = [](const QString &failure) -> QString {
        return i18n::tr("sup.share.delete_failed") + QStringLiteral(": ") + failure;
    };
    co_return co_await changeShare(shareId, send, words);
}

// The images are handed to the caller and not kept in the area, so each call asks the server again
// and no changed() follows.
QCoro::Task<Fetched<QList<CatalogImage>>> SupplierArea::loadImages(qint64 itemId)
{
    const QString images =
        path(QStringLiteral("/catalog-items/") + QString::number(itemId) + QStringLiteral("/images"));
    return api::fetched<QList<CatalogImage>>(supGet(images), [](const Json &reply) {
        QList<CatalogImage> read;
        for (const Json &row : supList(reply))
            read.append(suppliers::readImage(row));
        return read;
    });
}

// Neither this nor deleteImage() reloads anything: a caller that shows the images has to call
// loadImages() again. Nothing of the area is touched after the request, so no QPointer is needed.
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
        // Both ids are needed: image 3 of item 7 is deleted at ".../catalog-items/7/images/3".
        co_await supDelete(path(QStringLiteral("/catalog-items/") + QString::number(itemId) + QStringLiteral("/images/")
                                + QString::number(imageId)));
    } catch (const std::exception &e) {
        co_return withError("sup.image_delete_failed_x", api::failureText(e));
    }
    co_return std::nullopt;
}

QString SupplierArea::imageUrl(const QString &fileUrl) { return ApiClient::instance().publicUrl(fileUrl); }
