#pragma once
// The page that lists the company's contacts: all of them, the leads or the
// customers. Its ContactsArea keeps the query (search, type, filters), the
// page size, the filter choices and, for customers, each row's finance
// summary; its list (a paged server list) keeps the page and the selection
// across pages.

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
class ContactsArea;
struct BulkMessageArgs;
class EntityListView;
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

    // Asks for a page of the list with the current query.
    void requestPage(int page);

    bool isLoading() const;
    const QList<Contact> &items() const { return items_; }
    int page() const;
    int pages() const;
    qint64 total() const;
    // The list, with the ticked contacts of every page.
    EntityListView *list() const { return list_; }
    ContactsArea *contactsArea() const { return area_; }
    const QHash<qint64, FinanceSummary> &finance() const;
    // The filter set of the list request (also what a bulk send to the
    // filtered audience receives).
    Json filterMap() const;

private:
    QString area() const;
    bool can(const QString &suffix) const;
    bool canImport() const;
    QString title() const;

    void buildTitleBar(QVBoxLayout *column);
    void buildToolbar(QVBoxLayout *column);
    void buildSearch(QVBoxLayout *column, const QString &initial);
    void buildTypeChips(QVBoxLayout *column);
    QWidget *buildSelectionBar();

    QCoro::Task<> importCsv();
    void buildList(QVBoxLayout *column);
    void listLoaded(const QList<Json> &rows);

    void onSearchChanged();
    void onFiltersChosen();
    void toggleFilters();
    void showPanel();

    void updateView();
    void updateTitle();
    void updateToolbar();
    void updateStats();
    void updateSelectionBar();
    void presentTable();
    void openContact(const Contact &contact);
    BulkMessageArgs bulkMessageArgs() const;
    void openBulkMessage();
    ContactRowActions rowActions();
    QList<TableColumnDef<Json>> columns();
    QWidget *tile(const Json &row);

    ContactsView view_;
    ContactsArea *area_;
    QTimer debounce_;

    QList<Contact> items_;   // the rows of the current page

    bool showFilters_ = false;

    ContactActions *actions_ = nullptr;
    QLabel *title_ = nullptr;
    QPushButton *filtersButton_ = nullptr;
    QPushButton *exportButton_ = nullptr;
    QPushButton *importButton_ = nullptr;
    QPushButton *bulkButton_ = nullptr;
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
    QPushButton *bulkSend_ = nullptr;
    QPushButton *bulkDelete_ = nullptr;
    EntityListView *list_ = nullptr;
};

// Registers "contacts-all" (its argument is the search text), "contacts-leads"
// and "contacts-customers" with the page map.
void registerContactsScreens();
