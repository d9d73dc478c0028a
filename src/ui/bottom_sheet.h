#pragma once
// A sheet that rises from the bottom edge of the window over a barrier: pickers
// and short action lists. Short content makes a short sheet; long content
// scrolls inside the height limit.

#include "ui/modal_route.h"

namespace bottom_sheet {

struct Options {
    bool dismissible = true;
    double maxWidth = 640;
    bool tall = false;   // up to 90 % of the window height instead of 9/16
};

ModalRoute *makeRoute(QWidget *context, const RouteContentBuilder &build, const Options &options);

// Completes with the value the content closed the sheet with, or none.
template <typename R>
QCoro::Task<std::optional<R>> show(QWidget *context, RouteContentBuilder build, Options options = {})
{
    const std::optional<QVariant> value = co_await presentRoute(makeRoute(context, build, options));
    co_return routeValueAs<R>(value);
}

} // namespace bottom_sheet
