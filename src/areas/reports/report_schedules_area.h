#pragma once
// The schedules on which the server delivers one report, and the users they
// may go to (the company's users of the sign-in when the server's list cannot
// be read). A refused reload keeps the schedules shown; only a first load
// that failed leaves its text. Construction loads nothing.

#include "models/report.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// What the add form sends.
struct ReportScheduleInput {
    QString frequency;
    int hourOfDay = 8;
    int dayOfWeek = 1;
    int dayOfMonth = 1;
    QList<qint64> recipients;   // in the order ticked
};

class ReportSchedulesArea final : public QObject
{
    Q_OBJECT
public:
    explicit ReportSchedulesArea(qint64 reportId, QObject *parent = nullptr);

    const std::optional<QList<ReportSchedule>> &schedules() const { return schedules_; }
    // The failure of the load while no schedules were ever read.
    const std::optional<QString> &loadError() const { return loadError_; }
    const QList<ReportUser> &users() const { return users_; }

    // The users, then the schedules; a refused reload of schedules already
    // shown keeps them and tells reloadRefused().
    QCoro::Task<> load();
    // Forgets a failed first load, so the list waits again.
    void clearLoadError();
    // Adds a schedule; the list is read again once the server took it.
    QCoro::Task<std::optional<QString>> create(ReportScheduleInput input);
    QCoro::Task<std::optional<QString>> remove(qint64 scheduleId);

    // The body of the add request; the day that does not apply is null.
    static Json createBody(const ReportScheduleInput &input);

Q_SIGNALS:
    void changed();
    void reloadRefused(const QString &text);

private:
    QString path() const;

    qint64 reportId_;
    std::optional<QList<ReportSchedule>> schedules_;
    std::optional<QString> loadError_;
    QList<ReportUser> users_;
};
