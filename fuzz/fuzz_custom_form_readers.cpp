// Custom form readers, any bytes: the choice, bound and comma boxes as typed,
// a colour text, and as a reply: a form with its fields read into the
// designer's dialogs and written back as their bodies, its texts per language,
// the sum of an AI build, a custom field definition read into its dialog, and
// a page of records with every cell, record label, filter and map address.
#include "areas/custom_fields/custom_field_definition.h"
#include "areas/custom_forms/custom_form_inputs.h"
#include "areas/custom_forms/custom_form_records.h"
#include "models/custom_form.h"
#include "models/readers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Every cell of a page of records, within the caps of a joined list.
void readRecords(const Json &reply)
{
    namespace rules = custom_form_records;
    CustomFormRecordsPage page;
    try {
        page = CustomFormRecordsPage::fromJson(models::member(reply, "data"));
    } catch (const models::FormatError &) {
        return;
    }
    for (const CustomFormRecord &record : page.records) {
        (void)rules::recordLabel(page, record);
        for (const CustomFormField &field : page.fields) {
            const Json &value = rules::valueAt(record.data, field.fieldKey);
            if (rules::listOf(value).size() > rules::kMaxJoined)
                __builtin_trap();
            (void)rules::choiceText(field, value);
            (void)rules::relationText(page.relationLabels, value);
            (void)rules::galleryCell(value);
            (void)rules::fileOf(value);
            if (const std::optional<rules::GeoPoint> point = rules::gpsOf(value))
                (void)rules::gpsText(*point);
            (void)rules::textareaText(models::textForm(value));
            const int stars = rules::starCount(field.options);
            if (stars < 1 || stars > 10)
                __builtin_trap();
        }
        Json values = rules::initialValues(page.fields, record);
        for (const CustomFormField &field : page.fields)
            rules::setValue(values, field.fieldKey, rules::valueAt(values, field.fieldKey));
    }
    (void)rules::filterableFields(page.fields);
    (void)rules::listFields(page.fields);
    (void)rules::activeFilters(models::member(reply, "filters"));
    (void)rules::referencedBy(reply);
    (void)rules::relationOptionsOf(reply);
    try {
        const QList<CustomFormMapPoint> points = rules::mapPointsOf(reply);
        const QString url = rules::staticMapUrl(points, 640);
        if (url.count(QStringLiteral("red-pushpin")) > rules::kMaxMarkers)
            __builtin_trap();
    } catch (const models::FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const QStringList choices = custom_forms::choiceLines(text);
    if (choices.size() > custom_forms::kMaxChoices || custom_forms::positionalLines(text).size() > custom_forms::kMaxChoices)
        __builtin_trap();
    for (const QString &choice : choices) {
        if (choice.isEmpty() || choice != choice.trimmed())
            __builtin_trap();
    }
    // A bound read is finite, and its text reads back as the same number.
    if (const std::optional<double> bound = custom_forms::readBound(text)) {
        if (!std::isfinite(*bound) || custom_forms::readBound(custom_forms::numberText(*bound)) != bound)
            __builtin_trap();
    }
    if (CustomFieldDefinitionInput::commaChoices(text).size() > CustomFieldDefinitionInput::kMaxChoices)
        __builtin_trap();
    (void)CustomFieldDefinitionInput::sortOrderOf(text);

    (void)custom_form_records::parseColor(text);
    (void)custom_form_records::gpsValue(text, text);
    (void)custom_form_records::dateTimeParts(text);
    (void)custom_form_records::pickerStart(text);

    const Json reply = json::parse(bytes);
    if (reply.is_discarded())
        return 0;
    readRecords(reply);
    const Json payload = reply.is_object() && reply.contains("data") ? reply["data"] : reply;
    const CustomForm form = CustomForm::fromJson(payload);
    const CustomFormInput header = CustomFormInput::of(form);
    const Json body = header.body(form);
    if (!body["settings"].is_object() || !custom_form::menuGroups().contains(models::asString(body["settings"]["menu_parent"])))
        __builtin_trap();
    for (const CustomFormField &field : form.fields) {
        const CustomFormFieldInput input = CustomFormFieldInput::of(field, {form});
        if (!input.body(field.options)["options"].is_object())
            __builtin_trap();
    }
    const Json texts = FormTranslations::of(form).body()["i18n"];
    if (texts.size() != size_t(FormTranslations::languages().size()))
        __builtin_trap();
    (void)AiBuildSummary::of(payload);
    const CustomFieldDefinitionInput definition = CustomFieldDefinitionInput::of(payload);
    (void)definition.body(false, CustomFieldDefinitionInput::objectOptions(payload));
    return 0;
}
