/*
 * Shows rows of cells as three table views side by side over one model, or as a list of cards when
 * the widget is narrower than its breakpoint. configureErased builds all cells first, swaps them
 * into the shared Data inside a model reset, and then works out column widths, cards, focus policy
 * and height from them. Painting, tooltips, clicks and screen rectangles go through the same Data
 * geometry (sideOf, paddedBox, layout), so a button is hit where it is drawn. The middle view owns
 * the vertical position and the side views copy it. The setup's tap, toggle and sort callbacks may
 * install a new setup, so they are copied before they are called.
 */
#include "widgets/responsive_table.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/corner_clearance.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/network_image.h"
#include "ui/plain_tooltip.h"
#include "widgets/action_icon_btn.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"
#include "widgets/responsive_table_data.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace rtable;

namespace {

// Cards are built in groups of this size; the height reached is checked between groups, not after
// each card.
constexpr int kCardChunk = 20;
// A full cache is emptied as a whole before the next picture goes in; what is still on screen is
// rendered again when next painted.
constexpr qsizetype kPixmapCacheLimit = 512;
constexpr int kSideStep = 60;            // Left and Right scroll the middle by this much

void paintCheckBox(QPainter &p, const QRect &cell, bool on, const QWidget *widget)
{
    // QRect::center() rounds down for an even size, hence the + 1. With a 48 px cell and an 18 px
    // box the centre is 23, the box starts at 23 - 9 + 1 = 15 and 15 px remain after it.
    QStyleOptionButton opt;
    opt.rect = QRect(cell.center().x() - kCheckBox / 2 + 1, cell.center().y() - kCheckBox / 2 + 1,
                     kCheckBox, kCheckBox);
    opt.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    opt.palette = widget->palette();
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, widget);
}

// Draws a widget that is never shown into a pixmap. It must be polished first, or the size hint
// would not yet reflect its style. Drawing only DrawChildren leaves out the window background, so
// the corners outside a rounded shape stay transparent. The pixmap is sized in device pixels: a 40
// x 22 widget at a ratio of 1.5 takes 60 x 33.
QPixmap renderWidget(QWidget &widget, int maxWidth)
{
    widget.ensurePolished();
    const QSize hint = widget.sizeHint();
    widget.resize(qMin(hint.width(), maxWidth), hint.height());
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(widget.size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    widget.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    return pm;
}

// Rounded up, so that a text 40.2 px wide is given 41 px and not cut by its own measure.
int textWidth(const QString &text, const QFont &font)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

} // namespace

namespace rtable {
QFont cellFont(bool bold) { return theme::font(13.5, bold ? QFont::DemiBold : QFont::Normal); }

QFont detailFont() { return theme::font(12); }
QFont headerFont() { return theme::font(12.5, QFont::Bold); }
} // namespace rtable

// The same builder is stored twice: as the tap, which pops the menu up, and as the action's menu,
// from which openRowMenu takes the items into the row's own menu. It runs anew at each use, so the
// items reflect the state at that moment.
CellAction CellAction::more(std::function<QMenu *()> build)
{
    return {QStringLiteral("more_vert"), T::muted, i18n::tr("common.actions"), [build] { ui::popUp(build()); }, 0, build};
}

// ---- Shared state of the model, the views and their painters ----------------

Side ResponsiveTable::Data::sideOf(int modelColumn) const
{
    const int column = columnOf(modelColumn);
    const int last = columnCount() - 1;
    // A figure just before the pinned buttons (a row's amount) is pinned with them: it reads with its row.
    const bool figureBeside = pinned && column == last - 1 && column >= leftCount() && setup.columns.at(column).numeric;
    // The test for column >= 0 matters when there are no columns: last is then -1, which a check
    // column's negative index could equal.
    const bool lastRight = ((hasRight() || pinned) && column == last && column >= 0) || figureBeside;
    // Right wins over left: a last column that also falls within the frozen count stays on the
    // right. The check column is negative, so it goes left when frozen and otherwise to the
    // middle.
    if (frozen() && column < leftCount() && !lastRight)
        return Side::left;
    return lastRight ? Side::right : Side::middle;
}

// Whether the last column is made up of buttons. One row with a text or a pill there is enough to
// say no; rows with an empty cell are allowed as long as some row has a button. A table of a
// single column never qualifies, since pinning it would leave nothing to scroll.
bool ResponsiveTable::Data::actionsLast() const
{
    const int last = columnCount() - 1;
    if (last < 1 || setup.rowCount == 0)
        return false;
    bool any = false;
    for (int row = 0; row < setup.rowCount; ++row) {
        const TableCell &c = cell(row, last);
        if (!c.text.isEmpty() || c.pill)
            return false;
        any = any || !c.actions.isEmpty();
    }
    return any;
}

// setup.sortKey is known to be set at the comparison, so a column without a key cannot match it.
// If two columns share a key, the first is the sorted one.
std::optional<int> ResponsiveTable::Data::sortedColumn() const
{
    if (!setup.sortKey)
        return std::nullopt;
    for (int i = 0; i < columnCount(); ++i) {
        if (setup.columns.at(i).sortKey == setup.sortKey)
            return i;
    }
    return std::nullopt;
}

// An empty table counts as not selected, which keeps the header's check box off instead of on with
// nothing under it.
bool ResponsiveTable::Data::allSelected() const
{
    if (!setup.selectable || setup.rowCount == 0)
        return false;
    for (int row = 0; row < setup.rowCount; ++row) {
        if (!setup.isSelected(row))
            return false;
    }
    return true;
}

// Returns the pixmap under `key`, calling `make` only when it is not there. Use the reference at
// once: a later call that inserts may clear the cache or move its entries. The key therefore has
// to name everything that changes the picture, as a hit is returned without a further check.
template <typename Make>
const QPixmap &ResponsiveTable::Data::cached(const QString &key, Make make)
{
    auto it = pixmaps.find(key);
    if (it == pixmaps.end()) {
        if (pixmaps.size() >= kPixmapCacheLimit)
            pixmaps.clear();
        it = pixmaps.insert(key, make());
    }
    return *it;
}

// The pill at its natural width, or cut to `maxWidth`. The full picture is rendered first, because
// its width decides which of the two is wanted. With a natural width of 80, a room of 100 returns
// the full picture, while a room of 60 adds "60" to the key and renders a second picture 60 px
// wide. Each cut width thus has its own entry.
const QPixmap &ResponsiveTable::Data::pillPixmap(const PillInfo &pill, int maxWidth)
{
    const QString key = QStringLiteral("pill|") + pill.color.name(QColor::HexArgb) + (pill.dot ? u"|d|" : u"|-|")
                        + pill.label + u'|';
    const auto render = [&pill](int width) {
        return [&pill, width] {
            Pill widget(pill.label, pill.color, pill.dot);
            return renderWidget(widget, width);
        };
    };
    const int natural = qRound(cached(key, render(QWIDGETSIZE_MAX)).deviceIndependentSize().width());
    // Narrower than the pill: its label ends in an ellipsis.
    return cached(natural <= maxWidth ? key : key + QString::number(maxWidth), render(qMin(natural, maxWidth)));
}

const QPixmap &ResponsiveTable::Data::actionPixmap(const CellAction &action)
{
    // An action without a callback is drawn disabled, and the key says which of the two it is. The
    // callback given to the button below is empty because the button is only rendered, never
    // clicked. Tooltip and accessible text are left out, as neither shows in the picture.
    const bool enabled = bool(action.onTap);
    const QString key = QStringLiteral("action|") + action.color.name(QColor::HexArgb)
                        + (enabled ? u"|e|" : u"|-|") + action.icon + u'|' + QString::number(action.count);
    return cached(key, [&] {
        ActionIconBtn widget(action.icon, action.color, enabled ? std::function<void()>([] {}) : nullptr,
                             QString(), QString());
        widget.setCount(action.count);
        return renderWidget(widget, QWIDGETSIZE_MAX);
    });
}

// Only the last column is centred when it is on the right. A figure pinned beside it is on the
// right as well but keeps its numeric alignment, so its digits still line up from row to row.
Qt::Alignment ResponsiveTable::Data::alignmentOf(int modelColumn) const
{
    if (sideOf(modelColumn) == Side::right && columnOf(modelColumn) == columnCount() - 1)
        return Qt::AlignHCenter;
    return setup.columns.at(columnOf(modelColumn)).numeric ? Qt::AlignRight : Qt::AlignLeft;
}

// The outer edges of the whole table take kEdgePad and inner edges kPad. The left test uses the
// model column, so with check boxes shown the first data column has an inner edge on its left.
QRect ResponsiveTable::Data::paddedBox(const QRect &cell, int modelColumn) const
{
    const int left = modelColumn == 0 ? kEdgePad : kPad;
    const int right = columnOf(modelColumn) == columnCount() - 1 ? kEdgePad : kPad;
    return cell.adjusted(left, 0, -right, 0);
}

