#pragma once
// The company's work types, each with its unit price: the price list that
// makes logging piece-rate work a matter of a type and a quantity. A user who
// manages the payroll adds them, edits one (its name and price go into the
// entry row, the button turns to a check mark) and deletes them after a
// question. The sheet is lent the page's work types and reloads them when it
// opens and after every change.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class BusyButton;
class QLineEdit;
class QVBoxLayout;
class StatusView;
class WorkTypesArea;
struct WorkType;

class WorkTypesSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit WorkTypesSheet(WorkTypesArea *area, QWidget *parent = nullptr);

    // The work type whose name and price the entry row holds; none while adding.
    std::optional<qint64> editingId() const { return editingId_; }

    // Puts a work type into the entry row for an edit.
    void edit(const WorkType &type);
    // Adds or stores the entry row's work type; a blank name, or a price that
    // is no number or below 0, is refused with a warning.
    QCoro::Task<> save();
    QCoro::Task<> deleteType(qint64 id);

private:
    QWidget *buildEntryRow();
    void present();
    // Back to adding: empty inputs, the plus sign.
    void endEdit();

    QPointer<WorkTypesArea> area_;
    std::optional<qint64> editingId_;
    StatusView *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLineEdit *price_ = nullptr;
    BusyButton *save_ = nullptr;
};

namespace finance_ui {
// Opens the sheet over the window of `context` (560 px at most); completes when it closes.
QCoro::Task<> openWorkTypes(QWidget *context, WorkTypesArea *area);
} // namespace finance_ui
