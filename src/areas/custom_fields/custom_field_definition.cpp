/*
 * Converts a custom field definition between its stored row, the texts and flags a dialog edits,
 * and the request body. of() fills the input, problem() names the first thing that keeps it from
 * being sent, and body() builds the JSON without calling problem() itself, so the caller has to
 * check first. Choices travel as one comma-separated text in between and are split again for the
 * body.
 */
#include "areas/custom_fields/custom_field_definition.h"

#include "models/custom_field.h"
#include "models/readers.h"

using namespace models;

CustomFieldDefinitionInput CustomFieldDefinitionInput::of(const std::optional<Json> &row)
{
    CustomFieldDefinitionInput input;
    if (!row)
        return input;
    const Json &r = *row;
    input.label = asString(member(r, "field_label"));
    input.name = asString(member(r, "field_name"));
    // A row without a readable type counts as "text", the same default a new field has.
    input.fieldType = asString(member(r, "field_type"), QStringLiteral("text"));
    QStringList choices = CustomFieldDef::fromJson(r).options;
    // The same limit commaChoices() applies: of 1200 stored choices the first 1000 reach the box.
    if (choices.size() > kMaxChoices)
        choices.resize(kMaxChoices);
    input.choicesText = choices.join(QStringLiteral(", "));
    input.defaultValue = asString(member(r, "default_value"));
    input.placeholder = asString(member(r, "placeholder"));
    input.sortText = QString::number(asInt(member(r, "sort_order")));
    input.isRequired = asBool(member(r, "is_required"));
    input.isUnique = asBool(member(r, "is_unique"));
    input.isSearchable = asBool(member(r, "is_searchable"));
    input.showInList = asBool(member(r, "show_in_list"));
    input.isReadonly = asBool(member(r, "is_readonly"));
    input.isActive = asBool(member(r, "is_active"));
    return input;
}

std::optional<Json> CustomFieldDefinitionInput::objectOptions(const std::optional<Json> &row)
{
    if (!row)
        return std::nullopt;
    const std::optional<Json> raw = CustomFieldDef::fromJson(*row).rawOptions;
    // Options stored as a list, such as the choices of a select field, give none here.
    return raw && raw->is_object() ? raw : std::nullopt;
}

QStringList CustomFieldDefinitionInput::commaChoices(const QString &text)
{
    QStringList choices;
    qsizetype start = 0;
    // "a, ,b" is cut at 1 and 3 into "a", a blank that is dropped, and "b"; start then becomes 6,
    // past the size of 5, and the loop ends. With <= the empty part after a trailing comma is
    // visited too, and dropped. The limit counts kept parts only, and duplicates are kept.
    while (start <= text.size() && choices.size() < kMaxChoices) {
        qsizetype end = text.indexOf(u',', start);
        if (end < 0)
            end = text.size();
        const QStringView part = QStringView(text).sliced(start, end - start).trimmed();
        if (!part.isEmpty())
            choices.append(part.toString());
        start = end + 1;
    }
    return choices;
}

// " 7 " gives 7 and "-3" gives -3; "2.5", an empty text and a number too large for 64 bits all
// give 0.
qint64 CustomFieldDefinitionInput::sortOrderOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

CustomFieldDefinitionInput::Problem CustomFieldDefinitionInput::problem(bool editing) const
{
    if (label.trimmed().isEmpty())
        return Problem::label;
    // The key is not asked for in an edit because body() does not send it then.
    if (!editing && name.trimmed().isEmpty())
        return Problem::name;
    return Problem::none;
}

Json CustomFieldDefinitionInput::body(bool editing, const std::optional<Json> &autonumber) const
{
    Json body = Json::object();
    body["field_label"] = label.trimmed();
    if (!editing)
        body["field_name"] = name.trimmed();
    body["field_type"] = fieldType;
    // A choice type sends its options even when the list is empty. An autonumber field without a
    // value passed in, like any other type, sends no "options" key at all.
    if (hasChoices()) {
        Json choices = Json::array();
        for (const QString &choice : commaChoices(choicesText))
            choices.push_back(choice);
        body["options"] = std::move(choices);
    } else if (isAutonumber() && autonumber) {
        body["options"] = *autonumber;
    }
    body["default_value"] = defaultValue.trimmed();
    body["placeholder"] = placeholder.trimmed();
    body["is_required"] = isRequired;
    body["is_unique"] = isUnique;
    body["is_searchable"] = isSearchable;
    body["show_in_list"] = showInList;
    body["is_readonly"] = isReadonly;
    body["sort_order"] = sortOrderOf(sortText);
    if (editing)
        body["is_active"] = isActive;
    return body;
}