// Width of the content before the buttons, without any cutting. A pill replaces text and picture,
// so neither is counted beside it. Otherwise the text with its tag and the detail are stacked, and
// the wider one counts: a 60 px text with a 30 px tag over a 110 px detail gives 110, plus the
// picture.
int ResponsiveTable::Data::leadWidth(const TableCell &c)
{
    const int picture = c.picture ? kPictureSide + (c.text.isEmpty() ? 0 : kPictureGap) : 0;
    if (c.pill) {
        const int first = qRound(pillPixmap(*c.pill).deviceIndependentSize().width());
        return c.nextPill ? first + kPillGap + qRound(pillPixmap(*c.nextPill).deviceIndependentSize().width()) : first;
    }
    const int detail = c.detail.isEmpty() ? 0 : textWidth(c.detail, detailFont());
    return picture + qMax(detail, (c.text.isEmpty() ? 0 : textWidth(c.text, cellFont(c.bold))) + tagWidth(c));
}

// Includes the gap before the tag, so that callers can subtract it from the room as it is.
int ResponsiveTable::Data::tagWidth(const TableCell &c)
{
    return c.tag ? kTagGap + qRound(pillPixmap(*c.tag).deviceIndependentSize().width()) : 0;
}

// Repeats the cuts made in painting, to tell whether a tooltip with the full text is due. The tag
// takes room from the first line only; the detail under it has the whole width, which is why there
// are two lambdas. If painting changes how it divides the room, this has to follow.
bool ResponsiveTable::Data::elided(const TableCell &c, int room)
{
    if (c.pill)
        return leadWidth(c) > room;
    const auto cut = [room](const QString &text, const QFont &font) {
        return !text.isEmpty() && QFontMetrics(font).elidedText(text, Qt::ElideRight, room) != text;
    };
    const int tag = tagWidth(c);
    const auto textCut = [room, tag](const QString &text, const QFont &font) {
        return !text.isEmpty() && QFontMetrics(font).elidedText(text, Qt::ElideRight, qMax(0, room - tag)) != text;
    };
    return textCut(c.text, cellFont(c.bold)) || cut(c.detail, detailFont());
}

// Places picture, lead and buttons inside the padded cell. Buttons are given their full width
// first and the lead takes what is left. For a right-aligned box of 200 px from 0, two 36 px
// button slots and a 100 px lead: room is 128, total 172, x is 28, and the buttons start at 128
// and 164. QRect::right() is the last pixel inside, hence the + 1. When the content is wider than
// the box, qMax keeps x at the left edge.
CellGeometry ResponsiveTable::Data::layout(const TableCell &c, const QRect &box, Qt::Alignment align)
{
    const int actionsWidth = int(c.actions.size()) * kActionWidth;
    CellGeometry g;
    g.room = qMax(0, box.width() - actionsWidth);
    const int lead = qMin(leadWidth(c), g.room);
    const int total = lead + actionsWidth;
    int x = box.left();
    if (align & Qt::AlignRight)
        x = qMax(box.left(), box.right() + 1 - total);
    else if (align & Qt::AlignHCenter)
        x = qMax(box.left(), box.left() + (box.width() - total) / 2);
    g.lead = QRect(x, box.top(), lead, box.height());
    const int y = box.top() + (box.height() - kActionSide) / 2;
    for (qsizetype i = 0; i < c.actions.size(); ++i)
        g.actions.append(QRect(x + lead + int(i) * kActionWidth, y, kActionSide, kActionSide));
    if (c.picture && !c.pill) {
        // The picture leads; the text takes what is left after it.
        g.picture = QRect(x, box.top() + (box.height() - kPictureSide) / 2, kPictureSide, kPictureSide);
        // Limited to the lead's own width, so in a very narrow cell the text ends up with no room
        // rather than a negative width.
        const int taken = qMin(g.lead.width(), kPictureSide + kPictureGap);
        g.lead.setLeft(g.lead.left() + taken);
        g.room = qMax(0, g.room - taken);
    }
    return g;
}

// The sort icon's room is reserved for each sortable column, sorted or not, so choosing another
// sort column does not change the widths.
int ResponsiveTable::Data::headerWidth(int column) const
{
    const int label = textWidth(setup.columns.at(column).label, headerFont());
    return label + (sortable(column) ? kIconGap + kSortIcon : 0) + 2 * kEdgePad;
}

// Width at which neither the header nor a cell of the column is cut. The header's padding is taken
// off so that bare contents are compared, then added back once. All rows are measured, so the cost
// grows with the row count.
int ResponsiveTable::Data::naturalWidth(int column)
{
    int widest = headerWidth(column) - 2 * kEdgePad;
    for (int row = 0; row < setup.rowCount; ++row) {
        const TableCell &c = cell(row, column);
        widest = qMax(widest, leadWidth(c) + int(c.actions.size()) * kActionWidth);
    }
    return widest + 2 * kEdgePad;
}

int ResponsiveTable::Data::pillWidth(int column)
{
    // A pill alone in its cell is measured with the others of the column; one with a
    // second pill or buttons beside it, with them.
    QStringList alone[2];
    int widest = 0;
    for (int row = 0; row < setup.rowCount; ++row) {
        const TableCell &c = cell(row, column);
        if (!c.pill)
            continue;
        // Lone pills are only collected here; Pill::widestFor then measures them by their font
        // alone, without rendering a pixmap for each. They are kept apart by dot because the dot
        // adds to the width.
        if (!c.nextPill && c.actions.isEmpty())
            alone[c.pill->dot ? 1 : 0].append(c.pill->label);
        else
            widest = qMax(widest, leadWidth(c) + int(c.actions.size()) * kActionWidth);
    }
    // widestFor gives 0 for an empty list, so a group without pills has no say. A column without
    // any pill returns 0 and sets no least width in configureWide.
    widest = std::max({widest, Pill::widestFor(alone[0], false), Pill::widestFor(alone[1], true)});
    return widest > 0 ? widest + 2 * kEdgePad : 0;
}

// The row's buttons as pairs of column and index within the cell, from left to right; the row menu
// lists its entries in this order.
QList<std::pair<int, int>> ResponsiveTable::Data::rowActions(int row) const
{
    QList<std::pair<int, int>> list;
    for (int column = 0; column < columnCount(); ++column) {
        for (int i = 0; i < int(cell(row, column).actions.size()); ++i)
            list.append({column, i});
    }
    return list;
}

bool ResponsiveTable::Data::holdsActions(int column) const
{
    for (int row = 0; row < setup.rowCount; ++row) {
        if (!cell(row, column).actions.isEmpty())
            return true;
    }
    return false;
}

// ---- Model ---------------------------------------------------------------------

class ResponsiveTable::Model final : public QAbstractTableModel
{
public:
    // The model holds only a reference; the cells, the selection and the columns all stay in Data.
    Model(const Data &data, QObject *parent) : QAbstractTableModel(parent), d_(data) {}

