#include "ui/window_fit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace window_fit {

namespace {

// One axis: the length and the start of the window along it.
std::pair<int, int> fitAxis(int preferred, int minimum, int start, int length)
{
    const int size = qMin(qMax(minimum, qMin(preferred, length)), length);
    return {size, start + (length - size) / 2};
}

} // namespace

QRect fit(QSize preferred, QSize minimum, const QRect &available)
{
    const auto [width, x] = fitAxis(preferred.width(), minimum.width(), available.x(), available.width());
    const auto [height, y] = fitAxis(preferred.height(), minimum.height(), available.y(), available.height());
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
    window->setMinimumSize(window->minimumSize().boundedTo(area.size()));
    window->setGeometry(fit(preferred, window->minimumSize(), area));
}

} // namespace window_fit
