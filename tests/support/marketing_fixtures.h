#pragma once
// What the marketing tests share: the served paths and post rows as the
// server lists them.

#include "json_fixtures.h"
#include "utils/json.h"

#include <QList>
#include <QString>

namespace test::marketing {

using namespace Qt::StringLiterals;

inline const QString kPosts = u"/api/v1/marketing-posts"_s;
inline const QString kCampaigns = u"/api/v1/marketing-posts/campaigns"_s;
inline const QString kAccounts = u"/api/v1/social-accounts"_s;

inline Json postRow(int id, const char *title, const char *status = "draft")
{
    Json row = test::j(R"({"post_type": "image", "content": "Warm light for long evenings",
        "created_at": "2026-12-01T09:00:00Z", "target_platforms": ["facebook"]})");
    row["id"] = id;
    row["title"] = title;
    row["status"] = status;
    return row;
}

inline QList<Json> postRows(int count)
{
    QList<Json> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(postRow(i, "Post"));
    return rows;
}

} // namespace test::marketing
