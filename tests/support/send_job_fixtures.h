#pragma once
// What the bulk-send jobs tests share: a QTest data column of JobKind, each
// channel's job collection and right, spelled out rather than read from the
// client's own table, the jobs the server lists, and readers of the requests
// the jobs page sent.
#include "areas/send_jobs/job_channel.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <memory>

Q_DECLARE_METATYPE(JobKind)

namespace test {

inline QString jobsPath(JobKind kind)
{
    static const QStringList paths = {QStringLiteral("/api/v1/email-jobs"), QStringLiteral("/api/v1/sms-jobs"),
                                      QStringLiteral("/api/v1/viber-jobs")};
    return paths.at(int(kind));
}

inline QString managePerm(JobKind kind)
{
    static const QStringList perms = {QStringLiteral("email_campaigns.manage"), QStringLiteral("sms_campaigns.manage"),
                                      QStringLiteral("viber_campaigns.manage")};
    return perms.at(int(kind));
}

namespace send_jobs {

// Six jobs of every status, the first one still at work.
inline Json jobs()
{
    return j(R"([
        {"id": 1, "status": "processing", "subject": "Spring sale", "message": "Spring sale", "sender_name": "Ann Bee",
         "sender_email": "ann@shop.am", "account_label": "Shop", "sender": "KeloShop", "sent_count": 3, "failed_count": 1,
         "total_recipients": 8},
        {"id": 2, "status": "completed", "subject": "Thanks", "message": "Thanks", "sent_count": 9, "failed_count": 3,
         "total_recipients": 10},
        {"id": 3, "status": "partial", "subject": "News", "message": "News", "sent_count": 0, "failed_count": 0,
         "total_recipients": 0},
        {"id": 4, "status": "cancelled", "subject": "Old", "message": "Old"},
        {"id": 5, "status": "failed", "subject": "Bad", "message": "Bad"},
        {"id": 6, "subject": "No status", "message": "No status"}])");
}

// One job of that status (none: without one).
inline Json withStatus(const char *status)
{
    Json one = j(R"({"id": 1, "subject": "S", "message": "M"})");
    if (status)
        one["status"] = status;
    return arrayOf({one});
}

// The list answers with `*rows`, page 1 of 3 of 45 (the page asked for);
// a count (limit 1) with 10 + the length of its status.
inline Responder listAndCounts(std::shared_ptr<Json> rows)
{
    return [rows](const RecordedRequest &r) -> ScriptedReply {
        if (r.queryValue(QStringLiteral("limit")) == u"1")
            return ScriptedReply::json(pageReply(Json::array(), 1, 1, 10 + r.queryValue(QStringLiteral("status")).size()));
        return ScriptedReply::json(pageReply(*rows, r.queryValue(QStringLiteral("page")).toInt(), 3, 45));
    };
}

// The counts answer 4, but "processing" fails and "completed" comes without pagination.
inline ScriptedReply twoCountsUnknown(const RecordedRequest &r)
{
    if (r.queryValue(QStringLiteral("status")) == u"processing")
        return ScriptedReply::json(failure("boom"), 500);
    if (r.queryValue(QStringLiteral("status")) == u"completed")   // no pagination: not a count
        return ScriptedReply::json(envelope(Json::array()));
    return ScriptedReply::json(pageReply(Json::array(), 1, 1, 4));
}

// The page loads (limit 20) of that channel, in the order sent.
inline QList<RecordedRequest> listLoads(const FakeServer &server, JobKind kind)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : server.requestsTo(QStringLiteral("GET"), jobsPath(kind)))
        if (r.queryValue(QStringLiteral("limit")) == u"20")
            out.append(r);
    return out;
}

// The status of every count (limit 1) of that channel, "-" for the total, in the order sent.
inline QStringList countStatuses(const FakeServer &server, JobKind kind)
{
    QStringList out;
    for (const RecordedRequest &r : server.requestsTo(QStringLiteral("GET"), jobsPath(kind)))
        if (r.queryValue(QStringLiteral("limit")) == u"1")
            out.append(r.hasQuery(QStringLiteral("status")) ? r.queryValue(QStringLiteral("status")) : QStringLiteral("-"));
    return out;
}

} // namespace send_jobs
} // namespace test
