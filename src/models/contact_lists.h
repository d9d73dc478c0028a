#pragma once
// The contact statuses and lead sources as their reference lists edit them.

#include "utils/json.h"

#include <QString>
#include <optional>

struct ContactStatusEntry {
    qint64 id = 0;
    QString statusName;
    QString statusType = QStringLiteral("both");   // also when missing; an odd stored type is kept
    std::optional<QString> color;    // none when missing or null
    qint64 sortOrder = 0;
    bool isDefault = false;

    static ContactStatusEntry fromJson(const Json &object);
};

struct LeadSourceEntry {
    qint64 id = 0;
    QString sourceName;
    QString description;

    static LeadSourceEntry fromJson(const Json &object);
};
