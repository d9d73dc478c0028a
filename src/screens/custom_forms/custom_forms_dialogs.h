#pragma once
// The designer's four dialogs: a form's header, a field, the texts per
// language and the AI builder. Each sends through the designer's area and
// stays open, with what was typed, until the server said yes.

#include "areas/custom_forms/custom_form_inputs.h"
#include "models/custom_form.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class CustomFormsArea;
class QWidget;

namespace custom_forms_dialogs {

// What the form dialog saved: the new form's id when it made one.
struct FormSaved {
    std::optional<qint64> createdId;
};

// A new form (none) or the header of a stored one; none when closed unsaved.
QCoro::Task<std::optional<FormSaved>> openFormModal(QWidget *context, CustomFormsArea *area,
                                                    std::optional<CustomForm> form);
// A new field (none) or a stored one of the designer's form `formId`;
// `forms` are the company's forms, the targets of a relation. True once saved.
QCoro::Task<bool> openFieldModal(QWidget *context, CustomFormsArea *area, std::optional<CustomFormField> field,
                                 QList<CustomForm> forms, qint64 formId);
// The texts of the form in every language; true once saved.
QCoro::Task<bool> openTranslations(QWidget *context, CustomFormsArea *area, CustomForm form);
// The AI builder: new forms (no `formId`) or changes of the form `formId`;
// what it did, or none when closed before.
QCoro::Task<std::optional<AiBuildSummary>> openAiBuilder(QWidget *context, CustomFormsArea *area,
                                                         std::optional<qint64> formId);

} // namespace custom_forms_dialogs
