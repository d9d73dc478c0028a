#pragma once
// The page that lists the company's contacts: all of them, the leads or the
// customers. It keeps the query (search, type, filters, page, page size), the
// rows of the current page, the selection across pages and, for customers,
// each row's finance summary, and builds its view from them.
//
// Loads: one request at a time. A load asked for while one runs is not
// dropped: it runs when the running one ends, with the query of that moment,
// and the reply of the superseded request is dropped.

#include "screens/contacts/contact_selection.h"
#include "screens/contacts/contacts_filters.h"
#include "screens/contacts/contacts_table.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class ContactActions;
class ContactsPager;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ContactsScreen final : public QWidget
{
    Q_OBJECT
public:
    // `initialSearch` is the search text the page opens with (the global search).
    explicit ContactsScreen(ContactsView view, std::optional<QString> initialSearch = std::nullopt,
                            QWidget *parent = nullptr);
    ~ContactsScreen() override;

    // The rows per page of every contacts list, kept for the process.
    static int pageSize();

    // Asks for a page of the list with the current query.
    void requestPage(int page);

    bool isLoading() const { return loading_; }
    const QList<Contact> &items() const { return items_; }
    int page() const { return page_; }
    int pages() const { return pages_; }
    qint64 total() const { return total_; }
    const ContactSelection &selection() const { return selection_; }
    const QHash<qint64, FinanceSummary> &finance() const { return finance_; }
    // The filter set of the list request (also what a bulk send to the
    // filtered audience would receive).
    Json filterMap() const;

private:
    QString area() const;
    bool can(const QString &suffix) const;
    QString title() const;

    void buildTitleBar(QVBoxLayout *column);
    void buildToolbar(QVBoxLayout *column);
    void buildSearch(QVBoxLayout *column, const QString &initial);
    void buildTypeChips(QVBoxLayout *column);
    QWidget *buildSelectionBar();

    QCoro::Task<> loadLeadSources();
    QCoro::Task<> loadCampaigns();
    QCoro::Task<> loadCfDefs();
    QCoro::Task<> runLoads();
    QCoro::Task<> loadFinance(quint64 pass);
    Query query(int page) const;

    void onSearchChanged();
    void onFiltersChosen();
    void toggleFilters();
    void showPanel();
    void setPageSize(int size);

    void updateView();
    void updateTitle();
    void updateToolbar();
    void updateStats();
    void updateSelectionBar();
    void presentTable();
    ContactRowActions rowActions();

    ContactsView view_;
    std::optional<QString> type_;
    ContactFilters filters_;
    QTimer debounce_;

    QList<Contact> items_;
    int page_ = 1;
    int pages_ = 1;
    qint64 total_ = 0;
    bool loading_ = false;
    std::optional<QString> error_;
    quint64 wanted_ = 0;   // the newest load asked for
    quint64 sent_ = 0;     // the newest load sent
    int wantedPage_ = 1;

    QList<LeadSource> leadSources_;
    QList<Json> campaigns_;
    QList<CustomFieldDef> cfDefs_;
    bool showFilters_ = false;
    ContactSelection selection_;
    QHash<qint64, FinanceSummary> finance_;
    quint64 financePass_ = 0;

    ContactActions *actions_;
    QLabel *title_ = nullptr;
    QPushButton *filtersButton_ = nullptr;
    QPushButton *exportButton_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    std::optional<qint64> statsTotal_;   // the total the cards show
    QLineEdit *search_ = nullptr;
    QButtonGroup *chips_ = nullptr;
    QVBoxLayout *panelSlot_ = nullptr;
    QPointer<ContactsFilterPanel> panel_;
    QWidget *selectionBar_ = nullptr;
    QLabel *selectionCount_ = nullptr;
    QPushButton *bulkDelete_ = nullptr;
    ContactsTable *table_ = nullptr;
    ContactsPager *pager_ = nullptr;
};

// Registers "contacts-all" (its argument is the search text), "contacts-leads"
// and "contacts-customers" with the page map.
void registerContactsScreens();
