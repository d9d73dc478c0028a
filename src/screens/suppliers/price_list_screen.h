#pragma once
// One price list's page: its versions as cards, a version's items shown
// under it once opened (read the first time), the items of a draft added,
// changed and deleted here, a draft published, a new version made, and a
// manual price entry that finds or makes the draft it goes into. While an
// action runs every action of the page is off.

#include "areas/suppliers/price_list_area.h"
#include "models/suppliers_rows.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class PageHeader;
class QVBoxLayout;
class StatusView;

class SupPriceListDetailScreen final : public QWidget
{
    Q_OBJECT
public:
    // The supplier's catalog, read at most once by the supplier's page; it never fails.
    using CatalogLoader = std::function<QCoro::Task<QList<CatalogItem>>()>;

    SupPriceListDetailScreen(qint64 priceListId, PriceListRights rights, CatalogLoader loadCatalog,
                             QWidget *parent = nullptr);

    PriceListArea *area() const { return area_; }
    // The versions whose items are shown.
    const QList<qint64> &expanded() const { return expanded_; }

private:
    // The control of a card the keyboard is on, so a rebuild puts it back.
    struct CardFocus {
        qint64 versionId = 0;
        QString name;
    };
    std::optional<CardFocus> focusInCards() const;
    void restoreFocus(const CardFocus &focus);
    void present();
    QWidget *versionCard(const PriceVersion &version);
    QWidget *itemsBlock(const PriceVersion &version);
    void setExpanded(qint64 versionId, bool expanded);
    QCoro::Task<> manualEntry();
    QCoro::Task<> addVersion();
    QCoro::Task<> publish(qint64 versionId);
    QCoro::Task<> itemForm(qint64 versionId, std::optional<PriceItem> item);
    QCoro::Task<> deleteItem(qint64 versionId, qint64 itemId);

    PriceListArea *area_;
    PriceListRights rights_;
    CatalogLoader loadCatalog_;
    PageHeader *header_;
    BusyButton *manual_ = nullptr;
    BusyButton *newVersion_ = nullptr;
    StatusView *status_;
    QWidget *cardsBox_;
    QVBoxLayout *cards_;
    QList<qint64> expanded_;
    bool formOpening_ = false;
};
