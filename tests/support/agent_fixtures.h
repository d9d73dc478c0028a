#pragma once
// What the AI agent tests share: the served paths, agent rows and a run store
// that answers the run history by its filters and pages.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "models/readers.h"
#include "utils/json.h"

#include <QList>
#include <QSet>
#include <QString>

namespace test::agents {

inline const QString kAgents = QStringLiteral("/api/v1/agents");
inline const QString kCatalog = QStringLiteral("/api/v1/agents/catalog");
inline const QString kRuns = QStringLiteral("/api/v1/agents/runs");
inline const QString kUsers = QStringLiteral("/api/v1/users");

// A daily e-mail agent with one recipient.
inline Json agentRow(qint64 id, const QString &status)
{
    Json a = j(R"({"name": "Morning digest", "role_title": "Analyst", "channel": "email",
                   "schedule_frequency": "daily", "recipients": [{"type": "email", "value": "a@b.am"}]})");
    a["id"] = id;
    a["status"] = status;
    return a;
}

inline Json agentsReply(const QList<Json> &agents) { return envelope(arrayOf(agents)); }

inline Json runRow(qint64 id, const QString &status, qint64 agentId = 5)
{
    Json r = Json::object();
    r["id"] = id;
    r["agent_id"] = agentId;
    r["agent_name"] = "Morning digest";
    r["status"] = status;
    r["triggered_by"] = "scheduler";
    return r;
}

// Runs that GET "/agents/runs" answers with their filters and pages.
struct RunStore {
    QList<Json> rows;
    QSet<int> heldPages;   // answered when the test releases them

    // 45 runs of agents 5 and 6, of every status.
    void fill()
    {
        const char *const statuses[] = {"success", "partial", "failed", "skipped", "success"};
        for (int i = 1; i <= 45; ++i)
            rows << runRow(i, QString::fromLatin1(statuses[i % 5]), i % 3 ? 5 : 6);
    }

    ScriptedReply reply(const RecordedRequest &r) const
    {
        QList<Json> kept;
        for (const Json &row : rows) {
            const QString status = r.queryValue(QStringLiteral("status"));
            const QString agent = r.queryValue(QStringLiteral("agent_id"));
            if ((status.isEmpty() || models::textAt(row, "status") == status) &&
                (agent.isEmpty() || models::textForm(row["agent_id"]) == agent))
                kept.append(row);
        }
        const int page = qMax(1, r.queryValue(QStringLiteral("page")).toInt());
        const ScriptedReply reply = ScriptedReply::json(pageOf(kept, r));
        return heldPages.contains(page) ? reply.held() : reply;
    }
};

} // namespace test::agents
