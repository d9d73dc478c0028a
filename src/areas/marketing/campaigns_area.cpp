/*
 * Queries a paged campaign list by search text, type and status, keeps counters per status, and
 * reads, stores and deletes single campaigns. A change of any of the three criteria starts the
 * list again from page 1, and the counters are loaded through the hook set on the list. save() and
 * remove() only send their request and hand back the outcome; showing the change takes a call to
 * reload(). Most of the remaining work is campaignBody(), which merges the form's texts into the
 * stored audience and goals.
 */
#include "areas/marketing/campaigns_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "areas/marketing/marketing_requests.h"
#include "models/readers.h"

#include <QPointer>
#include <QRegularExpression>
#include <exception>

const QString CampaignsArea::kListPath = QStringLiteral("/marketing-posts/campaigns");

namespace {

QString campaignPath(qint64 id) { return CampaignsArea::kListPath + u'/' + QString::number(id); }

} // namespace

CampaignsArea::CampaignsArea(QObject *parent)
    : QObject(parent), list_(kListPath, [this](int page) { return pageQuery(page); }, &CampaignRow::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
    // Hooking the counters to the list's load means that reload() and loadPage() need not ask for
    // them themselves.
    list_.setAfterLoad([this] { return loadStats(); });
}

Query CampaignsArea::pageQuery(int page) const
{
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
    if (typeFilter_)
        query.append({QStringLiteral("campaign_type"), *typeFilter_});
    api::appendTyped(query, "search", search_);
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
    // The check holds copies of the pointer and the ticket, not `this`, so it can still be called
    // after the area is gone; the pointer is tested first.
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
    co_return co_await api::refusalOf(ApiClient::instance().del(campaignPath(id)));
}

QCoro::Task<std::optional<QString>> CampaignsArea::save(CampaignInput input, std::optional<qint64> id)
{
    return marketing::store(kListPath, id, campaignBody(input));
}

// The narrowest type wins: "500" becomes an integer, "2.5" a double, and "many" stays text. Digits
// that parseIntLiteral() gives no value for fall through to the double.
Json CampaignsArea::goalValue(const QString &trimmed)
{
    static const QRegularExpression integer(QStringLiteral("^[-+]?\\d+$"));
    if (integer.match(trimmed).hasMatch()) {
        if (const std::optional<qint64> whole = models::parseIntLiteral(trimmed))
            return *whole;
    }
    if (const std::optional<double> number = models::finiteNumber(trimmed))
        return *number;
    return trimmed;
}

Json CampaignsArea::campaignBody(const CampaignInput &input)
{
    // An audience or goals object with no entries is sent as null.
    const auto orNull = [](const Json &map) { return map.empty() ? Json() : map; };
    const auto dateOrNull = [](const std::optional<QDateTime> &value) { return value ? Json(models::isoText(*value)) : Json(); };
    // Starts from the kept values and lays the form's texts over them: a filled field replaces a
    // kept value of the same key, a blank one writes nothing.
    Json audience = input.keptAudience;
    for (const auto &[key, text] : input.audience) {
        const QString trimmed = text.trimmed();
        // Held in a local so that the pointer from constData() stays valid for the assignments
        // below.
        const QByteArray name = key.toUtf8();
        // Interests are sent as a list, split at commas with empty parts dropped: "sport, , music"
        // becomes "sport" and "music". Text with nothing but commas writes no list.
        if (key == u"interests") {
            Json parts = Json::array();
            for (const QString &part : trimmed.split(u','))
                if (!part.trimmed().isEmpty())
                    parts.push_back(part.trimmed());
            if (!parts.empty())
                audience[name.constData()] = parts;
        } else if (!trimmed.isEmpty()) {
            audience[name.constData()] = trimmed;
        }
    }
    Json goals = input.keptGoals;
    for (const auto &[key, text] : input.goals) {
        // Goals follow the same rule as the audience, except that goalValue() turns numeric text
        // into a number.
        if (const QString trimmed = text.trimmed(); !trimmed.isEmpty())
            goals[key.toUtf8().constData()] = goalValue(trimmed);
    }
    Json body = Json::object();
    body["campaign_name"] = input.name.trimmed();
    const QString description = input.description.trimmed();
    body["description"] = description.isEmpty() ? Json() : Json(description);
    body["campaign_type"] = input.type;
    body["status"] = input.status;
    body["budget"] = input.budget;
    body["start_date"] = dateOrNull(input.start);
    body["end_date"] = dateOrNull(input.end);
    body["target_audience"] = orNull(audience);
    body["goals"] = orNull(goals);
    return body;
}
