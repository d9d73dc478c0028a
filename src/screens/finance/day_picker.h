#pragma once
// The day of the month of a recurring payment: the boxes it is chosen with (a
// mode box of the form, 10 px corners, and a day cell of the picker, 8 px),
// filled with the accent while selected, their colour moving in 200 ms; and
// the picker of the days 1 to 30, seven a row, each cell 1.4 times as wide as
// high (the last day of the month is the form's own choice).

#include <QColor>
#include <QCoroTask>
#include <QPushButton>
#include <QString>
#include <QVariantAnimation>
#include <optional>

class DayChoiceBox final : public QPushButton
{
    Q_OBJECT
public:
    enum class Kind { mode, cell };

    // One choice of the boxes beside it: a selected box reads as a checked
    // radio button; pressing it does not change that (its owner does), and
    // selecting one unselects the others.
    DayChoiceBox(const QString &objectName, const QString &label, Kind kind, const QString &icon = QString(),
                 QWidget *parent = nullptr);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    // A cell's width to its height.
    static constexpr double kCellRatio = 1.4;
    static constexpr int kCellWidth = 49;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    Kind kind_;
    QString icon_;
    QVariantAnimation fade_;   // 0: not selected, 1: selected
};

namespace finance_ui {
// The picked day, or none when the picker was closed another way; the cell of
// `current` starts selected (none for 31).
QCoro::Task<std::optional<int>> showDayPickerDialog(QWidget *context, int current);
} // namespace finance_ui
