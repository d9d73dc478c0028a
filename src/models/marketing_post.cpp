/*
 * Reads a marketing post from the server's JSON field by field through the shared readers. A
 * missing type reads as "text" and a missing status as "draft". The target platforms go through
 * decodeList, which accepts both a real list and a text with a list encoded in it.
 */
#include "models/marketing_post.h"

#include "models/readers.h"
#include "utils/json.h"

using namespace models;

MarketingPost MarketingPost::fromJson(const Json &o)
{
    return MarketingPost{
        .id = asInt(member(o, "id")),
        .title = asString(member(o, "title")),
        .content = asStringOrNull(member(o, "content")),
        .postType = asString(member(o, "post_type"), QStringLiteral("text")),
        .status = asString(member(o, "status"), QStringLiteral("draft")),
        .scheduledAt = asDate(member(o, "scheduled_at")),
        .publishedAt = asDate(member(o, "published_at")),
        .totalReach = asInt(member(o, "total_reach")),
        .totalEngagement = asInt(member(o, "total_engagement")),
        .totalClicks = asInt(member(o, "total_clicks")),
        .publicationsCount = asInt(member(o, "publications_count")),
        .hashtags = asStringList(member(o, "hashtags")),
        .creatorName = personName(o, "creator_first_name", "creator_last_name"),
        .createdAt = asDate(member(o, "created_at")),
        .targetPlatforms = marketing_posts::decodeList(member(o, "target_platforms")),
    };
}

namespace marketing_posts {

// The text ["a","b"] gives the same two entries as the list itself. Blank text is never parsed,
// and text that decodes to something other than a list, such as {"a":1}, gives an empty result.
QStringList decodeList(const Json &value)
{
    if (value.is_array())
        return textForms(value);
    if (value.is_string()) {
        const QString text = asString(value).trimmed();
        if (!text.isEmpty()) {
            const Json decoded = json::parse(text.toUtf8());
            if (decoded.is_array())
                return textForms(decoded);
        }
    }
    return {};
}

} // namespace marketing_posts
