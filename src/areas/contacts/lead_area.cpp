/*
 * Loads one contact together with its recent interactions and the field definitions that go with
 * them. A load gathers its results in locals and moves them into the members only after its last
 * wait, so listeners never see a new record beside old interactions. After each wait it checks
 * that the area still exists and that its ticket is still the current one. Deleting is passed
 * straight on to contact_requests.
 */
#include "areas/contacts/lead_area.h"

#include "api/api_client.h"
#include "areas/contacts/contact_requests.h"
#include "custom_fields/cache.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>
#include <exception>

LeadArea::LeadArea(qint64 contactId, QObject *parent) : QObject(parent), contactId_(contactId) {}

QCoro::Task<> LeadArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> LeadArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    std::exception_ptr other;
    std::optional<QString> error;
    std::optional<Contact> loaded;
    QList<Interaction> interactions;
    try {
        const Json reply = co_await ApiClient::instance().get(contact_requests::contactPath(contactId_));
        const Json &data = models::member(reply, "data");
        if (data.is_object()) {
            loaded = Contact::fromJson(data);
            const Json &recent = models::member(data, "recent_interactions");
            if (recent.is_array())
                interactions = models::parseObjects(recent, &Interaction::fromJson, models::NonObjects::Skip);
        } else {
            error = i18n::tr("common.loadFailed");
        }
    } catch (const ApiException &e) {
        error = e.error;
    } catch (...) {
        // Parked rather than thrown on, so that the loading state is ended and announced before
        // the caller receives it.
        other = std::current_exception();
    }
    // A superseded load leaves without touching loading_ or error_, which now belong to the newer
    // one.
    if (!self || !ticket.current())
        co_return;
    if (loaded) {
        QList<CustomFieldDef> defs = co_await CustomFieldsCache::load(QStringLiteral("customer"));
        // Loading the definitions is a second wait, so the earlier check no longer vouches for
        // anything.
        if (!self || !ticket.current())
            co_return;
        contact_ = std::move(loaded);
        interactions_ = std::move(interactions);
        fieldDefs_ = std::move(defs);
    }
    error_ = error;
    loading_ = false;
    Q_EMIT changed();
    // From here on only a local is used, as a listener of changed() may have deleted the area.
    if (other)
        std::rethrow_exception(other);
}

QCoro::Task<std::optional<QString>> LeadArea::remove(std::optional<QString> reason) const
{
    return contact_requests::remove(contactId_, std::move(reason));
}
