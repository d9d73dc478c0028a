/*
 * Turns the catalogue's filters into requests and holds three results that load apart from one
 * another: the product rows, the headline counts and the categories. The row list asks the stored
 * filters for its query when a page is loaded, so changing them means storing first and then
 * starting again at page 1. Counts and categories run as coroutines under a ticket, and a reply is
 * stored only while the area still exists and its ticket is current.
 */
#include "areas/products/products_area.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/typed_query.h"
#include "areas/products/product_area.h"
#include "models/readers.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kCatalogue = QStringLiteral("/products");

} // namespace

Query ProductFilters::pageQuery(int page) const
{
    Query q{{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("limit"), QString::number(ProductsArea::kPageSize)}};
    q.append(exportQuery());
    // Tested as an optional, so an assignee of 0 is still sent, as "assigned_to=0"; only an unset
    // one is left out.
    if (assignedTo)
        q.append({QStringLiteral("assigned_to"), QString::number(*assignedTo)});
    return q;
}

Query ProductFilters::exportQuery() const
{
    Query q;
    api::appendTyped(q, "search", search);
    if (categoryId)
        q.append({QStringLiteral("category_id"), QString::number(*categoryId)});
    if (active)
        q.append({QStringLiteral("is_active"), *active});
    // Unlike the active filter, which can ask for "false", this one is on or off: off sends
    // nothing and so selects featured and other products alike.
    if (featured)
        q.append({QStringLiteral("is_featured"), QStringLiteral("true")});
    return q;
}

ProductsArea::ProductsArea(QObject *parent)
    : QObject(parent),
      list_(kCatalogue, [this](int page) { return filters_.pageQuery(page); }, &Product::fromJson,
            ListLoader::Paging::append)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void ProductsArea::start()
{
    reload();
    loadCategories();
    loadCounts();
}

void ProductsArea::setFilters(ProductFilters filters)
{
    // Stored before the reload, because the page query is built from filters_.
    filters_ = std::move(filters);
    reload();
}

void ProductsArea::reload() { list_.start(1); }

void ProductsArea::reloadAll()
{
    reload();
    loadCategories();
    loadCounts();
}

void ProductsArea::fetchMore() { list_.startNext(); }

void ProductsArea::loadCounts()
{
    countLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchCounts(std::move(ticket)); },
                      "product counts");
}

QCoro::Task<> ProductsArea::fetchCounts(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // In the order of Counts: all, active, featured. The empty query counts the whole catalogue.
    const QList<Query> queries = {{},
                                  {{QStringLiteral("is_active"), QStringLiteral("true")}},
                                  {{QStringLiteral("is_featured"), QStringLiteral("true")}}};
    Counts counts{};
    for (int i = 0; i < 3; ++i) {
        // Caught per request, so one failure empties only its own count and the next request still
        // goes out.
        try {
            counts[i] = co_await ListLoader::countOf(kCatalogue, queries.at(i));
        } catch (const std::exception &) {
            counts[i].reset();
        }
        // Checked after each wait, before any member is touched; a superseded load also stops here
        // without sending its remaining requests.
        if (!self || !ticket.current())
            co_return;
    }
    // Published in one step, so counts of two different loads are never mixed.
    counts_ = counts;
    Q_EMIT countsChanged();
}

void ProductsArea::loadCategories()
{
    categoryLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchCategories(std::move(ticket)); },
                         "product categories");
}

QCoro::Task<> ProductsArea::fetchCategories(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    std::optional<QList<ProductCategory>> categories = co_await ProductArea::fetchCategories();
    // A failed read keeps what the chips and the fourth card had.
    if (!self || !ticket.current() || !categories)
        co_return;
    categories_ = std::move(*categories);
    Q_EMIT categoriesChanged();
}

QCoro::Task<std::optional<QString>> ProductsArea::deleteProduct(qint64 id)
{
    co_return co_await api::reloadWhenTaken(
        api::refusalOf(ApiClient::instance().del(kCatalogue + QLatin1Char('/') + QString::number(id))), this,
        [this] { reload(); });
}

QCoro::Task<Fetched<qint64>> ProductsArea::bulkDelete(QList<qint64> ids)
{
    QPointer self(this);
    std::sort(ids.begin(), ids.end());
    Json idList = Json::array();
    for (const qint64 id : std::as_const(ids))
        idList.push_back(id);
    Json body = Json::object();
    body["ids"] = idList;
    Fetched<qint64> done;
    try {
        const Json reply = co_await ApiClient::instance().post(kCatalogue + QStringLiteral("/bulk-delete"), body);
        const Json &deleted = models::member(reply, "deleted");
        // A reply without a numeric "deleted" counts as the full selection: 3 ids sent give 3.
        done.value = deleted.is_number() ? qint64(deleted.get<double>()) : qint64(ids.size());
    } catch (const std::exception &e) {
        done.failure = api::failureText(e);
        co_return done;
    }
    // Only the reloads need the area; the caller gets the count even when it is gone.
    if (self) {
        reload();
        loadCounts();
    }
    co_return done;
}

QCoro::Task<Fetched<RawDownload>> ProductsArea::exportCsv() const
{
    // The query is built at the call, so a later filter change does not alter an export under way.
    return api::downloaded(kCatalogue + QStringLiteral("/export"), filters_.exportQuery());
}
