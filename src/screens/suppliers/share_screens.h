#pragma once
// The views of a supplier's share links: the sheet that makes a link (its
// price list, last day and what the supplier may do) and then shows its
// address once; the dialog that shows a renewed address; and the review
// page of what a supplier sent, where a submitted link is accepted or sent
// back with a message.

#include "models/supplier_prices.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class BusyButton;
class DateInput;
class QPushButton;
class QVBoxLayout;
class ShareReviewArea;
class StatusView;
class SupCheckLine;
class SupDropdown;
class SupplierArea;

// The address of a link beside a button that copies it.
class SupShareAddressBox final : public QWidget
{
    Q_OBJECT
public:
    explicit SupShareAddressBox(const QString &url, QWidget *parent = nullptr);
};

class SupShareCreateSheet final : public QWidget
{
    Q_OBJECT
public:
    SupShareCreateSheet(SupplierArea *area, QList<PriceList> priceLists, QWidget *parent = nullptr);

    // The new link's address once it is made.
    const std::optional<QString> &createdUrl() const { return createdUrl_; }

private:
    QWidget *formView();
    void showReady();
    QCoro::Task<> create();

    QPointer<SupplierArea> area_;
    QList<PriceList> priceLists_;
    QVBoxLayout *column_;
    QWidget *view_ = nullptr;
    SupDropdown *listBox_ = nullptr;
    QList<SupCheckLine *> rightLines_;
    DateInput *expires_ = nullptr;
    BusyButton *createButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    std::optional<QString> priceListId_ = QString();
    bool allowAdd_ = true;
    bool allowEdit_ = true;
    bool allowDelete_ = false;
    bool allowImport_ = true;
    bool saving_ = false;
    std::optional<QString> createdUrl_;
};

class SupShareUrlDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit SupShareUrlDialog(const QString &url, QWidget *parent = nullptr);
};

class SupShareReviewScreen final : public QWidget
{
    Q_OBJECT
public:
    SupShareReviewScreen(qint64 supplierId, ShareLink share, QWidget *parent = nullptr);

    ShareReviewArea *area() const { return area_; }

private:
    void present();
    QCoro::Task<> accept();
    QCoro::Task<> requestChanges();

    ShareReviewArea *area_;
    StatusView *status_;
    QVBoxLayout *content_;
    QWidget *actions_;
    BusyButton *returnButton_;
    BusyButton *acceptButton_;
};

namespace supplier_shares {
// The first day a link may expire on, and the day a new one does (30 days on).
QDate firstExpiry();
QString defaultExpiry();
// Each completes once its view has closed.
QCoro::Task<> openCreateSheet(QWidget *context, SupplierArea *area, QList<PriceList> priceLists);
QCoro::Task<> showAddress(QWidget *context, QString url);
QCoro::Task<> openReview(QWidget *context, qint64 supplierId, ShareLink share);
// The change request's message as typed (perhaps empty), or none when the prompt was cancelled.
QCoro::Task<std::optional<QString>> promptMessage(QWidget *context);
} // namespace supplier_shares
