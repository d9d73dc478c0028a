#pragma once
// What the tests of the settings page share: the connection test's route,
// the company profile it reads (company 4 "Shop") and what its save sends,
// and the kinds their tables of cases carry.

#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"

#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_METATYPE(test::ScriptedReply)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace test::settings {

inline const QString kPing = QStringLiteral("/api/v1/app/ping");
using test::company::kProfile;

inline Json profileData()
{
    return j(R"({"id": 4, "company_name": "Shop", "website": "https://shop.am", "industry": "Retail"})");
}

// What a save of "  Ararat Coffee  ", "https://shop.am" and " Coffee shop "
// sends: trimmed, in the order the server documents.
inline const QString kSavedProfile = QStringLiteral(
    "{\"company_name\":\"Ararat Coffee\",\"website\":\"https://shop.am\",\"industry\":\"Coffee shop\"}");

// The JSON text of the one request to that route; else what came instead.
inline QString onlyBody(const FakeServer &server, const QString &method, const QString &path)
{
    const QList<RecordedRequest> sent = server.requestsTo(method, path);
    if (sent.size() != 1)
        return QStringLiteral("%1 requests").arg(sent.size());
    if (!sent.first().json)
        return QStringLiteral("no JSON body");
    return QString::fromStdString(sent.first().json->dump());
}

} // namespace test::settings
