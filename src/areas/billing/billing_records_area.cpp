/*
 * Loads three billing lists side by side and publishes them in one step. The requests share a
 * counter but are awaited in a fixed order, and the members change only after the last has ended.
 * Views therefore get one signal when loading begins and one when all three lists are in place.
 */
#include "areas/billing/billing_records_area.h"

#include "areas/billing/billing_calls.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>
#include <memory>

namespace {

template <typename Row>
QList<Row> rowsOf(const Json &reply, const char *key)
{
    return models::objectRows(models::member(reply, key), &Row::fromJson);
}

} // namespace

BillingRecordsArea::BillingRecordsArea(QObject *parent) : QObject(parent) {}

void BillingRecordsArea::start() { utils::detached(load(), "billing records"); }

QCoro::Task<> BillingRecordsArea::load()
{
    QPointer self(this);
    loading_ = true;
    Q_EMIT changed();
    auto ended = std::make_shared<quint64>(0);
    // A QCoro task starts running when it is called, so all three requests are under way before
    // the first co_await below.
    QCoro::Task<billing_calls::Got> invoicesCall = billing_calls::getCatching(QStringLiteral("/billing/invoices"), ended);
    QCoro::Task<billing_calls::Got> paymentsCall = billing_calls::getCatching(QStringLiteral("/billing/payments"), ended);
    QCoro::Task<billing_calls::Got> requestsCall =
        billing_calls::getCatching(QStringLiteral("/billing/limit-purchase-requests"), ended);
    // A failed call leaves an empty reply: its section is empty, the others show.
    const billing_calls::Got invoices = co_await std::move(invoicesCall);
    const billing_calls::Got payments = co_await std::move(paymentsCall);
    const billing_calls::Got requests = co_await std::move(requestsCall);
    // The area may be destroyed while a reply is awaited, and then no member may be touched.
    if (!self)
        co_return;
    invoices_ = rowsOf<billing::Invoice>(invoices.reply, "invoices");
    payments_ = rowsOf<billing::Payment>(payments.reply, "payments");
    requests_ = rowsOf<billing::LimitRequest>(requests.reply, "requests");
    loading_ = false;
    Q_EMIT changed();
}
