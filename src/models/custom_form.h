#pragma once
// Custom forms: the navigation entry, the definition with its fields, the
// records, a page of records and a point of the records' map.

#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace custom_form {

// The navigation groups a form can sit under, in menu order.
const QStringList &menuGroups();

} // namespace custom_form

// The navigation entry of a custom form (a row of GET /custom-forms/menu).
struct CustomFormMenuItem {
    qint64 id = 0;
    QString name;
    QString icon;
    std::optional<QString> color;
    QString menuParent;          // always one of custom_form::menuGroups()
    qint64 sortOrder = 0;

    static CustomFormMenuItem fromJson(const Json &object);
    // The cached form; fromJson reads it back unchanged.
    Json toJson() const;
    QString pageId() const;
};

struct CustomFormField {
    qint64 id = 0;
    QString fieldKey;
    QString label;
    QString fieldType;
    Json options = Json::object();
    std::optional<QString> placeholder;
    std::optional<QString> helpText;
    std::optional<QString> defaultValue;
    std::optional<qint64> relationFormId;
    bool isRequired = false;
    bool showInList = false;
    bool isSearchable = true;
    QString width;               // "half" or "full"
    bool isActive = true;
    Json i18n = Json::object();
    QStringList choicesLocalized;

    static CustomFormField fromJson(const Json &object);

    // The choices of options.choices, as texts; a format error when it is no list.
    QStringList choices() const;
    // The label shown for a stored choice (localised when there is one), or the value unchanged.
    Json choiceLabel(const Json &value) const;
    std::optional<double> min() const;
    std::optional<double> max() const;
    bool relationMultiple() const;
};

// A company's form definition with its fields.
struct CustomForm {
    qint64 id = 0;
    QString formKey;
    QString name;
    std::optional<QString> description;
    QString icon;
    bool showInMenu = true;
    bool isActive = true;
    std::optional<qint64> titleFieldId;
    qint64 fieldCount = 0;
    qint64 recordCount = 0;
    Json settings = Json::object();
    Json i18n = Json::object();
    QList<CustomFormField> fields;
    QMap<qint64, QString> relationForms;

    static CustomForm fromJson(const Json &object);
    bool mapEnabled() const;
    // The GPS field that places records on the map.
    std::optional<qint64> mapFieldId() const;
    QString menuParent() const;
};

struct CustomFormRecord {
    qint64 id = 0;
    Json data = Json::object();
    std::optional<QString> createdAt;   // kept as the server's text

    static CustomFormRecord fromJson(const Json &object);
    // The member of `data` under a field key; null when absent. A page asks
    // each record once per field, so the keys are indexed on first use (and
    // again once `data` has another size or the member found has another key).
    const Json &at(const QString &key) const;

private:
    mutable std::shared_ptr<const QHash<QString, qsizetype>> keys_;
};

// One page of a form's records, with the form's header and its active fields.
struct CustomFormRecordsPage {
    Json form = Json::object();
    QList<CustomFormField> fields;
    QList<CustomFormRecord> records;
    QMap<qint64, QString> relationLabels;
    qint64 total = 0;

    static CustomFormRecordsPage fromJson(const Json &object);
    QString formName() const;
    QString formIcon() const;
    std::optional<QString> formDescription() const;
    Json formSettings() const;
    // Map view on, and there is an active GPS field to place records with.
    bool mapEnabled() const;

private:
    static Json formHeader(const Json &value);
};

// A marker of a form's map view.
struct CustomFormMapPoint {
    struct Info {
        QString label;
        QString value;
    };

    qint64 id = 0;
    QString label;
    double lat = 0.0;
    double lng = 0.0;
    QList<Info> info;

    static CustomFormMapPoint fromJson(const Json &object);
};
