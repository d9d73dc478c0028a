/*
 * Fills in a search picker for products and unwraps its answer. productRow turns each JSON object
 * of a reply into a row that carries a PickedProduct in a QVariant, and pickProduct waits for the
 * dialog and takes that same type back out, so both ends must name the same struct.
 */
#include "widgets/product_picker.h"

#include "i18n/i18n.h"
#include "models/product.h"
#include "ui/modal_route.h"
#include "widgets/entity_list.h"
#include "widgets/pickers.h"

namespace {

PickerRow productRow(const Json &object)
{
    const Product product = Product::fromJson(object);
    // A sale price of 80 on a price of 100 gives 80, both in the subtitle and in the value handed
    // back; without a sale price it is 100.
    const double price = product.salePrice.value_or(product.price);
    const QString subtitle = entity_list::money(price, product.currency) + QStringLiteral(" · ")
        + i18n::tr(QStringLiteral("warehouse.stock")) + QStringLiteral(": ")
        + QString::number(product.stockQuantity);
    return {product.productName, subtitle,
            QVariant::fromValue(PickedProduct{product.id, product.productName, price}), std::nullopt};
}

SearchPickerOptions productOptions()
{
    SearchPickerOptions options;
    options.title = i18n::tr(QStringLiteral("nav.products"));
    options.hint = i18n::tr(QStringLiteral("common.search"));
    options.contentSize = QSize(400, 440);
    options.path = QStringLiteral("/products");
    options.query = {{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QStringLiteral("100")}};
    options.row = &productRow;
    return options;
}

} // namespace

namespace product_picker {

QCoro::Task<std::optional<PickedProduct>> pickProduct(QWidget *context)
{
    const SearchPickerOptions options = productOptions();
    const std::optional<QVariant> value = co_await pickers::showSearchPicker(context, options);
    co_return routeValueAs<PickedProduct>(value);
}

} // namespace product_picker
