/*
 * Loads one automation with its runs and condition fields, and sends the changes made to it.
 * load() waits for the detail and then starts the runs and fields on their own; the replies land
 * in members and are announced by signals. The static calls do the requests from an id alone, and
 * run(), setStatus() and remove() build on them with the area's own id. Methods that touch members
 * after an await hold a QPointer to the area, because it may be destroyed while the request is
 * out.
 */
#include "areas/automations/automation_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "api/latest_fetch.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

// PATCH goes through its own call; request() does not offer it.
QCoro::Task<std::optional<QString>> send(QString method, QString path, std::optional<Json> body)
{
    // An ApiException becomes the refusal text; an exception of another type passes on to the
    // caller.
    try {
        if (method == u"PATCH")
            co_await ApiClient::instance().patch(path, body.value_or(Json::object()));
        else
            co_await ApiClient::instance().request(method, path, {}, body);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

} // namespace

AutomationArea::AutomationArea(qint64 id, QObject *parent) : QObject(parent), id_(id) {}

QString AutomationArea::pathOf(qint64 id) { return QStringLiteral("/automations/") + QString::number(id); }

QCoro::Task<> AutomationArea::load()
{
    // Checked after the await, before a member is read: the coroutine can outlive the object.
    QPointer self(this);
    loading_ = true;
    Q_EMIT changed();
    // The callable is a local of this coroutine, so it stays alive for as long as run() is
    // awaited.
    const utils::LatestLoad::Load one = [this](utils::LatestLoad::Ticket ticket) { return fetchDetail(std::move(ticket)); };
    co_await detail_.run(one);
    if (!self)
        co_return;
    // The handler in fetchDetail() clears the flag when it applies a reply. This covers a load
    // that ended without the handler having run, which would otherwise leave the loading state on.
    if (loading_) {
        loading_ = false;
        Q_EMIT changed();
    }
    // After a failure an automation from an earlier load may still be held; the error alone is
    // enough to skip the runs and fields.
    if (error_ || !automation_)
        co_return;
    // Detached, so load() ends with the detail and a slow or failing runs request does not hold it
    // up.
    utils::detached(loadRuns(), "automation runs");
    if (!automation_->conditionSql.trimmed().isEmpty())
        utils::detached(loadFields(), "automation fields");
}

QCoro::Task<> AutomationArea::fetchDetail(utils::LatestLoad::Ticket ticket)
{
    const auto read = [](const Json &reply) { return AutomationItem::fromJson(models::member(reply, "data")); };
    return api::latestFetch<AutomationItem>(std::move(ticket), ApiClient::instance().get(pathOf(id_)), read,
                                            [this](Fetched<AutomationItem> automation) {
                                                // Assigned on success as well, which clears the
                                                // error of an earlier load. On failure only the
                                                // error changes and the automation already shown
                                                // stays.
                                                error_ = automation.failure;
                                                if (automation.ok())
                                                    automation_ = std::move(automation.value);
                                                loading_ = false;
                                                Q_EMIT changed();
                                            });
}

QCoro::Task<> AutomationArea::loadRuns()
{
    // Going through runsLoad_ gives the runs their own tickets, separate from those of the detail,
    // so reloading the runs after run() does not supersede a detail load.
    const utils::LatestLoad::Load one = [this](utils::LatestLoad::Ticket ticket) { return fetchRuns(std::move(ticket)); };
    co_await runsLoad_.run(one);
}

QCoro::Task<> AutomationArea::fetchRuns(utils::LatestLoad::Ticket ticket)
{
    // A failed read keeps the runs shown.
    return api::latestFetch<AutomationRuns>(std::move(ticket), ApiClient::instance().get(pathOf(id_) + QStringLiteral("/runs")),
                                            &AutomationRuns::fromReply, [this](Fetched<AutomationRuns> runs) {
                                                if (!runs.ok())
                                                    return;
                                                runs_ = std::move(runs.value);
                                                Q_EMIT runsChanged();
                                            });
}

QCoro::Task<> AutomationArea::loadFields()
{
    QPointer self(this);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/automations/fields/available"));
    } catch (const ApiException &) {
        // A failure is silent: fields_ keeps what it had and no signal is sent.
        co_return;
    }
    if (!self)
        co_return;
    fields_ = AutomationFields::fromJson(models::member(reply, "data"));
    Q_EMIT fieldsChanged();
}

QCoro::Task<Fetched<AutomationRunResult>> AutomationArea::runOne(qint64 id)
{
    return api::fetched<AutomationRunResult>(ApiClient::instance().post(pathOf(id) + QStringLiteral("/run")), [](const Json &reply) {
        return AutomationRunResult::fromJson(models::member(reply, "data"));
    });
}

QCoro::Task<Fetched<AutomationRunResult>> AutomationArea::run()
{
    // A second call while one is out sends no request and returns a default result at once.
    if (running_)
        co_return Fetched<AutomationRunResult>{};
    QPointer self(this);
    running_ = true;
    Q_EMIT changed();
    Fetched<AutomationRunResult> result = co_await runOne(id_);
    // The run took place on the server even if the area is gone, so the caller still gets the
    // result; only the member updates are skipped.
    if (!self)
        co_return result;
    // Cleared after a failure too, or later calls would be turned away by the check at the top.
    // The runs are read again only after a success.
    running_ = false;
    Q_EMIT changed();
    if (result.ok())
        utils::detached(loadRuns(), "automation runs");
    co_return result;
}

