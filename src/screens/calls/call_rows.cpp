/*
 * Works out what one call looks like in the log and paints it straight onto the list, with no
 * widget per row. Small functions turn a call into its title, status text, direction icon and AI
 * badge, and the delegate lays these out. It reads the call by row number from a list it does not
 * own, and the row's width decides between table columns and a two-line tile. The weights in
 * columns() size both the painted cells and the header titles of CallsScreen, so columns() and
 * wideCells() must keep the same order.
 */
#include "screens/calls/call_rows.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/icons.h"

#include <QFontDatabase>
#include <QPainter>

namespace call_rows {

namespace {

// Room for the 18-pixel direction icon and a gap after it. The wide header repeats this value and
// kPad as 14 + 30, so a change here has to be made there too.
constexpr int kIconColumn = 30;
constexpr int kWideHeight = 54;
constexpr int kNarrowHeight = 66;
constexpr int kPad = 14;
QString orDash(const QString &text) { return text.isEmpty() ? i18n::kDash : text; }

// The system's fixed-width font at a scaled size, rounded because a pixel size is a whole number:
// 12 at a scale of 1.25 gives 15.
QFont monoFont(double pixels)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(qRound(pixels * theme::textScale()));
    return mono;
}

// Empty for a wait under one second, so callers can leave the part out or show a dash; 7 gives
// "7s".
QString waitText(const CallItem &call) { return call.waitSeconds >= 1 ? QString::number(call.waitSeconds) + u's' : QString(); }

// Measures with the very font it draws with, so the ellipsis falls at the box's edge. The font and
// pen stay set on the painter afterwards.
void drawText(QPainter *p, const QRect &box, const QString &text, const QFont &font, const QColor &color,
              int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    p->setFont(font);
    p->setPen(color);
    p->drawText(box, flags | Qt::TextSingleLine, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

constexpr int kBadgeHeight = 20;

// The AI state as a pill with its dot, drawn in place (rows are painted, not widgets).
int badgeWidth(const Badge &badge) { return QFontMetrics(theme::font(11.5, QFont::DemiBold)).horizontalAdvance(badge.label) + 26; }

void drawBadge(QPainter *p, const QPoint &topLeft, const Badge &badge)
{
    const QRect box(topLeft, QSize(badgeWidth(badge), kBadgeHeight));
    // Saved and restored so that the smoothing, brush and pen of the pill do not leak into what
    // the row paints next.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(theme::withOpacity(badge.color, 0.14));
    p->drawRoundedRect(box, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    p->setBrush(badge.color);
    p->drawEllipse(QPointF(box.left() + 10, box.center().y() + 0.5), 3, 3);
    p->setFont(theme::font(11.5, QFont::DemiBold));
    p->setPen(badge.color);
    // The text box is the pill less 18 on the left, past the dot, and 6 on the right. badgeWidth()
    // adds 26, which leaves 2 pixels spare; change these numbers together or the label gets
    // clipped.
    p->drawText(box.adjusted(18, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, badge.label);
    p->restore();
}

} // namespace

// The analysis state goes before the transcript: a failed analysis shows red even when the
// transcript is done. A missing or unknown analysis state falls through to the transcript check.
std::optional<Badge> aiBadge(const CallItem &call)
{
    const QString ai = call.aiAnalysisStatus.value_or(QString());
    if (ai == u"done" || ai == u"completed")
        return Badge{QStringLiteral("AI"), palette::green};
    if (ai == u"processing" || ai == u"pending")
        return Badge{QStringLiteral("AI…"), palette::amber};
    if (ai == u"failed")
        return Badge{QStringLiteral("AI ✕"), palette::red};
    if (call.transcriptStatus.value_or(QString()) == u"done")
        return Badge{i18n::tr(QStringLiteral("calls.transcript")), T::accent};
    return std::nullopt;
}

DirectionIcon directionIcon(const CallItem &call)
{
    if (call.direction == u"inbound")
        return call.isMissed() ? DirectionIcon{QStringLiteral("phone_missed"), palette::red}
                               : DirectionIcon{QStringLiteral("phone_callback"), palette::green};
    // Every direction other than "inbound" ends here, and a missed call then changes the colour
    // but not the icon.
    return {QStringLiteral("phone_forwarded"), call.isMissed() ? palette::red : QColor::fromRgb(0x3B82F6)};
}

QString statusLabel(const QString &status)
{
    static const QStringList known{QStringLiteral("completed"), QStringLiteral("missed"), QStringLiteral("busy"),
                                   QStringLiteral("failed")};
    return known.contains(status) ? i18n::tr(QStringLiteral("calls.status.") + status) : status;
}

QString titleOf(const CallItem &call) { return call.contactName.isEmpty() ? call.otherParty() : call.contactName; }

QString narrowSubtitle(const CallItem &call)
{
    QStringList parts{statusLabel(call.callStatus)};
    if (!call.userName.isEmpty())
        parts << call.userName;
    if (call.waitSeconds >= 1)
        parts << i18n::tr(QStringLiteral("calls.wait")) + u' ' + waitText(call);
    if (call.callDurationSeconds > 0)
        parts << call.durationLabel();
    // The summary goes last, so it is the first part the ellipsis cuts in the tile.
    if (!call.summary.value_or(QString()).isEmpty())
        parts << *call.summary;
    return parts.join(QStringLiteral(" · "));
}

// One text per entry of columns(), in that order. CallsScreen also joins them into the text of a
// row.
QStringList wideCells(const CallItem &call)
{
    const std::optional<Badge> badge = aiBadge(call);
    return {titleOf(call),
            orDash(call.userName),
            call.createdAt ? i18n::fmtShortDateTime(*call.createdAt) : i18n::kDash,
            orDash(waitText(call)),
            call.callDurationSeconds >= 1 ? call.durationLabel() : i18n::kDash,
            badge ? badge->label : i18n::kDash};
}

// A null key marks the column whose title is not looked up in the translations.
QList<Column> columns()
{
    return {{"calls.contactNumber", 3}, {"calls.operator", 2}, {"calls.start", 2},
            {"calls.wait", 1},          {"calls.duration", 1}, {nullptr, 2}};
}

// ---- CallRowDelegate ----------------------------------------------------------------------

CallRowDelegate::CallRowDelegate(const QList<CallItem> *calls, QObject *parent) : QStyledItemDelegate(parent), calls_(calls) {}

QSize CallRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), option.rect.width() >= kWideList ? kWideHeight : kNarrowHeight};
}

void CallRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view may ask for a row the shared list does not hold, and at() needs a valid index.
    if (index.row() >= calls_->size())
        return;
    const CallItem &call = calls_->at(index.row());
    painter->save();
    const QRect rect = option.rect;
    QColor fill = index.row() % 2 == 0 ? T::card : theme::withOpacity(T::field, 0.5);
    if (option.state & QStyle::State_MouseOver)
        fill = T::cardHover;
    painter->fillRect(rect, fill);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), theme::withOpacity(T::border, 0.5));
    // The same threshold as in sizeHint(), so that the layout fits the row's height: 54 from 760
    // pixels on, 66 below.
    if (rect.width() >= kWideList)
        paintWide(painter, rect, call);
    else
        paintNarrow(painter, rect, call);
    painter->restore();
}

