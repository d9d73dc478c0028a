#pragma once
// The custom fields of a record form: a loading circle until the company's
// field definitions arrive, then their inputs over the record's stored values.
// What it sends keeps the stored values of fields it does not show (not loaded
// yet, failed to load or switched off), so a save never wipes them.

#include "custom_fields/controller.h"
#include "models/custom_field.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class ProgressSpinner;
class QVBoxLayout;

class CustomFieldsSection final : public QWidget
{
    Q_OBJECT
public:
    // `stored` is the record's values as read (none for a new record); the
    // loading circle is named `spinnerName`.
    CustomFieldsSection(QString entityType, CustomFieldValues stored, const QString &spinnerName,
                        QWidget *parent = nullptr);

    // Loads the definitions; the form calls it once its other loads are started.
    void start();
    // The first problem of the shown fields; none while nothing is shown.
    std::optional<CfProblem> validate() const;
    // Shows the first problem at its input the way every form shows one and
    // focuses it; true when there is none.
    bool check();
    // The body member "custom_fields": the stored values with the form's over them.
    Json values() const;

private:
    QCoro::Task<> load();

    QString entityType_;
    CustomFieldValues stored_;
    std::shared_ptr<CustomFieldsController> controller_;
    QVBoxLayout *slot_;
    ProgressSpinner *spinner_;
};
