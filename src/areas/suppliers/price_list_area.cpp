/*
 * Holds one price list with its versions and the items of those versions looked at, and sends the
 * changes the user makes to them. Reading goes through fetch() for the list and fetchItems() for
 * each version, both dropping replies whose ticket is no longer current. Most changes go through
 * act(), which marks the action as running, turns an exception into a text and releases the mark;
 * act() does not check for a running action, so its callers test isBusy() first. What a change
 * affected is then read again from the server.
 */
#include "areas/suppliers/price_list_area.h"

#include "api/api_exception.h"
#include "areas/suppliers/supplier_area.h"
#include "areas/suppliers/supplier_requests.h"
#include "areas/suppliers/suppliers_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"

#include <QPointer>

using namespace supplier_common;
using suppliers::trimmedOrNull;
using suppliers::withError;

namespace supplier_prices {

namespace {

// A field left blank is null; the form refuses one that holds no number.
Json numberOrNull(const QString &text)
{
    const std::optional<double> number = typedNumber(text);
    return number ? Json(*number) : Json();
}

} // namespace

Json priceItemBody(const PriceItemInput &input)
{
    Json body = Json::object();
    body["catalog_item_id"] = input.catalogItemId;
    const QString unit = input.unit.trimmed();
    body["unit"] = unit.isEmpty() ? QStringLiteral("pcs") : unit;
    body["unit_price"] = numberOrNull(input.price);
    body["discount_percent"] = numberOrNull(input.discount);
    const std::optional<double> tax = typedNumber(input.tax);
    body["tax_rate"] = numberOrNull(input.tax);
    // Derived from the rate, not typed: a tax of 20 sends rate 20 with 1, a tax of 0 sends 0 with
    // 0, and a blank one sends null with 0.
    body["tax_included"] = tax && *tax > 0 ? 1 : 0;
    body["availability"] = input.availability;
    body["shipping_cost_per_unit"] = numberOrNull(input.shipping);
    body["effective_from"] = trimmedOrNull(input.from);
    body["effective_to"] = trimmedOrNull(input.to);
    return body;
}

Json versionBody(const VersionInput &input, std::optional<qint64> cloneFrom)
{
    Json body = Json::object();
    body["label"] = trimmedOrNull(input.label);
    body["effective_from"] = trimmedOrNull(input.from);
    body["effective_to"] = trimmedOrNull(input.to);
    body["notes"] = trimmedOrNull(input.notes);
    // Without a version to copy the key is left out altogether, unlike the blank fields above,
    // which are sent as null.
    if (cloneFrom)
        body["clone_from_version_id"] = *cloneFrom;
    return body;
}

} // namespace supplier_prices

PriceListArea::PriceListArea(qint64 priceListId, QObject *parent)
    : QObject(parent), id_(priceListId), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "price list");
}

QString PriceListArea::versionPath(qint64 versionId, const QString &tail) const
{
    return suppliers::kRoot + QStringLiteral("/price-list-versions/") + QString::number(versionId) + tail;
}

// None means that no load of this version has ended yet; an empty list means that one has, with no
// items or with a failure.
std::optional<QList<PriceItem>> PriceListArea::itemsOf(qint64 versionId) const
{
    const auto it = itemsByVersion_.constFind(versionId);
    if (it == itemsByVersion_.constEnd())
        return std::nullopt;
    return *it;
}

void PriceListArea::reload() { loads_.start(); }

QCoro::Task<> PriceListArea::loadNow() { return loads_.run(); }

QCoro::Task<> PriceListArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Q_EMIT changed();
    Json list;
    Json versions;
    std::optional<QString> failure;
    try {
        // The versions are asked for only after the list itself proved readable. Both replies wait
        // in locals and are applied together below, so the list and its versions come from the
        // same load.
        const Json listReply = co_await supGet(suppliers::priceListPath(id_));
        list = supData(listReply);
        if (list.is_object())
            versions = co_await supGet(suppliers::priceListPath(id_) + QStringLiteral("/versions"));
        else
            failure = withError("sup.price_list_load_failed_x", i18n::tr("sup.reply_unreadable"));
    } catch (const std::exception &e) {
        failure = withError("sup.price_list_load_failed_x", api::failureText(e));
    }
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        // What the page shows stays; a page with nothing yet shows the failure.
        if (priceList_)
            Q_EMIT notice(*failure);
        else
            error_ = failure;
        co_return;
    }
    error_.reset();
    priceList_ = PriceList::fromJson(list);
    versions_ = supplier_prices::readVersions(versions);
}

