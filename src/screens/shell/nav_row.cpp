/*
 * Lays out and paints one row of the navigation sidebar, and describes it to screen readers. The
 * row's state is fixed at construction, and only the tint changes afterwards, through an
 * animation. Height, title rectangle, tooltip and painting share the same line breaking in
 * titleLinesAt(), so its arithmetic has to agree with contentRect() and paintEvent(). A collapsed
 * row has a fixed height and shows just its icon.
 */
#include "screens/shell/nav_row.h"

#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "nav/nav_icons.h"
#include "screens/shell/shell_parts.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QAccessibleWidget>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// Title colours for the dark theme; titleColor() uses theme colours or black in the light one.
const QColor kActiveTitleDark = QColor::fromRgb(0x93C5FD);
const QColor kRowTitleDark = QColor::fromRgb(0xB9BFCC);

// What a screen reader learns of a row: a button that is checked (and
// described so) when it shows the current page, or expanded or collapsed
// when it is a group.
class NavRowAccessible final : public QAccessibleWidget
{
public:
    explicit NavRowAccessible(NavRow *row) : QAccessibleWidget(row, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const NavRow *r = row();
        if (r->isGroup()) {
            s.expandable = true;
            s.expanded = r->isExpanded();
            s.collapsed = !r->isExpanded();
        } else {
            s.checkable = true;
            s.checked = r->isCurrent();
            s.selectable = true;
            s.selected = r->isCurrent();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && row()->isCurrent())
            return i18n::tr("shell.currentPage");
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        // click() takes the button's normal path, so assistive tools trigger the same signals as a
        // mouse click.
        if (name == pressAction())
            row()->click();
    }

private:
    NavRow *row() const { return static_cast<NavRow *>(widget()); }
};

// Qt offers the factory objects of other classes too; null leaves those to the other factories.
QAccessibleInterface *navRowAccessible(const QString &, QObject *object)
{
    auto *row = dynamic_cast<NavRow *>(object);
    return row ? new NavRowAccessible(row) : nullptr;
}

} // namespace

// The title key comes first since, unlike the title, it does not depend on displayed text; the
// title is the last resort.
QString groupIdOf(const NavEntry &entry)
{
    if (entry.titleKey)
        return *entry.titleKey;
    if (entry.pageId)
        return *entry.pageId;
    return entry.title();
}

// Searches the entry itself and then its children at any depth; an entry without a page id matches
// nothing by itself.
bool containsPage(const NavEntry &entry, const QString &page)
{
    return entry.pageId == page
           || std::any_of(entry.children.cbegin(), entry.children.cend(),
                          [&page](const NavEntry &child) { return containsPage(child, page); });
}

NavRow::NavRow(const NavEntry &entry, RowState state, QWidget *parent)
    : QAbstractButton(parent), state_(state), group_(entry.isGroup()), title_(entry.title())
{
    // The static initialiser installs the factory once, when the first row is built, however many
    // follow.
    static const bool accessible = (QAccessible::installFactory(&navRowAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("navRow-") + (group_ ? groupIdOf(entry) : entry.pageId.value_or(QString())));
    setAccessibleName(title_);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(theme::clickCursor(true));
    if (entry.icon)
        icon_ = NavIcons::forEntry(entry.titleKey, *entry.icon);
    // Follows the sidebar's width. Its height is the one its title takes at
    // that width, which may be more than its hint (measured at the sidebar's
    // full width, before a scroll bar takes some): never capped at the hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // An active row starts fully tinted, or at 0 when the animation below is to raise it to 1.
    tint_ = state.active && !state.animateIn ? 1 : 0;
    if (state.active && state.animateIn) {
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(kActiveRowAnimationMs);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            tint_ = value.toDouble();
            update();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Asks for no width of its own; the height is measured as if the row had the sidebar's width less
// 16.
QSize NavRow::sizeHint() const { return {0, heightForWidth(kSidebarWidth - 16)}; }

int NavRow::heightForWidth(int width) const
{
    if (state_.collapsed)
        return 36;
    const int lines = qMax(1, int(titleLinesAt(width).size()));
    // With 18 pixel lines, one line needs 26 and is raised to 36, while two need 44. The 8 is
    // contentRect()'s margin above and below.
    return qMax(36, int(std::ceil(lines * lineHeightPx())) + 8);
}

QStringList NavRow::titleLines() const { return state_.collapsed ? QStringList() : titleLinesAt(width()); }

// The box around the title as painted: it repeats paintEvent()'s indent and vertical centring,
// with the widest line as its width. A collapsed row gives an empty size.
QRect NavRow::titleRect() const
{
    const QStringList lines = titleLines();
    const QRect content = contentRect();
    const QFontMetrics metrics(titleFont());
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int height = int(std::ceil(lines.size() * lineHeightPx()));
    return {content.left() + titleIndent(), content.top() + (content.height() - height) / 2, widest, height};
}

// The dot (5) or icon (17) plus a gap of 9, so 14 or 26; paintEvent() advances x by the same
// amounts.
int NavRow::titleIndent() const { return (icon_.isEmpty() ? 5 : 17) + 9; }

QStringList NavRow::titleLinesAt(int width) const
{
    // Takes off the depth indent, right margin, title indent and a group's arrow. At width 240, a
    // top-level group with an icon has 240 - 10 - 6 - 26 - 16 = 182 left.
    const int room = width - (state_.depth * 14 + 10) - 6 - titleIndent() - (group_ ? 16 : 0);
    // No lines at all when nothing fits; heightForWidth() still counts one.
    if (room <= 0)
        return {};
    const QStringList lines = elideToLines(title_, titleFont(), room, 2).split(u'\n');
    // A first word too long for the row is cut; the rest on a line under it
    // would read as its continuation, so the title takes one cut line.
    if (lines.size() > 1 && lines.first().endsWith(u'…'))
        return {QFontMetrics(titleFont()).elidedText(title_, Qt::ElideRight, room)};
    return lines;
}

void NavRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // A title cut to fit shows in full on hover.
    const QStringList lines = titleLines();
    // Elision leaves an ellipsis at the end of a line. A collapsed row has no lines and so gets no
    // tooltip.
    const bool cut = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return line.endsWith(u'…'); });
    setToolTip(cut ? ui::plainToolTip(title_) : QString());
}

void NavRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    // At full tint the accent has 16 percent opacity.
    if (tint_ > 0)
        p.fillPath(shape, theme::withOpacity(T::accent, 0.16 * tint_));
    // A row built or shown under a pointer that has since gone keeps no tint.
    const bool hovered = underMouse() && rect().contains(mapFromGlobal(QCursor::pos()));
    HoverFeedback::paint(p, shape, T::text, hovered, isDown());
    if (hasFocus()) {
        p.setPen(QPen(T::accent, 1.5));
        p.drawPath(shape);
    }
    const bool emphasised = state_.active || state_.holdsActive;
    const QRect content = contentRect();
    if (state_.collapsed) {
        if (!icon_.isEmpty())
            icons::paint(p, centred(content, 17), icon_, emphasised ? T::accent : T::muted);
        return;
    }
    int x = content.left();
    if (!icon_.isEmpty()) {
        // QRect::center() falls short of the true middle for even sizes: content from 4 to 31
        // gives 17, not 18. Adding 1 makes up for it.
        icons::paint(p, QRectF(x, content.center().y() - 8.5 + 1, 17, 17), icon_, emphasised ? T::accent : T::muted);
        x += 17;
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(state_.active ? T::accent : T::border);
        p.drawEllipse(QRectF(x, content.center().y() - 2.5 + 1, 5, 5));
        x += 5;
    }
    x += 9;
    // One past the content's last pixel, less the arrow's 16; titleLinesAt() reserves the same
    // space.
    const int right = content.left() + content.width() - (group_ ? 16 : 0);
    p.setPen(titleColor());
    p.setFont(titleFont());
    const QStringList lines = titleLines();
    const double lineHeight = lineHeightPx();
    double y = content.top() + (content.height() - lines.size() * lineHeight) / 2;
    for (const QString &line : lines) {
        p.drawText(QRectF(x, y, right - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    if (group_) {
        icons::paint(p, QRectF(right, content.center().y() - 8 + 1, 16, 16),
                     state_.expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), T::muted);
    }
}

QFont NavRow::titleFont() const
{
    // Bold letters are wider, so measuring has to use this same font or the lines would not fit
    // when painted.
    return theme::font(14.5, state_.active || state_.holdsActive ? QFont::Bold : QFont::Medium);
}

double NavRow::lineHeightPx() const
{
    // At least 16.675 pixels, and more where the font's own height needs it.
    return qMax(14.5 * 1.15, QFontMetricsF(titleFont()).height());
}

QColor NavRow::titleColor() const
{
    // The active state wins when both flags are set.
    if (state_.active)
        return T::isDark ? kActiveTitleDark : T::accent;
    if (state_.holdsActive)
        return T::text;
    return T::isDark ? kRowTitleDark : QColor(Qt::black);
}

QRect NavRow::contentRect() const
{
    // The indent grows by 14 per level: 10, 24, 38. A collapsed row ignores its depth.
    const int left = state_.collapsed ? 0 : state_.depth * 14 + 10;
    return rect().adjusted(left, 4, -6, -4);
}

QRectF NavRow::centred(const QRect &area, double side)
{
    return {area.center().x() - side / 2 + 1, area.center().y() - side / 2 + 1, side, side};
}

} // namespace shell
