/*
 * Keeps one estimate and replaces it from two places: a load, and the server's answer to a status
 * change. Both replies go through detailOf, so a reply whose data is no object counts as a failure
 * on either path. A failed load or change leaves the estimate held before. Code that runs after a
 * wait reaches the object through a QPointer and checks it first, since the object may be deleted
 * meanwhile.
 */
#include "areas/estimates/estimate_view_area.h"

#include "api/api_exception.h"
#include "api/latest_fetch.h"
#include "areas/estimates/estimates_area.h"
#include "areas/suppliers/supplier_requests.h"
#include "areas/suppliers/suppliers_area.h"
#include "models/readers.h"
#include "models/suppliers.h"

#include <QPointer>

using namespace supplier_common;

namespace {

EstimateDetail detailOf(const Json &reply)
{
    const Json &data = supData(reply);
    if (!data.is_object())
        throw models::FormatError("the estimate is no object");
    return EstimateDetail::fromJson(data);
}

} // namespace

EstimateViewArea::EstimateViewArea(qint64 id, QObject *parent)
    : QObject(parent), id_(id), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "estimate view");
}

void EstimateViewArea::start() { loads_.start(); }

QCoro::Task<> EstimateViewArea::loadNow() { return loads_.run(); }

QCoro::Task<> EstimateViewArea::fetch(utils::LatestLoad::Ticket ticket)
{
    Q_EMIT changed();
    QPointer self(this);
    // Both callbacks are locals of this coroutine, so they last until the awaited fetch ends.
    const std::function<EstimateDetail(const Json &)> read = detailOf;
    const std::function<void(Fetched<EstimateDetail>)> apply = [self](Fetched<EstimateDetail> outcome) {
        if (!self)
            return;
        if (outcome.ok())
            self->estimate_ = std::move(outcome.value);
        else
            Q_EMIT self->loadFailed(suppliers::withError("est.loadOneFailedX", *outcome.failure));
    };
    co_await api::latestFetch<EstimateDetail>(std::move(ticket), supGet(estimates::estimatePath(id_)), read, apply);
}

QCoro::Task<std::optional<QString>> EstimateViewArea::changeStatus(QString status)
{
    // The empty text differs from std::nullopt, so a caller can tell a call that sent nothing from
    // a change that went through.
    if (changing_)
        co_return QString();
    QPointer self(this);
    changing_ = true;
    Q_EMIT changed();
    Json body = Json::object();
    body["status"] = status;
    std::optional<EstimateDetail> updated;
    std::optional<QString> failure;
    try {
        const Json reply = co_await supPatch(estimates::estimatePath(id_) + QStringLiteral("/status"), body);
        updated = detailOf(reply);
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    // No member may be touched before this check. With the object gone, a failure is dropped as
    // well.
    if (!self)
        co_return std::nullopt;
    changing_ = false;
    // An answer that could not be read leaves updated empty, so hasChanged_ stays as it was.
    if (updated) {
        estimate_ = std::move(updated);
        hasChanged_ = true;
    }
    Q_EMIT changed();
    if (failure)
        co_return suppliers::withError("est.statusFailedX", *failure);
    co_return std::nullopt;
}
