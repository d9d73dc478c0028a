#pragma once
// The schedules on which the server delivers one report to chosen users: the
// list with delete, and the form that adds one.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;

class ReportSchedulesSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportSchedulesSheet(qint64 reportId, QWidget *parent = nullptr);

    // The recipients of a schedule: a JSON list, or a text holding one, each
    // element as an integer (0 when it is none).
    static QList<qint64> recipientIds(const Json &schedule);
    // "frequency · day · hour:00" as a card shows it.
    static QString summary(const Json &schedule);
    // The body of the add request; the day that does not apply is null.
    static Json createBody(const QString &frequency, int hour, int dayOfWeek, int dayOfMonth,
                           const QList<qint64> &recipients);

    QCoro::Task<> load();
    QCoro::Task<> create();
    QCoro::Task<> remove(qint64 scheduleId);

private:
    void buildForm(QVBoxLayout *column);
    void showSchedules();
    void showUsers();
    void showDayFields();
    QWidget *scheduleTile(const Json &schedule);
    QString userName(qint64 id) const;
    void setSaving(bool saving);

    qint64 reportId_;
    std::optional<QList<Json>> schedules_;
    std::optional<QString> loadError_;   // the first load failed: shown in the list area
    QList<Json> users_;
    QList<qint64> selectedIds_;          // in the order ticked
    QString frequency_ = QStringLiteral("weekly");
    int hourOfDay_ = 8;
    int dayOfWeek_ = 1;
    int dayOfMonth_ = 1;
    bool saving_ = false;

    QVBoxLayout *listArea_ = nullptr;
    QVBoxLayout *userList_ = nullptr;
    QComboBox *frequencyBox_ = nullptr;
    QComboBox *hourBox_ = nullptr;
    QWidget *weekdayField_ = nullptr;
    QWidget *monthDayField_ = nullptr;
    QPushButton *add_ = nullptr;
};
