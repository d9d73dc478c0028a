/*
 * Holds a record's custom field values from the opening of its form until they are saved. The
 * constructor fills values_ from the stored record or the field defaults, the form changes it
 * through set() and setUnreadable(), and validate() names the first problem in the order of the
 * definitions.
 */
#include "custom_fields/controller.h"

#include "custom_fields/values.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <algorithm>

using namespace models;

QString CfProblem::message() const
{
    const QString key = kind == Kind::missing ? QStringLiteral("validate.required") : QStringLiteral("cf.notANumber");
    return i18n::tr(key) + QStringLiteral(": ") + label;
}

CustomFieldsController::CustomFieldsController(QList<CustomFieldDef> defs, const Json &initial)
    : defs_(std::move(defs))
{
    for (const CustomFieldDef &def : defs_) {
        const std::string name = def.fieldName.toStdString();
        // A stored null is kept as "no value": the default is only for fields never stored.
        const Json start = initial.is_object() && initial.contains(name) ? initial.at(name)
                                                                          : models::orNull(def.defaultValue);
        // Null and empty texts get no entry, so value() gives null for them and collect() leaves
        // them out.
        if (!start.is_null() && !textForm(start).isEmpty())
            values_[name] = start;
        // Only an autonumber without an issued code goes on to get a pending choice; an issued
        // code is kept.
        if (def.fieldType != CfType::autonumber || CustomFieldDef::isAutoCode(value(def.fieldName)))
            continue;
        // A pending choice always names the first series, even when it named another.
        const QList<Json> series = custom_fields::seriesOf(def);
        const QString key = series.isEmpty() ? QString() : asString(member(series.first(), "key"));
        // A first series with the key "inv" gives "series:inv"; with no series or no key the value
        // stays as it was.
        if (!key.isEmpty())
            values_[name] = QString(QStringLiteral("series:") + key);
    }
}

const Json &CustomFieldsController::value(const QString &fieldName) const
{
    return member(values_, fieldName.toUtf8().constData());
}

void CustomFieldsController::set(const QString &fieldName, Json value)
{
    values_[fieldName.toStdString()] = std::move(value);
}

void CustomFieldsController::setUnreadable(const QString &fieldName, bool unreadable)
{
    // Removed first, so a name is listed at most once however often the input reports it.
    unreadable_.removeAll(fieldName);
    if (unreadable)
        unreadable_.append(fieldName);
}

std::optional<CfProblem> CustomFieldsController::validate() const
{
    for (const CustomFieldDef &def : defs_) {
        const Json &v = value(def.fieldName);
        // A text of spaces and an empty list count as missing, while false and 0 count as values.
        const bool missing = v.is_null() || (v.is_string() && textForm(v).trimmed().isEmpty())
                             || (v.is_array() && v.empty());
        // Missing is tested before the number check, so an empty required number field is reported
        // as missing.
        if (def.isRequired && missing)
            return CfProblem{def.fieldName, def.fieldLabel, CfProblem::Kind::missing};
        // No silent zeros: a number the server could not read is fixed here, not sent.
        if (!custom_fields::readsAsNumber(def.fieldType, v) || unreadable_.contains(def.fieldName))
            return CfProblem{def.fieldName, def.fieldLabel, CfProblem::Kind::notNumber};
    }
    return std::nullopt;
}

bool CustomFieldsController::autonumberFillsName() const
{
    // True while at least one such field still waits for its code; an issued one no longer counts.
    return std::any_of(defs_.begin(), defs_.end(), [this](const CustomFieldDef &def) {
        return def.fieldType == CfType::autonumber && def.autoFillName()
               && !CustomFieldDef::isAutoCode(value(def.fieldName));
    });
}
