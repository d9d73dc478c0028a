/*
 * Draws a check box as a track with a sliding knob and an optional label to its right, keeping no
 * state beyond what QCheckBox holds. The size hints and the painting rely on the same measures and
 * label font, so a change to one must be carried to the other.
 */
#include "ui/switch_toggle.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTrackWidth = 34;
constexpr int kTrackHeight = 20;
constexpr int kKnobMargin = 3;
constexpr int kLabelGap = 10;

QFont labelFont() { return theme::font(13.5, QFont::Medium); }

} // namespace

SwitchToggle::SwitchToggle(const QString &label, QWidget *parent) : QCheckBox(label, parent)
{
    setCursor(theme::clickCursor(true));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int labelWidth = text().isEmpty() ? 0 : kLabelGap + metrics.horizontalAdvance(text());
    // The track starts at x = 1, so a 50 px label gives a hint of 34 + 10 + 50 + 2 = 96, and
    // painting finds 96 - 35 - 10 = 51 px, enough not to cut it.
    return {kTrackWidth + labelWidth + 2, qMax(kTrackHeight, metrics.height()) + 6};
}

QSize SwitchToggle::minimumSizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // A label narrower than three ellipses keeps its full width here.
    const int labelWidth = text().isEmpty() ? 0 : kLabelGap + qMin(metrics.horizontalAdvance(text()), 3 * metrics.horizontalAdvance(u'…'));
    return {kTrackWidth + labelWidth + 2, sizeHint().height()};
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const bool on = isChecked();
    const double alpha = isEnabled() ? 1.0 : 0.45;
    QPainterPath path;
    path.addRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    p.fillPath(path, theme::withOpacity(on ? T::accent : T::border, alpha));
    const double knob = kTrackHeight - 2 * kKnobMargin;
    // The knob is 20 - 2 * 3 = 14 px wide, so its left edge is at 35 - 3 - 14 = 18 when on and 1 +
    // 3 = 4 when off.
    const double x = on ? track.right() - kKnobMargin - knob : track.left() + kKnobMargin;
    p.setPen(Qt::NoPen);
    p.setBrush(theme::withOpacity(QColor(Qt::white), isEnabled() ? 1.0 : 0.8));
    p.drawEllipse(QRectF(x, track.top() + kKnobMargin, knob, knob));
    if (text().isEmpty())
        return;
    p.setPen(isEnabled() ? T::text : T::muted);
    p.setFont(labelFont());
    const QRectF room(track.right() + kLabelGap, 0, width() - track.right() - kLabelGap, height());
    const QString shown = QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, int(room.width()));
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