// Each version has its own loader, created at first use: a newer load of version 7 outdates only
// earlier loads of version 7, not one of version 8. The loader sits behind a pointer, so the
// reference returned stays good when entries for other versions are added.
utils::LatestLoad &PriceListArea::itemLoadsOf(qint64 versionId)
{
    std::unique_ptr<utils::LatestLoad> &loads = itemLoads_[versionId];
    if (!loads)
        loads = std::make_unique<utils::LatestLoad>([this] { Q_EMIT changed(); });
    return *loads;
}

// Can be called repeatedly: it sends nothing while items are held or on their way. A failed load
// leaves an empty list behind, which counts as held, so trying again takes reloadItems().
void PriceListArea::ensureItems(qint64 versionId)
{
    if (!itemsByVersion_.contains(versionId) && !itemLoadsOf(versionId).isRunning())
        reloadItems(versionId);
}

void PriceListArea::reloadItems(qint64 versionId)
{
    itemLoadsOf(versionId).start(
        [this, versionId](utils::LatestLoad::Ticket ticket) { return fetchItems(versionId, std::move(ticket)); },
        "price items");
}

QCoro::Task<> PriceListArea::loadItemsNow(qint64 versionId)
{
    return itemLoadsOf(versionId).run(
        [this, versionId](utils::LatestLoad::Ticket ticket) { return fetchItems(versionId, std::move(ticket)); });
}

QCoro::Task<> PriceListArea::fetchItems(qint64 versionId, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    QList<PriceItem> items;
    bool read = false;
    try {
        const Json reply = co_await supGet(versionPath(versionId, QStringLiteral("/items")));
        items = supplier_prices::readPriceItems(reply);
        read = true;
    } catch (const std::exception &) {
        // The version then shows no items, and keeps the server's count.
    }
    if (!self || !ticket.current())
        co_return;
    itemsByVersion_.insert(versionId, items);
    if (!read)
        co_return;
    // Brings the count in line with the rows just read without loading the versions again: after
    // one of 12 items is deleted, the reload of the items sets it to 11.
    for (PriceVersion &version : versions_) {
        if (version.id == versionId)
            version.itemsCount = items.size();
    }
}

// Takes the first published version in the order of versions_, so which one counts as the latest
// rests on the order readVersions() left them in.
std::optional<PriceVersion> PriceListArea::latestPublished() const
{
    for (const PriceVersion &version : versions_) {
        if (version.isPublished())
            return version;
    }
    return std::nullopt;
}

std::optional<PriceVersion> PriceListArea::firstDraft() const
{
    for (const PriceVersion &version : versions_) {
        if (version.isDraft())
            return version;
    }
    return std::nullopt;
}

