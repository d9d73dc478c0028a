/*
 * Turns contact filter settings into a JSON map that holds the filters in use, and such a map into
 * query parameters. Typed texts such as the name are trimmed and left out when blank, while ids
 * and dates go in when they have a value. The custom fields pass through one function that serves
 * both the count and the map, so the two agree on which rows matter.
 */
#include "areas/contacts/contact_filters.h"

#include "models/readers.h"

namespace {

bool hasText(const QString &text) { return !text.trimmed().isEmpty(); }

} // namespace

// Rows without a key or with a blank value are skipped. Two rows with the same key leave one
// entry, the later value.
Json ContactFilters::cfFilters() const
{
    Json map = Json::object();
    for (const CfFilterRow &row : cfRows) {
        if (row.key && !row.key->isEmpty() && hasText(row.value))
            map[row.key->toStdString()] = row.value.trimmed();
    }
    return map;
}

int ContactFilters::activeCount() const
{
    const int texts = int(hasText(name)) + int(hasText(mobile)) + int(hasText(email)) + int(hasText(company))
                      + int(hasText(campaignDays));
    const int choices = int(statusId.has_value()) + int(leadSourceId.has_value()) + int(assignedTo.has_value())
                        + int(createdFrom.has_value()) + int(createdTo.has_value()) + int(campaignId.has_value());
    // Custom fields count by distinct key. A name, a status and two filled rows with different
    // keys give 1 + 1 + 2 = 4. The campaign's mode and channel add nothing of their own.
    return texts + choices + int(cfFilters().size());
}

void ContactFilters::clear() { *this = ContactFilters(); }

namespace contacts_filters {

// A fixed pattern, so the date sent does not follow the user's locale.
QString ymd(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

Json filterMap(const QString &search, const std::optional<QString> &type, const ContactFilters &f)
{
    Json map = Json::object();
    const auto putText = [&map](const char *key, const QString &text) {
        if (hasText(text))
            map[key] = text.trimmed();
    };
    const auto putId = [&map](const char *key, const std::optional<qint64> &id) {
        if (id)
            map[key] = *id;
    };
    putText("search", search);
    if (type)
        map["contact_type"] = *type;
    putText("name", f.name);
    putText("mobile", f.mobile);
    putText("email", f.email);
    putText("company", f.company);
    putId("status_id", f.statusId);
    putId("lead_source_id", f.leadSourceId);
    putId("assigned_to", f.assignedTo);
    if (f.createdFrom)
        map["created_from"] = ymd(*f.createdFrom);
    if (f.createdTo)
        map["created_to"] = ymd(*f.createdTo);
    // Mode, channel and days only qualify a campaign, so they are sent with its id or not at all.
    if (f.campaignId) {
        map["campaign_id"] = *f.campaignId;
        map["campaign_mode"] = f.campaignMode;
        if (!f.campaignChannel.isEmpty())
            map["campaign_channel"] = f.campaignChannel;
        putText("campaign_days", f.campaignDays);
    }
    const Json cf = f.cfFilters();
    if (!cf.empty())
        map["cf"] = cf;
    return map;
}

Query toQuery(const Json &filterMap)
{
    Query query;
    for (const auto &[key, value] : filterMap.items()) {
        const QString name = QString::fromStdString(key);
        // The one nested value is flattened to a parameter per field: {"cf": {"city": "Rome"}}
        // becomes cf[city] with the text Rome. Everything else goes under its own name.
        if (name == u"cf" && value.is_object()) {
            for (const auto &[field, text] : value.items())
                query.append({QStringLiteral("cf[") + QString::fromStdString(field) + QLatin1Char(']'),
                              models::textForm(text)});
        } else {
            query.append({name, models::textForm(value)});
        }
    }
    return query;
}

} // namespace contacts_filters
