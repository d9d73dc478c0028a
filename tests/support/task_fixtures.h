#pragma once
// What the task tests share: the served paths, the pinned "now", the task
// rows and a fake task store that answers the list with its filters and pages.

#include "fake_server.h"
#include "json_fixtures.h"
#include "models/readers.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace test::tasks {

inline const QString kTasks = QStringLiteral("/api/v1/tasks");
inline const QString kTask42 = QStringLiteral("/api/v1/tasks/42");

// "Now" on every board of these tests: Wednesday 5 March 2025, 09:00 local time
// (made when asked for: the tests set the zone first).
inline QDateTime kNow() { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)); }

// The bootstrap's users: 7 Ann Bee (signed in), 8 Bob Cho and 9 (e-mail only).
inline Json companyUsers()
{
    Json data = Json::object();
    data["users"] = j(R"([{"id": 7, "first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am"},
                          {"id": 8, "first_name": "Bob", "last_name": "Cho", "email": "bob@shop.am"},
                          {"id": 9, "email": "cid@shop.am"}])");
    return data;
}

inline QString local(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

inline Json task(qint64 id, const QString &title, const QString &status, const QString &priority = QStringLiteral("medium"),
          std::optional<qint64> assignee = std::nullopt, const QString &due = QString())
{
    Json t = Json::object();
    t["id"] = id;
    t["title"] = title;
    t["status"] = status;
    t["priority"] = priority;
    t["assigned_to"] = models::orNull(assignee);
    t["due_date"] = due.isEmpty() ? Json() : Json(due);
    return t;
}

// The tasks the fake server holds: GET "/tasks" answers with their filters and paging.
struct TaskStore {
    QList<Json> rows;
    bool holdLists = false;   // list pages wait for the test's release; counters do not

    ScriptedReply reply(const RecordedRequest &r) const
    {
        QList<Json> kept;
        for (const Json &row : rows) {
            bool ok = true;
            for (const char *key : {"status", "priority", "assigned_to"}) {
                const QString wanted = r.queryValue(QString::fromLatin1(key));
                if (!wanted.isEmpty() && models::textForm(models::member(row, key)) != wanted)
                    ok = false;
            }
            if (ok)
                kept.append(row);
        }
        const int limit = qMax(1, r.queryValue(QStringLiteral("limit")).toInt());
        const int page = qMax(1, r.queryValue(QStringLiteral("page")).toInt());
        const int pages = qMax<int>(1, int((kept.size() + limit - 1) / limit));
        Json data = Json::array();
        for (const Json &row : kept.mid(qsizetype(page - 1) * limit, limit))
            data.push_back(row);
        Json pagination = Json::object();
        pagination["page"] = page;
        pagination["pages"] = pages;
        pagination["total"] = kept.size();
        Json reply = envelope(data);
        reply["pagination"] = pagination;
        const auto scripted = ScriptedReply::json(reply);
        return limit == 1 || !holdLists ? scripted : scripted.held();
    }
};

} // namespace test::tasks