void PriceListArea::setRunning(Action action, std::optional<qint64> versionId)
{
    // Both are set before the signal, so a listener sees the action together with its own version.
    running_ = action;
    runningVersion_ = versionId;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> PriceListArea::act(Action action, std::optional<qint64> versionId, Send send,
                                                       const char *refusalKey, bool shareWords)
{
    QPointer self(this);
    setRunning(action, versionId);
    std::optional<QString> failure;
    try {
        co_await send();
    } catch (const std::exception &e) {
        // No ?: here: GCC 12 destroys the temporaries of one in a coroutine twice.
        QString text = api::failureText(e);
        // Reworded before the prefix goes on, so that supShareError() gets the plain failure text
        // and not the finished sentence.
        if (shareWords)
            text = supShareError(text);
        failure = text;
        if (refusalKey)
            failure = withError(refusalKey, text);
    }
    // The page may have closed during the request; the outcome is still returned to whoever awaits
    // it.
    if (self)
        setRunning(Action::none);
    co_return failure;
}

QCoro::Task<std::optional<QString>> PriceListArea::publish(qint64 versionId)
{
    // Nothing is sent while another action runs, and the caller gets the same empty answer as
    // after a success.
    if (isBusy())
        co_return std::nullopt;
    QPointer self(this);
    const QString path = versionPath(versionId, QStringLiteral("/publish"));
    // The page reads again before the action ends: the versions it offers are the published ones.
    const Send send = [this, path]() { return postThenReload(path); };
    co_return co_await act(Action::publish, versionId, send, "sup.publish_failed_x");
}

// A refused post throws past the reload and is turned into a text by act(), so only a publish that
// was taken reads the list again. Failures of the reload's own requests are caught in fetch() and
// do not make the publish look failed.
QCoro::Task<Json> PriceListArea::postThenReload(QString path)
{
    const Json empty = Json::object();
    const Json reply = co_await supPost(std::move(path), empty);
    co_await loadNow();
    co_return reply;
}

QCoro::Task<std::optional<QString>> PriceListArea::addVersion(VersionInput input)
{
    // A refusal, not nothing: the form that asked stays open with its input.
    if (isBusy())
        co_return i18n::tr("sup.action_running");
    QPointer self(this);
    const std::optional<PriceVersion> published = latestPublished();
    std::optional<qint64> cloneFrom;
    // A copy needs both the user's wish and a published version; with either missing the new
    // version is sent without a source.
    if (published && input.cloneLatest)
        cloneFrom = published->id;
    const Json body = supplier_prices::versionBody(input, cloneFrom);
    const QString path = suppliers::priceListPath(id_) + QStringLiteral("/versions");
    const Send send = [path, body]() { return supPost(path, body); };
    const std::optional<QString> failure = co_await act(Action::newVersion, std::nullopt, send, "sup.version_save_failed_x");
    // Started, not awaited: the action has ended by now, and the new version appears when the
    // reload arrives.
    if (self && !failure)
        reload();
    co_return failure;
}

// Finds the draft that manual entries go into, creating one when there is none. The result carries
// an id, a failure, or neither: neither means that another action was running or that no draft was
// found after the reload.
QCoro::Task<Fetched<std::optional<qint64>>> PriceListArea::draftForEntry()
{
    Fetched<std::optional<qint64>> result;
    if (isBusy())
        co_return result;
    if (const std::optional<PriceVersion> draft = firstDraft()) {
        result.value = draft->id;
        co_return result;
    }
    QPointer self(this);
    Json body = Json::object();
    body["label"] = i18n::tr("sup.manual_update_label");
    if (const std::optional<PriceVersion> published = latestPublished())
        body["clone_from_version_id"] = published->id;
    // The mark stays on through the reload as well, because the new draft's id is taken from the
    // reloaded versions and not from the answer to the post.
    setRunning(Action::manualDraft);
    try {
        co_await supPost(suppliers::priceListPath(id_) + QStringLiteral("/versions"), body);
    } catch (const std::exception &e) {
        result.failure = withError("sup.draft_failed_x", api::failureText(e));
    }
    if (!self)
        co_return result;
    if (!result.failure) {
        try {
            co_await loadNow();
        } catch (const std::exception &) {
            // A reload that failed leaves the versions as they were: no draft to open.
        }
        if (!self)
            co_return result;
        if (const std::optional<PriceVersion> draft = firstDraft())
            result.value = draft->id;
    }
    // Reached after a failure too; without it the area would stay busy and refuse further actions.
    setRunning(Action::none);
    co_return result;
}

QCoro::Task<std::optional<QString>> PriceListArea::saveItem(qint64 versionId, PriceItemInput input,
                                                            std::optional<qint64> itemId)
{
    if (isBusy())
        co_return i18n::tr("sup.action_running");
    QPointer self(this);
    const Json body = supplier_prices::priceItemBody(input);
    QString path = versionPath(versionId, QStringLiteral("/items"));
    // The id decides both path and method: item 5 of version 3 is a PUT to
    // "price-list-versions/3/items/5" below the root, a new item a POST to
    // "price-list-versions/3/items".
    if (itemId)
        path += u'/' + QString::number(*itemId);
    const bool edit = itemId.has_value();
    const Send send = [path, body, edit]() { return edit ? supPut(path, body) : supPost(path, body); };
    const std::optional<QString> failure =
        co_await act(Action::saveItem, versionId, send, "sup.price_item_save_failed_x", true);
    // Only a save that was taken reads the items again; after a refusal the rows held stay as they
    // are.
    if (self && !failure)
        reloadItems(versionId);
    co_return failure;
}

QCoro::Task<std::optional<QString>> PriceListArea::deleteItem(qint64 versionId, qint64 itemId)
{
    if (isBusy())
        co_return std::nullopt;
    QPointer self(this);
    const QString path = versionPath(versionId, QStringLiteral("/items/") + QString::number(itemId));
    const Send send = [path]() { return supDelete(path); };
    // Without a key the failure text is returned as it is, with no sentence around it.
    const std::optional<QString> failure = co_await act(Action::deleteItem, versionId, send, nullptr);
    if (self && !failure)
        reloadItems(versionId);
    co_return failure;
}
