#pragma once
// A marketing campaign as listed and as stored.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct CampaignRow {
    qint64 id = 0;
    QString name;   // may be empty
    QString type;
    QString status; // "draft" when none came
    qint64 budgetMinor = 0;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> createdAt;
    QString description;
    // Free key/value maps (an object, or text holding one), decoded; empty objects otherwise.
    Json audience = Json::object();
    Json goals = Json::object();

    static CampaignRow fromJson(const Json &object);
};

namespace campaigns {

// A `target_audience` or `goals` value (an object, or text holding one) as an
// object; anything else gives an empty object.
Json decodeMap(const Json &value);

} // namespace campaigns
