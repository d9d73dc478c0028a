/*
 * Loads the categories with their unit price and posts purchase requests. A load announces its
 * start, waits for the reply, then applies either the parsed result or a failure text and
 * announces that too. A reply whose ticket is no longer current changes nothing.
 */
#include "areas/company_db/categories_area.h"

#include "api/api_client.h"
#include "i18n/i18n.h"

#include <QPointer>
#include <exception>

namespace {

const QString kCategoriesPath = QStringLiteral("/cdb-companies/categories");
const QString kPurchasePath = QStringLiteral("/billing/limit-purchase-requests");

} // namespace

CdbCategoriesArea::CdbCategoriesArea(QObject *parent) : QObject(parent) {}

QCoro::Task<> CdbCategoriesArea::reload()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> CdbCategoriesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    QPointer self(this);
    Json reply;
    // Reply and failure stay in locals until `self` has been checked, because the members may be
    // gone after the wait.
    std::optional<QString> failure;
    try {
        reply = co_await ApiClient::instance().get(kCategoriesPath);
    } catch (const ApiException &e) {
        failure = e.error;
    } catch (const std::exception &) {
        failure = i18n::tr(QStringLiteral("common.error"));
    }
    // An overtaken load also leaves loading_ alone, so the newer one still shows as running until
    // its own reply.
    if (!self || !ticket.current())
        co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;   // the former categories stay
    } else {
        CdbCategories parsed = CdbCategories::fromReply(reply);
        categories_ = std::move(parsed.categories);
        unitPrice_ = parsed.unitPrice;
    }
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> CdbCategoriesArea::requestPurchase(CdbCategory category)
{
    // Refused here with a text of its own, before any request is made.
    if (!cdb::canBuy(category))
        co_return i18n::tr(QStringLiteral("cdb2.emptyCategory"));
    const Json body = cdb::purchaseRequestBody(category);
    try {
        co_await ApiClient::instance().post(kPurchasePath, body);
    } catch (const ApiException &e) {
        co_return e.error.isEmpty() ? i18n::tr(QStringLiteral("cdb2.requestFailed")) : e.error;
    }
    co_return std::nullopt;
}
