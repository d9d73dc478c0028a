/*
 * Filters events on two objects of one window: the widget, to learn when its native QWindow
 * appears or is replaced, and that QWindow, whose mouse events come before a child widget gets
 * them. A move with no button held sets an application-wide override cursor for the edge under the
 * pointer, and a left press there hands the drag to the window system. The cursor state is shared
 * by both paths, so that at most one cursor of this helper is on Qt's override stack.
 */
#include "ui/frameless_resize.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    // Empty edges would also end here as the vertical cursor; showEdgeCursor() deals with them
    // before it calls.
    return (left || right) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

FramelessResize *FramelessResize::install(QWidget *window, int border)
{
    return new FramelessResize(window, border);
}

FramelessResize::FramelessResize(QWidget *window, int border)
    : QObject(window), window_(window), border_(border)
{
    // The native window may not exist yet; it is taken when it appears.
    window->installEventFilter(this);
    attach();
}

// The override cursor belongs to the application, so it would stay after the window is gone.
FramelessResize::~FramelessResize() { showEdgeCursor({}); }

Qt::Edges FramelessResize::edgesAt(QSize size, QPointF pos, int border)
{
    Qt::Edges edges;
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= size.width() || pos.y() >= size.height())
        return edges;
    if (pos.x() < border)
        edges |= Qt::LeftEdge;
    // Positions run from 0 up to, but not including, the size: at width 100 and border 6, x = 94
    // is on the right edge and x = 100 is outside.
    if (pos.x() >= size.width() - border)
        edges |= Qt::RightEdge;
    if (pos.y() < border)
        edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

void FramelessResize::attach()
{
    QWindow *handle = window_->windowHandle();
    if (!handle || handle == handle_)
        return;
    if (handle_)
        handle_->removeEventFilter(this);
    handle_ = handle;
    handle_->installEventFilter(this);
}

bool FramelessResize::resizable() const
{
    // Equal minimum and maximum sizes mean a window of fixed size, which gets neither cursor nor
    // resize.
    return !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
           && window_->minimumSize() != window_->maximumSize();
}

void FramelessResize::showEdgeCursor(Qt::Edges edges)
{
    if (!edges) {
        if (overriding_)
            QGuiApplication::restoreOverrideCursor();
        overriding_ = false;
        return;
    }
    if (overriding_) {
        // Changes the top of the stack in place: a second setOverrideCursor() would need a second
        // restore.
        QGuiApplication::changeOverrideCursor(cursorFor(edges));
    } else {
        QGuiApplication::setOverrideCursor(cursorFor(edges));
        overriding_ = true;
    }
}

bool FramelessResize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            attach();
        return false;
    }
    if (watched != handle_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // While a button is held the cursor stays as it is, so dragging a selection to the edge
        // does not change it.
        if (mouse->buttons() == Qt::NoButton)
            showEdgeCursor(resizable() ? edgesAt(handle_->size(), mouse->position(), border_) : Qt::Edges());
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !resizable())
            break;
        const Qt::Edges edges = edgesAt(handle_->size(), mouse->position(), border_);
        // When the platform cannot start the resize, this is false and the press goes on to the
        // widgets as usual.
        if (edges && handle_->startSystemResize(edges)) {
            showEdgeCursor({});
            return true;
        }
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide:
        showEdgeCursor({});
        break;
    default:
        break;
    }
    return false;
}
