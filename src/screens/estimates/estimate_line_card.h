#pragma once
// The card of one line of the estimate editor: its number and remove button,
// the supplier, catalog item and price it is chosen from, its ten texts and
// its sell total. What is typed goes to the editor's area at once; a
// keystroke repaints only the amounts, so the focus and the cursor stay.
//
// A card holds its place from the start but makes its controls only when
// built (the editor builds the cards coming into view): until then it is an
// empty block as tall as a built card, which Tab still stops on and which
// hands the keyboard to its own first (or, going back, last) control.

#include "models/estimate_lines.h"

#include <QList>
#include <QWidget>
#include <functional>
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
    // A built card of the same editor whose size the cards not built take (none: a rough height).
    using Pattern = std::function<const EstimateLineCard *()>;

    // The choices are the lists every card of the editor shares.
    EstimateLineCard(EstimateEditorArea *area, EstimateChoices *choices, int index, Pattern pattern,
                     QWidget *parent = nullptr);

    int index() const { return index_; }
    bool isBuilt() const { return built_; }
    // Makes the controls and shows the line in them; once.
    void build();
    // The choices and texts of the area's line; a field keeps its cursor when its text is the same.
    void present();
    // The sell total only.
    void presentAmount();

    // That text field, the card built first.
    QLineEdit *field(LineField field);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QWidget *textField(LineField field, const QString &objectName, const QString &label, const QString &hint = QString());

    EstimateEditorArea *area_;
    EstimateChoices *choices_;
    int index_;
    Pattern pattern_;
    bool built_ = false;
    QWidget *frame_ = nullptr;   // what a built card shows
    mutable QList<std::pair<int, int>> heights_;   // the frame's height at the widths asked
    QLabel *heading_ = nullptr;
    QToolButton *remove_ = nullptr;
    SupDropdown *supplier_ = nullptr;
    SupDropdown *catalog_ = nullptr;
    SupDropdown *price_ = nullptr;
    QList<std::pair<LineField, QLineEdit *>> fields_;
    QLabel *sellTotal_ = nullptr;
};
