/*
 * Keeps three paged lists, of stock items, movements and transfers, and sends the changes made to
 * them. Each area gives its list_ a path, a reader for one row and a callback to queryOf(), so the
 * list can ask for a page without knowing the filters. A setter stores its filter first and only
 * then starts at page 1, because the query is built from the members and the page shown before may
 * not exist under the new filter. Changes go through api::reloadWhenTaken, which is handed the
 * area's reload().
 */
#include "areas/warehouses/stock_areas.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "areas/warehouses/warehouse_requests.h"
#include "models/readers.h"


using api::refusalOf;

namespace {

const QString kItemsPath = QStringLiteral("/warehouse/items");
const QString kMovementsPath = QStringLiteral("/warehouse/movements");
const QString kTransfersPath = QStringLiteral("/warehouse/transfers");

// Pages count from 1, as the setters' start(1) has it: page 3 with a size of 20 adds page=3 and
// limit=20.
void addPage(Query &query, int page, int pageSize)
{
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("limit"), QString::number(pageSize)});
}

// Without an id the parameter is left out altogether, not sent empty.
void addWarehouse(Query &query, const std::optional<qint64> &id)
{
    if (id)
        query.append({QStringLiteral("warehouse_id"), QString::number(*id)});
}

// Month and day are padded to two digits, so the fifth of March ends in "-03-05".
QString dayKey(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// ---- Stock items ------------------------------------------------------------

StockItemsArea::StockItemsArea(QObject *parent)
    : QObject(parent), list_(kItemsPath, [this](int page) { return queryOf(page); }, &StockItem::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

Query StockItemsArea::queryOf(int page) const
{
    Query query;
    addWarehouse(query, warehouse_);
    // Switched off, the filter adds no parameter at all; a 0 is never sent.
    if (lowStock_)
        query.append({QStringLiteral("low_stock"), QStringLiteral("1")});
    addPage(query, page, kPageSize);
    api::appendTyped(query, "search", search_);
    return query;
}

void StockItemsArea::setWarehouse(std::optional<qint64> id)
{
    warehouse_ = id;
    list_.start(1);
}

void StockItemsArea::setLowStock(bool on)
{
    lowStock_ = on;
    list_.start(1);
}

void StockItemsArea::setSearch(const QString &text)
{
    search_ = text;
    list_.start(1);
}

// The new values are not written into the loaded rows here; they show once reload() has read the
// list again.
QCoro::Task<std::optional<QString>> StockItemsArea::saveReorder(qint64 id, ReorderInput input)
{
    const Json body = input.toJson();
    const QString path = kItemsPath + u'/' + QString::number(id);
    return api::reloadWhenTaken(refusalOf(ApiClient::instance().put(path, body)), this, [this] { reload(); });
}

// The movement is posted to the movements path, but what reloads is this area's list of items.
// Nothing here tells a MovementsArea, which keeps its rows until it loads again itself.
QCoro::Task<std::optional<QString>> StockItemsArea::recordMovement(MovementInput input)
{
    const Json body = input.toJson();
    return api::reloadWhenTaken(refusalOf(ApiClient::instance().post(kMovementsPath, body)), this,
                                [this] { reload(); });
}

// ---- Movements --------------------------------------------------------------

MovementsArea::MovementsArea(QObject *parent)
    : QObject(parent), list_(kMovementsPath, [this](int page) { return queryOf(page); }, &StockMovement::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

Query MovementsArea::queryOf(int page) const
{
    Query query;
    addWarehouse(query, warehouse_);
    // No kind is an empty text, while no warehouse or day is an empty optional. The two days are
    // added independently, so a period may be open at either end.
    if (!kind_.isEmpty())
        query.append({QStringLiteral("type"), kind_});
    if (from_)
        query.append({QStringLiteral("from"), dayKey(*from_)});
    if (to_)
        query.append({QStringLiteral("to"), dayKey(*to_)});
    addPage(query, page, kPageSize);
    return query;
}

// All four filters are replaced together, so one load starts instead of four. A caller has to pass
// again those that should stay, as an empty one clears its filter.
void MovementsArea::setFilters(std::optional<qint64> warehouse, QString kind, std::optional<QDate> from,
                               std::optional<QDate> to)
{
    warehouse_ = warehouse;
    kind_ = std::move(kind);
    from_ = from;
    to_ = to;
    list_.start(1);
}

// ---- Transfers --------------------------------------------------------------

TransfersArea::TransfersArea(QObject *parent)
    : QObject(parent), list_(kTransfersPath, [this](int page) { return queryOf(page); }, &StockTransfer::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

Query TransfersArea::queryOf(int page) const
{
    Query query;
    addWarehouse(query, warehouse_);
    addPage(query, page, kPageSize);
    // Only an unset status is left out; one that is set but empty would still be sent, unlike the
    // kind of a movement.
    if (status_)
        query.append({QStringLiteral("status"), *status_});
    return query;
}

void TransfersArea::setWarehouse(std::optional<qint64> id)
{
    warehouse_ = id;
    list_.start(1);
}

void TransfersArea::setStatus(std::optional<QString> status)
{
    status_ = std::move(status);
    list_.start(1);
}

// Reads one transfer apart from the list, so no changed() follows. The caller has three outcomes
// to handle: a transfer, a failure text, or neither when the reply holds no object under "data".
QCoro::Task<Fetched<std::optional<StockTransfer>>> TransfersArea::detail(qint64 id) const
{
    Fetched<std::optional<StockTransfer>> fetched;
    // The catch takes any std::exception, not just a refusal, so an error thrown while the reply
    // is read into a StockTransfer also ends as a failure text instead of leaving the task.
    try {
        const QString path = kTransfersPath + u'/' + QString::number(id);
        const Json reply = co_await ApiClient::instance().get(path);
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            fetched.value = StockTransfer::fromJson(data);
    } catch (const std::exception &e) {
        fetched.failure = api::failureText(e);
    }
    co_return fetched;
}

// For id 12 the POST goes to "/warehouse/transfers/12/" followed by the step as given, so the step
// must be the word the server knows. The body is an empty object, since the path already says
// everything.
QCoro::Task<std::optional<QString>> TransfersArea::takeStep(qint64 id, QString step)
{
    const QString path = kTransfersPath + u'/' + QString::number(id) + u'/' + step;
    const Json empty = Json::object();
    return api::reloadWhenTaken(refusalOf(ApiClient::instance().post(path, empty)), this, [this] { reload(); });
}

// The new transfer is not put into the list by hand; it can appear only after the reload, and then
// only if the current filters let it through.
QCoro::Task<std::optional<QString>> TransfersArea::create(TransferInput input)
{
    const Json body = input.toJson();
    return api::reloadWhenTaken(refusalOf(ApiClient::instance().post(kTransfersPath, body)), this,
                                [this] { reload(); });
}