    // Data must change between the two calls: the views ask for rows and columns again at the end
    // of the reset, and before it their old indexes must still match the old cells.
    template <typename Change>
    void reset(Change change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    void rowsRestyled() { Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : d_.setup.rowCount;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : d_.checkColumns() + d_.columnCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int column = d_.columnOf(index.column());
        // A negative column is the check column, which answers with its check state and has no
        // text.
        if (column < 0) {
            if (role == Qt::CheckStateRole)
                return d_.isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        const TableCell &c = d_.cell(index.row(), column);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // A pill stands in for the text here as it does in painting. Two pills read as "Paid,
            // Overdue", and a tag is added to its text in the same way.
            if (c.pill)
                return QString(c.pill->label + (c.nextPill ? QStringLiteral(", ") + c.nextPill->label : QString()));
            return c.tag ? QString(c.text + QStringLiteral(", ") + c.tag->label) : c.text;
        case Qt::TextAlignmentRole:
            return int(d_.alignmentOf(index.column()) | Qt::AlignVCenter);
        case Qt::FontRole: {
            QFont font = cellFont(c.bold);
            font.setStrikeOut(c.struck);
            return font;
        }
        case Qt::ToolTipRole:
            return c.detail.isEmpty() ? QVariant() : QVariant(ui::plainToolTip(c.detail));
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        const int column = d_.columnOf(section);
        return column < 0 ? i18n::tr(QStringLiteral("common.selectAll")) : d_.setup.columns.at(column).label;
    }

private:
    const Data &d_;
};

// ---- Cell painter ----------------------------------------------------------------

class ResponsiveTable::Delegate final : public QStyledItemDelegate
{
public:
    Delegate(Data &data, QObject *parent) : QStyledItemDelegate(parent), d_(data) {}

    // Painted from the back forwards: stripe, selection or hover, separating line, keyboard frame,
    // then the contents. Each of the three views paints its own columns from the same row state,
    // so these bands run across all parts without a break.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const int row = index.row();
        p->save();
        if (d_.frozen())
            p->fillRect(r, row % 2 == 0 ? T::card : theme::withOpacity(T::field, 0.45));
        // Selection comes before hover, so a selected row does not change under the mouse.
        if (d_.isSelected(row))
            p->fillRect(r, theme::withOpacity(T::accent, 0.12));
        else if (row == d_.hoverRow)
            p->fillRect(r, theme::withOpacity(T::accent, 0.06));
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(T::border, 0.5));
        // QRect::bottom() is the last pixel row inside. For a cell from 0 to 51 the half-pixel pen
        // covers 51.5 to 52, ending exactly at the cell's lower edge.
        p->drawLine(QPointF(r.left(), r.bottom() + 0.75), QPointF(r.right() + 1, r.bottom() + 0.75));
        if (d_.focused && row == d_.currentRow)
            paintKeyboardRow(*p, r);

        const int column = d_.columnOf(index.column());
        if (column < 0) {
            paintCheckBox(*p, r, d_.isSelected(row), option.widget);
            p->restore();
            return;
        }
        const TableCell &c = d_.cell(row, column);
        const Qt::Alignment align = d_.alignmentOf(index.column());
        const CellGeometry g = d_.layout(c, d_.paddedBox(r, index.column()), align);
        if (c.picture && !c.pill)
            paintPicture(*p, *c.picture, g.picture);
        if (c.pill) {
            // The first pill is drawn and its size copied before the second is fetched, because
            // that fetch may invalidate the reference `pm`.
            const QPixmap &pm = d_.pillPixmap(*c.pill, g.room);
            const QSizeF size = pm.deviceIndependentSize();
            p->drawPixmap(QPointF(g.lead.left(), g.lead.top() + (g.lead.height() - size.height()) / 2), pm);
            // What the first pill leaves for the second: a room of 120, a first pill of 70 and a
            // gap of 6 leave 44. With nothing left the second pill is not drawn at all.
            const int rest = g.room - qRound(size.width()) - kPillGap;
            if (c.nextPill && rest > 0) {
                const QPixmap &next = d_.pillPixmap(*c.nextPill, rest);
                p->drawPixmap(QPointF(g.lead.left() + size.width() + kPillGap,
                                      g.lead.top() + (g.lead.height() - next.deviceIndependentSize().height()) / 2),
                              next);
            }
        } else if (!c.text.isEmpty()) {
            QFont font = cellFont(c.bold);
            font.setStrikeOut(c.struck);
            p->setFont(font);
            p->setPen(c.color.value_or(T::text));
            // Cut at the room of the cell, not at the measured width: the two may
            // differ by a fraction of a pixel.
            const int tag = d_.tagWidth(c);
            const QString shown = QFontMetrics(font).elidedText(c.text, Qt::ElideRight, qMax(0, g.room - tag));
            const int flags = int(align | Qt::TextSingleLine | Qt::TextDontClip);
            // The first line: the whole lead, or its upper part over the detail.
            QRect firstLine = g.lead;
            if (!c.detail.isEmpty()) {
                const QFont small = detailFont();
                const int first = QFontMetrics(font).height();
                // Centres the two lines and the pixel between them as one block. In a 52 px cell
                // with lines of 18 and 15 px, top is (52 - 18 - 1 - 15) / 2 = 9, and the detail
                // starts at 9 + 18 + 1 = 28.
                const int top = g.lead.top() + (g.lead.height() - first - 1 - QFontMetrics(small).height()) / 2;
                firstLine = QRect(g.lead.left(), top, g.lead.width(), first);
                p->setFont(small);
                p->setPen(T::muted);
                p->drawText(QRect(g.lead.left(), top + first + 1, g.lead.width(), QFontMetrics(small).height()),
                            flags | Qt::AlignVCenter, QFontMetrics(small).elidedText(c.detail, Qt::ElideRight, g.room));
                // The detail was drawn with its own font and pen; the first line is drawn after it
                // and needs the cell's again.
                p->setFont(font);
                p->setPen(c.color.value_or(T::text));
            }
            p->drawText(firstLine, flags | Qt::AlignVCenter, shown);
            if (c.tag) {
                const QPixmap &pm = d_.pillPixmap(*c.tag);
                const QSizeF size = pm.deviceIndependentSize();
                // Measured from the text as shown, so the tag follows the ellipsis of a cut text
                // and not the full label.
                const int x = g.lead.left() + textWidth(shown, font) + kTagGap;
                // textWidth rounds up, so one pixel beyond the room is still accepted. A tag that
                // does not fit is left out rather than cut.
                if (x + size.width() <= g.lead.left() + g.room + 1)
                    p->drawPixmap(QPointF(x, firstLine.top() + (firstLine.height() - size.height()) / 2), pm);
            }
        }
        for (qsizetype i = 0; i < c.actions.size(); ++i)
            p->drawPixmap(g.actions.at(i).topLeft(), d_.actionPixmap(c.actions.at(i)));
        p->restore();
    }

    // Looks for the most specific tip first: the button under the mouse, the picture's badge, the
    // cell's own tooltip, then the full text if it was cut. Each step runs only while `tip` is
    // empty, so a button without a tooltip falls through to the later ones. The geometry is
    // computed from the cell's rectangle again, as nothing is kept from painting.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        const int column = d_.columnOf(index.column());
        if (event->type() != QEvent::ToolTip || column < 0)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const TableCell &c = d_.cell(index.row(), column);
        const CellGeometry g = d_.layout(c, d_.paddedBox(option.rect, index.column()), d_.alignmentOf(index.column()));
        QString tip;
        for (qsizetype i = 0; i < g.actions.size(); ++i) {
            if (g.actions.at(i).contains(event->pos()))
                tip = c.actions.at(i).tooltip;
        }
        if (tip.isEmpty() && c.picture && c.picture->badgeIcon && badgeRect(g.picture).contains(event->pos()))
            tip = c.picture->badgeTip;
        if (tip.isEmpty() && g.lead.contains(event->pos()))
            tip = c.tooltip;
        // A cut text or pill shows in full.
        if (tip.isEmpty() && g.lead.contains(event->pos()) && d_.elided(c, g.room))
            tip = c.pill ? c.pill->label : c.text;
        if (tip.isEmpty()) {
            // Hides the tip of the cell the mouse came from, which would otherwise linger over one
            // that has none.
            QToolTip::hideText();
            return false;
        }
        QToolTip::showText(event->globalPos(), ui::plainToolTip(tip), view);
        return true;
    }

private:
    // The row the keyboard is on: an accent frame across the row.
    static void paintKeyboardRow(QPainter &p, const QRect &r)
    {
        p.fillRect(r, theme::withOpacity(T::accent, 0.08));
        p.setPen(QPen(T::accent, 1.5));
        p.drawLine(QPointF(r.left(), r.top() + 0.75), QPointF(r.right() + 1, r.top() + 0.75));
        // The 1.5 px pen ends at bottom + 0.5, where the row's separating line begins, so the two
        // do not overlap.
        p.drawLine(QPointF(r.left(), r.bottom() - 0.25), QPointF(r.right() + 1, r.bottom() - 0.25));
    }

    // The badge sticks out 3 px beyond the picture's top left corner. Painting and helpEvent share
    // this rectangle, so its tip appears exactly over it.
    static QRect badgeRect(const QRect &picture)
    {
        return QRect(picture.left() - 3, picture.top() - 3, kBadgeSide, kBadgeSide);
    }

    // The cached picture cropped to fill, else the fallback icon on the field colour.
    void paintPicture(QPainter &p, const CellPicture &picture, const QRect &rect) const
    {
        std::optional<QImage> image;
        // A URL known to have failed is not looked up; such a picture goes straight to the
        // fallback icon.
        if (!picture.url.isEmpty() && !d_.failedPictures.contains(picture.url.toString()))
            image = ImageCache::instance().cached(picture.url);
        QPainterPath clip;
        if (picture.circle)
            clip.addEllipse(QRectF(rect));
        else
            clip.addRoundedRect(QRectF(rect), 8, 8);
        p.save();
        p.setClipPath(clip);
        if (image && !image->isNull()) {
            // Scaled to device pixels, then drawn at its logical size, which keeps it sharp on
            // dense screens. A 200 x 100 image for a 32 x 32 box at a ratio of 2 becomes 128 x 64
            // pixels, shown as 64 x 32; centred, it loses 16 px on each side to the clip.
            const QImage filled = image->scaled(rect.size() * p.device()->devicePixelRatioF(),
                                                Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QSizeF shown = QSizeF(filled.size()) / p.device()->devicePixelRatioF();
            const QPointF at(rect.center().x() + 1 - shown.width() / 2, rect.center().y() + 1 - shown.height() / 2);
            p.drawImage(QRectF(at, shown), filled);
        } else {
            p.fillRect(rect, T::field);
            icons::paint(p, QRectF(rect).adjusted(8, 8, -8, -8), picture.fallbackIcon, picture.fallbackColor.value_or(T::muted));
        }
        // The clip has to be gone before the badge is drawn, or the part of it outside the picture
        // would be cut off.
        p.restore();
        if (!picture.badgeIcon)
            return;
        const QRect badge = badgeRect(rect);
        p.save();
        p.setPen(QPen(T::card, 1.5));
        p.setBrush(picture.badgeColor);
        p.drawEllipse(QRectF(badge));
        icons::paint(p, QRectF(badge).adjusted(2.5, 2.5, -2.5, -2.5), *picture.badgeIcon, Qt::white);
        p.restore();
    }

private:
    Data &d_;
};

