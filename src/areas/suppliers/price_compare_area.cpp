#include "areas/suppliers/price_compare_area.h"

#include "api/api_exception.h"
#include "areas/suppliers/supplier_requests.h"
#include "models/suppliers.h"

#include <QPointer>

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
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    const QString currency = currency_;
    const QString search = search_.trimmed();
    Query query;
    query.append({QStringLiteral("currency"), currency});
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    QList<ComparedOffer> rows;
    std::optional<QString> failure;
    try {
        const Json reply = co_await supplier_common::supGet(QStringLiteral("/company/suppliers/prices/current"), query);
        rows = supplier_compare::prepare(supplier_common::supList(reply), currency);
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        co_return;
    }
    rows_ = std::move(rows);
    loadedSearch_ = search;
}
