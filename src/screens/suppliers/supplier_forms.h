#pragma once
// The supplier module's record forms: the supplier, a contact and a catalog
// item with its images. Each runs the area's save of what it holds, stays
// open (Save off) while the server works and keeps its input when refused;
// it closes only once the server took it.

#include "areas/suppliers/supplier_area.h"
#include "areas/suppliers/suppliers_area.h"
#include "widgets/supplier_kit.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class FlowLayout;
class QBoxLayout;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;
class SupCheckLine;
class SupDropdown;

namespace supplier_forms {
// The currencies a supplier is kept in, in the order offered.
const QStringList &currencies();
// A captioned field named `name`, its input named `name` + "Input".
SupTextField *field(const char *name, const char *label, const QString &text, const QString &hint = QString(),
                    int lines = 1, SupTextField::Keys keys = SupTextField::Keys::text);
// The input of a field: its line, or its block.
QWidget *inputOf(SupTextField *f);
// The body of a form: a column of fields 12 px apart.
QWidget *formColumn(QVBoxLayout *&column);
// What a form answers when the page it saves into is gone.
QCoro::Task<std::optional<QString>> pageGone();
} // namespace supplier_forms

// The status choice: a button per status, in a row from 420 px, else stacked.
class SupStatusButtons final : public QWidget
{
    Q_OBJECT
public:
    SupStatusButtons(const QString &status, std::function<void(const QString &)> onChoice, QWidget *parent = nullptr);
    void setStatus(const QString &status);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *row_;
    QList<QPushButton *> buttons_;
    std::function<void(const QString &)> onChoice_;
};

class SupplierFormSheet final : public FormFrame
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<QString>>(SupplierInput input)>;
    using NextCode = std::function<QCoro::Task<QString>()>;
    // `record`: the stored supplier, none for a new one (whose code the server proposes).
    SupplierFormSheet(std::optional<Json> record, Save save, NextCode nextCode, QWidget *parent = nullptr);
    ~SupplierFormSheet() override;

    SupplierInput input() const;

protected:
    bool readyToSave() override;

private:
    QCoro::Task<> prefillCode(NextCode nextCode);
    void restyle();

    Save save_;
    SupTextField *name_;
    SupTextField *code_;
    SupTextField *legal_;
    SupTextField *tax_;
    SupTextField *email_;
    SupTextField *phone_;
    SupTextField *website_;
    SupTextField *line1_;
    SupTextField *city_;
    SupTextField *country_;
    SupTextField *notes_;
    SupDropdown *currencyBox_;
    SupCheckLine *preferredLine_;
    SupStatusButtons *statusButtons_;
    QString status_;
    QString currency_;
    bool preferred_ = false;
};

class SupContactForm final : public FormFrame
{
    Q_OBJECT
public:
    SupContactForm(SupplierArea *area, std::optional<SupplierContact> contact, QWidget *parent = nullptr);
    ~SupContactForm() override;

    ContactInput input() const;

protected:
    bool readyToSave() override;

private:
    QPointer<SupplierArea> area_;
    std::optional<SupplierContact> contact_;
    SupTextField *first_;
    SupTextField *last_;
    SupTextField *role_;
    SupTextField *email_;
    SupTextField *phone_;
    SupTextField *mobile_;
    SupTextField *notes_;
    SupCheckLine *primaryLine_;
    bool primary_ = false;
};

class SupCatalogForm final : public FormFrame
{
    Q_OBJECT
public:
    SupCatalogForm(SupplierArea *area, std::optional<CatalogItem> item, QWidget *parent = nullptr);
    ~SupCatalogForm() override;

    CatalogInput input() const;
    const QStringList &pending() const { return pending_; }
    const QList<CatalogImage> &stored() const { return stored_; }

protected:
    bool readyToSave() override;

private:
    QCoro::Task<> loadImages();
    QCoro::Task<> pickImages();
    QCoro::Task<> deleteImage(CatalogImage image);
    void showImages();
    QWidget *thumb(QWidget *picture, bool pending, std::function<void()> remove);

    QPointer<SupplierArea> area_;
    std::optional<CatalogItem> item_;
    SupTextField *name_;
    SupTextField *sku_;
    SupTextField *mfrSku_;
    SupTextField *barcode_;
    SupTextField *brand_;
    SupTextField *category_;
    SupTextField *desc_;
    SupCheckLine *activeLine_;
    bool active_ = true;
    QWidget *thumbs_;
    FlowLayout *thumbFlow_;
    QList<CatalogImage> stored_;
    QStringList pending_;
};

namespace supplier_forms {
// Each completes once the form closed: true after a save the server took.
QCoro::Task<bool> openSupplierForm(QWidget *context, std::optional<Json> record, SupplierFormSheet::Save save,
                                   SupplierFormSheet::NextCode nextCode);
QCoro::Task<bool> openContactForm(QWidget *context, SupplierArea *area, std::optional<SupplierContact> contact);
QCoro::Task<bool> openCatalogForm(QWidget *context, SupplierArea *area, std::optional<CatalogItem> item);
} // namespace supplier_forms
