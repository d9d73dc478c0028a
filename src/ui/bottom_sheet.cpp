/*
 * Turns the sheet's options into a route geometry, then wraps the caller's content in a scrolling
 * body.
 */
#include "ui/bottom_sheet.h"

#include "ui/scroll_body.h"

namespace bottom_sheet {

ModalRoute *makeRoute(QWidget *context, const RouteContentBuilder &build, const Options &options)
{
    RouteGeometry geometry;
    geometry.maxWidth = options.maxWidth;
    geometry.minWidth = 0;
    geometry.horizontalMargin = 0;
    geometry.verticalMargin = 0;
    // In a window 900 px high the limit is 810 when tall, otherwise 506.25.
    geometry.heightFraction = options.tall ? 0.9 : 9.0 / 16.0;
    geometry.bottomSheet = true;
    auto *route = new ModalRoute(context, geometry, {QColor(0, 0, 0, 138), options.dismissible, 16});
    route->setContent(new ScrollBody(build(route)));
    return route;
}

} // namespace bottom_sheet