void CallRowDelegate::paintWide(QPainter *p, const QRect &rect, const CallItem &call) const
{
    const QRect inner = rect.adjusted(kPad, 0, -kPad, 0);
    const DirectionIcon dir = directionIcon(call);
    icons::paint(*p, QRectF(inner.left(), inner.center().y() - 9, 18, 18), dir.icon, dir.color);
    const QList<Column> cols = columns();
    int flexTotal = 0;
    for (const Column &c : cols)
        flexTotal += c.flex;
    const int room = inner.width() - kIconColumn;
    const QStringList cells = wideCells(call);
    int x = inner.left() + kIconColumn;
    for (int i = 0; i < cols.size(); ++i) {
        // Multiplied before dividing to keep the integer share exact. In a row 800 wide the room
        // is 742 and the weights add up to 11, so weight 3 gets 202 pixels and weight 1 gets 67.
        const int width = room * cols[i].flex / flexTotal;
        const QRect cell(x, rect.top(), width - 8, rect.height());
        // A known contact splits the cell into two lines, the name above the middle and the number
        // below it. Without a name the number alone fills the cell through wideCells().
        if (i == 0 && !call.contactName.isEmpty()) {
            drawText(p, cell.adjusted(0, 8, 0, -rect.height() / 2), call.contactName, theme::font(13.5, QFont::DemiBold), T::text);
            drawText(p, cell.adjusted(0, rect.height() / 2, 0, -8), call.otherParty(), monoFont(12), T::muted);
        } else if (i == cols.size() - 1) {
            if (const std::optional<Badge> badge = aiBadge(call))
                drawBadge(p, QPoint(x, rect.center().y() - kBadgeHeight / 2), *badge);
            else
                drawText(p, cell, i18n::kDash, theme::font(13), T::muted);
        } else {
            drawText(p, cell, cells[i], theme::font(13, i == 0 ? QFont::DemiBold : QFont::Normal), T::text);
        }
        x += width;
    }
}

void CallRowDelegate::paintNarrow(QPainter *p, const QRect &rect, const CallItem &call) const
{
    const QRect inner = rect.adjusted(kPad, 8, -kPad, -8);
    const DirectionIcon dir = directionIcon(call);
    icons::paint(*p, QRectF(inner.left(), inner.center().y() - 9, 18, 18), dir.icon, dir.color);
    const int dateWidth = 110;
    const int textLeft = inner.left() + kIconColumn + 6;
    const int textWidth = inner.right() - dateWidth - textLeft;
    const std::optional<Badge> badge = aiBadge(call);
    // The badge's width is taken off first, so a long title is shortened and the badge stays
    // whole.
    const int titleRoom = textWidth - (badge ? badgeWidth(*badge) + 8 : 0);
    const QFont titleFont = theme::font(14, QFont::DemiBold);
    // Cut here and not just in drawText(), because the badge is placed right after the text as
    // shown.
    const QString title = QFontMetrics(titleFont).elidedText(titleOf(call), Qt::ElideRight, titleRoom);
    drawText(p, QRect(textLeft, inner.top(), titleRoom, 20), title, titleFont, T::text);
    if (badge)
        drawBadge(p, QPoint(textLeft + QFontMetrics(titleFont).horizontalAdvance(title) + 8, inner.top()), *badge);
    p->setFont(theme::font(12.5));
    p->setPen(T::muted);
    const QRect sub(textLeft, inner.top() + 22, textWidth, inner.height() - 22);
    // Allows about two lines of text. The 20 pixels taken off make up for the space word wrap
    // leaves at the end of the first line: a width of 225 gives 430.
    p->drawText(sub, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                QFontMetrics(p->font()).elidedText(narrowSubtitle(call), Qt::ElideRight, textWidth * 2 - 20));
    const QRect side(inner.right() - dateWidth, inner.top(), dateWidth, 20);
    if (call.createdAt)
        drawText(p, side, i18n::fmtShortDateTime(*call.createdAt), theme::font(12), T::muted, Qt::AlignRight | Qt::AlignVCenter);
    if (call.hasRecording)
        icons::paint(*p, QRectF(inner.right() - 16, inner.top() + 24, 16, 16), QStringLiteral("play_circle_outline"), T::muted);
}

} // namespace call_rows
