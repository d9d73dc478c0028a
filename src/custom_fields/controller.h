#pragma once
// The custom field values of one record while its form is open, and why they
// cannot be saved.

#include "models/custom_field.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Why a record's values cannot be saved, for the first field at fault.
struct CfProblem {
    enum class Kind { missing, notNumber };
    QString fieldName;
    QString label;
    Kind kind = Kind::missing;

    // "Required field: Size", or the not-a-number text with the label.
    QString message() const;
};

// The custom field values of one record while its form is open. The form
// writes into it; the screen validates and collects it when saving.
class CustomFieldsController
{
public:
    // `initial` is the record's stored values (readCustomFields of them; an
    // empty object for a new record).
    CustomFieldsController(QList<CustomFieldDef> defs, const Json &initial);

    const QList<CustomFieldDef> &defs() const { return defs_; }
    // Field name to value, in the order the fields were first given a value.
    const Json &values() const { return values_; }
    // The value of a field, or null when it has none.
    const Json &value(const QString &fieldName) const;
    void set(const QString &fieldName, Json value);
    // An input whose text cannot be read as a number (a GPS coordinate) keeps
    // the field from saving until it is fixed.
    void setUnreadable(const QString &fieldName, bool unreadable);

    // The body member "custom_fields": the values, in their order.
    Json collect() const { return values_; }
    // The first required field without a value, or the first number field
    // whose text is not a number; none when the values can be saved.
    std::optional<CfProblem> validate() const;
    // The server will fill the record's name from an autonumber code.
    bool autonumberFillsName() const;

private:
    QList<CustomFieldDef> defs_;
    Json values_ = Json::object();
    QStringList unreadable_;
};
