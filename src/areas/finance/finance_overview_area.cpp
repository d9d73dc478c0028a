/*
 * Keeps the last overview that loaded, together with the failure text of the latest load, and
 * tells views through changed(). The constructor registers fetch with loads_, so reload() and
 * load() both run that one function. Account saves and deletes go through saveRecord and
 * deleteRecord; once the server took them they end in reload(), and overview_ is not edited
 * locally.
 */
#include "areas/finance/finance_overview_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "models/readers.h"
#include "utils/money.h"


using namespace finance;

FinanceOverviewArea::FinanceOverviewArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    // Registered before anything can call reload() or load(), since those two pass loads_ no
    // function of their own.
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "finance overview");
}

void FinanceOverviewArea::reload() { loads_.start(); }

QCoro::Task<> FinanceOverviewArea::load() { return loads_.run(); }

QCoro::Task<> FinanceOverviewArea::fetch(utils::LatestLoad::Ticket ticket)
{
    Q_EMIT changed();   // loading
    const auto read = [](const Json &reply) { return FinanceOverview::fromJson(models::member(reply, "data")); };
    return api::latestFetch<FinanceOverview>(std::move(ticket), ApiClient::instance().get(paths::overview), read,
                                             [this](Fetched<FinanceOverview> overview) {
                                                 // What is shown stays; the text shows only while there is nothing.
                                                 error_ = overview.failure;
                                                 // The assignment above runs for both outcomes, so a
                                                 // success also replaces the text of an earlier
                                                 // failure. A failed load leaves here with overview_
                                                 // and generation_ untouched.
                                                 if (!overview.ok())
                                                     return;
                                                 overview_ = std::move(overview.value);
                                                 // A view that built itself at 3 and now reads 4
                                                 // rebuilds; a changed() for loading or for a failure
                                                 // still finds 3.
                                                 ++generation_;
                                             });
}

Json FinanceOverviewArea::accountBody(const AccountInput &input)
{
    Json body = Json::object();
    body["name"] = input.name.trimmed();
    body["account_type"] = input.accountType;
    body["currency"] = input.currency;
    body["opening_balance"] = money::toJson(input.openingBalance);
    body["description"] = input.description.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> FinanceOverviewArea::saveAccount(AccountInput input, std::optional<qint64> id)
{
    // The body is built here, while input is alive, and saveRecord takes its arguments by value,
    // so the returned task does not refer back to this call's parameters.
    return api::reloadWhenTaken(saveRecord(paths::accounts, id, accountBody(input)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> FinanceOverviewArea::deleteAccount(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::accounts, id, RefusalText::server), this, [this] { reload(); });
}
