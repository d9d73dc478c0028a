#pragma once
// The read-only view of one product in a modal sheet: its pictures, a panel of
// basic facts, a panel of pricing and stock, the description and the custom
// field values. Rows of fields the company hides are left out.

#include "models/custom_field.h"
#include "models/product.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

class NetworkImage;
class QFrame;
class QGridLayout;

namespace product_detail {

struct DetailData {
    Product product;
    QStringList images;             // absolute addresses, in display order
    QList<CustomFieldDef> defs;
};

// The sheet's data from a product (its stored detail or a list row).
QCoro::Task<DetailData> dataFrom(Product product);
// Opens the sheet; completes when it is closed.
QCoro::Task<> show(QWidget *context, DetailData data);

} // namespace product_detail

class ProductDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductDetailSheet(product_detail::DetailData data, QWidget *parent = nullptr);

    int shownImage() const { return shown_; }
    // The rows of the two panels as (label, value), in order.
    QList<std::pair<QString, QString>> basicRows() const;
    QList<std::pair<QString, QString>> pricingRows() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildGallery();
    QFrame *panel(const char *objectName, const QString &title, const QList<std::pair<QString, QString>> &rows);
    void showImage(int index);
    void placePanels();
    QString moneyText(double amount) const;

    product_detail::DetailData data_;
    int shown_ = 0;
    NetworkImage *mainImage_ = nullptr;
    QList<QWidget *> thumbs_;
    QGridLayout *panels_ = nullptr;
    QFrame *basic_ = nullptr;
    QFrame *pricing_ = nullptr;
    bool sideBySide_ = false;
};
