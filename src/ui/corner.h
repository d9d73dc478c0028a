#pragma once
// The bottom-right corner of the shell, shared by what floats there: the
// assistant's round button sits in it, and a card that pops up (a live call)
// stands above the button, clear of it and of the strip along the bottom edge
// where pages keep their send buttons.

#include <QRect>
#include <QSize>

namespace corner {

constexpr int kInset = 24;        // from the right and bottom edges
constexpr int kButtonSize = 56;   // the round button in the corner
constexpr int kGap = 16;          // between the button and what stands above it

// The round button's place in an area of `area` size.
inline QRect buttonRect(QSize area)
{
    return {area.width() - kInset - kButtonSize, area.height() - kInset - kButtonSize, kButtonSize, kButtonSize};
}

// Where a card of `size` stands above the button: right edges in line, the
// card's bottom kGap above the button (lower only when the area is too short).
inline QRect cardRect(QSize area, QSize size)
{
    const QRect button = buttonRect(area);
    const int top = qMax(kInset, button.top() - kGap - size.height());
    return {QPoint(area.width() - kInset - size.width(), top), size};
}

} // namespace corner
