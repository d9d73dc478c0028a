#pragma once
// What the telephony tests share: the served paths, call rows, and the PBX
// accounts and rules the server lists.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace test::calls {

inline const QString kCalls = QStringLiteral("/api/v1/calls");
inline const QString kStats = QStringLiteral("/api/v1/calls/stats");
inline const QString kStream = QStringLiteral("/api/v1/sse/calls");
inline const QString kAccounts = QStringLiteral("/api/v1/pbx-accounts");
inline const QString kRules = QStringLiteral("/api/v1/pbx-accounts/rules");
inline const QStringList kViewAll{QStringLiteral("calls.view_all")};
inline const QString kSecret = QStringLiteral("3f9c1a7e52b04d8e9a6c7b1f0e2d4c5a8b9e0f1a2b3c4d5e");

// An inbound call of Anna Petrosyan, taken by Gor Hakobyan.
inline Json callRow(int id, const char *status = "completed")
{
    Json row = j(R"({"direction": "inbound", "phone_from": "+37491000000", "phone_to": "+37410000000",
        "call_duration_seconds": 75, "wait_seconds": 4, "first_name": "Anna", "last_name": "Petrosyan",
        "user_first_name": "Gor", "user_last_name": "Hakobyan", "created_at": "2026-12-15T09:00:00Z"})");
    row["id"] = id;
    row["call_status"] = status;
    return row;
}

// Calls 1 to `count`.
inline QList<Json> callRows(int count)
{
    QList<Json> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(callRow(i));
    return rows;
}

// One account and a row that is no object.
inline const QByteArray kAccountRows = R"([{"id": 1, "account_label": "VIVA Main", "provider": "viva",
    "webhook_secret": "3f9c1a7e52b04d8e9a6c7b1f0e2d4c5a8b9e0f1a2b3c4d5e", "connection_status": "connected", "ai_enabled": true}, 7])";
// A rule for every account, and one for an account that is gone (its description no text).
inline const QByteArray kRuleRows = R"([{"id": 3, "pbx_account_id": null, "name": "Quotes", "instructions": "Make a task"},
    {"id": 4, "pbx_account_id": 9, "name": "Gone", "instructions": "Tag it", "is_active": false, "description": 5}])";

// The call log of `rows`, paged by the request, whose page 2 fails once ("Server is busy").
inline Responder secondPageFailsOnce(const QList<Json> &rows)
{
    auto failures = std::make_shared<int>(1);
    return [rows, failures](const RecordedRequest &r) {
        if (r.queryValue(QStringLiteral("page")) == u"2" && (*failures)-- > 0)
            return ScriptedReply::json(failure("Server is busy"), 503);
        return ScriptedReply::json(pageOf(rows, r));
    };
}

// The "page" of every call log request, in the order sent.
inline QStringList pagesAsked(const FakeServer &server)
{
    QStringList out;
    for (const RecordedRequest &r : server.requestsTo(QStringLiteral("GET"), kCalls))
        out << r.queryValue(QStringLiteral("page"));
    return out;
}

// The two PBX lists, one of them refused ("PBX service down").
inline void oneListFails(FakeServer &server, bool accountsFail)
{
    const QString get = QStringLiteral("GET");
    server.onJson(get, kAccounts, accountsFail ? failure("PBX service down") : envelope(j(kAccountRows)), accountsFail ? 503 : 200);
    server.onJson(get, kRules, accountsFail ? envelope(j(kRuleRows)) : failure("PBX service down"), accountsFail ? 200 : 503);
}

} // namespace test::calls
