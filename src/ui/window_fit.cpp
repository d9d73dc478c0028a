#include "ui/window_fit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace window_fit {

namespace {

// One axis: the length and the start of the window along it.
std::pair<int, int> fitAxis(int preferred, int minimum, int start, int length)
{
    const int size = qMin(qMax(minimum, qMin(preferred, length)), length);
    return {size, start + (length - size) / 2};
}

// The most logical pixels that surely fit in `length` of them at `scale`:
// the screen's own pixels were rounded to give `length`, so they may be half
// a logical pixel fewer (1600 at 1.5 reads as 1067, and 1067 at 1.5 is 1601).
int surelyFits(int length, qreal scale)
{
    const double screenPixels = std::ceil((length - 0.5) * scale);
    return qMin(length, int(std::floor((screenPixels + 0.49) / scale)));
}

} // namespace

QRect fit(QSize preferred, QSize minimum, const QRect &available, qreal scale)
{
    const int across = scale > 0 ? surelyFits(available.width(), scale) : available.width();
    const int down = scale > 0 ? surelyFits(available.height(), scale) : available.height();
    const auto [width, x] = fitAxis(preferred.width(), minimum.width(), available.x(), across);
    const auto [height, y] = fitAxis(preferred.height(), minimum.height(), available.y(), down);
    return {x, y, width, height};
}

void place(QWidget *window, QSize preferred)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    QRect area = screen->availableGeometry();
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // A framed window's frame must fit too; it is known once the native window exists.
        // Asking for it marks the window native, and without the attribute a native window
        // makes its parent (the main window, for a file dialog) give every child it shows
        // from then on a native window of its own: overlays that no longer blend in and
        // that block their own window while modal.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        window->winId();
        if (const QWindow *handle = window->windowHandle())
            area = area.marginsRemoved(handle->frameMargins());
    }
    const qreal scale = screen->devicePixelRatio();
    window->setMinimumSize(window->minimumSize().boundedTo(fit(area.size(), {}, area, scale).size()));
    window->setGeometry(fit(preferred, window->minimumSize(), area, scale));
}

} // namespace window_fit
