/*
 * Asks the server for counts, for one record, or for a save, and hands the outcome back as a
 * value. The first two functions catch a failed request themselves: a lost count becomes none, a
 * lost record becomes its failure text. No state is kept here; paths, statuses and the test for
 * going on come from the caller, by value, so the coroutines own them across every wait.
 */
#include "areas/marketing/marketing_requests.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <exception>

namespace marketing {

QCoro::Task<std::optional<StatusCounts>> statusCounts(QString path, QStringList statuses, std::function<bool()> current)
{
    StatusCounts counts;
    // One request after another, so the counts come back in the order of the statuses.
    for (const QString &status : std::as_const(statuses)) {
        // One row is enough, as the number is read from the pagination total and not from the
        // rows.
        Query query{{QStringLiteral("limit"), QStringLiteral("1")}};
        if (!status.isEmpty())
            query.append({QStringLiteral("status"), status});
        std::optional<qint64> count;
        try {
            const Json reply = co_await ApiClient::instance().get(path, query);
            const Json &pagination = models::member(reply, "pagination");
            if (pagination.is_object())
                count = models::asInt(models::member(pagination, "total"));
        } catch (const std::exception &) {
            // A counter that cannot be had shows "…".
        }
        // Tested after each reply and before its count is kept: a run no longer wanted stops
        // asking and never returns a partial list.
        if (!current())
            co_return std::nullopt;
        counts.append(count);
    }
    co_return counts;
}

QCoro::Task<Fetched<Json>> storedObject(QString path)
{
    Fetched<Json> stored;
    try {
        const Json reply = co_await ApiClient::instance().get(std::move(path));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            stored.value = data;
        else
            stored.failure = i18n::tr("common.noData");
    } catch (const std::exception &e) {
        stored.failure = api::failureText(e);
    }
    co_return stored;
}

QCoro::Task<std::optional<QString>> store(QString listPath, std::optional<qint64> id, Json body)
{
    const QString path = id ? QString(listPath + u'/' + QString::number(*id)) : listPath;
    co_return co_await api::refusalOf(api::putOrPost(id.has_value(), path, std::move(body)));
}

} // namespace marketing
