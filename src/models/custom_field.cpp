/*
 * Reads custom field definitions and stored values, merges edits into those values, and turns a
 * value into display text. Options may arrive as JSON, as JSON inside a text or as a
 * comma-separated text; a definition keeps them both as a flat list of choices and as the raw
 * structure, from which the autonumber settings are read. displayValue picks its format by the
 * field's kind and otherwise falls back to the value's plain text form.
 */
#include "models/custom_field.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <array>

using namespace models;

namespace {

// The position in this table is the CfType value: parseType casts the index and typeName indexes
// with it. A new kind must go at the same place in both, with the size raised, or fields would
// take on the wrong kind.
constexpr std::array<const char *, 17> typeNames = {
    "text", "textarea", "number", "decimal", "date", "datetime", "select", "multiselect", "checkbox",
    "url", "email", "phone", "gps", "form", "autonumber", "color", "file",
};

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

namespace custom_field {

CfType parseType(const std::optional<QString> &name)
{
    // A missing name fails the loop condition at once and ends as text. "select" is found at index
    // 6, which is CfType::select.
    for (size_t i = 0; name && i < typeNames.size(); ++i) {
        if (*name == QLatin1String(typeNames[i]))
            return CfType(i);
    }
    return CfType::text;
}

QString typeName(CfType type)
{
    return QLatin1String(typeNames[size_t(type)]);
}

Json readCustomFields(const Json &value)
{
    // A blank text is passed on undecoded; like a text that does not parse, it is no object and
    // ends as the empty one.
    const Json decoded = value.is_string() && !isBlank(textForm(value)) ? json::parse(textForm(value).toUtf8())
                                                                        : value;
    // nlohmann keys are texts already, so a copy keeps keys and order.
    return decoded.is_object() ? decoded : Json::object();
}

} // namespace custom_field

CustomFieldValues CustomFieldValues::fromJson(const Json &value) { return {custom_field::readCustomFields(value)}; }

Json CustomFieldValues::mergedWith(const Json &edited) const
{
    if (!edited.is_object() || edited.empty())
        return values;
    // A keyed insert into an ordered object searches it: with many stored
    // and edited names that is quadratic, so the names are looked up in hashes.
    QHash<QByteArray, const Json *> edits;
    // The hash holds pointers into `edited`, so they are valid only while that object lives and
    // stays unchanged, as it does throughout this call.
    for (const auto &item : edited.items())
        edits.insert(QByteArray::fromStdString(item.key()), &item.value());
    Json merged = Json::object();
    // Appending to the underlying container skips the key search, and with it the check for
    // repeats. The `stored` set below is what keeps a key from being added twice.
    auto &entries = static_cast<Json::object_t::Container &>(merged.get_ref<Json::object_t &>());
    QSet<QByteArray> stored;
    if (values.is_object()) {
        for (const auto &item : values.items()) {
            const QByteArray key = QByteArray::fromStdString(item.key());
            // A null pointer means the key was not edited. An edit to JSON null has a pointer, so
            // it does replace the stored value.
            const Json *edit = edits.value(key);
            entries.emplace_back(item.key(), edit ? *edit : item.value());
            stored.insert(key);
        }
    }
    // New names follow the stored ones, in edited order: a=1, b=2 merged with b=3, c=4 gives a=1,
    // b=3, c=4.
    for (const auto &item : edited.items()) {
        if (!stored.contains(QByteArray::fromStdString(item.key())))
            entries.emplace_back(item.key(), item.value());
    }
    return merged;
}

CustomFieldDef CustomFieldDef::fromJson(const Json &o)
{
    const Json &options = member(o, "options");
    // options and rawOptions are two readings of the same key: the first a list of texts, the
    // second the structure optMap looks into.
    return CustomFieldDef{
        .id = asInt(member(o, "id")),
        .fieldName = asString(member(o, "field_name")),
        .fieldLabel = asString(member(o, "field_label")),
        .fieldType = custom_field::parseType(asStringOrNull(member(o, "field_type"))),
        .options = parseOptions(options),
        .rawOptions = parseRaw(options),
        .defaultValue = asStringOrNull(member(o, "default_value")),
        .placeholder = asStringOrNull(member(o, "placeholder")),
        .isRequired = asBool(member(o, "is_required")),
        .isSearchable = asBool(member(o, "is_searchable")),
        .showInList = asBool(member(o, "show_in_list")),
        .isReadonly = asBool(member(o, "is_readonly")),
        .sortOrder = asInt(member(o, "sort_order")),
        .isActive = asBoolOrTrue(member(o, "is_active")),
    };
}

QStringList CustomFieldDef::parseOptions(const Json &value)
{
    Json list = value;
    if (value.is_string()) {
        const QString text = textForm(value);
        if (isBlank(text))
            return {};
        list = json::parse(text.toUtf8());
        // Text that is not JSON is taken as a comma list: "Red, Green,,Blue" gives Red, Green and
        // Blue. Text that parses but holds no array, such as "5", gives no options.
        if (list.is_discarded()) {
            QStringList parts;
            for (const QString &part : text.split(u','))
                parts.append(part.trimmed());
            // A null QString equals an empty one in Qt, so this drops every empty part.
            parts.removeAll(QString());
            return parts;
        }
    }
    if (!list.is_array())
        return {};
    QStringList result;
    for (const Json &element : list) {
        if (element.is_object()) {
            // An object's value is preferred to its label, so the list holds what records store;
            // an object with neither is passed on whole.
            const Json &chosen = memberElse(element, "value", "label");
            result.append(asString(chosen.is_null() ? element : chosen));
        } else {
            result.append(textForm(element));
        }
    }
    return result;
}

std::optional<Json> CustomFieldDef::parseRaw(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        return value;
    const QString text = textForm(value);
    if (isBlank(text))
        return std::nullopt;
    // There is no comma fallback here: "Red, Green" gives two options but no raw structure.
    Json decoded = json::parse(text.toUtf8());
    if (decoded.is_discarded())
        return std::nullopt;
    return decoded;
}

const Json &CustomFieldDef::optMap() const
{
    // The shared empty object outlives the call, so a reference can be returned and callers can
    // look up keys without testing rawOptions first.
    static const Json empty = Json::object();
    return rawOptions && rawOptions->is_object() ? *rawOptions : empty;
}

bool CustomFieldDef::autoFillName() const
{
    const Json &fillName = member(optMap(), "fill_name");
    // Only a JSON true counts; the number 1 or the text "true" does not.
    return fillName.is_boolean() && fillName.get<bool>();
}

QList<Json> CustomFieldDef::autoSeries() const
{
    return parseObjects(optionalList(optMap(), "series"), [](const Json &o) { return o; }, NonObjects::Skip);
}

bool CustomFieldDef::isAutoCode(const Json &value)
{
    if (!value.is_string())
        return false;
    // Trimmed first, so leading spaces do not hide the "series:" prefix of a pending choice.
    const QString code = textForm(value).trimmed();
    return !code.isEmpty() && !code.startsWith(u"series:");
}

QString CustomFieldDef::displayValue(const Json &value, const std::optional<QString> &yes,
                                     const std::optional<QString> &no) const
{
    // Tested before the kinds, so a checkbox never set shows a dash, while a stored false shows
    // the "no" text.
    if (value.is_null() || (value.is_string() && textForm(value).isEmpty()))
        return i18n::kDash;
    switch (fieldType) {
    case CfType::autonumber:
        // A pending series choice is no code yet.
        return isAutoCode(value) ? textForm(value) : i18n::kDash;
    case CfType::checkbox:
        return asBool(value) ? yes.value_or(i18n::tr(QStringLiteral("common.yes")))
                             : no.value_or(i18n::tr(QStringLiteral("common.no")));
    case CfType::multiselect: {
        if (value.is_array())
            return textForms(value).join(QStringLiteral(", "));
        // A text value goes through the options reader, so "a,b" shows as "a, b". If that yields
        // nothing, the plain text form is used.
        const QStringList chosen = parseOptions(value);
        if (!chosen.isEmpty())
            return chosen.join(QStringLiteral(", "));
        break;
    }
    case CfType::gps:
        if (value.is_object()) {
            const auto coordinate = [&value](const char *key, const char *longKey) {
                // The short key is tried before the long one, and a missing half shows as "?": a
                // lat of 40 alone gives "40, ?".
                const Json &c = memberElse(value, key, longKey);
                return c.is_null() ? QStringLiteral("?") : textForm(c);
            };
            return coordinate("lat", "latitude") + QStringLiteral(", ") + coordinate("lng", "longitude");
        }
        break;
    default:
        break;
    }
    return textForm(value);
}

QString custom_field::labelOf(const QList<CustomFieldDef> &defs, const QString &fieldName)
{
    for (const CustomFieldDef &def : defs) {
        // A definition with a blank label does not end the search; a later one with the same name
        // can still supply it.
        if (def.fieldName == fieldName && !def.fieldLabel.trimmed().isEmpty())
            return def.fieldLabel;
    }
    return i18n::readableCode(fieldName);
}
