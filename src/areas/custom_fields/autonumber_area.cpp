/*
 * Reads and re-synchronises the counters of an autonumber field, and previews the next code of a
 * field. Both classes run their reads through a LatestLoad and drop a reply whose ticket is out of
 * date or whose object is gone. They treat a failed read differently: the counters stay as they
 * were, while the preview has already been cleared and becomes an empty code.
 */
#include "areas/custom_fields/autonumber_area.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QPointer>

namespace {

// Field 12 and "peek" give "/custom-fields/12/autonumber/peek".
QString autonumberPath(qint64 fieldId, const char *what)
{
    return QStringLiteral("/custom-fields/%1/autonumber/").arg(fieldId) + QLatin1String(what);
}

} // namespace

AutonumberArea::AutonumberArea(qint64 fieldId, QObject *parent) : QObject(parent), fieldId_(fieldId) {}

QCoro::Task<> AutonumberArea::loadCounters()
{
    return counterLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchCounters(std::move(ticket)); });
}

QCoro::Task<> AutonumberArea::fetchCounters(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(autonumberPath(fieldId_, "counters"));
    } catch (const ApiException &) {
        co_return;   // the counters shown stay as they were
    }
    if (!self || !ticket.current())
        co_return;
    counters_ = autonumber::countersOf(reply);
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> AutonumberArea::sync()
{
    QPointer self(this);
    try {
        const Json body = Json::object();
        co_await ApiClient::instance().post(autonumberPath(fieldId_, "sync"), body);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    // The counters are read again only after the server has accepted the sync. An ApiException in
    // that read is absorbed by fetchCounters(), so the sync still reports success and the old
    // counters remain.
    if (self)
        co_await loadCounters();
    co_return std::nullopt;
}

AutonumberPeekArea::AutonumberPeekArea(QObject *parent) : QObject(parent) {}

// The field comes with each call, since this object is bound to none; a second call for another
// field or series supersedes the first.
QCoro::Task<> AutonumberPeekArea::peek(qint64 fieldId, std::optional<QString> series)
{
    return loads_.run([this, fieldId, series](utils::LatestLoad::Ticket ticket) {
        return fetch(std::move(ticket), fieldId, series);
    });
}

QCoro::Task<> AutonumberPeekArea::fetch(utils::LatestLoad::Ticket ticket, qint64 fieldId, std::optional<QString> series)
{
    QPointer self(this);
    // Only the reply to the latest target is shown.
    code_.reset();
    Q_EMIT changed();
    Query query;
    // No series means no parameter, while an empty one is still sent as an empty value.
    if (series)
        query.append({QStringLiteral("series"), *series});
    QString code;
    try {
        const Json reply = co_await ApiClient::instance().get(autonumberPath(fieldId, "peek"), query);
        code = autonumber::peekedCode(reply);
    } catch (const ApiException &) {
        // An empty code, not none: none would say that the read is still running.
        code = QString();
    }
    if (!self || !ticket.current())
        co_return;
    code_ = code;
    Q_EMIT changed();
}
