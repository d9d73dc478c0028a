/*
 * Loads the work entries of one employee for a chosen period and asks for them again after an add
 * or a delete. setPeriod() and load() both trim and check the text before they change anything,
 * record it in asked_, and pass a loader from loadOf() to loads_, which runs fetch(). reload()
 * repeats whatever asked_ holds.
 */
#include "areas/finance/work_log_area.h"

#include "api/api_client.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QPointer>

using namespace finance;

// fetch() emits changed() only at its start; a later one, once the entries are stored, comes from
// the callback given to loads_ here.
WorkLogArea::WorkLogArea(qint64 employeeId, QObject *parent)
    : QObject(parent), employeeId_(employeeId), loads_([this] { Q_EMIT changed(); })
{
}

utils::LatestLoad::Load WorkLogArea::loadOf(QString period)
{
    // The period is captured by copy, so a load keeps its own period even if asked_ moves on
    // before it runs.
    return [this, period](utils::LatestLoad::Ticket ticket) { return fetch(period, std::move(ticket)); };
}

void WorkLogArea::setPeriod(const QString &text)
{
    const QString period = text.trimmed();
    if (!isPeriod(period))
        return;
    // Recorded before the load starts, so a reload() in the meantime already asks for the new
    // period.
    asked_ = period;
    loads_.start(loadOf(period), "finance work log");
}

QCoro::Task<> WorkLogArea::load(QString text)
{
    const QString period = text.trimmed();
    if (!isPeriod(period))
        co_return;
    asked_ = period;
    // The named local lives in the coroutine's frame, so the loader exists until run() has
    // finished.
    const utils::LatestLoad::Load loadIt = loadOf(period);
    co_await loads_.run(loadIt);
}

void WorkLogArea::reload() { setPeriod(asked_); }

QCoro::Task<> WorkLogArea::fetch(QString period, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Q_EMIT changed();   // loading
    const Query query{{QStringLiteral("employee_id"), QString::number(employeeId_)}, {QStringLiteral("period"), period}};
    Json reply;
    bool failed = false;
    try {
        reply = co_await ApiClient::instance().get(paths::workEntries, query);
    } catch (const ApiException &) {
        // The failure is only noted here, because a superseded load has to leave at the check
        // below without touching a member, whether it failed or not.
        failed = true;
    }
    if (!self || !ticket.current())
        co_return;
    period_ = period;
    if (failed)
        co_return;   // the entries and the total stay as they were
    entries_ = models::dataRows(reply, &WorkEntry::fromJson);
    total_ = money::fromJson(models::member(models::member(reply, "totals"), "total"));
}

Json WorkLogArea::entryBody(const WorkEntryInput &input)
{
    Json body = Json::object();
    body["employee_id"] = input.employeeId;
    body["work_type_id"] = models::orNull(input.workTypeId);
    body["work_name"] = input.workName.trimmed();
    body["period"] = input.period.trimmed();
    body["work_date"] = input.workDate.isEmpty() ? Json() : Json(input.workDate);
    body["quantity"] = numberJson(input.quantity);
    // Without a price the key is left out altogether, unlike work_date, which is sent as null when
    // empty.
    if (input.unitPrice)
        body["unit_price"] = money::toJson(*input.unitPrice);
    body["notes"] = input.notes.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> WorkLogArea::add(WorkEntryInput input)
{
    return api::reloadWhenTaken(saveRecord(paths::workEntries, std::nullopt, entryBody(input)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> WorkLogArea::remove(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::workEntries, id, RefusalText::translated), this, [this] { reload(); });
}
