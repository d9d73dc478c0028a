#pragma once
// The page of one kind of customer record (requests, orders, deliveries,
// transactions) or of the activity log of all of them: a view over the kind's
// RecordListArea with statistics, filters, search, status chips, the table of
// the page shown and a menu of actions on every row.

#include "areas/customers/record_kind.h"
#include "widgets/filter_bar.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class ActivityLogView;
class PagingBar;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class RecordListArea;
class RecordRowActions;
class ResponsiveTable;
class StatCardsBar;
class StatusView;
struct RecordRow;

class CustomerRecordsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerRecordsScreen(RecordKind kind, QWidget *parent = nullptr);
    ~CustomerRecordsScreen() override;

    RecordKind kind() const { return kind_; }
    // The records' list and its table; none on the activity log, which is its own view.
    RecordListArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    ActivityLogView *activityLog() const { return activityLog_; }
    // A load of the list runs.
    bool isLoading() const;
    FilterValues filterValues() const { return filterValues_; }
    std::optional<QString> scheduledDate() const;
    RecordRowActions *actions() const { return actions_; }

    // The menu of a row's actions, built for the permissions of this moment;
    // each action's objectName is its value ("view", "edit", "status", ...).
    QMenu *rowMenu(const RecordRow &row);
    // Deliveries: the chosen scheduled date ("yyyy-MM-dd"), or none; reloads the list.
    void setScheduledDate(std::optional<QString> date);

private:
    QWidget *buildRecordList();
    void present();
    QWidget *buildHeader();
    QWidget *buildScheduledDateChip();
    QWidget *buildCreateButton();
    QList<FilterFieldDef> filterFields() const;
    void applyFilters(const FilterValues &values);
    void reload();
    // After a record was made, changed or deleted: the list and the figures over it.
    void reloadAfterChange();
    void updatePermissions();
    QCoro::Task<> pickScheduledDate();
    QCoro::Task<> create();

    RecordKind kind_;
    FilterValues filterValues_;
    RecordRowActions *actions_;
    RecordListArea *area_ = nullptr;
    QLabel *title_ = nullptr;
    QLineEdit *search_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    StatusView *body_ = nullptr;
    PagingBar *pager_ = nullptr;
    ActivityLogView *activityLog_ = nullptr;
    StatCardsBar *stats_ = nullptr;
    QPushButton *createButton_ = nullptr;
    QPushButton *dateChip_ = nullptr;
    QToolButton *dateClear_ = nullptr;
};
