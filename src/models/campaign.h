#pragma once
// A marketing campaign as listed and as stored.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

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

// A campaign as its form fills it: texts as typed, the audience and goal
// fields by their keys; the stored maps keep the keys the form has no field
// for, which an edit sends back unchanged.
struct CampaignInput {
    QString name;
    QString description;
    QString type;
    QString status;
    double budget = 0;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    QList<std::pair<QString, QString>> audience;   // key, text ("interests": comma separated)
    QList<std::pair<QString, QString>> goals;      // key, text
    Json keptAudience = Json::object();
    Json keptGoals = Json::object();
};

namespace campaigns {

// A `target_audience` or `goals` value (an object, or text holding one) as an
// object; anything else gives an empty object.
Json decodeMap(const Json &value);

} // namespace campaigns
