/*
 * Loads the billing account, plans, credits and credit history, and carries out card, subscription
 * and purchase requests. start() begins two independent chains: account and plans through loads_,
 * and credits followed by the history. One loader serves both history tabs, its path and page set
 * before each load and its rows turned into the typed list of the current tab. The payment calls
 * return an address to open, a completed payment or a refusal. The begin and end pairs hold the
 * busy state around them, and the caller has to end what it began.
 */
#include "areas/billing/billing_area.h"

#include "api/api_client.h"
#include "areas/billing/billing_calls.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>
#include <memory>

namespace {

const QString kMe = QStringLiteral("/billing/me");
const QString kPlans = QStringLiteral("/billing/plans");
const QString kCredits = QStringLiteral("/billing/credits");
const QString kPurchase = QStringLiteral("/billing/credits/purchase");
const QString kStartBinding = QStringLiteral("/billing/payment-methods/start-binding");
// Ends with a slash because the card's id is appended.
const QString kCardPath = QStringLiteral("/billing/payment-methods/");
const QString kCancel = QStringLiteral("/billing/subscription/cancel");
constexpr int kHistoryPageSize = 10;

// The reply's own "error" text, else the fallback key's text.
QString refusalIn(const Json &reply, const char *fallbackKey)
{
    return models::asString(models::member(reply, "error"), i18n::tr(QString::fromLatin1(fallbackKey)));
}

} // namespace

BillingArea::BillingArea(QObject *parent)
    : QObject(parent), loads_([this] { Q_EMIT changed(); }),
      history_(historyPath(HistoryTab::transactions), [this](int page) {
          return Query{{QStringLiteral("page"), QString::number(page)},
                       {QStringLiteral("limit"), QString::number(kHistoryPageSize)}};
      })
{
    // The loader's page size has to match the limit sent in the query above.
    history_.setPageSize(kHistoryPageSize);
    history_.pageShape = &billing::historyListPage;
    history_.wrongShapeIsError = true;
    // Turns the loader's raw rows into transactions_ or aiUsage_ whenever it has taken a page.
    history_.rowsTaken = [this](qsizetype) { readHistoryRows(); };
    history_.changed = [this] { Q_EMIT changed(); };
}

void BillingArea::start()
{
    reload();
    QPointer self(this);
    // The pointer is a parameter, not a capture. The coroutine frame copies parameters, whereas a
    // capture would live in the closure, which is destroyed when start() returns while the
    // coroutine may still be running.
    auto credits = [](QPointer<BillingArea> area) -> QCoro::Task<> {
        if (area)
            co_await area->loadCredits();
    };
    utils::detached(credits(self), "billing credits");
}

void BillingArea::reload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "billing account");
}

QCoro::Task<> BillingArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> BillingArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    // The old error disappears as soon as a new load begins; the old account and plans stay until
    // both replies are in.
    error_.reset();
    Q_EMIT changed();
    // Both requests are out before either is awaited.
    auto clock = std::make_shared<quint64>(0);
    QCoro::Task<billing_calls::Got> meCall = billing_calls::getCatching(kMe, clock);
    QCoro::Task<billing_calls::Got> plansCall = billing_calls::getCatching(kPlans, clock);
    const billing_calls::Got me = co_await std::move(meCall);
    const billing_calls::Got plans = co_await std::move(plansCall);
    // Both requests are awaited before this check. A reply overtaken by a newer load must not
    // touch loading_, which by then belongs to that load.
    if (!self || !ticket.current())
        co_return;
    loading_ = false;
    // Counted for a failed load as well as a successful one.
    ++accountGeneration_;
    // One failed request is enough to discard both replies, so account_ and plans_ always come
    // from the same load.
    if (const std::optional<QString> failure = billing_calls::firstFailure(me, plans)) {
        error_ = failure;
        co_return;
    }
    account_ = billing::BillingAccount::fromJson(me.reply);
    plans_ = billing::readPlans(plans.reply);
}

