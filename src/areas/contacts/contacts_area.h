#pragma once
// The contacts list: its pages of typed rows, the query (search, type and the
// filter panel's values), the rows per page every contacts list shares, what
// the filter panel offers (lead sources, campaigns, custom fields), and the
// finance summary of each customer on the page, read one row after another
// once the page is in; a newer page's pass supersedes the one that runs.

#include "areas/contacts/contact_filters.h"
#include "models/contact.h"
#include "models/custom_field.h"
#include "services/row_list.h"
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

    // `search`: the search text the list starts with (the global search).
    explicit ContactsArea(ContactsView view, QString search = QString(), QObject *parent = nullptr);

    // The rows per page of every contacts list, kept for the process.
    static int pageSize();
    // Keeps `size` for every contacts list and loads page 1; a size under 1 is ignored.
    void setPageSize(int size);

    // Construction loads nothing: start() asks for page 1.
    void start() { list_.start(1); }
    const QList<Contact> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    void loadPage(int page) { list_.start(page); }
    // The page shown, read again.
    void reload() { list_.start(qMax(1, list_.loader().page())); }

    ContactsView view() const { return view_; }
    // "lead", "customer", or none for every type. A setter loads page 1.
    const std::optional<QString> &type() const { return type_; }
    void setType(std::optional<QString> type);
    const QString &search() const { return search_; }
    void setSearch(const QString &text);
    // The panel edits them in place; applyFilters() then loads page 1.
    ContactFilters &filters() { return filters_; }
    const ContactFilters &filters() const { return filters_; }
    void applyFilters() { list_.start(1); }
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
    // The list's rows or state.
    void changed();
    void lookupsChanged();
    void customFieldsChanged();
    void financeChanged();

private:
    Query queryOf(int page) const;
    // Once a page is in: the customers' finance summaries, awaited by nobody.
    QCoro::Task<> pageTaken();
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
    RowList<Contact> list_;
};
