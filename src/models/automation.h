#pragma once
// An automation as the detail sheet reads it (the raw object stays beside it:
// the editors compare with and send back fields the sheet does not show), and
// what one run did.

#include "utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

struct AutomationItem {
    // An action as the list and the preview name it.
    struct Action {
        QString type;
        QString subject;
        QString message;
    };

    qint64 id = 0;
    QString name;
    QString description;
    QString status;
    QString triggerType;
    QString triggerEvent;
    QString conditionSql;
    std::optional<QDateTime> nextRunAt;
    qint64 runCount = 0;
    QString scheduleFrequency;
    qint64 scheduleHour = 8;
    qint64 scheduleMinute = 0;
    qint64 scheduleDayOfWeek = 1;
    qint64 scheduleDayOfMonth = 1;
    qsizetype actionCount = 0;   // the elements of its list, read or not
    QList<Action> actions;       // those that are objects
    Json raw = Json::object();

    bool isActive() const { return status == u"active"; }
    static AutomationItem fromJson(const Json &object);
};

// What the schedule editor saves; the day that does not apply is left out.
struct AutomationScheduleInput {
    QString frequency;
    int hour = 8;
    int minute = 0;
    int dayOfWeek = 1;
    int dayOfMonth = 1;
};

// The texts an action card saves: an e-mail's subject and body, else a message.
struct AutomationActionTexts {
    int index = 0;
    bool email = false;
    QString subject;
    QString body;
    QString message;
};

// The counts of a run the server reports when it ends.
struct AutomationRunResult {
    qint64 contactsMatched = 0;
    qint64 actionsExecuted = 0;
    qint64 actionsFailed = 0;

    static AutomationRunResult fromJson(const Json &object);
};

// What one action did for one contact of a run.
struct AutomationActionOutcome {
    enum class Kind { sent, skippedDedup, duplicateRecipient, failed };
    QString type;
    Kind kind = Kind::sent;
    QString reason;   // of a failure

    static AutomationActionOutcome fromJson(const Json &object);
};

// One contact a run reached, with the outcome of each action.
struct AutomationRunEntry {
    qint64 contactId = 0;
    bool noActions = true;   // the run names no actions for it
    QList<AutomationActionOutcome> actions;

    static AutomationRunEntry fromJson(const Json &object);
};

// A contact a run names: its name and its e-mail, else its phone.
struct AutomationRunContact {
    QString name;
    QString detail;
};

// One run, of the recent runs of an automation or of the log of all runs.
struct AutomationRun {
    qint64 id = 0;
    QString automationName;
    QString triggeredBy;
    std::optional<QDateTime> runAt;
    AutomationRunResult counts;
    QList<AutomationRunEntry> log;

    static AutomationRun fromJson(const Json &object);
};

// The recent runs of one automation with the contacts they name, keyed by id.
struct AutomationRuns {
    QList<AutomationRun> runs;
    QHash<qint64, AutomationRunContact> contacts;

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

// A field an automation's condition may be pointed at.
struct AutomationField {
    QString key;
    QString label;
    QString sql;                   // what stands for it in a condition; empty when none
    std::optional<QString> kind;   // its own kind ("column", "custom"); none: its group's
    bool unpopulated = false;      // "populated" is false: no record holds a value yet

    static AutomationField fromJson(const Json &object);
};

// The fields a condition may name: the table's columns and the custom fields,
// object elements only, in the order sent.
struct AutomationFields {
    QList<AutomationField> columns;
    QList<AutomationField> custom;

    static AutomationFields fromJson(const Json &object);
    // The field of a group ("custom", else the columns) by its key; none when missing.
    const AutomationField *find(const QString &group, const QString &key) const;
};