// ---- Header --------------------------------------------------------------------

class ResponsiveTable::Header final : public QHeaderView
{
public:
    Header(Data &data, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), d_(data)
    {
        setFixedHeight(kHeaderHeight);
        setSectionsClickable(true);
        setHighlightSections(false);
        // Its edges can be dragged; the table shares out the rest of its width.
        setSectionResizeMode(QHeaderView::Interactive);
        setMinimumSectionSize(kMinColumn);
    }

    // A section resized while the mouse is down on the header is the user's
    // drag; the table resizes sections itself at other times.
    bool userDragging() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Set before the base class sees the press, so that each resize of the drag that follows
        // already counts as the user's.
        pressed_ = event->button() == Qt::LeftButton;
        QHeaderView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Cleared before the base class runs, since it is the base that reports the click on a
        // section. A sort started by that click may bring new column widths, and those must not be
        // recorded as dragged.
        pressed_ = false;
        QHeaderView::mouseReleaseEvent(event);
    }
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QHeaderView::viewportEvent(event);
        // A cut label shows in full.
        const auto *help = static_cast<QHelpEvent *>(event);
        const int logical = logicalIndexAt(help->pos());
        const int column = d_.columnOf(logical);
        QString tip;
        // logicalIndexAt returns -1 to the right of the last section, where there is no label to
        // show.
        if (logical >= 0 && column >= 0) {
            const QString &label = d_.setup.columns.at(column).label;
            const QRect box = d_.paddedBox(QRect(sectionViewportPosition(logical), 0, sectionSize(logical), height()),
                                           logical);
            // The same room as in paintSection, so the tip appears just when the drawn label is
            // cut.
            const int room = box.width() - (d_.sortable(column) ? kIconGap + kSortIcon : 0);
            if (QFontMetrics(headerFont()).elidedText(label, Qt::ElideRight, room) != label)
                tip = label;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ui::plainToolTip(tip), this);
        return true;
    }

    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override
    {
        p->save();
        p->fillRect(rect, T::field);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(T::border, 0.5));
        p->drawLine(QPointF(rect.left(), rect.bottom() + 0.75), QPointF(rect.right() + 1, rect.bottom() + 0.75));
        const int column = d_.columnOf(logicalIndex);
        if (column < 0) {
            paintCheckBox(*p, rect, d_.allSelected(), this);
            p->restore();
            return;
        }
        const ColumnInfo &info = d_.setup.columns.at(column);
        const QRect box = d_.paddedBox(rect, logicalIndex);
        const bool sortable = d_.sortable(column);
        const int iconRoom = sortable ? kIconGap + kSortIcon : 0;
        const QFont font = headerFont();
        const QFontMetrics fm(font);
        // Cut to the room before the icon; the icon then follows the label as drawn, and label and
        // icon are aligned as one block by the same rules as the cells below.
        const QString label = fm.elidedText(info.label, Qt::ElideRight, qMax(0, box.width() - iconRoom));
        const int total = fm.horizontalAdvance(label) + iconRoom;
        const Qt::Alignment align = d_.alignmentOf(logicalIndex);
        int x = box.left();
        if (align & Qt::AlignRight)
            x = qMax(box.left(), box.right() + 1 - total);
        else if (align & Qt::AlignHCenter)
            x = qMax(box.left(), box.left() + (box.width() - total) / 2);
        p->setFont(font);
        p->setPen(T::muted);
        p->drawText(QRect(x, box.top(), total - iconRoom, box.height()),
                    int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), label);
        if (sortable) {
            // sortedColumn() is empty when nothing is sorted, and an empty optional equals no
            // column, so the neutral icon is drawn.
            const bool sorted = d_.sortedColumn() == column;
            const QString icon = !sorted ? QStringLiteral("unfold_more")
                                 : d_.setup.sortAscending ? QStringLiteral("arrow_upward")
                                                         : QStringLiteral("arrow_downward");
            const QRectF iconRect(x + total - kSortIcon, box.center().y() - kSortIcon / 2.0 + 0.5, kSortIcon,
                                  kSortIcon);
            icons::paint(*p, iconRect, icon, sorted ? T::accent : T::muted);
        }
        p->restore();
    }

private:
    Data &d_;
    bool pressed_ = false;
};

// ---- One part of the wide layouts ---------------------------------------------------

class ResponsiveTable::Part final : public QTableView
{
public:
    Part(ResponsiveTable *owner, Data &data, Side side) : QTableView(owner), owner_(owner), side_(side)
    {
        auto *header = new Header(data, this);
        setHorizontalHeader(header);
        setItemDelegate(new Delegate(data, this));
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Without this the style's own minimum could make rows taller than rowHeight(). Scrolling
        // to a row and the fitted height both multiply the row number by rowHeight(), so the real
        // rows must match it.
        verticalHeader()->setMinimumSectionSize(0);
        setShowGrid(false);
        setWordWrap(false);
        // The view's own selection is off because the check boxes, tint and keyboard row are drawn
        // from Data.
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setMouseTracking(true);
        connect(horizontalHeader(), &QHeaderView::sectionClicked, owner,
                [owner](int section) { owner->headerClicked(section); });
        connect(header, &QHeaderView::sectionResized, owner, [owner, header](int section, int, int size) {
            // applyWidths resizes sections too; only a resize made with the mouse button down is
            // passed on, or the table's own widths would be stored as dragged ones.
            if (header->userDragging())
                owner->sectionResized(section, size);
        });
        // The table as a whole is the one Tab stop; a part hands the focus to it.
        setFocusPolicy(Qt::NoFocus);
        setFocusProxy(owner);
        if (side != Side::middle) {
            // The side parts follow the middle: no scrolling of their own, and a
            // blank bar as tall as the middle's, so their rows stay level with it.
            setAutoScroll(false);
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            horizontalScrollBar()->setEnabled(false);
            horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar::handle { background: transparent; }"));
        } else {
            // Always on, to match the blank bars of the side parts: if it came and went, the three
            // viewports would differ in height and the rows at the bottom would not line up.
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
    }

    // The width that shows every visible column exactly.
    int columnsWidth() const
    {
        int width = 0;
        for (int c = 0; c < model()->columnCount(); ++c) {
            if (!isColumnHidden(c))
                width += columnWidth(c);
        }
        return width;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // A persistent index becomes invalid when the model is reset, so a press followed by new
        // rows does not end as a click on whatever now lies there.
        pressed_ = indexAt(event->position().toPoint());
        QTableView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTableView::mouseReleaseEvent(event);
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        // A click needs press and release on the same cell; a drag from one cell to another does
        // nothing.
        const bool click = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
        // Cleared before the owner is told, because what the click starts may reset the model.
        pressed_ = QModelIndex();
        // The last argument tells whether the row itself may react. In a button column on the
        // right it may not, so a click just beside a button does not open the row.
        if (click)
            owner_->partReleased(index.row(), index.column(), pos, visualRect(index),
                                 side_ != Side::right || !owner_->d_->isActionsColumn(index.column()));
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        QTableView::mouseMoveEvent(event);
        // Goes through the owner, as the row has to light up in all three parts and not just in
        // the one under the mouse.
        owner_->setHoverRow(rowAt(event->position().toPoint().y()));
    }
    void leaveEvent(QEvent *event) override
    {
        QTableView::leaveEvent(event);
        owner_->setHoverRow(-1);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // Over a side part the wheel turns the middle's scroll bar, which the side parts then
        // follow. Scrolled directly, a side part would only be set back to the middle's position.
        if (side_ == Side::middle)
            QTableView::wheelEvent(event);
        else
            QCoreApplication::sendEvent(owner_->middle_->verticalScrollBar(), event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!owner_->handleKey(event))
            QTableView::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (event->reason() != QContextMenuEvent::Mouse)
            return event->ignore();   // the table's own, from the keyboard
        // rowAt gives -1 below the last row, where there is nothing to open a menu for.
        const int row = rowAt(event->pos().y());
        if (row < 0)
            return;
        owner_->setCurrentRow(row);
        owner_->openRowMenu(row, event->globalPos());
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QTableView::resizeEvent(event);
        // Only the middle's width decides how much room there is to share. The side parts get
        // their fixed width from applyWidths itself, so reacting to their resizing would only run
        // it again.
        if (side_ == Side::middle)
            owner_->applyWidths();
    }

private:
    ResponsiveTable *owner_;
    Side side_;
    QPersistentModelIndex pressed_;
};

// ---- The card list of the narrow layout --------------------------------------------

class ResponsiveTable::Cards final : public QScrollArea
{
public:
    explicit Cards(ResponsiveTable *owner) : QScrollArea(owner), owner_(owner), content_(new QWidget)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column_ = ui::bareColumn(content_);
        column_->addStretch(1);
        setWidget(content_);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    }

