#pragma once
// The schedules on which the server delivers one report to chosen users: the
// list with delete, and the form that adds one.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class FormSave;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class ReportSchedulesArea;
class StatusView;
struct ReportSchedule;
struct ReportScheduleInput;

namespace reports_screen {
// "frequency · day · hour:00" as a card shows it.
QString scheduleSummary(const ReportSchedule &schedule);
} // namespace reports_screen

class ReportSchedulesSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportSchedulesSheet(qint64 reportId, QWidget *parent = nullptr);

    ReportSchedulesArea *area() const { return area_; }

    QCoro::Task<> load();
    void create();
    QCoro::Task<> remove(qint64 scheduleId);

private:
    void buildForm(QVBoxLayout *column);
    void showSchedules();
    void showUsers();
    void showDayFields();
    QWidget *scheduleTile(const ReportSchedule &schedule);
    QString userName(qint64 id) const;
    ReportScheduleInput input() const;

    ReportSchedulesArea *area_;
    FormSave *save_ = nullptr;
    QList<qint64> selectedIds_;          // in the order ticked
    QString frequency_ = QStringLiteral("weekly");
    int hourOfDay_ = 8;
    int dayOfWeek_ = 1;
    int dayOfMonth_ = 1;

    StatusView *listState_ = nullptr;
    QVBoxLayout *listArea_ = nullptr;
    QVBoxLayout *userList_ = nullptr;
    QComboBox *frequencyBox_ = nullptr;
    QComboBox *hourBox_ = nullptr;
    QWidget *weekdayField_ = nullptr;
    QWidget *monthDayField_ = nullptr;
    QPushButton *add_ = nullptr;
};
