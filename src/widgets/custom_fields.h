#pragma once
// Custom fields on records: the editing section of a record form and the
// read-only view.

#include "models/custom_field.h"

#include <QList>
#include <QWidget>
#include <memory>

class CustomFieldsController;

// The editing section of a record form: a heading and one input per
// definition. Without definitions it is hidden and takes no space.
class CustomFieldsForm final : public QWidget
{
    Q_OBJECT
public:
    explicit CustomFieldsForm(std::shared_ptr<CustomFieldsController> controller, QWidget *parent = nullptr);

    const std::shared_ptr<CustomFieldsController> &controller() const { return controller_; }

Q_SIGNALS:
    // Some input wrote a value.
    void valuesChanged();

private:
    std::shared_ptr<CustomFieldsController> controller_;
};

// A read-only list of labels and values; the fields without a value are left
// out, and without any the view is hidden.
class CustomFieldsView final : public QWidget
{
    Q_OBJECT
public:
    CustomFieldsView(QList<CustomFieldDef> defs, Json values, QWidget *parent = nullptr);
};
