#pragma once
// The public products widget a website page embeds ("/widgets/products.css"
// and ".js"): the script draws the company's products into the element its
// window.MS_PRODUCTS_CONFIG names, in the layout, order and number asked.

#include "utils/json.h"

#include <QByteArray>

namespace products_widget {

QByteArray style();
// The script, with the products it shows (the catalogue's rows) inside it.
QByteArray script(const Json &products);

} // namespace products_widget
