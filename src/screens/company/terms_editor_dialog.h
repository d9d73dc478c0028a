#pragma once
// The terms editor: every term AI translation collects, one row each, with
// one editable column per target language, filtered by group and a search;
// only the changed cells are saved, in one request. A table over a model:
// a keystroke in a cell changes that cell's data only, and the header
// scrolls sideways with the rows.

#include <QCoroTask>
#include <QWidget>

class BusyButton;
class ChipGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StatusView;
class TermsEditorArea;
class TermsTableModel;

namespace terms_editor_dialog {

// Shows the editor over the window of `context`; true only once it saved.
// A list that names no language closes it at once with
// "cset.autotranslate_terms_disabled".
QCoro::Task<bool> showTermsEditorDialog(QWidget *context);

} // namespace terms_editor_dialog

class TermsEditor final : public QWidget
{
    Q_OBJECT
public:
    explicit TermsEditor(QWidget *parent = nullptr);

    TermsEditorArea *area() const { return area_; }
    QTableView *table() const { return table_; }

    QCoro::Task<> load();
    QCoro::Task<> save();

private:
    QWidget *buildFilters();
    QWidget *buildFooter();
    void showGroups();
    void showFooter();
    void present();

    TermsEditorArea *area_;
    TermsTableModel *model_;
    QLineEdit *search_ = nullptr;
    QWidget *groupsSlot_ = nullptr;
    ChipGroup *groups_ = nullptr;
    QTableView *table_ = nullptr;
    StatusView *status_ = nullptr;
    QLabel *count_ = nullptr;
    QPushButton *cancel_ = nullptr;
    BusyButton *save_ = nullptr;
};
