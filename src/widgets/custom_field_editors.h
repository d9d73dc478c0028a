#pragma once
// The inputs of the custom field form, one per kind of field, and the preview
// of the next autonumber code.

#include "models/custom_field.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AutonumberPeekArea;
class CustomFieldsController;
class ProgressSpinner;
class QLabel;

namespace cf_editors {

// The input of one definition. It writes every change into the controller and
// then calls `changed`.
QWidget *makeInput(const CustomFieldDef &def, std::shared_ptr<CustomFieldsController> controller,
                   std::function<void()> changed, QWidget *parent);

} // namespace cf_editors

// "next: Au0007" beside the series choice of a record without a code yet. It
// asks the server for the next code when made and whenever its target changes;
// a failed request hides it.
class AutonumberPreview final : public QWidget
{
    Q_OBJECT
public:
    AutonumberPreview(qint64 fieldId, std::optional<QString> series, QWidget *parent = nullptr);

    void setTarget(qint64 fieldId, std::optional<QString> series);
    // None while a request runs, "" when hidden, else the code.
    std::optional<QString> code() const;

private:
    void showState();

    qint64 fieldId_;
    std::optional<QString> series_;
    AutonumberPeekArea *peek_;
    ProgressSpinner *spinner_;
    QLabel *label_;
};