QCoro::Task<std::optional<QString>> AutomationArea::setStatusOf(qint64 id, QString status)
{
    std::optional<Json> body = Json::object();
    (*body)["status"] = status;
    co_return co_await send(QStringLiteral("PATCH"), pathOf(id) + QStringLiteral("/status"), std::move(body));
}

QCoro::Task<std::optional<QString>> AutomationArea::setStatus(QString status)
{
    QPointer self(this);
    // The shown status is left alone until the server has answered, so a refusal needs no
    // rollback.
    const std::optional<QString> refusal = co_await setStatusOf(id_, status);
    // The order matters: self is tested before automation_, which is a member of the object that
    // may be gone. If the area is gone or holds no detail, an accepted change still returns
    // nothing, meaning success.
    if (refusal || !self || !automation_)
        co_return refusal;
    // The parsed field and the raw JSON both carry the status and are changed together, so readers
    // of either see the same value.
    automation_->status = status;
    automation_->raw["status"] = status;
    Q_EMIT changed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AutomationArea::removeOne(qint64 id)
{
    co_return co_await send(QStringLiteral("DELETE"), pathOf(id), std::nullopt);
}

QCoro::Task<std::optional<QString>> AutomationArea::remove() { co_return co_await removeOne(id_); }

void AutomationArea::setActions(Json actions)
{
    // Without a loaded detail there is nothing to replace, and no signal is sent.
    if (!automation_)
        return;
    automation_->raw["actions"] = std::move(actions);
    Q_EMIT changed();
}

QCoro::Task<AutomationItem> AutomationArea::fetchItem(qint64 id)
{
    // There is no catch here, unlike in the saving calls: a failed request reaches the caller as
    // an exception.
    const Json reply = co_await ApiClient::instance().get(pathOf(id));
    co_return AutomationItem::fromJson(models::member(reply, "data"));
}

QCoro::Task<Fetched<Json>> AutomationArea::saveAspect(qint64 automationId, QString aspect, Json body)
{
    // Automation 7 with the aspect "schedule" gives "/automations/7/schedule".
    const QString path = pathOf(automationId) + u'/' + aspect;
    Fetched<Json> saved;
    try {
        saved.value = co_await ApiClient::instance().patch(path, body);
    } catch (const ApiException &e) {
        saved.failure = e.error;
    }
    co_return saved;
}

Json AutomationArea::actionTextsBody(const AutomationActionTexts &texts)
{
    Json body = Json::object();
    body["index"] = texts.index;
    // The index is sent in both cases. An email action sends subject and body, another action only
    // message, so the texts that do not apply stay out of the request.
    if (texts.email) {
        body["subject"] = texts.subject;
        body["body"] = texts.body;
    } else {
        body["message"] = texts.message;
    }
    return body;
}

Json AutomationArea::scheduleBody(const AutomationScheduleInput &input)
{
    Json body = Json::object();
    body["schedule_frequency"] = input.frequency;
    body["schedule_hour"] = input.hour;
    body["schedule_minute"] = input.minute;
    // The day keys go out only with the frequency they belong to: "weekly" adds the day of the
    // week, "monthly" the day of the month, and any other value sends just the frequency, hour and
    // minute.
    if (input.frequency == u"weekly")
        body["schedule_day_of_week"] = input.dayOfWeek;
    if (input.frequency == u"monthly")
        body["schedule_day_of_month"] = input.dayOfMonth;
    return body;
}

QCoro::Task<std::optional<QString>> AutomationArea::saveCondition(qint64 automationId, QString sql)
{
    Json body = Json::object();
    body["condition_sql"] = sql;
    // The reply's body is not used here; only the failure, empty on success, goes back.
    const Fetched<Json> saved = co_await saveAspect(automationId, QStringLiteral("condition"), std::move(body));
    co_return saved.failure;
}

QCoro::Task<std::optional<QString>> AutomationArea::saveSchedule(qint64 automationId, AutomationScheduleInput input)
{
    Json body = scheduleBody(input);
    const Fetched<Json> saved = co_await saveAspect(automationId, QStringLiteral("schedule"), std::move(body));
    co_return saved.failure;
}

QCoro::Task<Fetched<Json>> AutomationArea::saveActionTexts(qint64 automationId, AutomationActionTexts texts)
{
    Json body = actionTextsBody(texts);
    Fetched<Json> saved = co_await saveAspect(automationId, QStringLiteral("action-message"), std::move(body));
    if (saved.ok()) {
        // The reference may point into saved.value, which the next statement overwrites. The
        // conditional expression yields a copy first, so the list survives the replacement of the
        // reply that held it.
        const Json &actions = models::member(models::member(saved.value, "data"), "actions");
        saved.value = actions.is_array() ? actions : Json::array();
    }
    co_return saved;
}
