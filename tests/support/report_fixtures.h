#pragma once
// What the reports tests share: the served paths, the list's two rows, report
// 9 and the reply of one of its runs, and the schedules of report 12 with the
// users they may go to.

#include "json_fixtures.h"
#include "session_fixtures.h"
#include "utils/json.h"

#include <QString>

namespace test::reports {

inline const QString kList = QStringLiteral("/api/v1/reports");
inline const QString kReport = QStringLiteral("/api/v1/reports/9");
inline const QString kRun = QStringLiteral("/api/v1/reports/9/run");
inline const QString kSchedules = QStringLiteral("/api/v1/reports/12/schedules");
inline const QString kUsers = QStringLiteral("/api/v1/users");

inline Json rows()
{
    return j(R"([{"id": 9, "name": "Sales", "description": "By month", "block_count": 3, "schedule_count": 2,
        "first_name": "Ann", "last_name": "Bee", "status": "active"},
        {"id": 10, "block_count": 0}])");
}

inline Json report(const char *hash = "abc")
{
    Json data = j(R"({"id": 9, "name": "Sales", "description": "By month"})");
    data["access_hash"] = hash;
    return envelope(data);
}

// A run of one list block labelled `label`, taking `ms`.
inline Json run(const char *label, int ms)
{
    Json data = Json::object();
    data["blocks"] = arrayOf({j(R"({"object_type": "list", "data": [{"a": 1}]})")});
    data["blocks"][0]["label"] = label;
    data["duration_ms"] = ms;
    return envelope(data);
}

inline Json users()
{
    return j(R"([{"id": 3, "first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am"},
        {"id": 5, "first_name": "", "last_name": null, "email": "sam@shop.am"},
        {"id": "8", "first_name": "Gor", "last_name": "Sahakyan", "email": null}])");
}

inline Json schedules()
{
    return j(R"([{"id": 4, "frequency": "weekly", "day_of_week": 3, "hour_of_day": 9, "is_active": true,
        "next_run_at": "2026-12-17T09:00:00Z", "recipient_user_ids": [3, 9, 5]},
        {"id": 6, "frequency": "monthly", "hour_of_day": 14, "is_active": 0, "recipient_user_ids": "  "}])");
}

} // namespace test::reports
