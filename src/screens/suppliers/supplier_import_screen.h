#pragma once
// The price-list import: a wizard of three steps over the page's
// SupplierImportArea. (1) The destination (an active supplier and one of its
// price lists, or a new one) and the file, sent for the server's preview; (2)
// the columns of the file mapped onto the import's target fields, the
// preview's rows and warnings, the options, and the commit; (3) the result of
// the import job. While a preview or commit runs a dimmed layer with a spinner
// covers the page and it takes no input.

#include "areas/suppliers/supplier_import_area.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class PageHeader;

namespace supplier_import {
class StepOne;
class StepTwo;
class Stepper;
} // namespace supplier_import

class SupplierImportScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SupplierImportScreen(QWidget *parent = nullptr,
                                  supplier_import::Timings timings = supplier_import::Timings());

    SupplierImportArea *area() const { return area_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void present();
    void showStep();
    QCoro::Task<> pickFile();
    QCoro::Task<> runPreview();
    QCoro::Task<> runCommit();

    SupplierImportArea *area_;
    PageHeader *header_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *stepSlot_ = nullptr;
    supplier_import::Stepper *stepper_ = nullptr;
    supplier_import::StepOne *stepOne_ = nullptr;
    QPointer<supplier_import::StepTwo> stepTwo_;
    QPointer<QWidget> stepThree_;
    QWidget *busyLayer_ = nullptr;
    int shownStep_ = 0;
    int shownRevision_ = -1;
};
