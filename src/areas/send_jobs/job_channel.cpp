/*
 * Maps a job channel to its REST paths and manage permission, and rewrites two forms of list reply
 * into a single one. Both the jobs list and the recipients list pass their replies through
 * listShape() before rows and page numbers are read.
 */
#include "areas/send_jobs/job_channel.h"

#include "models/readers.h"

#include <algorithm>

namespace send_jobs {

QString jobsPath(JobKind kind)
{
    // Indexed by the enum's value, so the entries must stay in the order email, sms, viber.
    static const QString paths[] = {QStringLiteral("/email-jobs"), QStringLiteral("/sms-jobs"), QStringLiteral("/viber-jobs")};
    return paths[int(kind)];
}

QString jobPath(JobKind kind, qint64 id) { return jobsPath(kind) + u'/' + QString::number(id); }

QString managePermission(JobKind kind)
{
    static const QString rights[] = {QStringLiteral("email_campaigns.manage"), QStringLiteral("sms_campaigns.manage"),
                                     QStringLiteral("viber_campaigns.manage")};
    return rights[int(kind)];
}

Json listShape(const Json &reply, const char *rowsKey, std::optional<qint64> totalFallback)
{
    const Json &data = models::member(reply, "data");
    const Json *rows = nullptr;
    const Json *pagination = nullptr;
    if (data.is_array()) {
        rows = &data;
        pagination = &models::member(reply, "pagination");
    } else if (data.is_object()) {
        rows = &models::member(data, rowsKey);
        pagination = &models::member(data, "pagination");
    }
    Json shaped = Json::object();
    shaped["data"] = rows && rows->is_array() ? *rows : Json::array();
    if (pagination && !pagination->is_null()) {
        // The page shown is the one asked for, whatever the reply says.
        Json numbers = Json::object();
        // A reported 0 becomes 1, a missing count is read as 1, and 5,000,000 is cut to 1,000,000.
        numbers["pages"] = std::clamp<qint64>(models::asInt(models::member(*pagination, "pages"), 1), 1, 1'000'000);
        const Json &total = models::member(*pagination, "total");
        // Recipients pass 0 as the fallback; the jobs list passes none, and a null total is then
        // left out of the result.
        if (totalFallback)
            numbers["total"] = models::asInt(total, *totalFallback);
        else if (!total.is_null())
            numbers["total"] = total;
        shaped["pagination"] = std::move(numbers);
    }
    return shaped;
}

} // namespace send_jobs