    void reset(int count, std::function<QWidget *(int)> build, bool all)
    {
        // The stretch added in the constructor is the last item and stays; everything before it is
        // a card or a divider. Deleting a layout item does not delete its widget, so both are
        // deleted.
        while (column_->count() > 1) {
            QLayoutItem *item = column_->takeAt(0);
            delete item->widget();
            delete item;
        }
        count_ = count;
        built_ = 0;
        build_ = std::move(build);
        fitRows_ = all;
        // With `all` the table grows to the height of its cards and the page scrolls, so the list
        // needs no bar of its own.
        setVerticalScrollBarPolicy(all ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        fill();
    }

    int built() const { return built_; }
    QWidget *content() const { return content_; }
    // Cards that wrap their text get taller as they get narrower, so the height is asked for the
    // given width where the layout supports it.
    int contentHeight(int width) const
    {
        return column_->hasHeightForWidth() ? column_->totalHeightForWidth(width)
                                            : column_->totalSizeHint().height();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QScrollArea::showEvent(event);
        fill();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fill();
    }

private:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == page_ && event->type() == QEvent::Resize)
            fill();
        return QScrollArea::eventFilter(watched, event);
    }

    // Builds cards until they reach a screen below the visible part: of this
    // list, or, when the table takes the height of its cards, of the page that
    // scrolls it (every card when nothing scrolls it: all of them show).
    void fill()
    {
        // While the list is hidden nothing is built; showEvent calls this again once it is
        // visible.
        if (!isVisible() || !build_)
            return;
        followPage();   // the table may have moved into a page since its rows came
        const int width = viewport()->width();
        // The end of the visible part plus one more screen: scrolled to 300 in a 500 px viewport,
        // cards are wanted down to 300 + 2 * 500 = 1300.
        int wanted = verticalScrollBar()->value() + 2 * viewport()->height();
        // The page's lower edge in the list's own coordinates, plus one page height. It moves as
        // the page scrolls, although the list itself never does.
        if (fitRows_ && page_)
            wanted = content_->mapFrom(page_, QPoint(0, page_->height())).y() + page_->height();
        const bool all = fitRows_ && !page_;
        const int before = built_;
        while (built_ < count_ && (all || contentHeight(width) < wanted)) {
            const int end = qMin(count_, built_ + kCardChunk);
            for (; built_ < end; ++built_) {
                if (built_ > 0)
                    add(makeDivider());
                // A builder may return null: nothing is added for that row, but it still counts as
                // built, so the loop moves on.
                if (QWidget *card = build_(built_))
                    add(card);
            }
        }
        // Cards are built only once shown, after the table took its height: a table
        // that fits its rows takes the height of the cards now there.
        if (built_ != before)
            owner_->updateFitHeight();
    }

    // The nearest scrolling page around the table, followed while the table
    // takes the height of its cards: its scrolling and resizing build more.
    void followPage()
    {
        QWidget *page = nullptr;
        if (fitRows_) {
            // Starts above the table, so the card list's own scroll area is not found. The
            // viewport has to contain the table: a widget placed elsewhere in a scroll area does
            // not move when it scrolls.
            for (QWidget *up = owner_->parentWidget(); up && !page; up = up->parentWidget()) {
                if (auto *area = qobject_cast<QAbstractScrollArea *>(up); area && area->viewport()->isAncestorOf(owner_))
                    page = area->viewport();
            }
        }
        // An unchanged page returns here, so repeated calls do not pile up connections. page_ also
        // turns null by itself when the page is deleted.
        if (page == page_)
            return;
        if (page_) {
            page_->removeEventFilter(this);
            disconnect(pageScroll_);
        }
        page_ = page;
        if (page_) {
            page_->installEventFilter(this);
            // page_ is a viewport, and a viewport's parent is its scroll area, which makes the
            // cast valid.
            auto *area = static_cast<QAbstractScrollArea *>(page_->parentWidget());
            pageScroll_ = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
        }
    }

    // Shown at once: the layout counts a widget only once it is shown.
    void add(QWidget *widget)
    {
        // Before the last item, the stretch, which keeps a few cards at the top of a tall list.
        column_->insertWidget(column_->count() - 1, widget);
        widget->show();
    }

    ResponsiveTable *owner_;
    QWidget *content_;
    QVBoxLayout *column_;
    std::function<QWidget *(int)> build_;
    int count_ = 0;
    int built_ = 0;
    bool fitRows_ = false;
    QPointer<QWidget> page_;
    QMetaObject::Connection pageScroll_;
};

// ---- The table ---------------------------------------------------------------------

ResponsiveTable::ResponsiveTable(QWidget *parent)
    : QWidget(parent), d_(std::make_unique<Data>()), stack_(new QStackedWidget(this)), wide_(new QWidget)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack_);

    auto *row = ui::bareRow(wide_);
    // One model for all three parts. Each shows every row but hides the columns of the other two,
    // so row and column numbers mean the same in each of them.
    auto *model = new Model(*d_, this);
    left_ = new Part(this, *d_, Side::left);
    middle_ = new Part(this, *d_, Side::middle);
    right_ = new Part(this, *d_, Side::right);
    for (Part *part : {left_, middle_, right_}) {
        part->setModel(model);
        row->addWidget(part, part == middle_ ? 1 : 0);
    }
    left_->setObjectName(QStringLiteral("tableLeft"));
    middle_->setObjectName(QStringLiteral("tableMiddle"));
    right_->setObjectName(QStringLiteral("tableRight"));
    // The last row scrolls up clear of the corner button; the three parts alike, by the table's place.
    for (Part *part : {left_, middle_, right_})
        corner::keepScrollClear(part, this);
    // The side parts follow the middle's vertical position and never move on their own.
    for (Part *side : {left_, right_}) {
        connect(middle_->verticalScrollBar(), &QScrollBar::valueChanged, side,
                [side](int value) { side->verticalScrollBar()->setValue(value); });
        // Puts a side part back if it moves by itself. This does not loop, because setValue with
        // the value already set emits nothing.
        connect(side->verticalScrollBar(), &QScrollBar::valueChanged, side,
                [this, side] { side->verticalScrollBar()->setValue(middle_->verticalScrollBar()->value()); });
        // After a change of rows a side bar may get its new range later than the middle, and a
        // position copied before that was clamped to the old one; it is copied again here.
        connect(side->verticalScrollBar(), &QScrollBar::rangeChanged, side,
                [this, side] { side->verticalScrollBar()->setValue(middle_->verticalScrollBar()->value()); });
    }

    cards_ = new Cards(this);
    cards_->setObjectName(QStringLiteral("tableCards"));
    corner::keepScrollClear(cards_);
    stack_->addWidget(wide_);
    stack_->addWidget(cards_);
    // The static is initialised once, so the accessibility factory is installed with the first
    // table and not again for each further one.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&ResponsiveTable::accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Cell pictures repaint when they arrive; one that fails keeps its fallback.
    connect(&ImageCache::instance(), &ImageCache::loaded, this, [this](const QUrl &url) {
        if (d_->pictureUrls.contains(url.toString()))
            repaintParts();
    });
    connect(&ImageCache::instance(), &ImageCache::failed, this, [this](const QUrl &url) {
        if (d_->pictureUrls.contains(url.toString())) {
            // Remembered across setups: configureErased does not request a URL in this set again,
            // so rebuilding the rows does not retry it each time.
            d_->failedPictures.insert(url.toString());
            repaintParts();
        }
    });
    // An empty setup gives the widths, the visible parts and the focus policy a consistent state
    // before the first real one arrives.
    configureErased(Setup());
}

