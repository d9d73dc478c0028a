/*
 * Drives one contacts list. A change of search, type or page size stores its value first and then
 * restarts the list at page 1, and the list calls back into queryOf() for the parameters of the
 * page it wants. When a page is in, the customers view starts a finance pass that the page does
 * not wait for. The coroutines that await a request hold a QPointer to the area and test it before
 * they touch a member, since the area may be destroyed meanwhile.
 */
#include "areas/contacts/contacts_area.h"

#include "api/api_client.h"
#include "areas/contacts/contact_requests.h"
#include "custom_fields/cache.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

// Returns a reference to one static, so a write through it holds for the whole process. Other
// lists are not told; they use the new size in the next query they build.
int &sharedPageSize()
{
    static int size = ContactsArea::kDefaultPageSize;
    return size;
}

} // namespace

// The callbacks capture this and read the other members. list_ is declared last in the class, so
// it is built after those members and destroyed before them. A view other than leads or customers
// leaves the type empty.
ContactsArea::ContactsArea(ContactsView view, QString search, QObject *parent)
    : QObject(parent), view_(view), search_(std::move(search)),
      list_(QStringLiteral("/contacts"), [this](int page) { return queryOf(page); }, &Contact::fromJson)
{
    if (view_ == ContactsView::leads)
        type_ = QStringLiteral("lead");
    else if (view_ == ContactsView::customers)
        type_ = QStringLiteral("customer");
    list_.changed = [this] { Q_EMIT changed(); };
    list_.setAfterLoad([this] { return pageTaken(); });
}

int ContactsArea::pageSize() { return sharedPageSize(); }

void ContactsArea::setPageSize(int size)
{
    if (size < 1)
        return;
    sharedPageSize() = size;
    list_.start(1);
}

void ContactsArea::setType(std::optional<QString> type)
{
    type_ = std::move(type);
    list_.start(1);
}

void ContactsArea::setSearch(const QString &text)
{
    search_ = text;
    list_.start(1);
}

// "page" and "limit" lead, then the filter set.
Query ContactsArea::queryOf(int page) const
{
    // Page 2 at the default size gives page=2 and limit=25 ahead of the filters.
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(pageSize())}};
    query.append(contacts_filters::toQuery(filterMap()));
    return query;
}

QCoro::Task<> ContactsArea::pageTaken()
{
    // Detached, so the page counts as loaded without waiting for one request per customer. The
    // rows are passed by value and stay valid when the list moves to another page.
    if (view_ == ContactsView::customers)
        utils::detached(loadFinance(rows()), "finance summaries");
    co_return;
}

Json ContactsArea::filterMap() const { return contacts_filters::filterMap(search_, type_, filters_); }

// The three loads run independently and may end in any order; each one announces its own result.
void ContactsArea::loadLookups()
{
    utils::detached(loadLeadSources(), "lead sources");
    utils::detached(loadCampaigns(), "campaigns");
    utils::detached(loadCustomFields(), "custom fields");
}

QCoro::Task<> ContactsArea::loadLeadSources()
{
    QPointer self(this);
    const std::optional<QList<LeadSource>> sources = co_await contact_requests::leadSources();
    if (!self || !sources)
        co_return;   // no choices offered
    leadSources_ = *sources;
    Q_EMIT lookupsChanged();
}

// An exception leaves the campaigns as they were and sends no signal, whereas a reply without an
// array replaces them with an empty list and does signal.
QCoro::Task<> ContactsArea::loadCampaigns()
{
    QPointer self(this);
    QList<ContactCampaign> campaigns;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/contacts/campaigns"));
        const Json &data = models::member(reply, "data");
        if (data.is_array())
            campaigns = models::parseObjects(data, &ContactCampaign::fromJson, models::NonObjects::Skip);
    } catch (...) {
        co_return;   // only "all campaigns" offered
    }
    if (!self)
        co_return;
    campaigns_ = campaigns;
    Q_EMIT lookupsChanged();
}

QCoro::Task<> ContactsArea::loadCustomFields()
{
    QPointer self(this);
    const QList<CustomFieldDef> defs = co_await CustomFieldsCache::load(QStringLiteral("customer"));
    if (!self)
        co_return;
    customFields_ = defs;
    Q_EMIT customFieldsChanged();
}

// The ticket ties the pass to this call, which lets fetchFinance() notice when a later call has
// replaced it.
QCoro::Task<> ContactsArea::loadFinance(QList<Contact> rows)
{
    return financeLoads_.run([this, rows = std::move(rows)](utils::LatestLoad::Ticket ticket) {
        return fetchFinance(rows, std::move(ticket));
    });
}

QCoro::Task<> ContactsArea::fetchFinance(QList<Contact> rows, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // Emptied before the first request, so summaries of the previous page do not linger beside the
    // new rows.
    finance_.clear();
    Q_EMIT financeChanged();
    for (const Contact &contact : rows) {
        std::optional<FinanceSummary> summary;
        try {
            const Json reply = co_await ApiClient::instance().get(
                QStringLiteral("/customer-interactions/transactions/customer-summary/") + QString::number(contact.id));
            const Json &data = models::member(reply, "data");
            // A null "data" is accepted as an answer too; any other non-object leaves the row
            // without a summary.
            if (data.is_null() || data.is_object())
                summary = FinanceSummary::fromJson(data);
        } catch (...) {
            // That row shows no summary; the others still load.
        }
        // A newer pass has taken over.
        if (!self || !ticket.current())
            co_return;
        // Signalled row by row, so summaries appear as they arrive: 25 rows make at most 25
        // requests in sequence and 26 signals, counting the one for the emptied table.
        if (summary) {
            finance_.insert(contact.id, *summary);
            Q_EMIT financeChanged();
        }
    }
}
