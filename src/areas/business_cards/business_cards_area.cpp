/*
 * Loads the list of business cards and serves per-card requests against the same server path.
 * Loads go through one LatestLoad, whose ticket tells a finished fetch whether its reply still
 * counts, so a late reply cannot replace a newer list. A failed load sets a flag and leaves the
 * cards of the load before in place. Deleting ends in the same reload, while thumbnails touch no
 * state of the area.
 */
#include "areas/business_cards/business_cards_area.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "state/app_state.h"

#include <QPointer>

namespace business_cards {

// Card 7 gives "/business-cards/7".
QString cardPath(qint64 id) { return kCardsPath + u'/' + QString::number(id); }

QString origin() { return ApiClient::instance().baseUrl(); }

} // namespace business_cards

// Binds fetch() to the loader once, so reload() and load() need no arguments. The callback given
// to loads_ emits changed(); fetch() itself emits it just at its start.
BusinessCardsArea::BusinessCardsArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "business cards");
}

void BusinessCardsArea::reload() { loads_.start(); }

QCoro::Task<> BusinessCardsArea::load() { return loads_.run(); }

QCoro::Task<> BusinessCardsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // The area can be destroyed while the request is awaited; the pointer then turns null, and no
    // member may be touched.
    QPointer self(this);
    canManage_ = AppState::userCan(business_cards::kManage);
    loading_ = true;
    failed_ = false;
    Q_EMIT changed();
    // The reply is kept in a local until the checks below have passed, so list_ is not changed by
    // a reply that no longer counts.
    std::optional<CardList> list;
    try {
        const Json reply = co_await ApiClient::instance().get(business_cards::kCardsPath);
        list = CardList::fromReply(reply);
    } catch (const std::exception &) {
        // Any failure shows the failed state; the page loads again after its next action.
    }
    // The area is checked before the ticket, and a superseded load leaves the flags to the newer
    // one.
    if (!self || !ticket.current())
        co_return;
    loading_ = false;
    failed_ = !list;
    if (list)
        list_ = std::move(*list);
}

// Uses the base address of the list last loaded, so the result can change after a reload.
QString BusinessCardsArea::cardUrl(const QString &slug) const
{
    return business_cards::cardUrl(list_.baseUrl, slug, business_cards::origin());
}

QCoro::Task<std::optional<QString>> BusinessCardsArea::thumbnail(qint64 id)
{
    const QString path = business_cards::cardPath(id) + QStringLiteral("/preview");
    try {
        const Json empty = Json::object();
        QCoro::Task<Json> request = ApiClient::instance().post(path, empty);
        const Json reply = co_await std::move(request);
        const QString url = models::textAt(reply, "url");
        // A reply without an address ends like a failure, with none.
        co_return url.isEmpty() ? std::nullopt : std::optional<QString>(ApiClient::instance().publicUrl(url));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> BusinessCardsArea::remove(qint64 id)
{
    const QString path = business_cards::cardPath(id);
    // The reload passed in goes through loads_, like every other load of the list.
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(path)), this, [this] { reload(); });
}
