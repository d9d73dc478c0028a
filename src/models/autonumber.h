#pragma once
// What the server tells of an autonumber field: the next code of each series.

#include "utils/json.h"

#include <QList>
#include <QString>

struct AutonumberCounter {
    QString prefix;
    QString nextCode;

    static AutonumberCounter fromJson(const Json &object);
};

namespace autonumber {

// The counters of a reply's "data"; none when it is no list.
QList<AutonumberCounter> countersOf(const Json &reply);
// The "code" of a peek reply's "data", or "".
QString peekedCode(const Json &reply);

} // namespace autonumber
