/*
 * Loads one employee's report for a month and asks the server to generate a salary. Both setPeriod
 * and load check the month and note it in asked_ before fetching. A fetch stores the report with
 * its period once the reply is in and still current. After a generation, the month in asked_ is
 * loaded again, which need not be the month generated.
 */
#include "areas/finance/employee_report_area.h"

#include "api/api_client.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "models/readers.h"

#include <QPointer>

using namespace finance;

EmployeeReportArea::EmployeeReportArea(qint64 employeeId, QObject *parent)
    : QObject(parent), employeeId_(employeeId), loads_([this] { Q_EMIT changed(); })
{
}

void EmployeeReportArea::setPeriod(const QString &text)
{
    const QString period = text.trimmed();
    // Checked before asked_ changes, so asked_ is either empty or a valid month.
    if (!isPeriod(period))
        return;
    asked_ = period;
    loads_.start([this, period](utils::LatestLoad::Ticket ticket) { return fetch(period, std::move(ticket)); },
                 "finance employee report");
}

QCoro::Task<> EmployeeReportArea::load(QString text)
{
    const QString period = text.trimmed();
    if (!isPeriod(period))
        co_return;
    asked_ = period;
    // Named so that the callback and its captured period stay in this coroutine's frame until the
    // awaited run ends.
    const utils::LatestLoad::Load loadIt = [this, period](utils::LatestLoad::Ticket ticket) { return fetch(period, std::move(ticket)); };
    co_await loads_.run(loadIt);
}

QCoro::Task<> EmployeeReportArea::fetch(QString period, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Q_EMIT changed();   // loading
    const Query query{{QStringLiteral("period"), period}};
    const QString path = paths::employeeReport(employeeId_);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path, query);
    } catch (const ApiException &) {
        co_return;   // the report shown stays
    }
    if (!self || !ticket.current())
        co_return;
    // The report and its period change together and only here, so period() names the month of the
    // report shown, not one still loading.
    report_ = EmployeeReport::fromJson(models::member(reply, "data"));
    period_ = period;
}

QCoro::Task<std::optional<QString>> EmployeeReportArea::generate(QString period)
{
    QPointer self(this);
    Json body = Json::object();
    body["period"] = period.trimmed();
    const QString path = paths::generateSalary(employeeId_);
    try {
        co_await ApiClient::instance().post(path, std::move(body));
    } catch (const ApiException &e) {
        co_return genErrorText(e.error);
    }
    // The report of the month asked last (the one typed now), with the new salary.
    if (self)
        co_await load(asked_);
    co_return std::nullopt;
}
