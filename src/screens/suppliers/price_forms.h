#pragma once
// The forms of a supplier's prices: a price list, a new draft version of
// one, and a price item of a version. Each runs its area's save of what it
// holds, stays open (Save off) while the server works and keeps its input
// when refused; it closes only once the server took it. A number typed into
// a price field that is no number is shown at its field and sent nowhere.

#include "areas/suppliers/price_list_area.h"
#include "areas/suppliers/supplier_area.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class DateInput;
class SupCheckLine;
class SupDropdown;
class SupTextField;

class SupPriceListForm final : public FormFrame
{
    Q_OBJECT
public:
    // `defaultCurrency`: what a list without a currency of its own starts with.
    SupPriceListForm(SupplierArea *area, std::optional<PriceList> list, const QString &defaultCurrency,
                     QWidget *parent = nullptr);
    ~SupPriceListForm() override;

    PriceListInput input() const;

protected:
    bool readyToSave() override;

private:
    QPointer<SupplierArea> area_;
    std::optional<PriceList> list_;
    SupTextField *name_;
    SupTextField *notes_;
    SupDropdown *currencyBox_;
    SupCheckLine *activeLine_;
    QString currency_;
    bool active_ = true;
};

class SupPriceVersionForm final : public FormFrame
{
    Q_OBJECT
public:
    // `canClone`: the list has a published version the new one may copy.
    SupPriceVersionForm(PriceListArea *area, bool canClone, QWidget *parent = nullptr);
    ~SupPriceVersionForm() override;

    VersionInput input() const;

protected:
    bool readyToSave() override { return true; }

private:
    QPointer<PriceListArea> area_;
    bool canClone_;
    SupTextField *label_;
    SupTextField *notes_;
    DateInput *from_;
    DateInput *to_;
    SupCheckLine *cloneLine_ = nullptr;
    bool clone_;
};

class SupPriceItemForm final : public FormFrame
{
    Q_OBJECT
public:
    SupPriceItemForm(PriceListArea *area, qint64 versionId, std::optional<PriceItem> item, QList<CatalogItem> catalog,
                     QWidget *parent = nullptr);
    ~SupPriceItemForm() override;

    PriceItemInput input() const;

protected:
    bool readyToSave() override;

private:
    QPointer<PriceListArea> area_;
    qint64 versionId_;
    std::optional<PriceItem> item_;
    SupDropdown *catalogBox_;
    SupDropdown *unitBox_;
    SupDropdown *availabilityBox_;
    SupTextField *price_;
    SupTextField *discount_;
    SupTextField *tax_;
    SupTextField *shipping_;
    DateInput *from_;
    DateInput *to_;
    std::optional<QString> catalogItemId_;
    QString unit_;
    QString availability_;
};

namespace supplier_forms {
// Each completes once the form closed: true after a save the server took.
QCoro::Task<bool> openPriceListForm(QWidget *context, SupplierArea *area, std::optional<PriceList> list,
                                    QString defaultCurrency);
QCoro::Task<bool> openVersionForm(QWidget *context, PriceListArea *area, bool canClone);
QCoro::Task<bool> openPriceItemForm(QWidget *context, PriceListArea *area, qint64 versionId,
                                    std::optional<PriceItem> item, QList<CatalogItem> catalog);
} // namespace supplier_forms
