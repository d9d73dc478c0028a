#pragma once
// One supplier: its record, and its contacts and catalog items,
// each list read the first time it is asked for (and again after a change
// in it), the latest reply winning. The record, contact and catalog saves
// and deletes end with the text to show or nothing; a new catalog item's
// picked images are sent once the server named its id, one request each.

#include "api/request_types.h"
#include "models/suppliers_rows.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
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

namespace suppliers {
// Nine keys in order, blank texts as null, the flags 1 or 0.
Json contactBody(const ContactInput &input);
// Eight keys in order; the picked files are no part of it.
Json catalogBody(const CatalogInput &input);
} // namespace suppliers

class SupplierArea final : public QObject
{
    Q_OBJECT
public:
    enum class Tab { contacts, catalog };

    SupplierArea(qint64 id, QObject *parent = nullptr);

    qint64 id() const { return id_; }
    const std::optional<SupplierRecord> &record() const { return record_; }
    // The stored object, for the form that edits it.
    const Json &raw() const { return raw_; }
    bool isLoading() const { return recordLoads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    const std::optional<QList<SupplierContact>> &contacts() const { return contacts_; }
    const std::optional<QList<CatalogItem>> &catalog() const { return catalog_; }

    void start() { reloadRecord(); }
    void reloadRecord();
    // The tab's list, read when it was never read.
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
    QCoro::Task<> fetchRecord(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchList(Tab tab, utils::LatestLoad::Ticket ticket);
    utils::LatestLoad &loadsOf(Tab tab);
    QString path(const QString &tail = QString()) const;

    qint64 id_;
    Json raw_;
    std::optional<SupplierRecord> record_;
    std::optional<QString> error_;
    std::optional<QList<SupplierContact>> contacts_;
    std::optional<QList<CatalogItem>> catalog_;
    utils::LatestLoad recordLoads_;
    utils::LatestLoad contactLoads_;
    utils::LatestLoad catalogLoads_;
};
