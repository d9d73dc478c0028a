#pragma once
// What the automations tests share: the served paths and one automation as
// the server sends it.

#include "json_fixtures.h"
#include "session_fixtures.h"
#include "utils/json.h"

#include <QString>

namespace test::automations {

inline const QString kOne = QStringLiteral("/api/v1/automations/3");
inline const QString kRun = QStringLiteral("/api/v1/automations/3/run");
inline const QString kStatus = QStringLiteral("/api/v1/automations/3/status");
inline const QString kRuns = QStringLiteral("/api/v1/automations/3/runs");
inline const QString kFields = QStringLiteral("/api/v1/automations/fields/available");
inline const QString kRunStats = QStringLiteral("/api/v1/automations/runs/stats");
inline const QString kAllRuns = QStringLiteral("/api/v1/automations/runs");

// Automation 3, "Welcome", scheduled daily, with one readable action of two.
inline Json automation(const char *status, const char *condition = "", const char *name = "Welcome")
{
    Json a = j(R"({"id": 3, "trigger_type": "schedule", "schedule_frequency": "daily",
                   "actions": ["x", {"type": "send_sms", "message": "Hi"}]})");
    a["name"] = name;
    a["status"] = status;
    a["condition_sql"] = condition;
    return envelope(a);
}

} // namespace test::automations
