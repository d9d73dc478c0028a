// Custom form readers, any bytes: the choice, bound and comma boxes as typed,
// and as a reply: a form with its fields read into the designer's dialogs and
// written back as their bodies, its texts per language, the sum of an AI
// build, and a custom field definition read into its dialog.
#include "areas/custom_fields/custom_field_definition.h"
#include "areas/custom_forms/custom_form_inputs.h"
#include "models/custom_form.h"
#include "models/readers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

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

    const Json reply = json::parse(bytes);
    if (reply.is_discarded())
        return 0;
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
