#include "areas/marketing/campaigns_area.h"

#include "api/api_client.h"
#include "areas/marketing/marketing_requests.h"
#include "models/readers.h"

#include <QPointer>
#include <exception>

const QString CampaignsArea::kListPath = QStringLiteral("/marketing-posts/campaigns");

namespace {

QString campaignPath(qint64 id) { return CampaignsArea::kListPath + u'/' + QString::number(id); }

} // namespace

CampaignsArea::CampaignsArea(QObject *parent)
    : QObject(parent), list_(kListPath, [this](int page) { return pageQuery(page); }, &CampaignRow::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
    list_.setAfterLoad([this] { return loadStats(); });
}

Query CampaignsArea::pageQuery(int page) const
{
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
    if (typeFilter_)
        query.append({QStringLiteral("campaign_type"), *typeFilter_});
    if (!search_.isEmpty())
        query.append({QStringLiteral("search"), search_});
    if (statusFilter_)
        query.append({QStringLiteral("status"), *statusFilter_});
    return query;
}

void CampaignsArea::setSearch(const QString &text)
{
    search_ = text.trimmed();
    reload();
}

void CampaignsArea::setStatusFilter(std::optional<QString> status)
{
    statusFilter_ = std::move(status);
    reload();
}

void CampaignsArea::setTypeFilter(std::optional<QString> type)
{
    typeFilter_ = std::move(type);
    reload();
}

void CampaignsArea::reload() { list_.start(1); }

void CampaignsArea::loadPage(int page) { list_.start(page); }

QCoro::Task<> CampaignsArea::loadStats()
{
    return statsLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); });
}

QCoro::Task<> CampaignsArea::fetchStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const std::function<bool()> current = [self, ticket] { return self && ticket.current(); };
    const QStringList statuses{QString(), QStringLiteral("active"), QStringLiteral("scheduled"), QStringLiteral("draft")};
    const std::optional<marketing::StatusCounts> counts = co_await marketing::statusCounts(kListPath, statuses, current);
    if (!counts)
        co_return;
    counters_ = *counts;
    Q_EMIT statsChanged();
}

QCoro::Task<Fetched<Json>> CampaignsArea::detailOf(qint64 id) { return marketing::storedObject(campaignPath(id)); }

QCoro::Task<std::optional<QString>> CampaignsArea::remove(qint64 id)
{
    try {
        co_await ApiClient::instance().del(campaignPath(id));
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CampaignsArea::save(Json body, std::optional<qint64> id)
{
    return marketing::store(kListPath, id, std::move(body));
}
