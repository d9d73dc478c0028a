/*
 * Reads, changes, reorders and deletes the custom field definitions of one entity type through the
 * /custom-fields endpoints. Calls that change something give back the server's refusal text, or
 * nothing, and after a success the member functions go through saved(), which drops the cached
 * definitions and loads the list again. The rows in fields_ are therefore replaced only by a
 * finished load, never patched in place. The area can be destroyed while a request is out, so
 * coroutines that use members after a wait first test a QPointer taken before it. The flag moving_
 * is shared by both kinds of move and lets one run at a time.
 */
#include "areas/custom_fields/custom_fields_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "custom_fields/cache.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kFields = QStringLiteral("/custom-fields");
// Where a picked file goes; the reply's data "url" becomes the field's value.
const QString kUploadPath = QStringLiteral("/custom-forms/upload");

QString fieldPath(qint64 id) { return kFields + u'/' + QString::number(id); }

// The order with the row `id` swapped with its neighbour `step`; none when
// the row is not there or the neighbour would be past an end.
std::optional<QList<CustomFieldRow>> swapped(QList<CustomFieldRow> order, qint64 id, int step)
{
    // A missing row has to be caught by comparing with the end: its index equals the size, so with
    // three rows and step -1 the neighbour would be 2, which looks like a valid place.
    const auto found = std::find_if(order.cbegin(), order.cend(), [id](const CustomFieldRow &row) { return row.id == id; });
    const qsizetype index = found - order.cbegin();
    const qsizetype other = index + step;
    if (found == order.cend() || other < 0 || other >= order.size())
        return std::nullopt;
    order.swapItemsAt(index, other);
    return order;
}

} // namespace

Json CustomFieldsArea::fieldBody(const CustomFieldInput &input, bool isNew)
{
    Json body = Json::object();
    body["field_label"] = input.label.trimmed();
    if (isNew)
        body["field_name"] = input.name.trimmed();
    body["field_type"] = input.type;
    body["placeholder"] = models::trimmedOrNull(input.placeholder);
    body["default_value"] = models::trimmedOrNull(input.defaultValue);
    body["options"] = input.options;
    body["is_required"] = input.required;
    body["show_in_list"] = input.showInList;
    body["is_searchable"] = input.searchable;
    body["is_readonly"] = input.readonly;
    body["sort_order"] = input.sortOrder;
    if (isNew)
        body["entity_type"] = input.entityType;
    return body;
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::saveField(CustomFieldInput input, std::optional<qint64> id)
{
    // Not a coroutine itself: path and body are built during the call. The cache and the list are
    // left alone, so a caller that shows the list follows up with saved().
    return api::refusalOf(api::putOrPost(id.has_value(), id ? fieldPath(*id) : kFields, fieldBody(input, !id)));
}

CustomFieldsArea::CustomFieldsArea(QString entityType, QObject *parent)
    : QObject(parent), entityType_(std::move(entityType))
{
}

qsizetype CustomFieldsArea::indexOf(qint64 id) const
{
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        if (fields_.at(i).id == id)
            return i;
    }
    return -1;
}

QCoro::Task<> CustomFieldsArea::load()
{
    // Each run carries a ticket, so a slow earlier reply cannot replace the rows of a later load.
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> CustomFieldsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // Only the latest load fills the list.
    loading_ = true;
    // The old error goes and the signal is sent before the reply is in, so views can switch to the
    // loading state at once.
    error_.reset();
    Q_EMIT changed();
    const Query query{{QStringLiteral("entity_type"), entityType_}};
    const auto read = [](const Json &reply) { return models::dataRows(reply, &CustomFieldRow::fromJson); };
    return api::latestFetch<QList<CustomFieldRow>>(std::move(ticket), ApiClient::instance().get(kFields + QStringLiteral("/all"), query),
                                                   read, [this](Fetched<QList<CustomFieldRow>> fields) {
                                                       loading_ = false;
                                                       error_ = fields.failure;   // the old rows stay, but are not shown
                                                       if (fields.ok())
                                                           fields_ = std::move(fields.value);
                                                       // Sent after all three members are set, because
                                                       // listeners may read them from within the signal.
                                                       Q_EMIT changed();
                                                   });
}

