#pragma once
// The card of one line of the estimate editor: its number and remove button,
// the supplier, catalog item and price it is chosen from, its ten texts and
// its sell total. What is typed goes to the editor's area at once; a
// keystroke repaints only the amounts, so the focus and the cursor stay.

#include "models/estimate_lines.h"

#include <QList>
#include <QWidget>
#include <utility>

class EstimateChoices;
class EstimateEditorArea;
class QLabel;
class QLineEdit;
class QToolButton;
class SupDropdown;

class EstimateLineCard final : public QWidget
{
    Q_OBJECT
public:
    // The choices are the lists every card of the editor shares.
    EstimateLineCard(EstimateEditorArea *area, EstimateChoices *choices, int index, QWidget *parent = nullptr);

    int index() const { return index_; }
    // The choices and texts of the area's line; a field keeps its cursor when its text is the same.
    void present();
    // The sell total only.
    void presentAmount();

    QLineEdit *field(LineField field) const;

private:
    QWidget *textField(LineField field, const QString &objectName, const QString &label, const QString &hint = QString());

    EstimateEditorArea *area_;
    EstimateChoices *choices_;
    int index_;
    QLabel *heading_;
    QToolButton *remove_;
    SupDropdown *supplier_;
    SupDropdown *catalog_;
    SupDropdown *price_;
    QList<std::pair<LineField, QLineEdit *>> fields_;
    QLabel *sellTotal_;
};
