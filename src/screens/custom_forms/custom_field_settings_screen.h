#pragma once
// The settings page of one entity type's custom fields ("customer" or
// "product"): every definition with its order and flags; with "company.edit"
// adding, editing, moving, (de)activating and deleting them.

#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class CustomFieldsArea;
struct CustomFieldRow;
class QLabel;
class QPushButton;
class ResponsiveTable;
class StatusView;

class CustomFieldSettingsScreen final : public QWidget
{
    Q_OBJECT
public:
    CustomFieldSettingsScreen(QString entityType, QString titleKey, QWidget *parent = nullptr);

    CustomFieldsArea *area() const { return area_; }

private:
    void present();
    QWidget *card(const CustomFieldRow &row, bool manage);
    QCoro::Task<> openForm(std::optional<Json> row);
    QCoro::Task<> move(qint64 id, int step);
    QCoro::Task<> toggleActive(qint64 id, bool active);
    QCoro::Task<> remove(CustomFieldRow row);

    QString entityType_;
    CustomFieldsArea *area_;
    QPushButton *add_;
    StatusView *status_;
    ResponsiveTable *table_;
};

namespace custom_field_settings {

// The definition dialog for a stored row (none: a new field); true once the
// server saved it through `area`.
QCoro::Task<bool> openDefinitionDialog(QWidget *context, CustomFieldsArea *area, std::optional<Json> row,
                                       QString entityType);

} // namespace custom_field_settings
