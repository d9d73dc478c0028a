#pragma once
// What the tests of the settings page share: the connection test's route,
// the company profile it reads (company 4 "Shop"), and the kinds their
// tables of cases carry.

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

} // namespace test::settings
