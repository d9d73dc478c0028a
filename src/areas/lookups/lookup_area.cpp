#include "areas/lookups/lookup_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "models/readers.h"

#include <QPointer>

LookupArea::LookupArea(QString path, Query query, Read read, QObject *parent)
    : QObject(parent), path_(std::move(path)), query_(std::move(query)), read_(std::move(read))
{
}

QCoro::Task<> LookupArea::search(QString text)
{
    return searches_.run([this, text](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket), text); });
}

QCoro::Task<> LookupArea::fetch(utils::LatestLoad::Ticket ticket, QString text)
{
    Query query = query_;
    api::appendTyped(query, "search", text);
    loading_ = true;
    Q_EMIT changed();
    QPointer self(this);
    Json reply;
    bool answered = true;
    try {
        reply = co_await ApiClient::instance().get(path_, query);
    } catch (const ApiException &) {
        answered = false;   // not shown: the rows stay as they were
    }
    if (!self || !ticket.current())
        co_return;
    const Json &data = models::member(reply, "data");
    // A "data" that is no list counts as a failed search; none at all is no rows.
    if (answered && (data.is_null() || data.is_array()))
        rows_ = models::objectRows(data, read_);
    loading_ = false;
    Q_EMIT changed();
}
