/*
 * Keeps a list of work types that is replaced as a whole by each successful load. The constructor
 * hands loads_ its loader once; reload() starts it without waiting, while load() returns a task
 * the caller can await. Saves and deletes reload through the same loader.
 */
#include "areas/finance/work_types_area.h"

#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "utils/money.h"

#include <QPointer>

using namespace finance;

WorkTypesArea::WorkTypesArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    // start() and run() are called without a loader elsewhere, so it has to be registered before
    // either is used.
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "finance work types");
}

const WorkType *WorkTypesArea::find(qint64 id) const
{
    // The pointer refers into types_, so it must not be kept across a load, which replaces the
    // list. An unknown id gives null.
    for (const WorkType &type : types_) {
        if (type.id == id)
            return &type;
    }
    return nullptr;
}

void WorkTypesArea::reload() { loads_.start(); }

QCoro::Task<> WorkTypesArea::load() { return loads_.run(); }

QCoro::Task<> WorkTypesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const std::optional<QList<WorkType>> active = co_await fetchActive(paths::workTypes, &WorkType::fromJson);
    if (!self || !ticket.current())
        co_return;
    // A superseded load has already returned above, leaving the flag to the newer one.
    loading_ = false;
    // A failed load keeps the list's last content.
    if (active)
        types_ = *active;
}

Json WorkTypesArea::workTypeBody(const QString &name, qint64 unitPrice)
{
    Json body = Json::object();
    body["name"] = name.trimmed();
    body["unit_price"] = money::toJson(unitPrice);
    return body;
}

QCoro::Task<std::optional<QString>> WorkTypesArea::save(QString name, qint64 unitPrice, std::optional<qint64> id)
{
    return api::reloadWhenTaken(saveRecord(paths::workTypes, id, workTypeBody(name, unitPrice)), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> WorkTypesArea::remove(qint64 id)
{
    return api::reloadWhenTaken(deleteRecord(paths::workTypes, id, RefusalText::translated), this, [this] { reload(); });
}
