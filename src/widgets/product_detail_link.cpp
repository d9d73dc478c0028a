/*
 * Keeps one process-wide opener in a function-local static, built on first use, and starts it as a
 * detached task when a product is to be shown.
 */
#include "widgets/product_detail_link.h"

#include "utils/detached.h"

#include <utility>

namespace product_detail_link {

namespace {

Opener &current()
{
    static Opener set;
    return set;
}

} // namespace

void setOpener(Opener opener) { current() = std::move(opener); }

bool available() { return bool(current()); }

void open(QWidget *context, qint64 productId)
{
    if (current())
        utils::detached(current()(context, productId), "product detail");
}

} // namespace product_detail_link
