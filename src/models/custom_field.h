#pragma once
// Custom fields: the definition of a company's extra field and the reader of
// the values that records store for them.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The kinds of custom field, in the server's order.
enum class CfType {
    text, textarea, number, decimal, date, datetime, select, multiselect, checkbox,
    url, email, phone, gps, form, autonumber, color, file,
};

namespace custom_field {

// The kind a `field_type` names, compared exactly; `text` for anything else.
CfType parseType(const std::optional<QString> &name);
// The word the server uses for a kind in `field_type`.
QString typeName(CfType type);

// The custom field values of a record: an object as received, or the object a
// text holds; an empty object for anything else.
Json readCustomFields(const Json &value);

} // namespace custom_field

struct CustomFieldDef {
    qint64 id = 0;
    QString fieldName;
    QString fieldLabel;
    CfType fieldType = CfType::text;
    QStringList options;
    std::optional<Json> rawOptions;
    std::optional<QString> defaultValue;
    std::optional<QString> placeholder;
    bool isRequired = false;
    bool isSearchable = false;
    bool showInList = false;
    bool isReadonly = false;
    qint64 sortOrder = 0;
    bool isActive = true;

    static CustomFieldDef fromJson(const Json &object);

    // The text views and lists show for a stored value; yes/no default to the
    // translated "common.yes"/"common.no".
    QString displayValue(const Json &value, const std::optional<QString> &yes = std::nullopt,
                         const std::optional<QString> &no = std::nullopt) const;
    // An autonumber field that also fills the record's name.
    bool autoFillName() const;
    // The series an autonumber field offers (objects, in order).
    QList<Json> autoSeries() const;
    // True for an issued code, false for a pending "series:<key>" choice or no value.
    static bool isAutoCode(const Json &value);

private:
    static QStringList parseOptions(const Json &value);
    static std::optional<Json> parseRaw(const Json &value);
    const Json &optMap() const;
};

namespace custom_field {

// The label of the field stored under `fieldName`: its definition's label, else
// (no definition, or one without a label) the name in readable form.
QString labelOf(const QList<CustomFieldDef> &defs, const QString &fieldName);

} // namespace custom_field
