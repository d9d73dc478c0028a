#pragma once
// The page "custom-forms": the list of the company's own forms, or the
// designer of one form with its fields. The dialogs of forms, fields, texts
// per language and the AI builder open from here.

#include "models/custom_form.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class CustomFormsArea;
class QBoxLayout;
class QStackedWidget;
class ResponsiveTable;
class StatusView;

class CustomFormsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CustomFormsScreen(QWidget *parent = nullptr);

    CustomFormsArea *area() const { return area_; }

    // The form whose designer a records view asked for: the next screen takes
    // it once its first list load has ended, and clears it.
    static std::optional<qint64> pendingDesignerFormId;

private:
    QCoro::Task<> start();
    void present();
    void presentList();
    void presentDesigner();
    QWidget *listHeader();
    QWidget *designerHeader(const CustomForm &form);
    QWidget *formCard(const CustomForm &form);
    QWidget *fieldCard(const CustomForm &form, int index);
    void configureFields(const CustomForm &form);

    QCoro::Task<> openDesigner(qint64 id);
    QCoro::Task<> openFormModal(std::optional<qint64> id);
    QCoro::Task<> deleteForm(CustomForm form);
    QCoro::Task<> openFieldModal(std::optional<CustomFormField> field);
    QCoro::Task<> deleteField(CustomFormField field);
    QCoro::Task<> setTitleField(qint64 fieldId);
    QCoro::Task<> moveField(qint64 fieldId, int step);
    // The designer's form read again, then `done` said (or why it could not be read).
    QCoro::Task<> reloadDesigner(QString done);
    QCoro::Task<> openAiModal();
    QCoro::Task<> openTrModal();
    void openRecords(qint64 formId);
    void runFormAction(const CustomForm &form, const QString &action);

    CustomFormsArea *area_;
    QStackedWidget *pages_;
    StatusView *listStatus_;
    QStackedWidget *listBody_;
    ResponsiveTable *formsTable_;
    QBoxLayout *designerHeaderSlot_;
    QStackedWidget *designerBody_;
    ResponsiveTable *fieldsTable_;
    QWidget *listPage_;
    QWidget *designerPage_;
};
