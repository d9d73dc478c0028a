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

CampaignsArea::CampaignsArea(QObject *parent) : QObject(parent) {}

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
