#pragma once
// The bottom-right corner of the shell, shared by what floats there: the
// assistant's round button sits in it, and a card that pops up (a live call)
// stands above the button, clear of it and of the strip along the bottom edge
// where pages keep their send buttons; the page beneath makes room for the card.

#include <QMargins>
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

// A page keeps at least this width beside a card, or gives up no column for it.
constexpr int kLeastPageWidth = 600;

// The property (a QSize) an overlay sets to the size of the card it shows in
// the corner, empty when it shows none; the shell follows it (roomFor).
inline constexpr char kCardSizeProperty[] = "cornerCardSize";

// What a page at `page` (in the area's coordinates) leaves free so that a card
// of `size` standing in the corner of the area covers none of it: the card's
// column at its right while the page keeps kLeastPageWidth beside it. Else,
// and for an empty size, none: the card stands over the page's corner, and
// the page's bars and lists keep clear of it as of the button
// (corner_clearance.h), where squeezing the page's height would cut its head.
inline QMargins roomFor(QSize area, QRect page, QSize size)
{
    if (size.isEmpty() || page.isEmpty())
        return {};
    const int right = qMax(0, page.right() + 1 - cardRect(area, size).left() + kGap);
    return page.width() - right >= kLeastPageWidth ? QMargins(0, 0, right, 0) : QMargins();
}

} // namespace corner