QCoro::Task<> BillingArea::loadCredits()
{
    QPointer self(this);
    const billing_calls::Got got = co_await billing_calls::getCatching(kCredits, std::make_shared<quint64>(0));
    if (!self)
        co_return;
    // Cleared before the outcome is looked at: after a failed read there is no wallet and no
    // package, rather than old values.
    wallet_.reset();
    packages_.clear();
    if (!got.failure) {
        const Json &wallet = models::member(got.reply, "wallet");
        if (wallet.is_object())
            wallet_ = billing::Wallet::fromJson(wallet);
        for (const Json &package : billing::objectsAt(got.reply, "packages"))
            packages_.append(billing::CreditPackage::fromJson(package));
    }
    // Means that the attempt has ended, not that it succeeded. The history is loaded after a
    // failure too.
    creditsLoaded_ = true;
    ++creditsGeneration_;
    Q_EMIT changed();
    co_await loadHistory();
}

QString BillingArea::historyPath(HistoryTab tab)
{
    return tab == HistoryTab::transactions ? QStringLiteral("/billing/credits/transactions")
                                           : QStringLiteral("/billing/credits/usage");
}

void BillingArea::selectTab(HistoryTab tab)
{
    if (tab == tab_)
        return;
    // Each tab has its own page number, which is not reset here, so returning to a tab asks for
    // the page it was left on.
    tab_ = tab;
    reloadHistory();
}

void BillingArea::showPage(int page)
{
    // With 4 pages and page 2 shown, a call for 0, 5 or 2 does nothing.
    if (page < 1 || page > pages() || page == this->page())
        return;
    (tab_ == HistoryTab::transactions ? txPage_ : usagePage_) = page;
    reloadHistory();
}

void BillingArea::reloadHistory()
{
    // One loader for both tabs: the reply for a tab or page left meanwhile is dropped.
    historyAsked_ = true;
    // The path must be set before the start, or the load would go to the other tab's address.
    history_.setPath(historyPath(tab_));
    history_.start(page());
}

QCoro::Task<> BillingArea::loadHistory()
{
    // Does the same as reloadHistory() but hands back the task, so loadCredits() can wait for the
    // history.
    historyAsked_ = true;
    history_.setPath(historyPath(tab_));
    return history_.load(page());
}

void BillingArea::readHistoryRows()
{
    // The rows are of the tab whose load ended: a load of another tab would have replaced it.
    transactions_.clear();
    // Both lists are emptied and one is filled, so rows of the tab that was left do not linger.
    aiUsage_.clear();
    for (const Json &row : history_.rows()) {
        if (tab_ == HistoryTab::transactions)
            transactions_.append(billing::CreditTransaction::fromJson(row));
        else
            aiUsage_.append(billing::AiUsageEntry::fromJson(row));
    }
}

QCoro::Task<std::optional<QString>> BillingArea::removeCard(qint64 id)
{
    QPointer self(this);
    const QString path = kCardPath + QString::number(id);
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().del(path));
    // Only an accepted removal reloads the account. The refusal is returned even when the area is
    // gone.
    if (!refusal && self)
        reload();
    co_return refusal;
}

Json BillingArea::cancelBody(const QString &reason, bool immediate)
{
    Json body = Json::object();
    body["reason"] = reason.trimmed();
    body["immediate"] = immediate;
    return body;
}

QCoro::Task<std::optional<QString>> BillingArea::cancelSubscription(QString reason, bool immediate)
{
    QPointer self(this);
    Json body = cancelBody(reason, immediate);
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().post(kCancel, std::move(body)));
    if (!refusal && self)
        reload();
    co_return refusal;
}

bool BillingArea::beginAddingCard()
{
    // A false return sends no signal and means that another attempt holds the flag; such a caller
    // must not call endAddingCard(), which would clear it for the other one.
    if (addingCard_)
        return false;
    addingCard_ = true;
    Q_EMIT changed();
    return true;
}

