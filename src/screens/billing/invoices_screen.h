#pragma once
// The company's billing records, read only: invoices, card payments and limit
// purchase requests, each in its own section; a request that failed leaves
// its section empty.

#include <QWidget>

class BillingRecordsArea;
class QVBoxLayout;
class StatusView;

class InvoicesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit InvoicesScreen(QWidget *parent = nullptr);

    BillingRecordsArea *area() const { return area_; }

private:
    void present();
    QWidget *invoicesTable() const;
    QWidget *paymentsTable() const;
    QWidget *requestsTable() const;

    BillingRecordsArea *area_;
    StatusView *status_;
    QVBoxLayout *invoicesSlot_ = nullptr;
    QVBoxLayout *paymentsSlot_ = nullptr;
    QVBoxLayout *requestsSlot_ = nullptr;
};
