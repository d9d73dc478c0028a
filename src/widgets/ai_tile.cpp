/*
 * Paints and sizes a checkable button that stands for one choice among its siblings. The base
 * button holds label and checked state, and each paint reads them afresh. Whether a description
 * exists picks the layout: icon and label hung from the top, or icon, label and description
 * centred as one block. A positive ratio ties the height to the width, for layouts and the size
 * hint alike.
 */
#include "widgets/ai_tile.h"

#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/elided_label.h"
#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTileIcon = 20;
constexpr int kTilePadding = 8;

// The lines of `text` at most `lines` of them, centred in `area` from its top; returns the height used.
qreal drawTileLines(QPainter &p, const QRectF &area, const QString &text, int lines)
{
    const QFontMetricsF metrics(p.font());
    // The painter's current font measures, elides and draws, so callers set it first; the area's
    // height is not consulted.
    const QStringList shown = elideToLines(text, p.font(), int(area.width()), lines).split(u'\n');
    qreal y = area.top();
    for (const QString &line : shown) {
        p.drawText(QRectF(area.left(), y, area.width(), metrics.height()), Qt::AlignHCenter, line);
        y += metrics.height();
    }
    return y - area.top();
}

} // namespace

AiTile::AiTile(const QString &objectName, QString icon, const QString &label, QString description, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), description_(std::move(description))
{
    setObjectName(objectName);
    setText(label);
    setAccessibleName(label);
    if (!description_.isEmpty())
        setAccessibleDescription(description_);
    setCheckable(true);
    // The tiles beside it are one choice: a reader meets radio buttons, one Tab stop.
    setAutoExclusive(true);
    AccessibleControl::attachChoice(this);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void AiTile::setWidthToHeight(double ratio)
{
    ratio_ = ratio;
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(ratio_ > 0);
    setSizePolicy(policy);
    // Going from one positive ratio to another leaves the policy equal, and Qt then skips its own
    // notice; this call makes the layout ask again.
    updateGeometry();
}

// At a ratio of 1.5 a width of 120 gives a height of 80; -1 tells Qt that the height does not
// depend on the width.
int AiTile::heightForWidth(int width) const { return ratio_ > 0 ? qRound(width / ratio_) : -1; }

QSize AiTile::sizeHint() const { return ratio_ > 0 ? QSize(120, heightForWidth(120)) : QAbstractButton::sizeHint(); }

void AiTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const double border = chosen ? 1.6 : 1.0;
    // A pen straddles its path, so an inset of half the border (0.8 px when chosen) keeps the
    // whole stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p.fillPath(shape, chosen ? theme::withOpacity(T::accent, 0.12) : T::field);
    p.setPen(QPen(chosen || hasFocus() ? T::accent : T::border, border));
    p.drawPath(shape);
    const QColor iconColor = chosen ? T::accent : T::muted;
    const qreal textWidth = width() - 2 * kTilePadding;
    if (description_.isEmpty()) {
        icons::paint(p, QRectF((width() - kTileIcon) / 2.0, 14, kTileIcon, kTileIcon), icon_, iconColor);
        p.setPen(chosen ? T::text : T::muted);
        p.setFont(theme::font(12, QFont::DemiBold));
        drawTileLines(p, QRectF(kTilePadding, 14 + kTileIcon + 8, textWidth, height() - kTileIcon - 30), text(), 2);
        return;
    }
    // Icon, label and description as one block in the middle of the tile.
    const QFont labelFont = theme::font(13, QFont::Bold);
    const QFont descriptionFont = theme::font(11);
    // Elided here to count lines for the block's height; drawTileLines elides the same text with
    // the same font and width, so both agree.
    const QString description = elideToLines(description_, descriptionFont, int(textWidth), 2);
    const qreal labelHeight = QFontMetricsF(labelFont).height();
    const qreal descriptionHeight = QFontMetricsF(descriptionFont).height() * (description.count(u'\n') + 1);
    const qreal blockHeight = kTileIcon + 8 + labelHeight + 2 + descriptionHeight;
    // With 74 px of content a 120 px tile starts at 23; an 80 px tile would start at 3, so the
    // padding of 8 wins.
    qreal y = qMax<qreal>(kTilePadding, (height() - blockHeight) / 2);
    icons::paint(p, QRectF((width() - kTileIcon) / 2.0, y, kTileIcon, kTileIcon), icon_, iconColor);
    y += kTileIcon + 8;
    p.setPen(T::text);
    p.setFont(labelFont);
    y += drawTileLines(p, QRectF(kTilePadding, y, textWidth, labelHeight), text(), 1) + 2;
    p.setPen(T::muted);
    p.setFont(descriptionFont);
    drawTileLines(p, QRectF(kTilePadding, y, textWidth, descriptionHeight), description_, 2);
}
