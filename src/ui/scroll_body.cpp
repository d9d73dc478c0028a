/*
 * Reports the content's own size needs as the scroll area's, so a surrounding layout treats it
 * much like the content itself, except that it may be given less height. The event filter catches
 * the content's layout requests and turns them into updateGeometry(), which makes that layout ask
 * for the hints again.
 */
#include "ui/scroll_body.h"

#include "ui/corner_clearance.h"

#include <QEvent>
#include <QLayout>

ScrollBody::ScrollBody(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    content->installEventFilter(this);
    corner::keepScrollClear(this);
}

bool ScrollBody::eventFilter(QObject *watched, QEvent *event)
{
    // A new step or message line changes the content's hint: pass it on so
    // the frame around it resizes.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    // The base class watches the content's events too, to update its scroll bars, so they must
    // reach it.
    return QScrollArea::eventFilter(watched, event);
}

QSize ScrollBody::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    // As a layout would size the content: its hint within its own bounds.
    const QWidget *w = widget();
    // The minimum is applied last and wins: a hint of 100 with a maximum of 80 and a minimum of 90
    // gives 90.
    const QSize content = w->sizeHint()
                              .expandedTo(w->minimumSizeHint())
                              .boundedTo(w->maximumSize())
                              .expandedTo(w->minimumSize());
    const int frame = 2 * frameWidth();
    return content + QSize(frame, frame);
}

QSize ScrollBody::minimumSizeHint() const
{
    // Any height: the content scrolls.
    const QSize hint = widget() ? widget()->minimumSizeHint() : QSize();
    return {hint.width() + 2 * frameWidth(), 0};
}

bool ScrollBody::hasHeightForWidth() const
{
    return widget() && widget()->hasHeightForWidth();
}

int ScrollBody::heightForWidth(int width) const
{
    const int frame = 2 * frameWidth();
    return widget()->heightForWidth(width - frame) + frame;
}

namespace ui {

void fitToRows(QWidget *content)
{
    QLayout *layout = content->layout();
    // Brings the layout's cached sizes up to date before they are read.
    layout->activate();
    const int width = content->width();
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalMinimumSize().height();
    // Content that is already tall enough keeps its height.
    if (content->height() < needed) {
        content->resize(width, needed);
        layout->activate();
    }
}

} // namespace ui
