/*
 * Copies one custom field definition into a row for the settings manager, keeping the type as
 * text, so a kind that parseType would turn into `text` stays as received.
 */
#include "models/custom_field_row.h"

#include "models/readers.h"

CustomFieldRow CustomFieldRow::fromJson(const Json &object)
{
    CustomFieldRow row;
    row.id = models::asInt(models::member(object, "id"));
    row.label = models::textAt(object, "field_label");
    row.name = models::textAt(object, "field_name");
    row.type = models::textAt(object, "field_type");
    row.sortOrder = models::asInt(models::member(object, "sort_order"));
    row.showInList = models::asBool(models::member(object, "show_in_list"));
    row.isRequired = models::asBool(models::member(object, "is_required"));
    row.isReadonly = models::asBool(models::member(object, "is_readonly"));
    // Uses asBool where CustomFieldDef uses asBoolOrTrue, so a missing flag is not taken as
    // active.
    row.isActive = models::asBool(models::member(object, "is_active"));
    row.raw = object;
    return row;
}
