#pragma once
// The contacts list's data besides its rows: the query (search, type and the
// filter panel's values), the rows per page every contacts list shares, what
// the filter panel offers (lead sources, campaigns, custom fields), and the
// finance summary of each customer on the page, read one row after another;
// a newer page's pass supersedes the one that runs.

#include "areas/contacts/contact_filters.h"
#include "models/contact.h"
#include "models/custom_field.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ContactsArea final : public QObject
{
    Q_OBJECT
public:
    // The rows-per-page choices of the list.
    static inline const QList<int> kPageSizes{10, 25, 50, 100};
    static constexpr int kDefaultPageSize = 25;

    explicit ContactsArea(ContactsView view, QObject *parent = nullptr);

    // The rows per page of every contacts list, kept for the process.
    static int pageSize();
    // False (and nothing kept) for a size under 1.
    static bool setPageSize(int size);

    ContactsView view() const { return view_; }
    // "lead", "customer", or none for every type.
    const std::optional<QString> &type() const { return type_; }
    void setType(std::optional<QString> type) { type_ = std::move(type); }
    const QString &search() const { return search_; }
    void setSearch(const QString &text) { search_ = text; }
    // The panel edits them in place.
    ContactFilters &filters() { return filters_; }
    const ContactFilters &filters() const { return filters_; }
    // The filter set of the list request (also what a bulk send to the
    // filtered audience receives).
    Json filterMap() const;

    // The lead sources, campaigns and custom fields; each failure leaves its list empty.
    void loadLookups();
    const QList<LeadSource> &leadSources() const { return leadSources_; }
    const QList<ContactCampaign> &campaigns() const { return campaigns_; }
    const QList<CustomFieldDef> &customFields() const { return customFields_; }

    // The summaries of `rows` (customers only), one request a row; a row whose
    // request fails shows none. Never throws.
    QCoro::Task<> loadFinance(QList<Contact> rows);
    const QHash<qint64, FinanceSummary> &finance() const { return finance_; }

Q_SIGNALS:
    void lookupsChanged();
    void customFieldsChanged();
    void financeChanged();

private:
    QCoro::Task<> loadLeadSources();
    QCoro::Task<> loadCampaigns();
    QCoro::Task<> loadCustomFields();
    QCoro::Task<> fetchFinance(QList<Contact> rows, utils::LatestLoad::Ticket ticket);

    ContactsView view_;
    std::optional<QString> type_;
    QString search_;
    ContactFilters filters_;
    QList<LeadSource> leadSources_;
    QList<ContactCampaign> campaigns_;
    QList<CustomFieldDef> customFields_;
    QHash<qint64, FinanceSummary> finance_;
    utils::LatestLoad financeLoads_;
};
