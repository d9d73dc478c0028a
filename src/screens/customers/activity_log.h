#pragma once
// The company-wide journal of what happened to customer records: a table, or
// a timeline grouped by calendar day, with a jump to the record an entry is
// about and an export of the filtered journal as a CSV file.

#include "utils/json.h"
#include "widgets/filter_bar.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class EntityListView;
class QScrollArea;
class SegmentedControl;

namespace activity_log {

// activity_type in words ("order_created" -> "Order Created"), "—" when empty.
QString typeLabel(const Json &entry);
// The entry's category, else the one its type starts with, else "other".
QString category(const Json &entry);
QColor color(const QString &category);
// activity_description, else description, else the type label.
QString entryText(const Json &entry);
// The heading of the entry's local calendar day, seen from `today`.
QString dayGroup(const Json &entry, QDate today);

// The record an entry is about, when it names one of the four kinds.
struct EntityTarget {
    QString segment;    // "requests", "orders", "deliveries", "transactions"
    int id = 0;
    QString title;
};
std::optional<EntityTarget> target(const Json &entry);

// The proposed name of the export: the server's name reduced to a base name,
// else "activity-log-yyyy-MM-dd.csv" of `today`.
QString exportFileName(const std::optional<QString> &serverName, QDate today);

} // namespace activity_log

class ActivityLogView final : public QWidget
{
    Q_OBJECT
public:
    // `header` goes above the list; `filters` are the values the list and the export send.
    ActivityLogView(QWidget *header, std::function<FilterValues()> filters, QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }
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
    QWidget *row(const Json &entry, bool timeline);
    void placeTimeline();
    void showTimeline();
    void open(const Json &entry);

    std::function<FilterValues()> filters_;
    bool timeline_ = false;
    bool exporting_ = false;
    EntityListView *list_ = nullptr;
    SegmentedControl *switch_ = nullptr;
    QWidget *exportButton_ = nullptr;
    QScrollArea *timelineView_ = nullptr;
};
