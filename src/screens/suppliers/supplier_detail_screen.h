#pragma once
// One supplier's page: the header with its name and the edit button, and the
// tabs overview, contacts and catalog, each list read the first time its tab
// is chosen. Contacts and catalog items are added, edited and deleted here.

#include "models/suppliers_rows.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class PageHeader;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class StatusView;
class SupplierArea;
class WidthGridLayout;

class SupplierDetailScreen final : public QWidget
{
    Q_OBJECT
public:
    enum Tab { overview = 0, contacts = 1, catalog = 2 };

    SupplierDetailScreen(qint64 supplierId, QWidget *parent = nullptr);

    SupplierArea *area() const { return area_; }
    QTabBar *tabs() const { return tabs_; }
    // The overview's cards, for their columns at a width.
    WidthGridLayout *overviewGrid() const { return overviewGrid_; }

private:
    void present();
    void onTab(int index);
    void showOverview();
    void showContacts();
    void showCatalog();
    void setCount(int tab, std::optional<qsizetype> count);
    QWidget *contactCard(const SupplierContact &contact);
    QWidget *catalogRow(const CatalogItem &item);
    QWidget *tabPage(const char *name, const QString &title, const QString &hint, const QString &addLabel,
                     std::function<void()> add, StatusView *&status, QVBoxLayout *&content);
    QCoro::Task<> editSupplier();
    QCoro::Task<> contactForm(std::optional<SupplierContact> contact);
    QCoro::Task<> deleteContact(qint64 id);
    QCoro::Task<> catalogForm(std::optional<CatalogItem> item);
    QCoro::Task<> deleteItem(qint64 id);

    SupplierArea *area_;
    PageHeader *header_;
    QToolButton *edit_;
    QTabBar *tabs_;
    StatusView *recordStatus_;
    QStackedWidget *pages_;
    QWidget *overviewBox_;
    WidthGridLayout *overviewGrid_;
    StatusView *contactsStatus_ = nullptr;
    QVBoxLayout *contactsContent_ = nullptr;
    StatusView *catalogStatus_ = nullptr;
    QVBoxLayout *catalogContent_ = nullptr;
};
