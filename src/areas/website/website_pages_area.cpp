/*
 * Loads the website's pages together with the site's address and builds page links from both. A
 * load writes its members only if it is still the latest and the area still exists. Publishing
 * patches the row already held, whereas a deletion reads the list again. The path helper here also
 * serves the page editor.
 */
#include "areas/website/website_pages_area.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QPointer>

namespace {

// The address of a domain reply: its object, none for no data; another kind fails the load.
std::optional<WebsiteAddress> addressOf(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    if (data.is_null())
        return std::nullopt;
    if (!data.is_object())
        throw models::FormatError("the address is not an object");
    return WebsiteAddress::fromJson(data);
}

} // namespace

namespace website {

QString pagePath(qint64 id) { return kPagesPath + u'/' + QString::number(id); }

} // namespace website

WebsitePagesArea::WebsitePagesArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    // Registers fetch for both ways of loading: reload starts it and returns, load gives a task to
    // wait on.
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "website pages");
}

void WebsitePagesArea::reload() { loads_.start(); }

QCoro::Task<> WebsitePagesArea::load() { return loads_.run(); }

QCoro::Task<> WebsitePagesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    // Both requests run together; a failed address counts as a reply without one.
    QCoro::Task<Json> pagesRequest = ApiClient::instance().get(website::kPagesPath);
    QCoro::Task<Json> domainRequest = ApiClient::instance().get(website::kDomainPath);
    std::optional<QString> failure;
    Json pagesReply;
    // A failure is only noted here, so that the address request is still awaited before the
    // outcome is decided.
    try {
        pagesReply = co_await std::move(pagesRequest);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    Json domainReply = Json::object();
    try {
        domainReply = co_await std::move(domainRequest);
    } catch (const ApiException &) {
    }
    // A newer load may have started during the waits; its pages and error must not be overwritten
    // by this older one.
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        co_return;
    }
    try {
        // The pages go into a local first because addressOf can throw. If it does, pages_ and
        // address_ both keep their earlier values and only error_ is set.
        QList<WebsitePage> pages = models::parseObjects(models::optionalList(pagesReply, "data"), &WebsitePage::fromJson,
                                                        models::NonObjects::Skip);
        address_ = addressOf(domainReply);
        pages_ = std::move(pages);
    } catch (const models::FormatError &e) {
        error_ = api::failureText(e);
    }
}

// Uses the address of the last successful load; before that there is none, and buildPageUrl has to
// do without it.
std::optional<QString> WebsitePagesArea::pageUrl(const WebsitePage &page) const
{
    return website::buildPageUrl(page, address_, ApiClient::instance().baseUrl());
}

QCoro::Task<std::optional<QString>> WebsitePagesArea::publish(qint64 id)
{
    QPointer self(this);
    const QString path = website::pagePath(id);
    Json body = Json::object();
    body["is_published"] = true;
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().put(path, body));
    // On a refusal the rows stay untouched. If the area is gone, the request's outcome is still
    // returned.
    if (!self || refusal)
        co_return refusal;
    // The row is changed in place, which spares a reload. An id that is not in the list changes no
    // row, though the signal is sent all the same.
    for (WebsitePage &page : pages_) {
        if (page.id == id)
            page.isPublished = true;
    }
    Q_EMIT changed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> WebsitePagesArea::remove(qint64 id)
{
    const QString path = website::pagePath(id);
    // The reload runs only once the server took the deletion, so a refused page stays in the list.
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(path)), this, [this] { reload(); });
}

Json WebsitePagesArea::domainBody(const DomainInput &input)
{
    Json body = Json::object();
    // Spaces around the names are cut, so " shop " is sent as "shop" and a blank field as an empty
    // string.
    body["domain_name"] = input.domainName.trimmed();
    body["context_name"] = input.contextName.trimmed();
    body["is_active"] = input.isActive;
    return body;
}

// Sends the form and passes on the refusal. The address held here does not change with it: pageUrl
// sees the new one after the next load.
QCoro::Task<std::optional<QString>> WebsitePagesArea::saveDomain(DomainInput input)
{
    const Json body = domainBody(input);
    co_return co_await api::refusalOf(ApiClient::instance().put(website::kDomainPath, body));
}
