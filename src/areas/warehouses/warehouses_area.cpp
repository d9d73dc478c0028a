/*
 * Keeps the warehouse list and the stock figures as two independent loads, each with its own
 * signal. Saving, deleting and seeding send one request and, once it was taken, go through
 * changedOnServer, which starts both loads again. Results go back to the caller as a refusal text
 * or a Fetched value, while the refreshed rows and figures arrive later through the signals.
 */
#include "areas/warehouses/warehouses_area.h"

#include "api/api_client.h"
#include "areas/warehouses/warehouse_requests.h"
#include "models/readers.h"

#include <QPointer>

using api::refusalOf;

namespace {

const QString kWarehousesPath = QStringLiteral("/warehouse/warehouses");

// The tail brings its own slash: warehousePath(7, "/seedable-products") gives
// "/warehouse/warehouses/7/seedable-products", and without a tail the path ends at the id.
QString warehousePath(qint64 id, const char *tail = "")
{
    return kWarehousesPath + u'/' + QString::number(id) + QLatin1String(tail);
}

} // namespace

// The query builder ignores the page number because this list has no pages. The list and the
// figures report through separate signals, so a view can redraw one without the other.
WarehousesArea::WarehousesArea(QObject *parent)
    : QObject(parent), list_(kWarehousesPath, [](int) { return Query(); }, &Warehouse::fromJson),
      figureLoads_([this] { Q_EMIT figuresChanged(); })
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void WarehousesArea::start()
{
    list_.start(1);
    loadFigures();
}

// Reads the list only; the figures have their own loadFigures.
void WarehousesArea::reload() { list_.start(1); }

void WarehousesArea::loadFigures()
{
    figureLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchFigures(std::move(ticket)); },
                       "warehouse figures");
}

QCoro::Task<> WarehousesArea::fetchFigures(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    std::optional<WarehouseFigures> figures;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/warehouse/dashboard"));
        const Json &data = models::member(reply, "data");
        // A reply whose data is not an object still counts as a reply: the figures are then read
        // from an empty object and replace the old ones, unlike after a failed request.
        figures = WarehouseFigures::fromJson(data.is_object() ? data : Json::object());
    } catch (...) {
        // The figures stay as they were.
    }
    // Three cases end here without a change: the area was destroyed during the wait, a newer load
    // made this ticket stale, or the request failed and left figures empty.
    if (!self || !ticket.current() || !figures)
        co_return;
    figures_ = figures;
}

void WarehousesArea::changedOnServer()
{
    list_.start(1);
    loadFigures();
}

QCoro::Task<std::optional<QString>> WarehousesArea::save(WarehouseInput input, std::optional<qint64> id)
{
    // The path and the method must agree, so both hang on id: with one, the warehouse's own path
    // is written to; without one, the collection's.
    const QString path = id ? warehousePath(*id) : kWarehousesPath;
    return api::reloadWhenTaken(refusalOf(api::putOrPost(id.has_value(), path, input.toJson())), this,
                                [this] { changedOnServer(); });
}

QCoro::Task<std::optional<QString>> WarehousesArea::remove(qint64 id)
{
    return api::reloadWhenTaken(refusalOf(ApiClient::instance().del(warehousePath(id))), this, [this] { changedOnServer(); });
}

// Nothing of this object is used after the wait, so no QPointer is held.
QCoro::Task<Fetched<QList<SeedableProduct>>> WarehousesArea::seedable(qint64 id) const
{
    Fetched<QList<SeedableProduct>> fetched;
    try {
        const QString path = warehousePath(id, "/seedable-products");
        const Json reply = co_await ApiClient::instance().get(path);
        fetched.value = models::dataRows(reply, &SeedableProduct::fromJson);
    } catch (const std::exception &e) {
        fetched.failure = api::failureText(e);
    }
    co_return fetched;
}

Json WarehousesArea::seedBody(const QList<SeedItem> &items)
{
    Json list = Json::array();
    for (const SeedItem &item : items) {
        Json row = Json::object();
        row["product_id"] = item.productId;
        // A missing quantity is sent as an explicit null, not left out, so each row has both keys.
        row["quantity"] = models::orNull(item.quantity);
        list.push_back(row);
    }
    Json body = Json::object();
    body["items"] = list;
    return body;
}

QCoro::Task<Fetched<SeedResult>> WarehousesArea::seed(qint64 id, QList<SeedItem> items)
{
    QPointer self(this);
    const Json body = seedBody(items);
    Fetched<SeedResult> fetched;
    try {
        const QString path = warehousePath(id, "/seed-from-products");
        const Json reply = co_await ApiClient::instance().post(path, body);
        const Json &data = models::member(reply, "data");
        fetched.value = SeedResult::fromJson(data.is_object() ? data : Json::object());
    } catch (const ApiException &e) {
        fetched.failure = e.error;
    }
    // The reload is started before the result is returned, and only if the area outlived the
    // request. The caller gets its result either way.
    if (self && fetched.ok())
        changedOnServer();
    co_return fetched;
}
