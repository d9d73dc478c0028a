#include "ui/scroll_body.h"

ScrollBody::ScrollBody(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWidget(content);
}

QSize ScrollBody::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    // As a layout would size the content: its hint within its own bounds.
    const QWidget *w = widget();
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