ResponsiveTable::~ResponsiveTable()
{
    dropAccessibleNodes();
    // A focused part would hand its focus to the table while it goes, and the
    // table would repaint parts already gone: the focus leaves first.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The views read the shared data while they go: they go first.
    delete stack_;
}

void ResponsiveTable::configureErased(Setup setup)
{
    // The cells are built before anything changes: a cell that throws leaves the
    // table as it was rather than with fewer cells than rows.
    const int columns = int(setup.columns.size());
    QList<TableCell> cells;
    cells.reserve(qsizetype(setup.rowCount) * columns);
    for (int row = 0; row < setup.rowCount; ++row) {
        // Stored row after row: with 3 columns, column 1 of row 2 lies at 2 * 3 + 1 = 7. Without a
        // cell function each cell is empty, but the count still matches.
        for (int column = 0; column < columns; ++column)
            cells.append(setup.cell ? setup.cell(row, column) : TableCell());
    }
    QSet<QString> pictureUrls;
    for (const TableCell &c : cells) {
        if (c.picture && !c.picture->url.isEmpty())
            pictureUrls.insert(c.picture->url.toString());
    }
    const bool dropped = dropAccessibleNodes();
    auto *model = static_cast<Model *>(middle_->model());
    // All fields that belong together change within one reset. The current row is limited to the
    // new rows: row 7 becomes 4 when only 5 rows are left, and -1 when there are none; a value of
    // -1 stays as it is.
    model->reset([&] {
        d_->setup = std::move(setup);
        d_->hoverRow = -1;
        d_->cells = std::move(cells);
        d_->pictureUrls = pictureUrls;
        // The keyboard stays on its row when the caller rebuilds the table (a toggled selection).
        d_->currentRow = qMin(d_->currentRow, d_->setup.rowCount - 1);
    });
    // Requested only after the reset, so that d_->pictureUrls already holds the URL when its
    // picture arrives and the repaint is not skipped.
    for (const QString &url : std::as_const(pictureUrls)) {
        if (!d_->failedPictures.contains(url))
            ImageCache::instance().load(QUrl(url));
    }
    configureWide();
    const bool narrow = isNarrow();
    // In the wide layout the count is 0, which removes the old cards. chooseLayout sees that none
    // are built and makes them if the table becomes narrow later.
    cards_->reset(narrow ? d_->setup.rowCount : 0, d_->setup.card, d_->setup.fitRows);
    stack_->setCurrentWidget(narrow ? static_cast<QWidget *>(cards_) : wide_);
    updateFocusPolicy();
    updateFitHeight();
    if (dropped && QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

// A width equal to the breakpoint is still wide.
bool ResponsiveTable::isNarrow() const { return width() < d_->setup.breakpoint; }
bool ResponsiveTable::isFrozen() const { return d_->frozen(); }
bool ResponsiveTable::hasActionsColumn() const { return d_->actionsLast(); }
QTableView *ResponsiveTable::leftPart() const { return left_; }
QTableView *ResponsiveTable::middlePart() const { return middle_; }
QTableView *ResponsiveTable::rightPart() const { return right_; }
QWidget *ResponsiveTable::cardList() const { return cards_->content(); }
int ResponsiveTable::builtCards() const { return cards_->built(); }
int ResponsiveTable::currentRow() const { return d_->currentRow; }

// The order here matters. The widths come first because wantsPin adds them up; `pinned` comes next
// because sideOf reads it; only then can columns be given to their parts and the parts be shown or
// hidden. applyWidths is last, as it needs the sides and the room that results.
void ResponsiveTable::configureWide()
{
    Data &d = *d_;
    const bool frozen = d.frozen();
    d.widths.clear();
    d.grows.clear();
    d.wanted.clear();
    for (int column = 0; column < d.columnCount(); ++column) {
        const ColumnInfo &info = d.setup.columns.at(column);
        // Dragged widths are kept by label, so they survive a setup in which the column has moved
        // to another place.
        const auto dragged = d.dragged.constFind(info.label);
        const bool grows = dragged == d.dragged.cend() && !info.width;
        const int whole = d.naturalWidth(column);
        // The cap keeps one long text from claiming the table; the uncapped `whole` is kept for
        // d.wanted, which only spare room can satisfy.
        const int natural = qMin(whole, kMaxNatural);
        // A width the screen gives (or the frozen layout's) still shows the
        // whole header and every status pill; only the user's drag may cut them.
        const int least = qMax(d.headerWidth(column), d.pillWidth(column));
        // The user's width comes first, then the column's own, then the frozen default, then the
        // contents. A set width of 80 under a header that needs 96 and a pill that needs 110
        // becomes 110.
        d.widths.append(dragged != d.dragged.cend() ? *dragged
                        : info.width               ? qMax(qRound(*info.width), least)
                        : frozen                   ? qMax(qRound(d.setup.defaultColumnWidth), least)
                                                   : natural);
        d.grows.append(grows);
        // Spare room may show a cut cell whole, however long: it takes nothing another column needs.
        d.wanted.append(dragged != d.dragged.cend() ? *dragged : qMax(whole, d.widths.last()));
    }
    d.pinned = wantsPin();
    const int modelColumns = d.checkColumns() + d.columnCount();
    for (Part *part : {left_, middle_, right_}) {
        const Side side = part == left_ ? Side::left : part == right_ ? Side::right : Side::middle;
        part->verticalHeader()->setDefaultSectionSize(d.rowHeight());
        for (int c = 0; c < modelColumns; ++c) {
            // The parts divide the columns without overlap, since sideOf gives exactly one side
            // for each.
            part->setColumnHidden(c, d.sideOf(c) != side);
            part->horizontalHeader()->setSectionResizeMode(
                c, d.columnOf(c) < 0 ? QHeaderView::Fixed : QHeaderView::Interactive);
        }
    }
    left_->setVisible(frozen && (d.checkColumns() + d.leftCount()) > 0);
    right_->setVisible(d.hasRight() || d.pinned);
    // Always on rather than as needed: the room for columns then does not depend on whether the
    // rows overflow, which wantsPin relies on when it subtracts the bar.
    middle_->setVerticalScrollBarPolicy(d.setup.fitRows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    applyWidths();
}

void ResponsiveTable::applyWidths()
{
    Data &d = *d_;
    // Resizing sections and fixing the side widths below can resize the middle, which calls this
    // again; the flag stops that. The size test covers calls that come while the widths do not yet
    // match the columns.
    if (applyingWidths_ || d.widths.size() != d.columnCount())
        return;
    const QScopedValueRollback guard(applyingWidths_, true);
    const int modelColumns = d.checkColumns() + d.columnCount();
    QList<int> widths;
    int used = 0;
    int growing = 0;
    int lastMiddle = -1;
    for (int c = 0; c < modelColumns; ++c) {
        const int column = d.columnOf(c);
        widths.append(column < 0 ? kCheckWidth : d.widths.at(column));
        if (d.sideOf(c) != Side::middle)
            continue;
        used += widths.last();
        if (column >= 0 && d.grows.at(column))
            growing += widths.last();
        lastMiddle = c;
    }
    // Negative when the columns need more than the middle has. Nothing is shared out then, the
    // columns keep their widths and the middle scrolls sideways.
    int extra = middle_->viewport()->width() - used;
    // Room left in the middle first widens the columns whose cells it cuts (a
    // date, a type), each up to its natural width, in proportion to what they miss.
    int missing = 0;
    for (int c = 0; c < modelColumns; ++c) {
        const int column = d.columnOf(c);
        if (d.sideOf(c) == Side::middle && column >= 0)
            missing += qMax(0, d.wanted.at(column) - widths.at(c));
    }
    for (int c = 0, give = qMin(qMax(0, extra), missing); c < modelColumns && give > 0; ++c) {
        const int column = d.columnOf(c);
        const int lacks = d.sideOf(c) == Side::middle && column >= 0 ? qMax(0, d.wanted.at(column) - widths.at(c)) : 0;
        if (lacks == 0)
            continue;
        // Shares are taken from what is still to give and still missing, so rounding evens out by
        // the end. With 100 px for columns that lack 30 and 90: the first gets 100 * 30 / 120 =
        // 25, the second 75 * 90 / 90 = 75. The product is computed in 64 bits so that it cannot
        // overflow.
        const int share = int(qint64(give) * lacks / missing);
        missing -= lacks;
        give -= share;
        extra -= share;
        widths[c] += share;
    }
    // The rest is shared by the columns that grow, in proportion to their
    // widths; without any, the last column takes it.
    for (int c = 0; c < modelColumns && extra > 0 && growing > 0; ++c) {
        const int column = d.columnOf(c);
        if (d.sideOf(c) != Side::middle || column < 0 || !d.grows.at(column))
            continue;
        // With 100 px for growing columns of 100 and 200: the first gets 100 * 100 / 300 = 33 and
        // the second the remaining 67. The column at which `growing` runs out takes all that is
        // left, so no pixel is lost to the division.
        const int share = int(qint64(extra) * widths.at(c) / growing);
        growing -= widths.at(c);
        widths[c] += growing > 0 ? share : extra;
        extra -= growing > 0 ? share : extra;
    }
    if (extra > 0 && lastMiddle >= 0)
        widths[lastMiddle] += extra;
    for (Part *part : {left_, middle_, right_}) {
        for (int c = 0; c < modelColumns; ++c)
            part->horizontalHeader()->resizeSection(c, widths.at(c));
    }
    // Fixed to their columns, so the row layout gives all the other width to the middle, the only
    // part with a stretch.
    left_->setFixedWidth(left_->columnsWidth());
    right_->setFixedWidth(right_->columnsWidth());
}

void ResponsiveTable::sectionResized(int modelColumn, int size)
{
    const int column = d_->columnOf(modelColumn);
    if (applyingWidths_ || column < 0 || column >= d_->columnCount())
        return;
    // A dragged column keeps its width across new rows and pages.
    d_->dragged.insert(d_->setup.columns.at(column).label, size);
    // All three lists have to agree: with `grows` or a larger `wanted` left in place, applyWidths
    // would count the column among those to widen and undo the drag.
    d_->widths[column] = size;
    d_->wanted[column] = size;
    d_->grows[column] = false;
    applyWidths();
}

void ResponsiveTable::updateFitHeight()
{
    if (!d_->setup.fitRows) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // In the wide layout the height is the header, the rows and the middle's horizontal bar, which
    // is always there. Leaving out the bar would hide part of the last row behind it.
    const int height = isNarrow()
        ? cards_->contentHeight(width())
        : kHeaderHeight + d_->setup.rowCount * d_->rowHeight() + middle_->horizontalScrollBar()->sizeHint().height();
    // An unchanged height is not set again: this runs from resizeEvent, and each fixed height may
    // cause another resize.
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

void ResponsiveTable::chooseLayout()
{
    const bool narrow = isNarrow();
    QWidget *wanted = narrow ? static_cast<QWidget *>(cards_) : wide_;
    if (stack_->currentWidget() != wanted) {
        // The cards are built only once the narrow layout is in use.
        if (narrow && cards_->built() == 0)
            cards_->reset(d_->setup.rowCount, d_->setup.card, d_->setup.fitRows);
        stack_->setCurrentWidget(wanted);
    }
    updateFocusPolicy();
    updateFitHeight();
}

// Whether the button column has to be pinned on the right because the columns do not all fit. It
// reckons with the table's own width and not the middle's, since the middle shrinks once something
// is pinned and the answer would depend on itself. In a table of 900 px with a 14 px scroll bar
// the room is 886: columns adding up to 950 are pinned, 800 are not. A table that already has a
// right part needs no pin.
bool ResponsiveTable::wantsPin() const
{
    const Data &d = *d_;
    if (d.hasRight() || !d.actionsLast() || d.widths.size() != d.columnCount())
        return false;
    int needed = d.checkColumns() ? kCheckWidth : 0;
    for (const int w : d.widths)
        needed += w;
    // The width the columns have with nothing pinned: the table's, less its
    // frame, the vertical scroll bar of the middle and the frozen left part.
    int room = width() - 2 * middle_->frameWidth();
    if (!d.setup.fitRows)
        room -= middle_->verticalScrollBar()->sizeHint().width();
    if (d.frozen() && d.leftCount() > 0)
        room -= 2 * left_->frameWidth();
    return needed > room;
}

void ResponsiveTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A full new layout is needed only when pinning changes. For other widths the middle's own
    // resizeEvent shares out the room.
    if (wantsPin() != d_->pinned)
        configureWide();
    chooseLayout();
}

void ResponsiveTable::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

void ResponsiveTable::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    Data &d = *d_;
    // Set before setCurrentRow, which announces the row only while the table has the focus.
    d.focused = true;
    // A click chooses its own row when the button goes up; scrolling now would move it.
    if (event->reason() == Qt::MouseFocusReason)
        repaintParts();
    else if (d.currentRow < 0 && d.setup.rowCount > 0)
        setCurrentRow(event->reason() == Qt::BacktabFocusReason ? d.setup.rowCount - 1 : 0);
    else
        setCurrentRow(d.currentRow);
}

void ResponsiveTable::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    d_->focused = false;
    repaintParts();
}

void ResponsiveTable::contextMenuEvent(QContextMenuEvent *)
{
    if (d_->currentRow >= 0 && !isNarrow())
        openRowMenu(d_->currentRow);
}

QVariant ResponsiveTable::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The keyboard's spot is the current row, for what opens beside it (a menu).
    const int row = d_->currentRow;
    if (query != Qt::ImCursorRectangle || row < 0 || isNarrow())
        return QWidget::inputMethodQuery(query);
    return QRect(middle_->viewport()->mapTo(this, QPoint(0, middle_->rowViewportPosition(row))),
                 QSize(middle_->viewport()->width(), middle_->rowHeight(row)));
}

