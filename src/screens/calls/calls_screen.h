#pragma once
// The call log ("calls"), bound to its CallsArea: the company's calls with
// endless scrolling, a search, a filter panel, direction chips, four totals
// and the operator's totals, a CSV export and the PBX accounts page. A click
// on a call opens its detail sheet, which shares a CallArea with the log: a
// change the sheet makes reloads the log.

#include "areas/calls/calls_area.h"
#include "widgets/filter_bar.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class ChipGroup;
class EndlessList;
class FilterBar;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StatusView;

class CallsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CallsScreen(QWidget *parent = nullptr, CallsTimings timings = CallsTimings());
    ~CallsScreen() override;

    CallsArea *area() const { return area_; }
    EndlessList *list() const { return list_; }
    FilterBar *filterBar() const { return filterBar_; }

    void setDirection(std::optional<QString> direction);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> exportCsv();
    QCoro::Task<> showDetail(CallItem call);
    QCoro::Task<> openPbxAccounts();
    QString rowText(int row) const;

    QWidget *buildAppBar();
    QWidget *buildBody();
    QWidget *buildWideHeader();
    QList<FilterFieldDef> filterFields() const;
    void present();
    void presentStats();

    CallsArea *area_;

    QLineEdit *search_ = nullptr;
    FilterBar *filterBar_ = nullptr;
    ChipGroup *chips_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QLabel *operatorLine_ = nullptr;
    StatusView *body_ = nullptr;
    QWidget *wideHeader_ = nullptr;
    EndlessList *list_ = nullptr;
};
