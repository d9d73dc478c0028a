#pragma once
// The company's own forms as the designer works on them: the list of forms,
// the form open in the designer with its fields, and every change of forms,
// fields, their order, their texts per language and the AI builds. Each
// change ends with the server's refusal text or nothing; after a change of
// forms the sidebar's custom-form menu is read again.

#include "api/request_types.h"
#include "areas/custom_forms/custom_form_inputs.h"
#include "models/custom_form.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CustomFormsArea final : public QObject
{
    Q_OBJECT
public:
    explicit CustomFormsArea(QObject *parent = nullptr);

    const QList<CustomForm> &forms() const { return forms_.rows(); }
    const ListLoader &formsList() const { return forms_.loader(); }
    // The form the designer shows; none while the list is shown.
    const std::optional<CustomForm> &current() const { return current_; }
    // The designer's form is being fetched.
    bool isBusy() const { return opening_ > 0; }
    // A new order of the designer's fields is on its way: no other move meanwhile.
    bool isReordering() const { return reordering_; }

    QCoro::Task<> loadForms();
    // The list read again behind what is shown.
    void reloadForms();
    QCoro::Task<Fetched<CustomForm>> fetchForm(qint64 id);
    // Shows the designer of that form once it has come; the failure's text otherwise.
    QCoro::Task<std::optional<QString>> openDesigner(qint64 id);
    // Back to the list, read again for fresh counts.
    void closeDesigner();
    // The designer's form read again.
    QCoro::Task<std::optional<QString>> reloadCurrent();

    // POST for a new form (its id, when the reply names one), PUT for
    // `stored`; an edit of the designer's form shows at once.
    QCoro::Task<Fetched<std::optional<qint64>>> saveForm(CustomFormInput input, std::optional<CustomForm> stored);
    QCoro::Task<std::optional<QString>> deleteForm(qint64 id);

    // POST for a new field of the designer's form, PUT for `stored`.
    QCoro::Task<std::optional<QString>> saveField(CustomFormFieldInput input, std::optional<CustomFormField> stored);
    QCoro::Task<std::optional<QString>> deleteField(qint64 fieldId);
    // That field names the records, or none when it already did.
    QCoro::Task<std::optional<QString>> setTitleField(qint64 fieldId);
    // Swaps the field with its neighbour `step` (-1 up, 1 down) at once and
    // sends every field's place; a refused order reads the form again while
    // it is still the one shown.
    // Ignored at an end and while another move runs.
    QCoro::Task<std::optional<QString>> moveField(qint64 fieldId, int step);

    QCoro::Task<std::optional<QString>> saveTranslations(qint64 formId, FormTranslations texts);
    // Asks the server to translate the form, then reads it again.
    QCoro::Task<Fetched<CustomForm>> aiTranslate(qint64 formId);
    // Builds or changes forms from a request in words; `formId` names the form to change.
    QCoro::Task<Fetched<AiBuildSummary>> runAiBuilder(QString prompt, std::optional<qint64> formId);
    static Json aiBuilderBody(const QString &prompt, std::optional<qint64> formId);

    // Reads the sidebar's custom-form menu again, awaited by nobody.
    static void refreshMenu();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchCurrent(utils::LatestLoad::Ticket ticket, qint64 id, std::shared_ptr<std::optional<QString>> failure);
    QCoro::Task<std::optional<QString>> showForm(qint64 id);
    QString currentPath() const;

    RowList<CustomForm> forms_;
    std::optional<CustomForm> current_;
    int opening_ = 0;   // fetches of the designer's form on their way
    bool reordering_ = false;
    utils::LatestLoad designerLoads_;
};