void ResponsiveTable::updateFocusPolicy()
{
    // The cards of the narrow layout are Tab stops of their own; an empty table is none.
    setFocusPolicy(isNarrow() || d_->setup.rowCount == 0 ? Qt::NoFocus : Qt::StrongFocus);
}

void ResponsiveTable::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new theme repaints pills and buttons in its colours.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        d_->pixmaps.clear();
        for (Part *part : {left_, middle_, right_})
            part->viewport()->update();
    }
}

void ResponsiveTable::setHoverRow(int row)
{
    // The mouse reports many moves within one row; only a change of row is worth repainting three
    // views.
    if (d_->hoverRow == row)
        return;
    d_->hoverRow = row;
    for (Part *part : {left_, middle_, right_})
        part->viewport()->update();
}

void ResponsiveTable::headerClicked(int modelColumn)
{
    const int column = d_->columnOf(modelColumn);
    // Copies: the callback may give the table a new setup.
    if (column < 0) {
        if (const auto toggleAll = d_->setup.onToggleAll)
            toggleAll();
    } else if (d_->sortable(column)) {
        const auto sort = d_->setup.onSort;
        // The key is copied as well, because it lives in the setup that the callback may replace.
        const QString key = *d_->setup.columns.at(column).sortKey;
        sort(key);
    }
}

// Tries the targets from the most specific to the row: check box, button, text, row. posInView and
// cellRect were both taken before setCurrentRow, which may scroll the row into view, so they still
// belong together when the buttons are tested.
void ResponsiveTable::partReleased(int row, int modelColumn, QPoint posInView, QRect cellRect, bool allowTap)
{
    // The keyboard carries on from the row clicked.
    middle_->setFocus(Qt::MouseFocusReason);
    setCurrentRow(row);
    const int column = d_->columnOf(modelColumn);
    if (column < 0) {
        const auto toggle = d_->setup.onToggle;
        toggle(row, !d_->isSelected(row));
        return;
    }
    const TableCell &c = d_->cell(row, column);
    const CellGeometry g = d_->layout(c, d_->paddedBox(cellRect, modelColumn), d_->alignmentOf(modelColumn));
    for (qsizetype i = 0; i < g.actions.size(); ++i) {
        if (g.actions.at(i).contains(posInView)) {
            // Only the button reacts, never the row under it.
            if (const auto tap = c.actions.at(i).onTap)
                tap();
            // Also reached for a disabled button: it swallows the click instead of letting it open
            // the row.
            return;
        }
    }
    if (c.onTextTap && g.lead.contains(posInView)) {
        c.onTextTap(this);
        return;
    }
    if (allowTap) {
        if (const auto tap = d_->setup.onRowTap)
            tap(row);
    }
}

// ---- Keyboard ------------------------------------------------------------------------

