#pragma once
// One supplier: its record, and its contacts, catalog items, price lists and
// share links, each list read the first time it is asked for (and again
// after a change in it), the latest reply winning. The price lists are read
// only for a user who may view prices, the share links only for one who
// manages them; the share sheet reads the lists it offers whatever the
// rights. Every save, delete and link action ends with the text to show or
// nothing; a new catalog item's picked images are sent once the server
// named its id, one request each.

#include "api/request_types.h"
#include "models/supplier_prices.h"
#include "models/suppliers_rows.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct SupplierInput;

struct ContactInput {
    QString firstName;
    QString lastName;
    QString role;
    QString email;
    QString phone;
    QString mobile;
    QString notes;
    bool primary = false;
    bool active = true;   // the stored value of an edited contact; a new one is active
};

struct CatalogInput {
    QString name;
    QString sku;
    QString manufacturerSku;
    QString barcode;
    QString brand;
    QString category;
    QString description;
    bool active = true;
    QStringList pendingImages;   // files picked for a new item, sent after it is stored
};

struct PriceListInput {
    QString name;
    QString currency;
    QString notes;
    bool active = true;
};

// A new share link: the list it is for (an id as text), its last day and what the supplier may do.
struct ShareInput {
    QString priceListId;
    QString expiresAt;
    bool allowAdd = true;
    bool allowEdit = true;
    bool allowDelete = false;
    bool allowImport = true;
};

namespace suppliers {
// Nine keys in order, blank texts as null, the flags 1 or 0.
Json contactBody(const ContactInput &input);
// Eight keys in order; the picked files are no part of it.
Json catalogBody(const CatalogInput &input);
// name, currency, notes (null when blank), status "active" or "inactive".
Json priceListBody(const PriceListInput &input);
// price_list_id (null unless a number), expires_at (null when blank), language "hy" and the four rights.
Json shareBody(const ShareInput &input);
// Changed and deleted without the supplier's id.
QString priceListPath(qint64 priceListId);
} // namespace suppliers

class SupplierArea final : public QObject
{
    Q_OBJECT
public:
    enum class Tab { contacts, catalog, priceLists, shares };

    SupplierArea(qint64 id, QObject *parent = nullptr);

    qint64 id() const { return id_; }
    const std::optional<SupplierRecord> &record() const { return record_; }
    // The stored object, for the form that edits it.
    const Json &raw() const { return raw_; }
    bool isLoading() const { return recordLoads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    const std::optional<QList<SupplierContact>> &contacts() const { return contacts_; }
    const std::optional<QList<CatalogItem>> &catalog() const { return catalog_; }
    const std::optional<QList<PriceList>> &priceLists() const { return priceLists_; }
    const std::optional<QList<ShareLink>> &shares() const { return shares_; }

    void start() { reloadRecord(); }
    void reloadRecord();
    // The tab's list, read when it was never read (and the user may see it).
    void ensure(Tab tab);
    void reload(Tab tab);
    QCoro::Task<> loadNow(Tab tab);

    QCoro::Task<std::optional<QString>> saveSupplier(SupplierInput input);
    QCoro::Task<std::optional<QString>> saveContact(ContactInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> deleteContact(qint64 id);
    // A new item's images follow once it is stored; a failure of theirs is a
    // notice, the item stays saved.
    QCoro::Task<std::optional<QString>> saveCatalogItem(CatalogInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> deleteCatalogItem(qint64 id);

    // The catalog the price item form offers: read when it never was; empty when it cannot be.
    QCoro::Task<QList<CatalogItem>> catalogItems();

    // POST under the supplier for a new list, PUT for a stored one; the lists then reload.
    QCoro::Task<std::optional<QString>> savePriceList(PriceListInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> deletePriceList(qint64 id);

    // The lists a new share link is made for: read first when they never were, whatever the rights.
    QCoro::Task<QList<PriceList>> shareChoices();
    // The new link's address, or the refusal (also a reply that names no address).
    QCoro::Task<Fetched<QString>> createShare(ShareInput input);
    // A new key for the link: its address, or the refusal; the links reload once the server took it.
    QCoro::Task<Fetched<QString>> rotateShare(qint64 shareId);
    QCoro::Task<std::optional<QString>> revokeShare(qint64 shareId);
    QCoro::Task<std::optional<QString>> deleteShare(qint64 shareId);
    // A link whose action is on its way: its buttons stay off meanwhile.
    bool isShareBusy(qint64 shareId) const { return busyShares_.contains(shareId); }

    // A stored item's images.
    QCoro::Task<Fetched<QList<CatalogImage>>> loadImages(qint64 itemId);
    QCoro::Task<std::optional<QString>> uploadImages(qint64 itemId, QStringList paths);
    QCoro::Task<std::optional<QString>> deleteImage(qint64 itemId, qint64 imageId);
    // Where a stored image is read from.
    static QString imageUrl(const QString &fileUrl);

Q_SIGNALS:
    void changed();
    // Something to tell after a change that worked (an image upload that failed).
    void notice(const QString &text);

private:
    // A change's request, made when the change runs, and the words of its refusal.
    using Send = std::function<QCoro::Task<Json>()>;
    using Words = std::function<QString(const QString &failure)>;
    // `key` with the failure's text as {e}, or the text alone without a key.
    static Words refusedAs(const char *key);
    // Sends a change of a tab's list, which is read again once the server took it.
    QCoro::Task<std::optional<QString>> change(Tab tab, Send send, Words words);
    // The same for a link, whose buttons are off meanwhile.
    QCoro::Task<std::optional<QString>> changeShare(qint64 shareId, Send send, Words words);
    QCoro::Task<> fetchRecord(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchList(Tab tab, utils::LatestLoad::Ticket ticket);
    utils::LatestLoad &loadsOf(Tab tab);
    QString path(const QString &tail = QString()) const;
    QString sharePath(qint64 shareId, const QString &tail = QString()) const;
    bool mayRead(Tab tab) const;
    bool isRead(Tab tab) const;
    void setBusy(qint64 shareId, bool busy);

    qint64 id_;
    Json raw_;
    std::optional<SupplierRecord> record_;
    std::optional<QString> error_;
    std::optional<QList<SupplierContact>> contacts_;
    std::optional<QList<CatalogItem>> catalog_;
    std::optional<QList<PriceList>> priceLists_;
    std::optional<QList<ShareLink>> shares_;
    QList<qint64> busyShares_;
    utils::LatestLoad recordLoads_;
    utils::LatestLoad contactLoads_;
    utils::LatestLoad catalogLoads_;
    utils::LatestLoad priceListLoads_;
    utils::LatestLoad shareLoads_;
};
