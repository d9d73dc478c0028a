#pragma once
// Marketing posts.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct MarketingPost {
    qint64 id = 0;
    QString title;
    std::optional<QString> content;
    QString postType;
    QString status;
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> publishedAt;
    qint64 totalReach = 0;
    qint64 totalEngagement = 0;
    qint64 totalClicks = 0;
    qint64 publicationsCount = 0;
    QStringList hashtags;
    QString creatorName;
    std::optional<QDateTime> createdAt;
    QStringList targetPlatforms;   // a list, or a text holding a JSON list

    static MarketingPost fromJson(const Json &object);
};

namespace marketing_posts {

// A list, or a text holding a JSON list, as texts; anything else is empty.
QStringList decodeList(const Json &value);

} // namespace marketing_posts
