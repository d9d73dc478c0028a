/*
 * Reads the configured fields from the reply of one path into a list of numbers. reload() starts
 * that work and returns, load() hands the caller a task to await, and both run the same fetch()
 * under a ticket, so an overtaken reply changes nothing.
 */
#include "areas/stats/stats_area.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QPointer>

StatsArea::StatsArea(QString path, QList<StatField> fields, QObject *parent)
    : QObject(parent), path_(std::move(path)), fields_(std::move(fields))
{
}

void StatsArea::reload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "statistics");
}

QCoro::Task<> StatsArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> StatsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path_);
    } catch (const ApiException &) {
        co_return;   // not shown: the values stay as they were
    }
    if (!self || !ticket.current())
        co_return;
    const Json &data = models::member(reply, "data");
    // Neither an object nor null: no statistics to read.
    if (!data.is_null() && !data.is_object())
        co_return;
    // Built aside and moved in whole: each field appends exactly one number, so index i of the
    // values belongs to index i of fields(), and readers do not see a half-filled list.
    QList<qint64> values;
    for (const StatField &field : std::as_const(fields_)) {
        const Json &value = models::member(data, field.key.toUtf8().constData());
        values.append(field.money ? money::fromJson(value) : models::asInt(value));
    }
    values_ = std::move(values);
    Q_EMIT changed();
}
