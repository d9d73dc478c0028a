/*
 * Reads the help desk and task approval settings, and the lists of forms and people offered with
 * them, out of loosely typed JSON. Settings::fromMap keeps three settings as whole JSON objects,
 * and its getters interpret them at each call, so defaults apply on reading and are not written
 * into the stored objects. Both settings areas share Person and positiveIds, and the lists read
 * from JSON are bounded by company_settings::kMaxListItems. The functions that edit a list take it
 * by value and return the changed copy.
 */
#include "models/task_settings.h"

#include "models/company_settings.h"
#include "models/readers.h"

#include <QByteArray>
#include <QRegularExpression>

namespace task_settings {

// Order and duplicates are kept: [3, 0, -2, 3] gives 3, 3. The limit counts the ids kept, not the
// elements looked at, and is tested before each append so the result cannot exceed it.
QList<qint64> positiveIds(const Json &value)
{
    QList<qint64> ids;
    if (!value.is_array())
        return ids;
    for (const Json &element : value) {
        if (ids.size() == company_settings::kMaxListItems)
            break;
        const qint64 id = models::asInt(element);
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

// Switching on does not look for the id first: 4 switched on in {4, 7} gives {4, 7, 4}, and
// switching it off then removes only the first 4.
QList<qint64> toggledId(QList<qint64> ids, qint64 id, bool on)
{
    if (on)
        ids.append(id);
    else
        ids.removeOne(id);
    return ids;
}

namespace {

// The name key is a parameter because call assignees carry their name under "label" and approvers
// under "name".
Person personOf(const Json &object, const char *nameKey)
{
    return {models::asInt(models::member(object, "id")), models::asString(models::member(object, nameKey))};
}

} // namespace

} // namespace task_settings

namespace helpdesk {

using task_settings::Person;

// The result is an object whatever comes in, so the getters of Settings can look up members
// without checking the type.
Json objectOf(const Json &value)
{
    if (value.is_object())
        return value;
    // Looking for the brace first spares parsing a text that cannot hold an object. The string
    // test must come before get_ref below, which requires a string.
    if (value.is_string() && models::asString(value).trimmed().startsWith(u'{')) {
        Json decoded = json::parse(QByteArray::fromStdString(value.get_ref<const std::string &>()));
        if (decoded.is_object())
            return decoded;
    }
    return Json::object();
}

QList<Form> activeForms(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    const Json &list = data.is_object() ? models::member(data, "forms") : data;
    QList<Form> forms;
    // Each object gives one row, so the lambda cannot drop any; it returns the inactive mark
    // beside the form and the loop below filters. The limit therefore counts inactive forms too.
    const auto rows = models::objectRows(list, [](const Json &object) {
        const Json &active = models::member(object, "is_active");
        // Only the boolean false or a numeric zero hides a form. One whose "is_active" is missing,
        // null or of another type stays listed.
        const bool inactive = (active.is_boolean() && !active.get<bool>()) || (active.is_number() && active.get<double>() == 0);
        return std::pair{inactive, Form{models::asInt(models::member(object, "id")),
                                        models::asString(models::member(object, "name"))}};
    }, company_settings::kMaxListItems);
    for (const auto &[inactive, form] : rows) {
        if (!inactive)
            forms.append(form);
    }
    return forms;
}

QList<Person> assignees(const Json &reply)
{
    return models::dataRows(
        reply, [](const Json &object) { return task_settings::personOf(object, "label"); }, company_settings::kMaxListItems);
}

Settings Settings::fromMap(const Json &map)
{
    Settings read;
    read.formId = models::asInt(models::member(map, "helpdesk_form_id"));
    read.popup = objectOf(models::member(map, "helpdesk_popup"));
    read.autoTask = objectOf(models::member(map, "helpdesk_auto_task"));
    read.missed = objectOf(models::member(map, "helpdesk_missed_callback"));
    return read;
}

namespace {

// A stored 1 or "true" does not count; the features behind this test stay off until a real boolean
// true is stored.
bool isExactlyTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

} // namespace

// The reverse of isExactlyTrue: a missing member, null or even 0 leaves the offer on.
bool Settings::popupOffers(const char *member) const
{
    const Json &value = models::member(popup, member);
    return !(value.is_boolean() && !value.get<bool>());
}

bool Settings::autoEnabled() const { return isExactlyTrue(models::member(autoTask, "enabled")); }

QString Settings::autoMode() const
{
    return models::asString(models::member(autoTask, "mode")) == u"always" ? QStringLiteral("always") : QStringLiteral("ai");
}

// The match is exact and case-sensitive, so "High" reads as "medium".
QString Settings::autoPriority() const
{
    const QString priority = models::asString(models::member(autoTask, "priority"));
    return priorities().contains(priority) ? priority : QStringLiteral("medium");
}

QList<qint64> Settings::autoAssignees() const { return task_settings::positiveIds(models::member(autoTask, "assignees")); }

bool Settings::missedEnabled() const { return isExactlyTrue(models::member(missed, "enabled")); }

QList<qint64> Settings::missedAssignees() const { return task_settings::positiveIds(models::member(missed, "assignees")); }

qint64 Settings::shownMinutes() const
{
    const qint64 minutes = models::asInt(models::member(missed, "minutes"));
    return minutes == 0 ? 60 : minutes;
}

// " 15 " gives 15 and "007" gives 7, while "0", "-3", "1.5" and a blank text give none. The limit
// of six digits caps the value at 999999, so the conversion below cannot overflow.
std::optional<qint64> minutesFrom(const QString &typed)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,6}$"));
    const QString text = typed.trimmed();
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    const qint64 minutes = text.toLongLong();
    if (minutes < 1)
        return std::nullopt;
    return minutes;
}

} // namespace helpdesk

namespace task_approval {

using task_settings::Person;

// Approval is on by default: null, a missing value, a number or a text such as "False" all read as
// on.
bool enabledOf(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    return !(value.is_string() && value.get_ref<const std::string &>() == "false");
}

QList<qint64> chainOf(const Json &value) { return task_settings::positiveIds(value); }

QList<Person> approvers(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    // Unlike activeForms, a bare list in `data` is not accepted and gives no approvers. The
    // conditional yields a temporary, which this reference keeps alive to the end of the function.
    const Json &users = data.is_object() ? models::member(data, "users") : Json::array();
    return models::objectRows(
        users, [](const Json &object) { return task_settings::personOf(object, "name"); }, company_settings::kMaxListItems);
}

// A user found without a name shows like an unknown one: id 12 gives "#12" in both cases.
QString nameOf(const QList<Person> &users, qint64 id)
{
    for (const Person &user : users) {
        if (user.id == id)
            return user.name.isEmpty() ? QStringLiteral("#") + QString::number(id) : user.name;
    }
    return QStringLiteral("#") + QString::number(id);
}

// With chain {5, 8, 9}, index 2 and delta -1 give {5, 9, 8}. Both positions are checked first
// because QList::move needs valid ones; moving the first entry up thus changes nothing.
QList<qint64> moved(QList<qint64> chain, int index, int delta)
{
    const int target = index + delta;
    if (index < 0 || index >= chain.size() || target < 0 || target >= chain.size())
        return chain;
    chain.move(index, target);
    return chain;
}

} // namespace task_approval
