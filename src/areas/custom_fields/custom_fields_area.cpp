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
    Json body = fieldBody(input, !id);
    if (id)
        return api::refusalOf(ApiClient::instance().put(fieldPath(*id), std::move(body)));
    return api::refusalOf(ApiClient::instance().post(kFields, std::move(body)));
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
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> CustomFieldsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // Only the latest load fills the list.
    loading_ = true;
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
                                                       Q_EMIT changed();
                                                   });
}

QCoro::Task<> CustomFieldsArea::saved()
{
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
    if (self)
        co_await saved();
    co_return std::nullopt;
}

void CustomFieldsArea::setActiveAt(qint64 id, bool active)
{
    if (const qsizetype index = indexOf(id); index >= 0) {
        fields_[index].isActive = active;
        fields_[index].raw["is_active"] = active;
    }
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::setActive(qint64 id, bool active)
{
    QPointer self(this);
    if (indexOf(id) < 0)
        co_return std::nullopt;
    setActiveAt(id, active);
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
    toggling_.removeAll(id);
    if (failure)
        setActiveAt(id, !active);
    else
        CustomFieldsCache::invalidate(entityType_);
    Q_EMIT changed();
    co_return failure;
}

QCoro::Task<std::optional<QString>> CustomFieldsArea::move(qint64 id, int step)
{
    QPointer self(this);
    QList<CustomFieldRow> order = fields_;
    const qsizetype index = indexOf(id);
    const qsizetype other = index + step;
    if (index < 0 || other < 0 || other >= order.size() || moving_)
        co_return std::nullopt;
    order.swapItemsAt(index, other);
    Json items = Json::array();
    for (qsizetype i = 0; i < order.size(); ++i) {
        Json item = Json::object();
        item["id"] = order.at(i).id;
        item["sort_order"] = i + 1;
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["items"] = std::move(items);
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
    moving_ = false;
    if (failure) {
        Q_EMIT changed();
        co_return failure;
    }
    co_await saved();
    co_return std::nullopt;
}

QCoro::Task<Fetched<QString>> CustomFieldsArea::uploadFile(QString filePath)
{
    Fetched<QString> url;
    try {
        const Json reply = co_await ApiClient::instance().uploadFile(kUploadPath, filePath);
        const Json &data = models::member(reply, "data");
        url.value = models::textAt(data.is_array() && !data.empty() ? data.at(0) : data, "url");
        if (url.value.isEmpty())
            url.failure = i18n::tr(QStringLiteral("common.error"));
    } catch (const ApiException &e) {
        url.failure = e.error;
    }
    co_return url;
}
