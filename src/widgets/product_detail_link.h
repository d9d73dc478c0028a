#pragma once
// Opens a product's read-only detail sheet from a shared component. Widgets may
// not call screens, so the application sets the opener at start; until then
// (and in a build without the products screen) there is no link to offer.

#include <QCoroTask>
#include <QtGlobal>
#include <functional>

class QWidget;

namespace product_detail_link {

// Loads the product and shows its sheet over `context`; shows nothing when it cannot be read.
using Opener = std::function<QCoro::Task<>(QWidget *context, qint64 productId)>;

void setOpener(Opener opener);
// Whether an opener is set, so a link to a product can be shown.
bool available();
// Starts the opener without waiting for it; nothing when none is set.
void open(QWidget *context, qint64 productId);

} // namespace product_detail_link
