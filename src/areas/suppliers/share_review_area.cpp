/*
 * Loads the rows and history behind one supplier share link and posts the user's answer to them.
 * The two reads form one load, so items_ and events_ are filled together or cleared together.
 * accept() and requestChanges() share busy_, so neither starts while the other waits for its
 * reply. Neither of them reloads the lists or the link afterwards.
 */
#include "areas/suppliers/share_review_area.h"

#include "api/api_exception.h"
#include "areas/suppliers/supplier_requests.h"
#include "areas/suppliers/suppliers_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"

#include <QPointer>

using namespace supplier_common;
using suppliers::trimmedOrNull;
using suppliers::withError;

ShareReviewArea::ShareReviewArea(qint64 supplierId, ShareLink share, QObject *parent)
    : QObject(parent), supplierId_(supplierId), share_(std::move(share)), loads_([this] { Q_EMIT changed(); })
{
}

QString ShareReviewArea::path(const QString &tail) const
{
    return suppliers::supplierPath(supplierId_) + QStringLiteral("/share-links/") + QString::number(share_.id) + tail;
}

bool ShareReviewArea::answerable(const QDateTime &now) const
{
    // Judged on the copy of the link taken at construction, which start() does not refresh;
    // between calls only `now` differs.
    return supplier_prices::effectiveStatus(share_, now) == u"submitted";
}

void ShareReviewArea::start()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "share review");
}

QCoro::Task<> ShareReviewArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    Json items;
    Json events;
    std::optional<QString> failure;
    try {
        items = co_await supGet(path(QStringLiteral("/items")));
        events = co_await supGet(path(QStringLiteral("/events")));
    } catch (const std::exception &e) {
        failure = i18n::tr("sup.share_review_failed") + QStringLiteral(": ") + api::failureText(e);
    }
    // Nothing is stored once the area is gone or a ticket has gone stale, so an old reply cannot
    // overwrite a newer one.
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        // If the rows arrive but the history fails, both lists are emptied, so rows never stand
        // beside an error.
        items_.clear();
        events_.clear();
        co_return;
    }
    items_ = supplier_prices::readShareItems(items);
    events_ = supplier_prices::readShareEvents(events);
}

void ShareReviewArea::setBusy(bool busy)
{
    busy_ = busy;
    Q_EMIT changed();
}

QCoro::Task<Fetched<qint64>> ShareReviewArea::accept()
{
    Fetched<qint64> result;
    if (busy_) {
        // A refusal without text: the caller still sees a failure, and the running answer is left
        // alone.
        result.failure = QString();
        co_return result;
    }
    QPointer self(this);
    setBusy(true);
    try {
        const Json empty = Json::object();
        const Json reply = co_await supPost(path(QStringLiteral("/accept")), empty);
        const Json &data = supData(reply);
        // A reply without an object still counts as accepted, with 0 rows.
        result.value = data.is_object() ? supInt(models::member(data, "item_count")) : 0;
    } catch (const std::exception &e) {
        result.failure = withError("sup.share_accept_failed_x", supShareError(api::failureText(e)));
    }
    // Runs after success and failure alike, else the page would stay busy.
    if (self)
        setBusy(false);
    co_return result;
}

QCoro::Task<std::optional<QString>> ShareReviewArea::requestChanges(QString message)
{
    if (busy_)
        co_return QString();
    QPointer self(this);
    Json body = Json::object();
    body["message"] = trimmedOrNull(message);
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await supPost(path(QStringLiteral("/request-changes")), body);
    } catch (const std::exception &e) {
        failure = withError("sup.share_return_failed_x", supShareError(api::failureText(e)));
    }
    if (self)
        setBusy(false);
    co_return failure;
}