bool ResponsiveTable::handleKey(QKeyEvent *event)
{
    // Returns whether the key was used; an unused one goes on to the base class and from there to
    // the parent.
    const int row = d_->currentRow;
    // Arrows and Enter on the number pad carry KeypadModifier and would otherwise be refused below
    // as modified keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // One row less than fits, so that a row of the old page stays in sight: a 500 px view with 52
    // px rows holds 9 and moves by 8. It is at least 1, even in a very low view.
    const int page = qMax(1, middle_->viewport()->height() / d_->rowHeight() - 1);
    QScrollBar *sideways = middle_->horizontalScrollBar();
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        if (row >= 0)
            openRowMenu(row);
    } else if (mods != Qt::NoModifier) {
        return false;
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // The result is ignored on purpose of the key: at the first or last row it still counts as
        // used and does not reach the parent. With no current row, Down goes from -1 to row 0.
        stepRow(key == Qt::Key_Up ? -1 : 1);
    } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        if (d_->setup.rowCount > 0)
            setCurrentRow(qBound(0, row + (key == Qt::Key_PageUp ? -page : page), d_->setup.rowCount - 1));
    } else if (key == Qt::Key_Home || key == Qt::Key_End) {
        if (d_->setup.rowCount > 0)
            setCurrentRow(key == Qt::Key_Home ? 0 : d_->setup.rowCount - 1);
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        sideways->setValue(sideways->value() + (key == Qt::Key_Left ? -kSideStep : kSideStep));
    } else if (key == Qt::Key_Space) {
        if (row >= 0)
            toggleRow(row);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Without a row or a tap callback Enter is left to the parent, such as a dialog with a
        // default button.
        if (row < 0 || !d_->setup.onRowTap)
            return false;
        const auto tap = d_->setup.onRowTap;
        tap(row);
    } else {
        return false;
    }
    event->accept();
    return true;
}

// Returns false at either end and in the card layout, which leaves the current row as it was.
bool ResponsiveTable::stepRow(int delta)
{
    const int row = d_->currentRow + delta;
    if (isNarrow() || row < 0 || row >= d_->setup.rowCount)
        return false;
    setCurrentRow(row);
    return true;
}

// Makes `row` current and scrolls just far enough to show it; -1 clears it without scrolling.
// Callers must pass a row that exists, as only a negative one is tested here.
void ResponsiveTable::setCurrentRow(int row)
{
    d_->currentRow = row;
    repaintParts();
    if (row < 0)
        return;
    const int top = row * d_->rowHeight();
    const int height = d_->rowHeight();
    if (d_->setup.fitRows) {
        // The page scrolls, not the table.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *page = qobject_cast<QScrollArea *>(w); page && page->widget()) {
                const QPoint at = middle_->viewport()->mapTo(page->widget(), QPoint(0, top + height / 2));
                // The vertical margin counts from the middle of the row, so half its height plus
                // the header's keeps the whole row in view with some space around it.
                page->ensureVisible(at.x(), at.y(), 0, height / 2 + kHeaderHeight);
                break;
            }
        }
    } else {
        QScrollBar *bar = middle_->verticalScrollBar();
        const int view = middle_->viewport()->height();
        if (top < bar->value())
            bar->setValue(top);
        else if (top + height > bar->value() + view)
            bar->setValue(top + height - view);
    }
    if (d_->focused)
        announceCurrentRow();
}

void ResponsiveTable::focusRow(int row)
{
    // The focus comes first. Taking it makes the table choose a row of its own, which the next
    // call then replaces; the other way round, the announcement would be missed.
    middle_->setFocus(Qt::OtherFocusReason);
    setCurrentRow(row);
}

void ResponsiveTable::repaintParts()
{
    for (Part *part : {left_, middle_, right_})
        part->viewport()->update();
}

void ResponsiveTable::toggleRow(int row)
{
    if (!d_->setup.selectable)
        return;
    // A copy: the caller may give the table a new setup.
    const auto toggle = d_->setup.onToggle;
    toggle(row, !d_->isSelected(row));
}

// Collects the row's buttons into one menu and opens it at `at`, or beside the row when no point
// is given. A row without buttons, or whose menus turn out empty, opens nothing.
void ResponsiveTable::openRowMenu(int row, std::optional<QPoint> at)
{
    const QList<std::pair<int, int>> actions = d_->rowActions(row);
    if (actions.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tableRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(rowName(row));
    for (const auto &[column, index] : actions) {
        const CellAction &action = d_->cell(row, column).actions.at(index);
        if (action.menu) {
            // Its items stand in the row's menu itself, not behind one entry opening a second menu.
            if (QMenu *items = action.menu()) {
                // The row's menu becomes the owner, so the items live as long as it does. Passing
                // the window flags keeps the built menu a popup of its own instead of a child
                // shown inside the other.
                items->setParent(menu, items->windowFlags());
                // The actions shown belong to the built menu, so it must not delete itself on
                // closing and take them along.
                items->setAttribute(Qt::WA_DeleteOnClose, false);
                menu->addActions(items->actions());
            }
            continue;
        }
        QAction *item = menu->addAction(icons::icon(action.icon, action.color), action.tooltip);
        item->setEnabled(bool(action.onTap));
        // The callback is captured by value: the table may get new cells while the menu is open,
        // and the cell's own copy would be gone.
        if (action.onTap)
            connect(item, &QAction::triggered, menu, [tap = action.onTap] { tap(); });
    }
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // From the keyboard the menu opens under the row, at its start.
    QPoint where = at.value_or(middle_->viewport()->mapToGlobal(QPoint(0, 0)));
    // The first cell of the row that is visible on screen gives the place. If none is, the upper
    // left corner of the middle's rows set above remains.
    for (int c = 0; !at && c < d_->checkColumns() + d_->columnCount(); ++c) {
        if (const QRect cell = cellOnScreen(row, c); !cell.isEmpty()) {
            where = cell.bottomLeft();
            break;
        }
    }
    ui::popUpAt(menu, where, this);
}

void ResponsiveTable::runAction(int row, int column, int action)
{
    // A copy, as the tap may replace the cells that hold it. Row, column and action must exist,
    // since at() does not check them in a release build.
    const auto tap = d_->cell(row, column).actions.at(action).onTap;
    if (tap)
        tap();
}

QString ResponsiveTable::rowName(int row) const
{
    // The setup's own naming takes precedence over the cells.
    if (d_->setup.rowName)
        return d_->setup.rowName(row);
    // The first cell with a text names the row ("Anna Smith"); a pill when none has.
    QString pill;
    for (int column = 0; column < d_->columnCount(); ++column) {
        const TableCell &c = d_->cell(row, column);
        // A cell with only spaces or the dash does not name the row. If neither a text nor a pill
        // is found, the number counted from 1 does: row 0 is "1".
        const QString text = c.text.trimmed();
        if (!text.isEmpty() && text != i18n::kDash)
            return text;
        if (c.pill && pill.isEmpty())
            pill = c.pill->label;
    }
    return pill.isEmpty() ? QString::number(row + 1) : pill;
}

QTableView *ResponsiveTable::partOf(int modelColumn) const
{
    switch (d_->sideOf(modelColumn)) {
    case Side::left:
        return left_;
    case Side::right:
        return right_;
    case Side::middle:
        break;
    }
    return middle_;
}

// The visible part of the cell in global coordinates, clipped to its part's viewport. It is empty
// when the part is hidden or the cell is scrolled out of view, which openRowMenu uses to pass on
// to the next column.
QRect ResponsiveTable::cellOnScreen(int row, int modelColumn) const
{
    const QTableView *part = partOf(modelColumn);
    if (!part->isVisible())
        return {};
    const QRect r = part->visualRect(part->model()->index(row, modelColumn)) & part->viewport()->rect();
    return r.isEmpty() ? QRect() : QRect(part->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QRect ResponsiveTable::actionOnScreen(int row, int column, int action) const
{
    const int modelColumn = d_->modelColumnOf(column);
    const QTableView *part = partOf(modelColumn);
    if (!part->isVisible())
        return {};
    // The whole cell, unclipped: layout has to see the same rectangle as painting, or the buttons
    // of a half-visible cell would move. Only the button's own rectangle is clipped.
    const QRect cell = part->visualRect(part->model()->index(row, modelColumn));
    const CellGeometry g = d_->layout(d_->cell(row, column), d_->paddedBox(cell, modelColumn),
                                      d_->alignmentOf(modelColumn));
    // value() gives an empty rectangle for an index without a button, so the result is empty too.
    const QRect r = g.actions.value(action) & part->viewport()->rect();
    return r.isEmpty() ? QRect() : QRect(part->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QRect ResponsiveTable::headerOnScreen(int modelColumn) const
{
    const QTableView *part = partOf(modelColumn);
    if (!part->isVisible())
        return {};
    const QHeaderView *header = part->horizontalHeader();
    // Clipped to the header's viewport, so a section scrolled partly out of view reports only the
    // part that shows, and one wholly out of view an empty rectangle.
    const QRect r = QRect(header->sectionViewportPosition(modelColumn), 0, header->sectionSize(modelColumn),
                          header->height())
                    & header->viewport()->rect();
    return r.isEmpty() ? QRect() : QRect(header->viewport()->mapToGlobal(r.topLeft()), r.size());
}
