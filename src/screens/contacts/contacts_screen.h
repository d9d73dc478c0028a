#pragma once
// The page that lists the company's contacts: all of them, the leads or the
// customers; a view over its ContactsArea, which keeps the pages of rows, the
// query (search, type, filters), the page size, the filter choices and, for
// customers, each row's finance summary. The screen keeps the ticked
// contacts across pages for the bulk actions.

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
class ContactsArea;
struct BulkMessageArgs;
class PageHead;
class PagingBar;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ResponsiveTable;
class StatusView;

class ContactsScreen final : public QWidget
{
    Q_OBJECT
public:
    // `initialSearch` is the search text the page opens with (the global search).
    explicit ContactsScreen(ContactsView view, std::optional<QString> initialSearch = std::nullopt,
                            QWidget *parent = nullptr);
    ~ContactsScreen() override;

    bool isLoading() const;
    // The rows of the page shown.
    const QList<Contact> &items() const;
    int page() const;
    int pages() const;
    qint64 total() const;
    ResponsiveTable *table() const { return table_; }
    // The ticked contacts of every page.
    const ContactSelection &selection() const { return selection_; }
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

    void onSearchChanged();
    void onFiltersChosen();
    void toggleFilters();
    void showPanel();

    void updateView();
    void present();
    void updateTitle();
    void updateToolbar();
    void updateStats();
    void updateSelectionBar();
    void presentTable();
    void openContact(const Contact &contact);
    BulkMessageArgs bulkMessageArgs() const;
    void openBulkMessage();
    ContactRowActions rowActions();
    QWidget *tile(const Contact &contact);
    void setSelected(const Contact &contact, bool selected);
    void selectionEdited();

    ContactsView view_;
    ContactsArea *area_;
    QTimer debounce_;
    ContactSelection selection_;
    bool showFilters_ = false;

    ContactActions *actions_ = nullptr;
    PageHead *head_ = nullptr;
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
    ResponsiveTable *table_ = nullptr;
    StatusView *body_ = nullptr;
    PagingBar *pager_ = nullptr;
};
