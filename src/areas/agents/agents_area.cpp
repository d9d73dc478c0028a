/*
 * Reads and changes the company's agents over the API and keeps the last list for the page. A
 * reload goes through LatestLoad, whose ticket decides whether a reply still counts, and the
 * outcome lands in the list, the error and the loading flag before changed() is sent. The changes
 * (status, delete, save) give back a refusal and leave the stored list alone, so a caller that
 * wants to see their effect calls reload(). Saving turns the form's input into a request body
 * through agentBody, and a started run is read by the same runOf that the run history uses.
 */
#include "areas/agents/agents_area.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/fetched.h"
#include "api/latest_fetch.h"
#include "models/readers.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kAgents = QStringLiteral("/agents");

// Builds the path of one agent: agentPath(7, "/status") gives /agents/7/status, and without a tail
// /agents/7.
QString agentPath(qint64 id, const QString &tail = QString())
{
    return kAgents + QLatin1Char('/') + QString::number(id) + tail;
}

} // namespace

namespace agents_area {

QCoro::Task<Fetched<AgentRun>> runOf(QCoro::Task<Json> request)
{
    return api::fetched<AgentRun>(std::move(request), [](const Json &reply) {
        // A reply whose data is missing or no object is read as an empty object, so fromJson is
        // handed an object in either case.
        const Json &data = models::member(reply, "data");
        return AgentRun::fromJson(data.is_object() ? data : Json::object());
    });
}

} // namespace agents_area

AgentsArea::AgentsArea(QObject *parent) : QObject(parent) {}

void AgentsArea::reload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "agents");
}

QCoro::Task<> AgentsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // The flag and the signal come before the request, so the page can show the loading state at
    // once. A load that is overtaken does not clear the flag; the newer one does that when its
    // reply is applied.
    loading_ = true;
    Q_EMIT changed();
    const auto read = [](const Json &reply) { return models::dataRows(reply, &Agent::fromJson); };
    // Only the newest load applies: an older reply would show stale statuses.
    return api::latestFetch<QList<Agent>>(std::move(ticket), ApiClient::instance().get(kAgents), read,
                                          [this](Fetched<QList<Agent>> agents) {
                                              // A failed load keeps the agents already shown and
                                              // sets only the error; error_ is overwritten on each
                                              // applied reply, so it speaks for the latest one.
                                              if (agents.ok())
                                                  agents_ = std::move(agents.value);
                                              error_ = agents.failure;
                                              loading_ = false;
                                              Q_EMIT changed();
                                          });
}

QCoro::Task<Fetched<std::optional<AgentCatalog>>> AgentsArea::catalog()
{
    Fetched<std::optional<AgentCatalog>> catalog;
    if (catalog_) {
        catalog.value = catalog_;
        co_return catalog;
    }
    // The area may be destroyed during the request. The reply is still returned to the caller
    // then, but the cache member must not be touched.
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(kAgents + QStringLiteral("/catalog"));
        if (const Json &data = models::member(reply, "data"); data.is_object())
            catalog.value = AgentCatalog::fromJson(data);
    } catch (const ApiException &e) {
        catalog.failure = e.error;
    }
    // Only a catalogue that was really read is kept. After a refusal, or a reply without a data
    // object, the next call asks the server again.
    if (self && catalog.value)
        catalog_ = catalog.value;
    co_return catalog;
}

QCoro::Task<QList<AgentUser>> AgentsArea::recipientUsers()
{
    QList<AgentUser> offered;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/users"));
        // A user without an e-mail and a phone has no address a report could go to, so one of the
        // two is required.
        for (const AgentUser &user : models::dataRows(reply, &AgentUser::fromJson))
            if (user.isActive && (!user.email.isEmpty() || !user.phone.isEmpty()))
                offered.append(user);
    } catch (const ApiException &) {
        co_return QList<AgentUser>();   // recipients are typed by hand
    }
    co_return offered;
}

QCoro::Task<std::optional<QString>> AgentsArea::setActive(qint64 id, bool active)
{
    Json body = Json::object();
    body["status"] = active ? "active" : "paused";
    QCoro::Task<Json> request = ApiClient::instance().patch(agentPath(id, QStringLiteral("/status")), body);
    co_return co_await api::refusalOf(std::move(request));
}

QCoro::Task<std::optional<QString>> AgentsArea::remove(qint64 id)
{
    QCoro::Task<Json> request = ApiClient::instance().del(agentPath(id));
    co_return co_await api::refusalOf(std::move(request));
}

QCoro::Task<std::optional<QString>> AgentsArea::save(AgentInput input, std::optional<qint64> id)
{
    // The body is built from the input before this returns. With id 7 the path is /agents/7 and
    // template_key stays out; without an id it is /agents and template_key goes along.
    return api::refusalOf(api::putOrPost(id.has_value(), id ? agentPath(*id) : kAgents, agentBody(input, !id)));
}

QCoro::Task<Fetched<AgentRun>> AgentsArea::startRun(qint64 id, bool test)
{
    QCoro::Task<Json> request = ApiClient::instance().post(agentPath(id, test ? QStringLiteral("/test") : QStringLiteral("/run")));
    co_return co_await agents_area::runOf(std::move(request));
}

Json AgentsArea::agentBody(const AgentInput &input, bool creating)
{
    // The two flags gather which kinds of recipient occur, for the channel further down. A type
    // other than sms counts as e-mail.
    bool anyEmail = false;
    bool anySms = false;
    Json recipients = Json::array();
    for (const AgentRecipient &recipient : input.recipients) {
        (recipient.type == u"sms" ? anySms : anyEmail) = true;
        Json row = Json::object();
        row["type"] = recipient.type;
        row["value"] = recipient.value;
        row["name"] = recipient.name;
        recipients.push_back(row);
    }
    // The input is const, so a copy is sorted. Weekdays ticked as 5, 1, 3 are sent as "1,3,5",
    // whatever order they were picked in; none gives an empty text.
    QList<int> days = input.weekdays;
    std::sort(days.begin(), days.end());
    QStringList dayTexts;
    for (int day : days)
        dayTexts << QString::number(day);
    Json sources = Json::array();
    for (const QString &key : input.dataSources)
        sources.push_back(key);

    Json body = Json::object();
    body["name"] = input.name;
    body["role_title"] = input.roleTitle;
    // Without a chosen colour the key is absent, which is not the same as sending null.
    if (input.avatarColor)
        body["avatar_color"] = *input.avatarColor;
    body["description"] = input.description;
    if (creating)
        body["template_key"] = input.templateKey;
    body["instructions"] = input.instructions;
    body["explanation"] = input.explanation;
    body["data_sources"] = sources;
    body["period_hours"] = input.periodHours;
    // One e-mail and one sms recipient give "both", sms alone gives "sms". An empty recipient list
    // falls through to "email".
    body["channel"] = anyEmail && anySms ? "both" : anySms ? "sms" : "email";
    body["recipients"] = recipients;
    body["report_language"] = input.reportLanguage;
    body["tone"] = input.tone;
    body["send_mode"] = input.sendMode;
    body["schedule_frequency"] = input.frequency;
    body["schedule_interval_hours"] = input.intervalHours;
    body["schedule_interval_minutes"] = input.intervalMinutes;
    body["schedule_hour"] = input.hour;
    body["schedule_minute"] = input.minute;
    body["schedule_days_of_week"] = dayTexts.join(QLatin1Char(','));
    body["schedule_day_of_month"] = input.dayOfMonth;
    body["status"] = input.activate ? "active" : "paused";
    return body;
}
