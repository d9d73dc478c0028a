/*
 * Supplies what the title bar and the sidebar have in common: reads of the signed-in user and the
 * theme, the delayed removal of replaced widgets, and the painted icon button and avatar. The
 * reads go through AppState and fall back to null or a fixed text when there is nothing to read.
 * The two buttons store what their setters are given and ask for a repaint; paintEvent then draws
 * from the stored values and the theme colours of that moment.
 */
#include "screens/shell/shell_parts.h"

#include "models/bootstrap.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QPainter>
#include <QPainterPath>

namespace shell {

namespace {

// The red count on a button's corner.
void paintBadge(QPainter &p, const QRectF &icon, int count)
{
    if (count <= 0)
        return;
    const QString text = QString::number(count);
    const QFont font = theme::font(9.5, QFont::Bold);
    const qreal height = 15;
    // The width never falls below the height, so a short count gives a circle: 6 px of text makes
    // 14, raised to 15. Text of 18 px gives a pill 26 wide. The pill is centred on the icon's
    // right edge.
    const qreal width = qMax(height, QFontMetricsF(font).horizontalAdvance(text) + 8);
    const QRectF pill(icon.right() - width / 2, icon.top() - 5, width, height);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::red);
    p.drawRoundedRect(pill, height / 2, height / 2);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(pill, Qt::AlignCenter, text);
    p.restore();
}

} // namespace

const Bootstrap *signedInBootstrap()
{
    const AppState *state = AppState::instance();
    // The pointer leads into data held by AppState, so use it at once and do not keep it across a
    // state change.
    return state && state->bootstrap() ? &*state->bootstrap() : nullptr;
}

QString themeName()
{
    const AppState *state = AppState::instance();
    return state ? state->themeName() : QStringLiteral("light");
}

QString currentInitials()
{
    const Bootstrap *bootstrap = signedInBootstrap();
    return bootstrap ? bootstrap->user.initials() : QStringLiteral("?");
}

void retire(QWidget *widget)
{
    widget->hide();
    widget->deleteLater();
}

void setTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(ui::plainToolTip(text));
    widget->setAccessibleName(text);
}

IconButton::IconButton(QString icon, int iconSize, const QString &objectName, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), iconSize_(iconSize)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(theme::clickCursor(true));
    // The count lives in this property alone, with no field beside it; paintEvent reads it back
    // from here.
    setProperty("badge", 0);
}

void IconButton::setIconName(const QString &icon)
{
    icon_ = icon;
    update();
}

void IconButton::setBadge(int count)
{
    setProperty("badge", count);
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
    HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(T::accent, 1.5));
        p.drawPath(shape);
    }
    const QRectF glyph((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    icons::paint(p, glyph, icon_, T::muted);
    // Painted last so that the count lies over the icon.
    paintBadge(p, glyph, property("badge").toInt());
}

Avatar::Avatar(int diameter, double fontPixels, const QString &objectName, QWidget *parent)
    : QAbstractButton(parent), fontPixels_(fontPixels)
{
    setObjectName(objectName);
    setFixedSize(diameter, diameter);
    setFocusPolicy(Qt::TabFocus);
    setCursor(theme::clickCursor(true));
}

void Avatar::setInitials(const QString &initials)
{
    setText(initials);
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(T::accent, 1.5) : QPen(Qt::NoPen));
    p.setBrush(T::accentDark);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(Qt::white);
    p.setFont(theme::font(fontPixels_, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace shell
