/*
 * Loads and deletes from the list of locations, and saves one location together with its phones.
 * The list runs through a LatestLoad, whose ticket goes with each fetch to api::latestFetch.
 * Saving a stored location takes several requests in a row, so LocationArea notes after each one
 * what the server took, and another save() on the same object goes by those notes. The object
 * therefore has to be kept between a refused save and its retry.
 */
#include "areas/warehouses/locations_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kLocationsPath = QStringLiteral("/locations");

QString locationPath(qint64 id) { return kLocationsPath + u'/' + QString::number(id); }

} // namespace

LocationsArea::LocationsArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "locations");
}

void LocationsArea::reload() { loads_.start(); }

QCoro::Task<> LocationsArea::load() { return loads_.run(); }

QCoro::Task<> LocationsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // The old error goes and changed() is emitted before the request is made, so listeners drop
    // the error at once while the earlier items are still in place.
    error_.reset();
    Q_EMIT changed();
    const auto read = [](const Json &reply) {
        QList<LocationItem> items;
        for (const Json &row : models::member(reply, "data"))
            items.append(LocationItem::fromJson(row));
        return items;
    };
    // A failed reload keeps the cards it had.
    return api::latestFetch<QList<LocationItem>>(std::move(ticket), ApiClient::instance().get(kLocationsPath), read,
                                                 [this](Fetched<QList<LocationItem>> items) {
                                                     error_ = items.failure;
                                                     if (items.ok())
                                                         items_ = std::move(items.value);
                                                 });
}

QCoro::Task<std::optional<QString>> LocationsArea::deleteLocation(qint64 id)
{
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(locationPath(id))), this, [this] { reload(); });
}

// ---- One location -----------------------------------------------------------

LocationArea::LocationArea(std::optional<LocationItem> stored, QObject *parent) : QObject(parent), stored_(std::move(stored))
{
    if (stored_) {
        for (const LocationPhone &phone : stored_->phones) {
            phones_.append({phone, false});
            // A phone without an id stays out of onServer_, and sendSteps() then posts it like a
            // newly added one.
            if (phone.id)
                onServer_.append(*phone.id);
        }
    }
}

QList<LocationPhone> LocationArea::phones() const
{
    QList<LocationPhone> phones;
    for (const WorkingPhone &working : phones_)
        phones.append(working.phone);
    return phones;
}

void LocationArea::addPhone(LocationPhone phone)
{
    // Whatever the caller set is overwritten. This has to come before the append, while the list
    // can still be empty; once all phones are removed, the next one added is primary again.
    phone.isPrimary = phones_.isEmpty();
    phones_.append({std::move(phone), false});
}

// An index outside the list is ignored. Only the working list changes here: sendSteps() later
// finds the id in onServer_ but not in phones_, and deletes the phone on the server.
void LocationArea::removePhone(qsizetype index)
{
    if (index >= 0 && index < phones_.size())
        phones_.removeAt(index);
}

Json LocationArea::body(const LocationInput &input, bool stored)
{
    Json body = Json::object();
    body["location_name"] = input.locationName.trimmed();
    body["location_type"] = input.locationType;
    body["address_line1"] = input.addressLine1.trimmed();
    body["address_line2"] = input.addressLine2.trimmed();
    body["city"] = input.city.trimmed();
    body["state_province"] = input.stateProvince.trimmed();
    body["postal_code"] = input.postalCode.trimmed();
    body["country"] = input.country.trimmed();
    // A new location with latitude 52.5 and no longitude gets a body with the latitude alone; a
    // stored one gets both keys, the longitude as null.
    if (input.latitude || stored)
        body["latitude"] = models::orNull(input.latitude);
    if (input.longitude || stored)
        body["longitude"] = models::orNull(input.longitude);
    body["description"] = input.description.trimmed();
    body["is_primary"] = input.isPrimary;
    body["is_active"] = input.isActive;
    return body;
}

QCoro::Task<std::optional<QString>> LocationArea::save(LocationInput input)
{
    Json fields = body(input, stored_.has_value());
    try {
        co_await sendSteps(std::move(fields));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

// For a new location this stays false, since its single POST sets none of these marks. For a
// stored one the PUT comes first, so putDone_ is set before any phone is deleted or posted.
bool LocationArea::partlySaved() const
{
    bool someDone = putDone_.has_value() || removedSome_;
    for (const WorkingPhone &phone : phones_)
        someDone = someDone || phone.sent;
    return someDone;
}

QCoro::Task<> LocationArea::sendSteps(Json fields)
{
    // The object may be destroyed while a request is awaited, so the pointer is checked after each
    // await that is followed by use of a member. The POST of a new location touches none
    // afterwards and needs no check.
    QPointer self(this);
    if (!stored_) {
        Json create = fields;
        Json phones = Json::array();
        for (const WorkingPhone &phone : phones_)
            phones.push_back(phone.phone.toJson());
        create["phones"] = phones;
        co_await ApiClient::instance().post(kLocationsPath, create);
        co_return;
    }
    const QString path = locationPath(stored_->id);
    // An empty putDone_ differs from any body, so the first save sends the PUT. A retry with
    // unchanged fields skips it, and a field edited in between makes the bodies differ and sends
    // it again.
    if (putDone_ != fields) {
        co_await ApiClient::instance().put(path, fields);
        if (!self)
            co_return;
        putDone_ = fields;
    }
    // A phone taken by an earlier, stopped save and removed since is on the
    // server too, so it goes the same way as a stored one.
    for (const qint64 id : QList<qint64>(onServer_)) {
        // With 4, 7 and 9 in onServer_, and 4, 9 and a new phone without an id in phones_, only 7
        // is deleted: an empty id equals none.
        bool kept = false;
        for (const WorkingPhone &phone : phones_)
            kept = kept || phone.phone.id == id;
        if (kept)
            continue;
        co_await ApiClient::instance().del(path + QStringLiteral("/phones/") + QString::number(id));
        if (!self)
            co_return;
        // The loop runs over a copy of onServer_, so the id can be taken out here. Doing it right
        // after the DELETE keeps a retry from deleting the same phone twice.
        onServer_.removeOne(id);
        removedSome_ = true;
    }
    for (qsizetype i = 0; i < phones_.size(); ++i) {
        // The id alone is not enough as a mark: if the reply to a POST carried none, sent is what
        // keeps a retry from posting that phone again.
        if (phones_.at(i).phone.id || phones_.at(i).sent)
            continue;
        const Json phone = phones_.at(i).phone.toJson();
        const Json taken = co_await ApiClient::instance().post(path + QStringLiteral("/phones"), phone);
        if (!self)
            co_return;
        phones_[i].sent = true;
        phones_[i].phone.id = LocationPhone::fromJson(models::member(taken, "data")).id;
        if (phones_.at(i).phone.id)
            onServer_.append(*phones_.at(i).phone.id);
    }
}
