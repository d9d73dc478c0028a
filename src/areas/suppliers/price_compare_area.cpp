/*
 * Asks the server for the current supplier prices and keeps them as compared rows. A change of
 * currency or search is stored and then loaded through the same fetch(), which was handed to the
 * loader once in the constructor; that is why starting a load takes no arguments.
 */
#include "areas/suppliers/price_compare_area.h"

#include "api/api_exception.h"
#include "api/latest_fetch.h"
#include "areas/suppliers/supplier_requests.h"
#include "models/suppliers.h"


PriceCompareArea::PriceCompareArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "price comparison");
}

void PriceCompareArea::setCurrency(const QString &currency)
{
    currency_ = currency.isEmpty() ? QStringLiteral("AMD") : currency;
    reload();
}

void PriceCompareArea::setSearch(const QString &search)
{
    search_ = search;
    reload();
}

void PriceCompareArea::reload() { loads_.start(); }

QCoro::Task<> PriceCompareArea::loadNow() { return loads_.run(); }

QCoro::Task<> PriceCompareArea::fetch(utils::LatestLoad::Ticket ticket)
{
    error_.reset();
    Q_EMIT changed();
    // Copied, because currency_ may change while the request is out: the rows are prepared in the
    // currency that was asked for, not in a later choice.
    const QString currency = currency_;
    const QString search = search_.trimmed();
    Query query;
    query.append({QStringLiteral("currency"), currency});
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    const auto read = [currency](const Json &reply) {
        return supplier_compare::prepare(supplier_common::supList(reply), currency);
    };
    return api::latestFetch<QList<ComparedOffer>>(
        std::move(ticket), supplier_common::supGet(QStringLiteral("/company/suppliers/prices/current"), query), read,
        [this, search](Fetched<QList<ComparedOffer>> offers) {
            // Assigned on success too, which clears it. After a failure the old rows stay together
            // with the search they were loaded for.
            error_ = offers.failure;
            if (!offers.ok())
                return;
            rows_ = std::move(offers.value);
            loadedSearch_ = search;
        });
}
