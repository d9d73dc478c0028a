#pragma once
// The settings of the tasks tab, as the settings map stores them: the help
// desk of calls (`helpdesk_form_id`, `helpdesk_popup`, `helpdesk_auto_task`,
// `helpdesk_missed_callback`) and the approval of tasks
// (`tasks_approvals_enabled`, `tasks_default_approvers`), with the readers of
// the lists their cards offer (custom forms, call assignees, approvers).
// Pure readers, bounded and never failing.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace task_settings {

// The positive integers (models::asInt) of a list, in order; anything else is empty.
QList<qint64> positiveIds(const Json &value);
// `ids` with `id` appended (on) or its first occurrence removed (off).
QList<qint64> toggledId(QList<qint64> ids, qint64 id, bool on);

// A person the cards offer (an assignee, an approver).
struct Person {
    qint64 id = 0;
    QString name;   // "" when it has none

    bool operator==(const Person &) const = default;
};

} // namespace task_settings

namespace helpdesk {

// A stored object: a copy of an object, or a text beginning (trimmed) with
// "{" that decodes to one; anything else is an empty object.
Json objectOf(const Json &value);

// A custom form the help desk can use.
struct Form {
    qint64 id = 0;
    QString name;
};
// The forms of a "/custom-forms" reply (`data` a list, or an object with a
// list `forms`), without the inactive ones (`is_active` 0 or false).
QList<Form> activeForms(const Json &reply);
// The users of a "/calls/assignees" reply: the objects of its list `data`, by `id` and `label`.
QList<task_settings::Person> assignees(const Json &reply);

inline const QStringList &priorities()
{
    static const QStringList all{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
                                 QStringLiteral("urgent")};
    return all;
}

// The four settings, each object kept whole so members the card does not
// know go back with every save.
struct Settings {
    qint64 formId = 0;
    Json popup = Json::object();
    Json autoTask = Json::object();
    Json missed = Json::object();

    static Settings fromMap(const Json &map);

    // `task` or `form` of the pop-up: on unless exactly false.
    bool popupOffers(const char *member) const;
    bool autoEnabled() const;             // exactly true
    QString autoMode() const;             // "always", else "ai"
    QString autoPriority() const;         // one of priorities(), else "medium"
    QList<qint64> autoAssignees() const;
    bool missedEnabled() const;           // exactly true
    QList<qint64> missedAssignees() const;
    // The stored minutes; 0 (or none) shows as 60.
    qint64 shownMinutes() const;
};

// Typed minutes of the missed-call callback: a whole number of at least 1
// (blanks around allowed); none otherwise.
std::optional<qint64> minutesFrom(const QString &typed);

} // namespace helpdesk

namespace task_approval {

// Off only for the boolean false or the text "false".
bool enabledOf(const Json &value);
// The approver chain: the positive ids of a stored list, in order.
QList<qint64> chainOf(const Json &value);
// The users of a "/tasks/meta" reply: the objects of `data`.`users`.
QList<task_settings::Person> approvers(const Json &reply);
// The name of the first user with that id, else "#" and the id.
QString nameOf(const QList<task_settings::Person> &users, qint64 id);
// The chain with entry `index` moved by `delta` places; unchanged when the target is outside.
QList<qint64> moved(QList<qint64> chain, int index, int delta);

} // namespace task_approval
