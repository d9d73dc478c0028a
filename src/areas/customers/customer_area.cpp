#include "areas/customers/customer_area.h"

#include "api/api_client.h"
#include "custom_fields/cache.h"
#include "models/readers.h"
#include "state/app_state.h"

#include <QPointer>

CustomerArea::CustomerArea(qint64 contactId, QObject *parent) : QObject(parent), contactId_(contactId) {}

QCoro::Task<> CustomerArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> CustomerArea::fetch(utils::LatestLoad::Ticket ticket)
{
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    QPointer self(this);
    ApiClient &api = ApiClient::instance();
    const QString id = QString::number(contactId_);
    std::optional<Contact> contact;
    try {
        const Json data = models::member(co_await api.get(QStringLiteral("/contacts/") + id), "data");
        if (data.is_object())
            contact = Contact::fromJson(data);
    } catch (const std::exception &e) {
        if (self && ticket.current()) {
            error_ = api::failureText(e);
            loading_ = false;
            Q_EMIT changed();
        }
        co_return;
    }
    if (!self || !ticket.current())
        co_return;
    // The figures are only for users who may see transactions.
    std::optional<CustomerSummary> summary;
    if (AppState::userCan(QStringLiteral("transactions.view"))) {
        try {
            const QString path = QStringLiteral("/customer-interactions/transactions/customer-summary/") + id;
            const Json data = models::member(co_await api.get(path), "data");
            if (data.is_object())
                summary = CustomerSummary::fromJson(data);
        } catch (const std::exception &) {
        }
        if (!self || !ticket.current())
            co_return;
    }
    QList<CustomFieldDef> defs = co_await CustomFieldsCache::load(QStringLiteral("customer"));
    if (!self || !ticket.current())
        co_return;
    if (contact) {
        contact_ = std::move(contact);
        summary_ = std::move(summary);
        fieldDefs_ = std::move(defs);
    }
    loading_ = false;
    Q_EMIT loaded();
    Q_EMIT changed();
}
