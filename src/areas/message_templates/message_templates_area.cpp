/*
 * Keeps the loaded templates and what the page derives from them in step. A reply goes through
 * fetch to take, which replaces the rows and then works out counters, categories and the visible
 * list, while the filter setters redo only the last step over the rows already held. Saves and
 * deletes do not edit the rows themselves; the reload after an accepted change does that.
 */
#include "areas/message_templates/message_templates_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "models/readers.h"


using namespace message_templates;

MessageTemplatesArea::MessageTemplatesArea(const QString &kind, QObject *parent)
    : QObject(parent), kind_(kindOf(kind)), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "message templates");
}

void MessageTemplatesArea::reload() { loads_.start(); }

QCoro::Task<> MessageTemplatesArea::load() { return loads_.run(); }

// Not a coroutine itself: the old error is cleared and announced during the call, and the task
// handed back does the waiting.
QCoro::Task<> MessageTemplatesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    error_.reset();
    Q_EMIT changed();
    const auto read = [](const Json &reply) { return models::dataRows(reply, &MessageTemplate::fromJson); };
    return api::latestFetch<QList<MessageTemplate>>(std::move(ticket), ApiClient::instance().get(kind_.endpoint), read,
                                                    [this](Fetched<QList<MessageTemplate>> rows) { take(std::move(rows)); });
}

void MessageTemplatesArea::take(Fetched<QList<MessageTemplate>> rows)
{
    // A failed load leaves the former rows, counters and categories in place beside the error, so
    // statsChanged is not emitted.
    if (!rows.ok()) {
        error_ = rows.failure;
        return;
    }
    rows_ = std::move(rows.value);
    stats_ = computeStats(rows_, kind_.isEmail(), QDateTime::currentDateTimeUtc());
    // Has to come before the filter check, which would otherwise test the choice against the
    // categories of the former load.
    categories_ = message_templates::categories(rows_);
    // A chosen category that no row holds any more lets every category through.
    if (filter_.category && !categories_.contains(*filter_.category))
        filter_.category.reset();
    applyFilter();
    Q_EMIT statsChanged();
}

void MessageTemplatesArea::applyFilter() { visible_ = visibleRows(rows_, filter_, kind_.isEmail()); }

void MessageTemplatesArea::setSearch(const QString &text)
{
    filter_.search = text.trimmed();
    applyFilter();
    Q_EMIT changed();
}

void MessageTemplatesArea::setCategory(std::optional<QString> category)
{
    // A category that no loaded row holds counts as no choice, so before the first load every
    // choice is dropped.
    filter_.category = category && categories_.contains(*category) ? category : std::nullopt;
    applyFilter();
    Q_EMIT changed();
}

void MessageTemplatesArea::setActive(std::optional<bool> active)
{
    filter_.active = active;
    applyFilter();
    Q_EMIT changed();
}

QCoro::Task<MessageTemplate> MessageTemplatesArea::fetchRecord(MessageTemplate row)
{
    const QString path = recordPath(row.id);
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        // A reply whose data is not an object falls through to the listed row, just as a failed
        // request does.
        if (const Json &data = models::member(reply, "data"); data.is_object())
            co_return MessageTemplate::fromJson(data);
    } catch (const std::exception &) {
        // The listed row serves, without a message.
    }
    co_return row;
}

QCoro::Task<std::optional<QString>> MessageTemplatesArea::save(TemplateFields fields, std::optional<qint64> id)
{
    const QString path = id ? recordPath(*id) : kind_.endpoint;
    return api::reloadWhenTaken(api::refusalOf(api::putOrPost(id.has_value(), path, requestBody(kind_, fields))), this,
                                [this] { reload(); });
}

QCoro::Task<std::optional<QString>> MessageTemplatesArea::remove(qint64 id)
{
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(recordPath(id))), this, [this] { reload(); });
}
