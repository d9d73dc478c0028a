#pragma once
// One supplier's page: the header with its name and the edit button, and the
// tabs overview, contacts, catalog, price lists and share links, each list
// read the first time its tab is chosen. Contacts, catalog items and price
// lists are added, edited and deleted here; a price list opens on a page of
// its own; share links are made, reviewed, renewed, revoked and deleted. A
// tab the user may not see is dimmed and shows a lock.

#include "models/supplier_prices.h"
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
    enum Tab { overview = 0, contacts = 1, catalog = 2, prices = 3, shares = 4 };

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
    void showPriceLists();
    void showShares();
    void setCount(int tab, std::optional<qsizetype> count);
    QWidget *contactCard(const SupplierContact &contact);
    QWidget *catalogRow(const CatalogItem &item);
    QWidget *priceListCard(const PriceList &list);
    QWidget *shareCard(const ShareLink &link);
    // A tab's page: its title and hint, the add button when `add` is given,
    // the banner when given, and its list under a status view.
    QWidget *tabPage(const char *name, const QString &title, const QString &hint, const QString &addLabel,
                     std::function<void()> add, const QString &emptyText, StatusView *&status, QVBoxLayout *&content,
                     QWidget *banner = nullptr);
    QCoro::Task<> priceListForm(std::optional<PriceList> list);
    QCoro::Task<> deletePriceList(qint64 id);
    QCoro::Task<> openPriceList(PriceList list);
    QCoro::Task<> createShare();
    QCoro::Task<> reviewShare(ShareLink link);
    QCoro::Task<> rotateShare(qint64 shareId);
    QCoro::Task<> revokeShare(qint64 shareId);
    QCoro::Task<> deleteShare(qint64 shareId);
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
    StatusView *pricesStatus_ = nullptr;
    QVBoxLayout *pricesContent_ = nullptr;
    StatusView *sharesStatus_ = nullptr;
    QVBoxLayout *sharesContent_ = nullptr;
};
