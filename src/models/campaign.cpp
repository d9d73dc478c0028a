/*
 * Turns a campaign's JSON object into a CampaignRow by reading each member under its JSON key; the
 * two free maps go through decodeMap, so a row holds objects there whichever form they came in.
 */
#include "models/campaign.h"

#include "models/readers.h"
#include "utils/money.h"

using namespace models;

CampaignRow CampaignRow::fromJson(const Json &o)
{
    return CampaignRow{
        .id = asInt(member(o, "id")),
        .name = asString(member(o, "campaign_name")),
        .type = asString(member(o, "campaign_type")),
        .status = asString(member(o, "status"), QStringLiteral("draft")),
        .budgetMinor = money::fromJson(member(o, "budget")),
        .startDate = asDate(member(o, "start_date")),
        .endDate = asDate(member(o, "end_date")),
        .createdAt = asDate(member(o, "created_at")),
        .description = asString(member(o, "description")),
        .audience = campaigns::decodeMap(member(o, "target_audience")),
        .goals = campaigns::decodeMap(member(o, "goals")),
    };
}

namespace campaigns {

Json decodeMap(const Json &value)
{
    if (value.is_object())
        return value;
    // A map may also come as JSON text: {"city":"Rome"} gives an object, while [1] parses but is
    // no object and ends, like blank text, in the empty one.
    if (value.is_string()) {
        const QString text = asString(value).trimmed();
        if (!text.isEmpty()) {
            const Json decoded = json::parse(text.toUtf8());
            if (decoded.is_object())
                return decoded;
        }
    }
    return Json::object();
}

} // namespace campaigns
