#pragma once
// The dialog in which the user finds one of the company's products by a search
// and picks it (the line-item editors add a line with it).

#include <QCoroTask>
#include <QMetaType>
#include <QString>
#include <optional>

class QWidget;

struct PickedProduct {
    qint64 id = 0;
    QString name;
    double price = 0.0;   // the sale price when the product has one, else its price
};
Q_DECLARE_METATYPE(PickedProduct)

namespace product_picker {

// The first 100 products of a search; the tapped one, or none when the dialog
// was cancelled, dismissed or closed with Escape.
QCoro::Task<std::optional<PickedProduct>> pickProduct(QWidget *context);

} // namespace product_picker
