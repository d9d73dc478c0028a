#pragma once
// What the social accounts tests share: the served paths and account rows as
// the server sends them.

#include "json_fixtures.h"
#include "utils/json.h"

#include <QList>
#include <QString>

namespace social_test {

using namespace Qt::StringLiterals;

inline const QString kAccounts = u"/api/v1/social-accounts"_s;
inline const QString kRules = u"/api/v1/social-accounts/rules"_s;
inline QString accountPath(qint64 id) { return kAccounts + u'/' + QString::number(id); }

inline Json account(qint64 id, const QString &platform, const QString &name = QString())
{
    Json a = Json::object();
    a["id"] = id;
    a["platform"] = platform;
    a["account_name"] = name.isEmpty() ? Json() : Json(name);
    a["connection_status"] = "connected";
    a["is_active"] = 1;
    return a;
}

inline Json list(const QList<Json> &rows) { return test::envelope(test::arrayOf(rows)); }

} // namespace social_test
