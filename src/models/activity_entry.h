#pragma once
// One entry of the company-wide journal of customer records: what happened,
// who did it, for which customer, and the record it is about.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct ActivityEntry {
    QString activityType;
    QString category;                    // the server's own, often empty
    std::optional<QString> description;  // activity_description, else description
    QString userName;
    QString customerName;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> entityId;
    QString entityType;
    QString entityNumber;

    static ActivityEntry fromJson(const Json &object);
};
