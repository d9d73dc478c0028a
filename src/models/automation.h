#pragma once
// An automation as the detail sheet reads it (the raw object stays beside it:
// the editors compare with and send back fields the sheet does not show), and
// what one run did.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct AutomationItem {
    qint64 id = 0;
    QString name;
    QString description;
    QString status;
    QString triggerType;
    QString conditionSql;
    Json raw = Json::object();

    bool isActive() const { return status == u"active"; }
    static AutomationItem fromJson(const Json &object);
};

// The counts of a run the server reports when it ends.
struct AutomationRunResult {
    qint64 contactsMatched = 0;
    qint64 actionsExecuted = 0;
    qint64 actionsFailed = 0;

    static AutomationRunResult fromJson(const Json &object);
};

// The recent runs of one automation with the contacts they name, keyed by id.
struct AutomationRuns {
    QList<Json> runs;
    Json contacts = Json::object();

    static AutomationRuns fromReply(const Json &reply);
};

// The totals over the runs the log's filters pick.
struct AutomationRunStats {
    qint64 totalRuns = 0;
    AutomationRunResult counts;   // summed over those runs

    static AutomationRunStats fromJson(const Json &object);
};

// An automation the run log may be filtered by.
struct AutomationChoice {
    QString name;
    QString id;
};

// The choices of a list reply; none when it is not a list of objects.
std::optional<QList<AutomationChoice>> automationChoices(const Json &rows);
