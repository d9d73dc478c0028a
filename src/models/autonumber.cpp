#include "models/autonumber.h"

#include "models/readers.h"

AutonumberCounter AutonumberCounter::fromJson(const Json &object)
{
    return {models::textAt(object, "prefix"), models::textAt(object, "next_code")};
}

namespace autonumber {

QList<AutonumberCounter> countersOf(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    if (!data.is_array())
        return {};
    return models::parseObjects(data, &AutonumberCounter::fromJson, models::NonObjects::Skip);
}

QString peekedCode(const Json &reply) { return models::textAt(models::member(reply, "data"), "code"); }

} // namespace autonumber
