/*
 * Loads, adds and removes the delivery schedules of one report. A load reads the users first and
 * the schedules second, then announces both with one signal. Adding or removing waits for the
 * server's answer and, if it was taken, starts a fresh load in the background.
 */
#include "areas/reports/report_schedules_area.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

QList<ReportUser> signInUsers()
{
    QList<ReportUser> users;
    for (const User &user : AppState::companyUsers())
        users.append({user.id, user.firstName, user.lastName, user.email});
    return users;
}

} // namespace

ReportSchedulesArea::ReportSchedulesArea(qint64 reportId, QObject *parent) : QObject(parent), reportId_(reportId) {}

QString ReportSchedulesArea::path() const
{
    return QStringLiteral("/reports/") + QString::number(reportId_) + QStringLiteral("/schedules");
}

QCoro::Task<> ReportSchedulesArea::load()
{
    QPointer self(this);
    // Stays unset only when the read failed, so an empty list from the server is kept as it is and
    // does not bring in the sign-in's users.
    std::optional<QList<ReportUser>> users;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/users"));
        users = models::dataRows(reply, &ReportUser::fromJson);
    } catch (...) {
        // The company's users of the sign-in stand in.
    }
    if (!self)
        co_return;
    users_ = users ? *users : signInUsers();
    const QString where = path();
    std::optional<QString> refusal;
    try {
        const Json reply = co_await ApiClient::instance().get(where);
        if (!self)
            co_return;
        schedules_ = models::dataRows(reply, &ReportSchedule::fromJson);
        loadError_.reset();
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        // Whether schedules were ever read decides where the text goes: a first load keeps it in
        // loadError_, a later one passes it on by signal and leaves the rows alone.
        if (schedules_)
            refusal = e.error;
        else
            loadError_ = e.error;
    }
    // Sent after a refusal too, since the users may have changed; the refusal follows, when the
    // listeners have already been told of the new state.
    Q_EMIT changed();
    if (refusal)
        Q_EMIT reloadRefused(*refusal);
}

void ReportSchedulesArea::clearLoadError()
{
    loadError_.reset();
    Q_EMIT changed();
}

Json ReportSchedulesArea::createBody(const ReportScheduleInput &input)
{
    Json body = Json::object();
    body["frequency"] = input.frequency;
    body["hour_of_day"] = input.hourOfDay;
    // A default Json is null. "weekly" with day 3 sends day_of_week 3 and day_of_month null; a
    // frequency that is neither weekly nor monthly sends null for both.
    body["day_of_week"] = input.frequency == u"weekly" ? Json(input.dayOfWeek) : Json();
    body["day_of_month"] = input.frequency == u"monthly" ? Json(input.dayOfMonth) : Json();
    Json ids = Json::array();
    for (const qint64 id : input.recipients)
        ids.push_back(id);
    body["recipient_user_ids"] = ids;
    return body;
}

QCoro::Task<std::optional<QString>> ReportSchedulesArea::create(ReportScheduleInput input)
{
    QPointer self(this);
    const Json body = createBody(input);
    const QString where = path();
    try {
        co_await ApiClient::instance().post(where, body);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    // Detached, so the caller learns that the schedule was taken without waiting for the list, and
    // a refused reload does not turn the save into a failure.
    if (self)
        utils::detached(load(), "report schedules");
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ReportSchedulesArea::remove(qint64 scheduleId)
{
    QPointer self(this);
    const QString where = path() + u'/' + QString::number(scheduleId);
    try {
        co_await ApiClient::instance().del(where);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    // As after an add: the removal is reported at once and the list follows on its own.
    if (self)
        utils::detached(load(), "report schedules");
    co_return std::nullopt;
}
