/*
 * Puts content into a ModalRoute in three shapes: sheet, form and page. A maker picks the
 * geometry, creates the route and only then calls the builder, since the content is built against
 * a widget that must already exist; the route comes back unopened. From inside the content, the
 * closing helpers look up the surrounding route with ModalRoute::of() and do nothing when there is
 * none.
 */
#include "ui/responsive.h"

#include "ui/boxes.h"
#include "ui/close_button.h"
#include "ui/dialog_hosted.h"
#include "ui/scroll_body.h"
#include "ui/snack_bar.h"
#include "ui/window_frame.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The toolkit's usual barrier, and the darker one of form routes.
const QColor kModalBarrier(0, 0, 0, 138);
const QColor kFormBarrier(0, 0, 0, 140);

} // namespace

namespace responsive {

RouteGeometry appModalGeometry(const AppModalOptions &options)
{
    RouteGeometry g;
    g.maxWidth = options.maxWidth;
    g.minWidth = 320;
    g.horizontalMargin = options.edgeMargin;
    g.verticalMargin = options.edgeMargin;
    g.heightFraction = options.heightFraction;
    g.fullHeight = options.fillHeight;
    return g;
}

RouteGeometry formRouteGeometry(const FormRouteOptions &options)
{
    RouteGeometry g;
    g.maxWidth = options.maxWidth;
    g.minWidth = 320;
    g.horizontalMargin = 32;
    g.verticalMargin = 28;
    g.heightFraction = 0.92;
    // The option is the opposite of the field: unless the form asks to be fitted, the route fills
    // its height limit.
    g.fullHeight = !options.fitHeight;
    return g;
}

RouteGeometry pageRouteGeometry()
{
    RouteGeometry g;
    // A width no window reaches, so the page is not capped.
    g.maxWidth = 1e7;
    g.minWidth = 0;
    g.horizontalMargin = 0;
    g.verticalMargin = 0;
    g.heightFraction = 1.0;
    g.fullHeight = true;
    return g;
}

ModalRoute *makeAppModal(QWidget *context, const ContentBuilder &build, const AppModalOptions &options)
{
    auto *route = new ModalRoute(context, appModalGeometry(options),
                                 {kModalBarrier, options.dismissible, options.radius});
    QWidget *content = build(route);
    // Short content makes a short dialog; long content scrolls inside the limit.
    route->setContent(options.fillHeight || options.scrollsItself ? content : new ScrollBody(content));
    if (options.showCloseButton)
        route->addCloseButton();
    return route;
}

ModalRoute *makeFormRoute(QWidget *context, const ContentBuilder &build, const FormRouteOptions &options)
{
    auto *route = new ModalRoute(context, formRouteGeometry(options),
                                 {kFormBarrier, options.barrierDismissible, 14});
    auto *hosted = new DialogHosted(route);
    // The form is built against its host rather than the route, so the host is the context it
    // sees.
    hosted->setForm(build(hosted));
    route->setContent(hosted);
    return route;
}

ModalRoute *makePageRoute(QWidget *context, const ContentBuilder &build)
{
    auto *route = new ModalRoute(context, pageRouteGeometry(), {Qt::transparent, false, 0});
    route->setCoversWindow(true);
    // The page covers the window's title bar, not its frame controls.
    auto *page = new QWidget(route);
    auto *column = ui::bareColumn(page);
    column->addWidget(window_frame::frameBar(QStringLiteral("page"), page));
    // The stretch of 1 gives the page the height left under the frame bar.
    column->addWidget(build(page), 1);
    route->setContent(page);
    return route;
}

QCoro::Task<> pushPage(QWidget *context, ContentBuilder build)
{
    // Waits for the route to end and drops its value.
    co_await presentRoute(makePageRoute(context, build));
}

void closeRoute(QWidget *inside, QVariant value)
{
    if (ModalRoute *route = ModalRoute::of(inside))
        route->finish(std::move(value));
}

void maybePop(QWidget *inside)
{
    if (ModalRoute *route = ModalRoute::of(inside))
        route->reject();
}

// A refusal leaves the route open, so what was entered is still there to correct; without one it
// closes as maybePop() does.
void popUnlessRefused(QWidget *inside, const std::optional<QString> &refusal)
{
    if (refusal)
        SnackBar::enqueue(inside, *refusal);
    else
        maybePop(inside);
}

QToolButton *routeCloseButton(const QString &objectName, int iconSize, QWidget *page)
{
    QToolButton *button = closeButton(objectName, iconSize);
    markAsRouteCloser(button);
    // The route is looked up at the click, so the button can be made before the page stands in its
    // route. With the page as the receiver, the connection ends when the page does.
    QObject::connect(button, &QToolButton::clicked, page, [page] { maybePop(page); });
    return button;
}

} // namespace responsive
