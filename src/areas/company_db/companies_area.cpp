/*
 * Lists the companies of an open category under a search and a city, beside a selection that lives
 * apart from the list. The page query is built from filter(), so changes are stored first and the
 * list is started from page 1 afterwards. Opening a category swaps in a new list and leaves the
 * selection alone.
 */
#include "areas/company_db/companies_area.h"

#include "api/api_client.h"

#include <QPointer>
#include <exception>

namespace {

const QString kCompaniesPath = QStringLiteral("/cdb-companies");
const QString kCitiesPath = QStringLiteral("/cdb-companies/cities");

} // namespace

CdbCompaniesArea::CdbCompaniesArea(QObject *parent) : QObject(parent), list_(makeList()) {}

std::unique_ptr<RowList<CdbCompany>> CdbCompaniesArea::makeList()
{
    auto list = std::make_unique<RowList<CdbCompany>>(
        kCompaniesPath, [this](int page) { return cdb::companiesQuery(page, filter()); }, &CdbCompany::fromJson);
    list->changed = [this] { Q_EMIT changed(); };
    return list;
}

void CdbCompaniesArea::open(const CdbCategory &category)
{
    category_ = category;
    search_.clear();
    city_.reset();
    list_ = makeList();
    list_->start(1);
}

void CdbCompaniesArea::setFilters(const QString &search, std::optional<QString> city)
{
    search_ = search;
    city_ = std::move(city);
    list_->start(1);
}

void CdbCompaniesArea::reload() { list_->start(1); }

void CdbCompaniesArea::loadPage(int page) { list_->start(page); }

QCoro::Task<> CdbCompaniesArea::loadCities()
{
    QPointer self(this);
    // Tells a failed load from a reply that lists no cities: the failure keeps the former cities,
    // while an empty list that was read replaces them.
    std::optional<QStringList> cities;
    try {
        cities = cdb::citiesFromReply(co_await ApiClient::instance().get(kCitiesPath));
    } catch (const std::exception &) {
        // The filter keeps "all cities" alone.
    }
    if (!self || !cities)
        co_return;
    cities_ = std::move(*cities);
    Q_EMIT citiesChanged();
}

void CdbCompaniesArea::setSelected(const CdbCompany &company, bool on)
{
    // No signal when the state is already as asked, so a checkbox that is set from the selection
    // does not set off another round.
    if (selection_.contains(company.id) == on)
        return;
    selection_.setSelected(company, on);
    Q_EMIT selectionChanged();
}

void CdbCompaniesArea::togglePage()
{
    selection_.togglePage(list_->rows());
    Q_EMIT selectionChanged();
}

void CdbCompaniesArea::clearSelection()
{
    if (selection_.isEmpty())
        return;
    selection_.clear();
    Q_EMIT selectionChanged();
}

CdbBulkHandOver CdbCompaniesArea::handOver(const QString &channel) const
{
    return cdb::bulkHandOver(selection_.ids(), filter(), channel);
}

QUrl CdbCompaniesArea::imageUrl(const QString &address) { return QUrl(ApiClient::instance().publicUrl(address)); }
