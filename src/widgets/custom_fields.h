#pragma once
// Custom fields on records: the cache of the definitions per entity type, the
// values of one record while it is edited, the editing section of a record
// form, the read-only view, and the texts of values in list cells.

#include "models/custom_field.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

// The active definitions of each entity type ("customer", "product"), loaded
// once and shared by every caller until invalidated or the session ends.
class CustomFieldsCache
{
public:
    // Sorted by sort order. Never fails: after a failed load the list cached by
    // then, else an empty one (and nothing is stored).
    static QCoro::Task<QList<CustomFieldDef>> load(QString entityType);
    static void invalidate(const QString &entityType);
    // Forgets every entity type; runs when the signed-in company's session ends.
    static void clear();

private:
    static void watchSession();
    static QHash<QString, QList<CustomFieldDef>> &entries();
    static quint64 &epoch();
};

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

// The editing section of a record form: a heading and one input per
// definition. Without definitions it is hidden and takes no space.
class CustomFieldsForm final : public QWidget
{
    Q_OBJECT
public:
    explicit CustomFieldsForm(std::shared_ptr<CustomFieldsController> controller, QWidget *parent = nullptr);

    const std::shared_ptr<CustomFieldsController> &controller() const { return controller_; }

Q_SIGNALS:
    // Some input wrote a value.
    void valuesChanged();

private:
    std::shared_ptr<CustomFieldsController> controller_;
};

// A read-only list of labels and values; the fields without a value are left
// out, and without any the view is hidden.
class CustomFieldsView final : public QWidget
{
    Q_OBJECT
public:
    CustomFieldsView(QList<CustomFieldDef> defs, Json values, QWidget *parent = nullptr);
};

namespace custom_fields {

// The text of a value in a list cell ("-" for no value).
QString cfListCellValue(const CustomFieldDef &def, const Json &value);
// DD/MM/YYYY, with " HH:MM" after it when `withTime` is set and the text has a time.
QString formatCfDate(const Json &value, bool withTime);
// A checkbox is ticked only by true, 1, "1" and "true".
bool isTicked(const Json &value);
// Whether a number or decimal field's value reads as one (no value counts as readable).
bool readsAsNumber(CfType type, const Json &value);
// The series of an autonumber field; a malformed "series" member gives none.
QList<Json> seriesOf(const CustomFieldDef &def);

} // namespace custom_fields