QCoro::Task<> CustomFieldsArea::saved()
{
    // The cache is dropped before the wait, so a record form opened while the list is still
    // loading does not pick up the old definitions.
    CustomFieldsCache::invalidate(entityType_);
    co_await load();
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::remove(qint64 id)
{
    QPointer self(this);
    try {
        co_await ApiClient::instance().del(fieldPath(id));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    // The deletion has worked even when the area is gone by now; only the refresh depends on it,
    // and the result is nothing either way.
    if (self)
        co_await saved();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::setActive(qint64 id, bool active)
{
    QPointer self(this);
    // An id that is not among the loaded rows sends nothing, and the caller sees the same empty
    // result as for a success.
    if (indexOf(id) < 0)
        co_return std::nullopt;
    // The row keeps its value, locked, until the list read again shows the server's.
    toggling_.append(id);
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        Json body = Json::object();
        body["is_active"] = active;
        co_await ApiClient::instance().put(fieldPath(id), body);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return failure;
    if (!failure) {
        co_await saved();
        // The reload was a second wait, so the earlier test of the pointer no longer counts.
        if (!self)
            co_return failure;
    }
    toggling_.removeAll(id);
    Q_EMIT changed();
    co_return failure;
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::move(qint64 id, int step)
{
    if (moving_)
        co_return std::nullopt;
    // Works on a copy of fields_, so the rows on screen keep their order until the server took the
    // new one and the list was read again.
    const std::optional<QList<CustomFieldRow>> order = swapped(fields_, id, step);
    if (!order)
        co_return std::nullopt;
    co_return co_await sendOrder(*order);
}

// Leaves fields_ untouched and lets an ApiException through; moveInServerOrder() turns it into the
// failure text.
QCoro::Task<QList<CustomFieldRow>> CustomFieldsArea::serverRows()
{
    Query query;
    query.append({QStringLiteral("entity_type"), entityType_});
    // The reply needs a name of its own, since `data` refers into it until the rows are read.
    const Json reply = co_await ApiClient::instance().get(kFields + QStringLiteral("/all"), query);
    const Json &data = models::member(reply, "data");
    co_return models::objectRows(data, &CustomFieldRow::fromJson);
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::moveInServerOrder(qint64 id, int step)
{
    QPointer self(this);
    if (moving_)
        co_return std::nullopt;
    // Set before the read, not just before the sending, so no second move can start from an order
    // that is about to change.
    moving_ = true;
    Q_EMIT changed();
    std::optional<QList<CustomFieldRow>> order;
    std::optional<QString> failure;
    try {
        const QList<CustomFieldRow> rows = co_await serverRows();
        order = swapped(rows, id, step);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return failure;
    // Must be cleared before sendOrder(), which ignores the call while a move runs. Nothing waits
    // in between, and sendOrder() sets it again before it signals.
    moving_ = false;
    if (failure || !order) {
        Q_EMIT changed();
        co_return failure;
    }
    co_return co_await sendOrder(*order);
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::sendOrder(QList<CustomFieldRow> order)
{
    QPointer self(this);
    if (moving_)
        co_return std::nullopt;
    QList<qint64> ids;
    for (const CustomFieldRow &row : order)
        ids.append(row.id);
    const Json body = orderBody(ids);
    moving_ = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().post(kFields + QStringLiteral("/reorder"), body);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return failure;
    // The move ends with the answer to the POST, so the reload that follows does not block the
    // next one.
    moving_ = false;
    if (failure) {
        Q_EMIT changed();
        co_return failure;
    }
    // No signal is needed here on success: the load behind saved() sends it.
    co_await saved();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::save(Json body, std::optional<qint64> id)
{
    QPointer self(this);
    // The entity type of the area wins over one the caller may have put in, and an edit gets none
    // added.
    if (!id)
        body["entity_type"] = entityType_;
    const QString path = id ? fieldPath(*id) : kFields;
    try {
        co_await api::putOrPost(id.has_value(), path, std::move(body));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    if (self)
        co_await saved();
    co_return std::nullopt;
}

Json CustomFieldsArea::orderBody(const QList<qint64> &ids)
{
    Json items = Json::array();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Json item = Json::object();
        item["id"] = ids.at(i);
        // The ids 7, 3, 9 get the places 1, 2, 3. The whole list is numbered afresh, so gaps or
        // equal places in the old order vanish.
        item["sort_order"] = i + 1;
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["items"] = std::move(items);
    return body;
}

QCoro::Task<Fetched<QString>> CustomFieldsArea::uploadFile(QString filePath)
{
    Fetched<QString> url;
    try {
        const Json reply = co_await ApiClient::instance().uploadFile(kUploadPath, filePath);
        const Json &data = models::member(reply, "data");
        // The data may be an object or a list of them, of which the first counts: {"url": "a.png"}
        // and [{"url": "a.png"}] both give "a.png". The test for an empty list keeps at(0) in
        // range.
        url.value = models::textAt(data.is_array() && !data.empty() ? data.at(0) : data, "url");
        // A reply without a URL counts as a failure, so the caller never gets an empty field value
        // that looks like a success.
        if (url.value.isEmpty())
            url.failure = i18n::tr(QStringLiteral("common.error"));
    } catch (const ApiException &e) {
        url.failure = e.error;
    }
    co_return url;
}
