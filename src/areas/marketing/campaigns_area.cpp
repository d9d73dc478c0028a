#include "areas/marketing/campaigns_area.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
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
    QList<std::optional<qint64>> counts;
    for (const QString &status : {QString(), QStringLiteral("active"), QStringLiteral("scheduled"), QStringLiteral("draft")}) {
        Query query{{QStringLiteral("limit"), QStringLiteral("1")}};
        if (!status.isEmpty())
            query.append({QStringLiteral("status"), status});
        std::optional<qint64> count;
        try {
            const Json reply = co_await ApiClient::instance().get(kListPath, query);
            const Json &pagination = models::member(reply, "pagination");
            if (pagination.is_object())
                count = models::asInt(models::member(pagination, "total"));
        } catch (const std::exception &) {
            // A counter that cannot be had shows "…".
        }
        if (!self || !ticket.current())
            co_return;
        counts.append(count);
    }
    counters_ = counts;
    Q_EMIT statsChanged();
}

QCoro::Task<Fetched<Json>> CampaignsArea::detailOf(qint64 id)
{
    Fetched<Json> detail;
    try {
        const Json reply = co_await ApiClient::instance().get(campaignPath(id));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            detail.value = data;
        else
            detail.failure = i18n::tr("common.noData");
    } catch (const std::exception &e) {
        detail.failure = api::failureText(e);
    }
    co_return detail;
}

QCoro::Task<std::optional<QString>> CampaignsArea::remove(qint64 id)
{
    try {
        co_await ApiClient::instance().del(campaignPath(id));
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    co_return std::nullopt;
}
