#pragma once
// The company-wide journal of what happened to customer records: a table, or
// a timeline grouped by calendar day, with a jump to the record an entry is
// about and an export of the filtered journal as a CSV file.

#include "models/activity_entry.h"
#include "widgets/filter_bar.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ActivityLogArea;
class PagingBar;
class QLineEdit;
class QScrollArea;
class ResponsiveTable;
class SegmentedControl;
class StatusView;

namespace activity_log {

// activity_type in words ("order_created" -> "Order Created"), "—" when empty.
QString typeLabel(const ActivityEntry &entry);
// The entry's category, else the one its type starts with, else "other".
QString category(const ActivityEntry &entry);
QColor color(const QString &category);
// activity_description, else description, else the type label.
QString entryText(const ActivityEntry &entry);
// The heading of the entry's local calendar day, seen from `today`.
QString dayGroup(const ActivityEntry &entry, QDate today);

// The record an entry is about, when it names one of the four kinds.
struct EntityTarget {
    QString segment;    // "requests", "orders", "deliveries", "transactions"
    int id = 0;
    QString title;
};
std::optional<EntityTarget> target(const ActivityEntry &entry);

// The proposed name of the export: the server's name reduced to a base name,
// else "activity-log-yyyy-MM-dd.csv" of `today`.
QString exportFileName(const std::optional<QString> &serverName, QDate today);

} // namespace activity_log

class ActivityLogView final : public QWidget
{
    Q_OBJECT
public:
    // `header` goes above the list; `filters` are the values the export sends
    // (the owner gives them to the area for the list).
    ActivityLogView(QWidget *header, std::function<FilterValues()> filters, QWidget *parent = nullptr);

    ActivityLogArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    bool isTimeline() const { return timeline_; }
    // Switches between the table and the timeline of the rows already loaded.
    void setTimeline(bool on);
    QScrollArea *timelineView() const { return timelineView_; }

    // Downloads the export of the current filters and saves it where the user says.
    QCoro::Task<> exportLog();

private:
    QCoro::Task<> runExport();
    QWidget *buildSwitch();
    QWidget *buildExportButton();
    QWidget *buildBody();
    QWidget *row(const ActivityEntry &entry, bool timeline);
    void present();
    void showTimeline();
    void open(const ActivityEntry &entry);

    std::function<FilterValues()> filters_;
    bool timeline_ = false;
    bool exporting_ = false;
    ActivityLogArea *area_;
    QLineEdit *search_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    StatusView *body_ = nullptr;
    PagingBar *pager_ = nullptr;
    SegmentedControl *switch_ = nullptr;
    QWidget *exportButton_ = nullptr;
    QScrollArea *timelineView_ = nullptr;
};
