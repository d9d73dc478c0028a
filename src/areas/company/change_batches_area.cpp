/*
 * Pages through the change batches, with the counters and a single batch's items beside the list.
 * A new status or search is stored first, then list_ starts at page 1 and asks queryOf for the
 * request's parameters. After a load of the list loadStats fetches the counters and stays silent
 * when that fails, while openDetail hands its result or failure text to the caller and keeps
 * neither.
 */
#include "areas/company/change_batches_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kBatchesPath = QStringLiteral("/change-batches");

} // namespace

ChangeBatchesArea::ChangeBatchesArea(QObject *parent)
    : QObject(parent),
      list_(kBatchesPath, [this](int page) { return queryOf(page); }, &change_history::ChangeBatch::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
    list_.setAfterLoad([this] { return loadStats(); });
}

Query ChangeBatchesArea::queryOf(int page) const
{
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
    api::appendTyped(query, "search", search_);
    if (status_)
        query.append({QStringLiteral("status"), *status_});
    return query;
}

void ChangeBatchesArea::setStatus(std::optional<QString> status)
{
    status_ = std::move(status);
    // The page shown before may not exist under the new filter, so the list starts over.
    list_.start(1);
}

void ChangeBatchesArea::setSearch(const QString &text)
{
    search_ = text;
    list_.start(1);
}

QCoro::Task<> ChangeBatchesArea::loadStats()
{
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(kBatchesPath + QStringLiteral("/stats"));
        if (!self)
            co_return;
        stats_ = change_history::BatchStats::fromJson(models::member(reply, "data"));
        Q_EMIT statsChanged();
    } catch (const std::exception &) {
        // The counters keep their last values.
    }
}

QCoro::Task<std::optional<Fetched<change_history::BatchDetail>>> ChangeBatchesArea::openDetail(change_history::ChangeBatch batch)
{
    if (!batch.id || openingDetail_)
        co_return std::nullopt;
    QPointer self(this);
    openingDetail_ = true;
    Fetched<change_history::BatchDetail> detail;
    try {
        const Json reply =
            co_await ApiClient::instance().get(kBatchesPath + QLatin1Char('/') + QString::number(*batch.id) + QStringLiteral("/items"));
        detail.value = change_history::BatchDetail::fromReply(reply, batch);
    } catch (const std::exception &e) {
        detail.failure = api::failureText(e);
    }
    // Cleared after a failure as well, or no later batch could be opened. The result is a local
    // and goes back even when the area is gone.
    if (self)
        openingDetail_ = false;
    co_return detail;
}