void BillingArea::endAddingCard()
{
    addingCard_ = false;
    Q_EMIT changed();
}

QCoro::Task<BillingArea::PaymentStart> BillingArea::startCardBinding()
{
    PaymentStart start;
    try {
        const Json reply = co_await ApiClient::instance().post(kStartBinding);
        const QString address = models::textAt(reply, "redirect_url");
        // A reply without an address counts as a refusal, with the server's own text if it has
        // one. An address that isPaymentAddress() turns down is not passed on, and the general
        // error text is given instead.
        if (address.isEmpty())
            start.refusal = refusalIn(reply, "billing.addCardError");
        else if (!billing::isPaymentAddress(address))
            start.refusal = i18n::tr(QStringLiteral("billing.addCardError"));
        else
            start.address = address;
    } catch (const std::exception &e) {
        // Catches more than ApiException, so an error while reading the reply also ends as a
        // refusal text.
        start.refusal = api::failureText(e);
    }
    co_return start;
}

bool BillingArea::beginPurchase(qint64 packageId)
{
    // One purchase at a time, whichever package it is for: while one is held, another id is turned
    // away as well.
    if (packageId <= 0 || buyingPackageId_)
        return false;
    buyingPackageId_ = packageId;
    Q_EMIT changed();
    return true;
}

void BillingArea::endPurchase()
{
    buyingPackageId_.reset();
    Q_EMIT changed();
}

Json BillingArea::purchaseBody(qint64 packageId, bool useSavedCard)
{
    Json body = Json::object();
    body["package_id"] = packageId;
    body["use_saved_card"] = useSavedCard;
    return body;
}

QCoro::Task<BillingArea::PaymentStart> BillingArea::purchase(qint64 packageId)
{
    QPointer self(this);
    PaymentStart start;
    // Read before the await, while the area is known to exist. The saved card is used when the
    // loaded account has an active default one.
    Json body = purchaseBody(packageId, account_.hasActiveDefaultCard());
    try {
        const Json reply = co_await ApiClient::instance().post(kPurchase, std::move(body));
        const QString address = models::textAt(reply, "redirect_url");
        // An address takes precedence over "paid": the payment then still has to be completed
        // there, and the id is kept for confirmPayment().
        if (!address.isEmpty()) {
            if (billing::isPaymentAddress(address)) {
                start.address = address;
                start.paymentId = models::textAt(reply, "payment_id");
            } else {
                start.refusal = i18n::tr(QStringLiteral("billing.cr_purchase_failed"));
            }
        } else if (models::asBool(models::member(reply, "paid"))) {
            // Set before the area is checked, so the caller learns of the payment even when there
            // is no wallet left to update.
            start.paid = true;
            const Json &wallet = models::member(reply, "wallet");
            // A reply without a wallet object keeps the wallet shown so far.
            if (self && wallet.is_object()) {
                wallet_ = billing::Wallet::fromJson(wallet);
                ++creditsGeneration_;
                Q_EMIT changed();
            }
        } else {
            start.refusal = refusalIn(reply, "billing.cr_purchase_failed");
        }
    } catch (const std::exception &e) {
        start.refusal = api::failureText(e);
    }
    co_return start;
}

QCoro::Task<BillingArea::PaymentResult> BillingArea::confirmPayment(QString paymentId)
{
    PaymentResult result;
    // Without an id no request is made and the default result is returned.
    if (paymentId.isEmpty())
        co_return result;
    try {
        const QString path = billing::paymentConfirmPath(paymentId);
        const Json reply = co_await ApiClient::instance().get(path);
        result.paid = models::asBool(models::member(reply, "paid"));
        result.message = models::textAt(reply, "response_message");
    } catch (const std::exception &) {
        // Starts over from the defaults so that a half-read reply is not returned. The caller gets
        // the same result as for an empty id, with no failure text.
        result = PaymentResult{};
    }
    co_return result;
}
