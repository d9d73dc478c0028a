/*
 * Builds contact records as JSON for tests, with the fields a case varies as arguments and the
 * rest fixed.
 */
#pragma once
// What the contacts tests share: the served path and a contact row.

#include "utils/json.h"

#include <QString>
#include <string>

namespace test::contacts {

inline const QString kContacts = QStringLiteral("/api/v1/contacts");

inline Json contactRow(qint64 id, const char *type, const QString &first, const QString &last = QStringLiteral("Sargsyan"))
{
    Json c = Json::object();
    c["id"] = id;
    c["contact_type"] = type;
    c["first_name"] = first;
    c["last_name"] = last;
    // Id 7 gives +37499110007; ids from 0 to 89999 keep the number at this length and distinct.
    c["mobile"] = "+374991" + std::to_string(10000 + id);
    c["email"] = QString(first.toLower() + QStringLiteral("@mail.am"));
    c["status_name"] = "New";
    c["status_color"] = "#2196F3";
    c["lead_score"] = 55;
    c["created_at"] = "2024-03-07T10:00:00Z";
    return c;
}

} // namespace test::contacts
