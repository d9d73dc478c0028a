#pragma once
// The company's billing records: invoices, card payments and limit purchase
// requests, asked for together each time the page opens. A request that
// fails in any way counts as an empty list, so each section stands alone.

#include "models/billing.h"

#include <QCoroTask>
#include <QObject>

class BillingRecordsArea final : public QObject
{
    Q_OBJECT
public:
    explicit BillingRecordsArea(QObject *parent = nullptr);

    bool isLoading() const { return loading_; }
    const QList<billing::Invoice> &invoices() const { return invoices_; }
    const QList<billing::Payment> &payments() const { return payments_; }
    const QList<billing::LimitRequest> &requests() const { return requests_; }

    void start();
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    bool loading_ = true;
    QList<billing::Invoice> invoices_;
    QList<billing::Payment> payments_;
    QList<billing::LimitRequest> requests_;
};
