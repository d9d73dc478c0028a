/*
 * Runs two independent loads, each with its own signal: the recurring templates through list_ and
 * changed(), the form's accounts and categories through lookups_ and lookupsChanged(). start()
 * sets both going. A save, post-now or delete the server took reloads the templates only, and the
 * lookups stay as they are.
 */
#include "areas/finance/recurring_area.h"

#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QPointer>

using namespace finance;

RecurringArea::RecurringArea(QObject *parent)
    : QObject(parent), list_(paths::recurring, [](int) { return Query(); }, &RecurringTemplate::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void RecurringArea::start()
{
    reload();
    lookups_.start([this](utils::LatestLoad::Ticket ticket) { return fetchLookups(std::move(ticket)); }, "recurring lookups");
}

void RecurringArea::reload() { list_.start(1); }

QCoro::Task<> RecurringArea::loadLookups()
{
    return lookups_.run([this](utils::LatestLoad::Ticket ticket) { return fetchLookups(std::move(ticket)); });
}

QCoro::Task<> RecurringArea::fetchLookups(utils::LatestLoad::Ticket ticket)
{
    // The area can be destroyed during either co_await, and QPointer then turns null. self is
    // tested before anything else after each wait, because touching a member through a dead this
    // would be undefined. ticket.current() then drops a reply that a newer load has overtaken.
    QPointer self(this);
    const std::optional<QList<MoneyAccount>> accounts = co_await fetchActive(paths::accounts, &MoneyAccount::fromJson);
    if (!self || !ticket.current() || !accounts)
        co_return;
    const std::optional<QList<FinanceCategory>> categories = co_await fetchActive(paths::categories, &FinanceCategory::fromJson);
    if (!self || !ticket.current() || !categories)
        co_return;
    // Both lists are replaced only after both replies are in, so new accounts never stand beside
    // old categories, and one signal covers the pair.
    accounts_ = *accounts;
    categories_ = *categories;
    Q_EMIT lookupsChanged();
}

Json RecurringArea::recurringBody(const RecurringInput &input)
{
    Json body = Json::object();
    body["name"] = input.name.trimmed();
    body["kind"] = input.kind;
    body["amount"] = money::toJson(input.amount);
    body["currency"] = input.currency;
    body["day_of_month"] = input.dayOfMonth;
    // Both ids keep their keys when nothing is chosen, so each save sends the same set of keys.
    body["account_id"] = models::orNull(input.accountId);
    body["category_id"] = models::orNull(input.categoryId);
    body["start_date"] = input.startDate;
    body["counterparty"] = input.counterparty.trimmed();
    body["auto_post"] = input.autoPost;
    body["is_active"] = input.isActive;
    body["notes"] = input.notes.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> RecurringArea::save(RecurringInput input, std::optional<qint64> id)
{
    return api::reloadWhenTaken(saveRecord(paths::recurring, id, recurringBody(input)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> RecurringArea::postNow(qint64 id)
{
    // For id 7 the path is "/finance/recurring/7/post-now".
    return api::reloadWhenTaken(postAction(paths::action(paths::recurring, id, "post-now")), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> RecurringArea::remove(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::recurring, id, RefusalText::server), this, [this] { reload(); });
}
