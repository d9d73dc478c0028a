#pragma once
// The two ways every screen presents something modally over the main window:
// a sheet in a rounded dialog (showAppModal) and a whole form as a dialog route
// (openFormRoute). Both size their frame from the window and follow its resizes.

#include "ui/modal_route.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QToolButton;
class QWidget;

namespace responsive {

struct AppModalOptions {
    bool fillHeight = false;       // exactly the height limit, even for short content
    bool scrollsItself = false;    // the content scrolls its own body: no scroll body around it
    bool dismissible = true;       // a click on the barrier closes it
    double maxWidth = 640;
    bool showCloseButton = true;
    int edgeMargin = 40;           // to the window's edges on every side
    double heightFraction = 0.9;   // the most of the window height it takes
    int radius = 14;
};

struct FormRouteOptions {
    bool barrierDismissible = false;
    bool fitHeight = false;        // as tall as the form asks, not the whole height limit
    double maxWidth = 640;
};

using ContentBuilder = RouteContentBuilder;

// The frames of the two presenters.
RouteGeometry appModalGeometry(const AppModalOptions &options);
RouteGeometry formRouteGeometry(const FormRouteOptions &options);
// A pushed page: the whole window, square, no barrier to click; the window's
// drag area and buttons stay on top of it.
RouteGeometry pageRouteGeometry();

// Builds the routes without opening them (the presenters below open them).
ModalRoute *makeAppModal(QWidget *context, const ContentBuilder &build, const AppModalOptions &options);
ModalRoute *makeFormRoute(QWidget *context, const ContentBuilder &build, const FormRouteOptions &options);
ModalRoute *makePageRoute(QWidget *context, const ContentBuilder &build);

// Shows a page over the whole window (a record's card, a contact's history),
// with what it covers out of reach until it closes; completes when its back
// button or Escape closes it, the focus back on the control that opened it.
QCoro::Task<> pushPage(QWidget *context, ContentBuilder build);

// Closes the route holding `inside` with a value (a picked item, a saved form's true).
void closeRoute(QWidget *inside, QVariant value);
// Closes the route holding `inside` without a value.
void maybePop(QWidget *inside);
// A close button (see closeButton) that closes the route `page` stands in.
QToolButton *routeCloseButton(const QString &objectName, int iconSize, QWidget *page);
// After a change: closes the route holding `inside` once it went through, else
// shows the server's refusal as a snack bar.
void popUnlessRefused(QWidget *inside, const std::optional<QString> &refusal);

// Completes with the value the content closed the modal with, or none when the
// close button, the barrier or Escape closed it.
template <typename R>
QCoro::Task<std::optional<R>> showAppModal(QWidget *context, ContentBuilder build,
                                           AppModalOptions options = {})
{
    const std::optional<QVariant> value = co_await presentRoute(makeAppModal(context, build, options));
    co_return routeValueAs<R>(value);
}

// Completes with the value the form closed its route with (true after a save), or none.
template <typename R>
QCoro::Task<std::optional<R>> openFormRoute(QWidget *context, ContentBuilder buildForm,
                                            FormRouteOptions options = {})
{
    const std::optional<QVariant> value =
        co_await presentRoute(makeFormRoute(context, buildForm, options));
    co_return routeValueAs<R>(value);
}

} // namespace responsive
