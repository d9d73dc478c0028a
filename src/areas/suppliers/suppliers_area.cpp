/*
 * Keeps one page of suppliers in step with a search text and a status, and sends the changes made
 * to single suppliers. Filter setters store their value and start a load of page 1; the list then
 * calls back into queryOf, which reads the stored filters and the loader's current page size.
 * Saves and the archive await the server first and reload the current page only on success.
 * Failures come back as text, not as exceptions.
 */
#include "areas/suppliers/suppliers_area.h"

#include "api/api_exception.h"
#include "api/latest_fetch.h"
#include "api/typed_query.h"
#include "areas/suppliers/supplier_requests.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"

#include <QPointer>

using namespace supplier_common;

namespace suppliers {

QString supplierPath(qint64 id) { return kRoot + u'/' + QString::number(id); }

Json supplierBody(const SupplierInput &input)
{
    Json body = Json::object();
    // Unlike the optional texts, a blank name goes out as an empty string; status and currency go
    // out just as the form holds them.
    body["display_name"] = input.name.trimmed();
    body["supplier_code"] = trimmedOrNull(input.code);
    body["legal_name"] = trimmedOrNull(input.legalName);
    body["status"] = input.status;
    body["tax_number"] = trimmedOrNull(input.taxNumber);
    body["email"] = trimmedOrNull(input.email);
    body["phone"] = trimmedOrNull(input.phone);
    body["website"] = trimmedOrNull(input.website);
    body["default_currency"] = input.currency;
    body["is_preferred"] = input.preferred;
    body["notes"] = trimmedOrNull(input.notes);
    Json address = Json::object();
    address["address_line1"] = trimmedOrNull(input.address.line1);
    address["city"] = trimmedOrNull(input.address.city);
    address["country"] = trimmedOrNull(input.address.country);
    body["address"] = address;
    return body;
}

QString withError(const char *key, const QString &error)
{
    return i18n::trv(QString::fromLatin1(key), {{QStringLiteral("e"), error}});
}

int pagesOf(qint64 total, int size)
{
    // Guards the division below against a size of 0, and gives an empty list one page.
    if (size <= 0 || total <= 0)
        return 1;
    // Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3, while 40 rows give 59 / 20 = 2.
    return int(std::max<qint64>(1, (total + size - 1) / size));
}

void appendFilters(Query &query, const QString &search, const QString &status)
{
    api::appendTyped(query, "search", search);
    if (!status.isEmpty())
        query.append({QStringLiteral("status"), status});
}

} // namespace suppliers

SuppliersArea::SuppliersArea(QObject *parent)
    : QObject(parent),
      list_(suppliers::kRoot, [this](int page) { return queryOf(page); }, &suppliers::readRow)
{
    ListLoader &loader = list_.loader();
    loader.request = &supGet;
    loader.pageShape = &suppliers::listPage;
    loader.wrongShapeIsError = true;
    // A limit of 0 or less would leave no pages: the size stays.
    loader.pageSizeFromReply = true;
    // Only the size to begin with, since a reply may replace it.
    loader.setPageSize(suppliers::kPageSize);
    list_.changed = [this] { Q_EMIT changed(); };
}

Query SuppliersArea::queryOf(int page) const
{
    Query query;
    query.append({QStringLiteral("page"), QString::number(page)});
    // Reads the loader's size rather than kPageSize, so a size taken from a reply is also the one
    // asked for next.
    query.append({QStringLiteral("limit"), QString::number(pageSize())});
    suppliers::appendFilters(query, search_, status_);
    return query;
}

void SuppliersArea::setSearch(const QString &search)
{
    search_ = search;
    // A new filter can leave fewer pages than the one now shown, so the list goes back to the
    // first.
    load(1);
}

void SuppliersArea::setStatus(const QString &status)
{
    status_ = status;
    load(1);
}

void SuppliersArea::load(int page) { list_.start(page); }

QCoro::Task<> SuppliersArea::loadNow(int page) { return list_.load(page); }

QCoro::Task<Fetched<Json>> SuppliersArea::fetchOne(qint64 id)
{
    Fetched<Json> result;
    try {
        const Json reply = co_await supGet(suppliers::supplierPath(id));
        const Json &data = supData(reply);
        // A reply that arrives without an object counts as a failure too, with a general text
        // because there is no exception to take one from.
        if (data.is_object())
            result.value = data;
        else
            result.failure = i18n::tr("sup.load_one_failed");
    } catch (const std::exception &e) {
        result.failure = api::failureText(e);
    }
    co_return result;
}

QCoro::Task<QString> SuppliersArea::nextCode()
{
    try {
        const Json reply = co_await supGet(suppliers::kRoot + QStringLiteral("/next-code"));
        const Json &data = supData(reply);
        co_return data.is_object() ? supStr(models::member(data, "code")) : QString();
    } catch (const std::exception &) {
        // A missing proposal is no error for the form, so the failure's text is dropped.
        co_return QString();
    }
}

QCoro::Task<std::optional<QString>> SuppliersArea::save(SupplierInput input, std::optional<qint64> id)
{
    // The area can be destroyed while the request runs; the pointer then turns null, and the
    // reload below is skipped.
    QPointer self(this);
    const Json body = suppliers::supplierBody(input);
    try {
        if (id)
            co_await supPut(suppliers::supplierPath(*id), body);
        else
            co_await supPost(suppliers::kRoot, body);
    } catch (const std::exception &e) {
        // Returning here leaves out the reload, so the page shown stays as it was.
        co_return suppliers::withError("sup.save_failed_x", api::failureText(e));
    }
    if (self)
        load(page());
    // The save went through even if the area is gone by now, so the caller still gets the "no
    // error" answer.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SuppliersArea::archive(qint64 id)
{
    QPointer self(this);
    try {
        co_await supDelete(suppliers::supplierPath(id));
    } catch (const std::exception &e) {
        co_return suppliers::withError("sup.archive_failed_x", api::failureText(e));
    }
    if (self)
        load(page());
    co_return std::nullopt;
}
