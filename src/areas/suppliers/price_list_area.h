#pragma once
// One price list with its versions: the list and its versions read together
// (the latest reply winning), a version's items read the first time they are
// shown and again after each change of them; publishing a draft, a new
// version (a copy of the latest published one when asked), the draft a manual
// price entry goes into (found, or made), and a version's item saves and
// deletes. One action runs at a time: while it does, the page offers none,
// and a form's new version or item save is refused with a word on it.

#include "api/request_types.h"
#include "models/supplier_prices.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

struct VersionInput {
    QString label;
    QString from;
    QString to;
    QString notes;
    bool cloneLatest = false;
};

struct PriceItemInput {
    QString catalogItemId;
    QString unit;
    QString price;
    QString discount;
    QString tax;
    QString availability;
    QString shipping;
    QString from;
    QString to;
};

// What the user may do on the page.
struct PriceListRights {
    bool canEdit = false;         // "supplier_prices.edit"
    bool canViewPrices = false;   // "supplier_prices.view"
    bool canViewCosts = false;    // "supplier_costs.view"
    bool canPublish = false;      // "supplier_prices.publish"

    // Items are added, changed and deleted by who may edit and see costs.
    bool itemsEditable() const { return canEdit && canViewCosts; }
    bool itemsShown() const { return canViewPrices && canViewCosts; }
};

namespace supplier_prices {
// The ten keys of a price item in order: the catalog item's id as text, the
// unit ("pcs" when blank), the numbers (null when blank), tax_included 1 for
// a tax rate above 0, the dates (null when blank).
Json priceItemBody(const PriceItemInput &input);
// label, effective_from, effective_to, notes (null when blank), and
// clone_from_version_id when `cloneFrom` is given.
Json versionBody(const VersionInput &input, std::optional<qint64> cloneFrom);
} // namespace supplier_prices

class PriceListArea final : public QObject
{
    Q_OBJECT
public:
    enum class Action { none, publish, newVersion, manualDraft, saveItem, deleteItem };

    PriceListArea(qint64 priceListId, QObject *parent = nullptr);

    qint64 id() const { return id_; }
    const std::optional<PriceList> &priceList() const { return priceList_; }
    const QList<PriceVersion> &versions() const { return versions_; }
    // A version's items once they were asked for (empty after a failed read).
    std::optional<QList<PriceItem>> itemsOf(qint64 versionId) const;
    bool isLoading() const { return loads_.isRunning(); }
    // The failure of the last load, once nothing was ever read.
    const std::optional<QString> &error() const { return error_; }
    bool loaded() const { return priceList_.has_value(); }

    // The action on its way, and the version it is about.
    Action running() const { return running_; }
    std::optional<qint64> runningVersion() const { return runningVersion_; }
    bool isBusy() const { return running_ != Action::none; }

    void start() { reload(); }
    void reload();
    QCoro::Task<> loadNow();
    // The version's items, read when they never were.
    void ensureItems(qint64 versionId);
    void reloadItems(qint64 versionId);
    QCoro::Task<> loadItemsNow(qint64 versionId);

    // The first published version in the server's order, the one a new version copies.
    std::optional<PriceVersion> latestPublished() const;
    std::optional<PriceVersion> firstDraft() const;

    QCoro::Task<std::optional<QString>> publish(qint64 versionId);
    QCoro::Task<std::optional<QString>> addVersion(VersionInput input);
    // The draft a manual entry goes into: the first draft, else a new one
    // (a copy of the latest published version) once the page has reloaded.
    // None when there is still no draft; the refusal when none could be made.
    QCoro::Task<Fetched<std::optional<qint64>>> draftForEntry();
    QCoro::Task<std::optional<QString>> saveItem(qint64 versionId, PriceItemInput input, std::optional<qint64> itemId);
    QCoro::Task<std::optional<QString>> deleteItem(qint64 versionId, qint64 itemId);

Q_SIGNALS:
    void changed();
    // A reload after the page was read failed: the page keeps what it shows.
    void notice(const QString &text);

private:
    // One request of the page's actions, made when the action runs.
    using Send = std::function<QCoro::Task<Json>()>;
    // Runs an action: the page offers none while it runs; a refusal reads as
    // `refusalKey` with the failure's text (in the share's words when
    // `shareWords`), or as the text alone without a key.
    QCoro::Task<std::optional<QString>> act(Action action, std::optional<qint64> versionId, Send send,
                                            const char *refusalKey, bool shareWords = false);
    QCoro::Task<Json> postThenReload(QString path);
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchItems(qint64 versionId, utils::LatestLoad::Ticket ticket);
    utils::LatestLoad &itemLoadsOf(qint64 versionId);
    void setRunning(Action action, std::optional<qint64> versionId = std::nullopt);
    QString versionPath(qint64 versionId, const QString &tail = QString()) const;

    qint64 id_;
    std::optional<PriceList> priceList_;
    QList<PriceVersion> versions_;
    QHash<qint64, QList<PriceItem>> itemsByVersion_;
    std::optional<QString> error_;
    Action running_ = Action::none;
    std::optional<qint64> runningVersion_;
    utils::LatestLoad loads_;
    std::map<qint64, std::unique_ptr<utils::LatestLoad>> itemLoads_;
};
