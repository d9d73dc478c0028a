#pragma once
// The editor of one imported row: the six contact inputs and one input per
// editable custom field. Save keeps it open while a number field holds text
// that is not a number, with the error under that field.

#include "screens/contacts/csv_import_reader.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

class ImportRowEditor final : public QWidget
{
    Q_OBJECT
public:
    // `defs` are the editable definitions, in order; `onSave` receives the inputs.
    ImportRowEditor(const csv_import::RowEdit &initial, QList<CustomFieldDef> defs,
                    std::function<void(const csv_import::RowEdit &)> onSave, QWidget *parent = nullptr);

    csv_import::RowEdit edit() const;

private:
    QLineEdit *addField(const QString &objectName, const QString &label, const QString &text);
    // Shows the error of every unreadable number field; true when there is none.
    bool check();
    void save();

    QList<CustomFieldDef> defs_;
    std::function<void(const csv_import::RowEdit &)> onSave_;
    QList<QLineEdit *> contactInputs_;
    QHash<QString, QLineEdit *> customInputs_;
    QHash<QString, QLabel *> errors_;
};
