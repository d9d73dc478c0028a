/*
 * Lists and deletes reports, and loads and runs a single one. Loading a report stores its row and
 * then starts a run by itself, whose outcome arrives separately. Loads and runs have their own
 * tickets, so a newer request makes an older reply of the same kind void, while both kinds write
 * to one shared error.
 */
#include "areas/reports/reports_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>
#include <QUrl>

namespace {

QCoro::Task<std::optional<QString>> deleteAt(QString path)
{
    co_return co_await api::refusalOf(ApiClient::instance().del(path));
}

} // namespace

namespace reports_area {

QString pathOf(qint64 id) { return QStringLiteral("/reports/") + QString::number(id); }

QString publicLink(const QString &accessHash)
{
    // Encoded as a query value, so a hash holding "&", "#" or blanks adds nothing to the address.
    return ApiClient::instance().baseUrl() + QStringLiteral("/report?accesscode=")
           + QString::fromLatin1(QUrl::toPercentEncoding(accessHash));
}

QCoro::Task<Fetched<ReportRun>> runOnce(qint64 id)
{
    return api::fetched<ReportRun>(ApiClient::instance().post(pathOf(id) + QStringLiteral("/run")),
                                   [](const Json &reply) { return ReportRun::fromJson(models::member(reply, "data")); });
}

} // namespace reports_area

// ---- The list -----------------------------------------------------------------

ReportsArea::ReportsArea(QObject *parent)
    : QObject(parent), list_(QStringLiteral("/reports"), [](int) { return Query(); }, &ReportRow::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void ReportsArea::reload() { list_.start(1); }

void ReportsArea::reloadQuietly() { list_.startQuietly(1); }

QCoro::Task<std::optional<QString>> ReportsArea::remove(qint64 id)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await deleteAt(reports_area::pathOf(id));
    // The list is read again only after a delete that worked, and only if the area outlived the
    // request; the refusal is returned either way.
    if (!refusal && self)
        reloadQuietly();
    co_return refusal;
}

// ---- One report -----------------------------------------------------------------

ReportArea::ReportArea(qint64 id, QObject *parent)
    : QObject(parent), id_(id), runs_([this] { Q_EMIT changed(); })
{
}

QCoro::Task<> ReportArea::load()
{
    const utils::LatestLoad::Load one = [this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); };
    co_await loads_.run(one);
}

QCoro::Task<> ReportArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QString path = reports_area::pathOf(id_);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const ApiException &e) {
        // A failure that a newer load has overtaken must not replace that load's state, so it is
        // dropped like an outdated reply.
        if (!self || !ticket.current())
            co_return;
        error_ = e.error;
        Q_EMIT changed();
        co_return;
    }
    if (!self || !ticket.current())
        co_return;
    report_ = ReportRow::fromJson(models::member(reply, "data"));
    Q_EMIT changed();
    // Detached, so load() ends when the report itself is in and does not wait for the run.
    utils::detached(run(), "report run");
}

QCoro::Task<> ReportArea::run()
{
    // Clears the text of an earlier load or run, so the new run starts without it.
    error_.reset();
    const utils::LatestLoad::Load one = [this](utils::LatestLoad::Ticket ticket) { return fetchRun(std::move(ticket)); };
    // Started here but awaited only at the end: awaiting it at once would hold back the signal
    // below until the run was over.
    QCoro::Task<> running = runs_.run(one);
    // The running state shows from the moment the run is asked for; its end
    // is told once the last run asked for has ended.
    Q_EMIT changed();
    co_await std::move(running);
}

QCoro::Task<> ReportArea::fetchRun(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Fetched<ReportRun> run = co_await reports_area::runOnce(id_);
    if (!self || !ticket.current())
        co_return;
    // A failed run sets only the error; the last good result, its time and the count stay.
    if (run.failure) {
        error_ = run.failure;
        co_return;
    }
    run_ = std::move(run.value);
    // The local time at which the result was taken in, not a time given by the server.
    ranAt_ = QDateTime::currentDateTime();
    ++runsTaken_;
}

// The address is made before the wait and no member is read after it, so the area may go away
// meanwhile.
QCoro::Task<std::optional<QString>> ReportArea::remove() { co_return co_await deleteAt(reports_area::pathOf(id_)); }
