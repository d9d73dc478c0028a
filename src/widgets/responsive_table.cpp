#include "widgets/responsive_table.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"
#include "widgets/action_icon_btn.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 46;
constexpr int kRowHeight = 52;          // rows of the plain table (46 to 58 px)
constexpr int kFrozenRowHeight = 56;
constexpr int kCheckWidth = 52;
constexpr int kCheckBox = 18;
constexpr int kPad = 9;                 // half of the 18 px between columns
constexpr int kEdgePad = 14;            // at the table's sides
constexpr int kActionSide = 30;
constexpr int kActionWidth = 36;        // the button and the 6 px after it
constexpr int kSortIcon = 14;
constexpr int kIconGap = 4;
constexpr int kCardChunk = 20;
constexpr qsizetype kPixmapCacheLimit = 512;

enum class Side { left, middle, right };

QFont cellFont(bool bold) { return theme::font(13.5, bold ? QFont::DemiBold : QFont::Normal); }
QFont headerFont() { return theme::font(12.5, QFont::Bold); }

// Where the pieces of a cell go inside its padded box.
struct CellGeometry {
    QRect lead;             // the text or the pill
    QList<QRect> actions;
};

void paintCheckBox(QPainter &p, const QRect &cell, bool on, const QWidget *widget)
{
    QStyleOptionButton opt;
    opt.rect = QRect(cell.center().x() - kCheckBox / 2 + 1, cell.center().y() - kCheckBox / 2 + 1,
                     kCheckBox, kCheckBox);
    opt.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    opt.palette = widget->palette();
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, widget);
}

QPixmap renderWidget(QWidget &widget)
{
    widget.ensurePolished();
    widget.resize(widget.sizeHint());
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(widget.size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    widget.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    return pm;
}

} // namespace

// ---- Shared state of the model, the views and their painters ----------------

struct ResponsiveTable::Data {
    Setup setup;
    QList<TableCell> cells;        // row by row
    QList<int> widths;             // per column, for the layout in force
    int hoverRow = -1;
    QHash<QString, QPixmap> pixmaps;   // pills and action buttons, painted once

    int columnCount() const { return int(setup.columns.size()); }
    int checkColumns() const { return setup.selectable ? 1 : 0; }
    // The column of a model column; -1 is the check-box column.
    int columnOf(int modelColumn) const { return modelColumn - checkColumns(); }
    bool frozen() const { return setup.frozenLeft > 0 || setup.frozenRight; }
    int rowHeight() const { return frozen() ? kFrozenRowHeight : kRowHeight; }
    const TableCell &cell(int row, int column) const { return cells.at(row * columnCount() + column); }

    // The split of the frozen layout: the first `leftCount` columns left, the
    // last one right when `hasRight`, the others in the middle.
    int leftCount() const { return frozen() ? qBound(0, setup.frozenLeft, columnCount()) : 0; }
    bool hasRight() const { return frozen() && setup.frozenRight && columnCount() - leftCount() >= 1; }
    Side sideOf(int modelColumn) const
    {
        const int column = columnOf(modelColumn);
        if (!frozen())
            return Side::middle;
        if (column < leftCount())
            return Side::left;
        return hasRight() && column == columnCount() - 1 ? Side::right : Side::middle;
    }

    bool sortable(int column) const { return setup.onSort && setup.columns.at(column).sortKey.has_value(); }
    std::optional<int> sortedColumn() const
    {
        if (!setup.sortKey)
            return std::nullopt;
        for (int i = 0; i < columnCount(); ++i) {
            if (setup.columns.at(i).sortKey == setup.sortKey)
                return i;
        }
        return std::nullopt;
    }
    bool isSelected(int row) const { return setup.selectable && setup.isSelected(row); }
    bool allSelected() const
    {
        if (!setup.selectable || setup.rowCount == 0)
            return false;
        for (int row = 0; row < setup.rowCount; ++row) {
            if (!setup.isSelected(row))
                return false;
        }
        return true;
    }

    const QPixmap &pillPixmap(const PillInfo &pill)
    {
        const QString key = QStringLiteral("pill|") + pill.color.name(QColor::HexArgb)
                            + (pill.dot ? u"|d|" : u"|-|") + pill.label;
        return cached(key, [&] {
            Pill widget(pill.label, pill.color, pill.dot);
            return renderWidget(widget);
        });
    }
    const QPixmap &actionPixmap(const CellAction &action)
    {
        const bool enabled = bool(action.onTap);
        const QString key = QStringLiteral("action|") + action.color.name(QColor::HexArgb)
                            + (enabled ? u"|e|" : u"|-|") + action.icon + u'|' + QString::number(action.count);
        return cached(key, [&] {
            ActionIconBtn widget(action.icon, action.color, enabled ? std::function<void()>([] {}) : nullptr,
                                 QString());
            widget.setCount(action.count);
            return renderWidget(widget);
        });
    }
    template <typename Make>
    const QPixmap &cached(const QString &key, Make make)
    {
        auto it = pixmaps.find(key);
        if (it == pixmaps.end()) {
            if (pixmaps.size() >= kPixmapCacheLimit)
                pixmaps.clear();
            it = pixmaps.insert(key, make());
        }
        return *it;
    }

    Qt::Alignment alignmentOf(int modelColumn) const
    {
        if (sideOf(modelColumn) == Side::right)
            return Qt::AlignHCenter;
        return setup.columns.at(columnOf(modelColumn)).numeric ? Qt::AlignRight : Qt::AlignLeft;
    }
    // The cell's rectangle without its padding.
    QRect paddedBox(const QRect &cell, int modelColumn) const
    {
        const int left = modelColumn == 0 ? kEdgePad : kPad;
        const int right = columnOf(modelColumn) == columnCount() - 1 ? kEdgePad : kPad;
        return cell.adjusted(left, 0, -right, 0);
    }
    int leadWidth(const TableCell &c)
    {
        if (c.pill)
            return qRound(pillPixmap(*c.pill).deviceIndependentSize().width());
        return c.text.isEmpty() ? 0 : QFontMetrics(cellFont(c.bold)).horizontalAdvance(c.text);
    }
    CellGeometry layout(const TableCell &c, const QRect &box, Qt::Alignment align)
    {
        const int actionsWidth = int(c.actions.size()) * kActionWidth;
        const int lead = qMin(leadWidth(c), qMax(0, box.width() - actionsWidth));
        const int total = lead + actionsWidth;
        int x = box.left();
        if (align & Qt::AlignRight)
            x = qMax(box.left(), box.right() + 1 - total);
        else if (align & Qt::AlignHCenter)
            x = qMax(box.left(), box.left() + (box.width() - total) / 2);
        CellGeometry g;
        g.lead = QRect(x, box.top(), lead, box.height());
        const int y = box.top() + (box.height() - kActionSide) / 2;
        for (qsizetype i = 0; i < c.actions.size(); ++i)
            g.actions.append(QRect(x + lead + int(i) * kActionWidth, y, kActionSide, kActionSide));
        return g;
    }
    // The natural width of a column: its header and its widest cell, padded.
    int naturalWidth(int column)
    {
        const ColumnInfo &info = setup.columns.at(column);
        int widest = QFontMetrics(headerFont()).horizontalAdvance(info.label)
                     + (sortable(column) ? kIconGap + kSortIcon : 0);
        for (int row = 0; row < setup.rowCount; ++row) {
            const TableCell &c = cell(row, column);
            widest = qMax(widest, leadWidth(c) + int(c.actions.size()) * kActionWidth);
        }
        return widest + 2 * kEdgePad;
    }
};

// ---- Model ---------------------------------------------------------------------

class ResponsiveTable::Model final : public QAbstractTableModel
{
public:
    Model(const Data &data, QObject *parent) : QAbstractTableModel(parent), d_(data) {}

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
        if (column < 0) {
            if (role == Qt::CheckStateRole)
                return d_.isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        const TableCell &c = d_.cell(index.row(), column);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return c.pill ? c.pill->label : c.text;
        case Qt::TextAlignmentRole:
            return int(d_.alignmentOf(index.column()) | Qt::AlignVCenter);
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

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const int row = index.row();
        p->save();
        if (d_.frozen())
            p->fillRect(r, row % 2 == 0 ? T::card : theme::withOpacity(T::field, 0.45));
        if (d_.isSelected(row))
            p->fillRect(r, theme::withOpacity(T::accent, 0.12));
        else if (row == d_.hoverRow)
            p->fillRect(r, theme::withOpacity(T::accent, 0.06));
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(T::border, 0.5));
        p->drawLine(QPointF(r.left(), r.bottom() + 0.75), QPointF(r.right() + 1, r.bottom() + 0.75));

        const int column = d_.columnOf(index.column());
        if (column < 0) {
            paintCheckBox(*p, r, d_.isSelected(row), option.widget);
            p->restore();
            return;
        }
        const TableCell &c = d_.cell(row, column);
        const Qt::Alignment align = d_.alignmentOf(index.column());
        const CellGeometry g = d_.layout(c, d_.paddedBox(r, index.column()), align);
        if (c.pill) {
            const QPixmap &pm = d_.pillPixmap(*c.pill);
            const QSizeF size = pm.deviceIndependentSize();
            p->drawPixmap(QPointF(g.lead.left(), g.lead.top() + (g.lead.height() - size.height()) / 2), pm);
        } else if (!c.text.isEmpty()) {
            const QFont font = cellFont(c.bold);
            p->setFont(font);
            p->setPen(c.color.value_or(T::text));
            const QString shown = QFontMetrics(font).elidedText(c.text, Qt::ElideRight, g.lead.width());
            p->drawText(g.lead, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
        }
        for (qsizetype i = 0; i < c.actions.size(); ++i)
            p->drawPixmap(g.actions.at(i).topLeft(), d_.actionPixmap(c.actions.at(i)));
        p->restore();
    }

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
        // A cut text shows in full.
        if (tip.isEmpty() && !c.pill && g.lead.contains(event->pos()) && d_.leadWidth(c) > g.lead.width())
            tip = c.text;
        if (tip.isEmpty()) {
            QToolTip::hideText();
            return false;
        }
        QToolTip::showText(event->globalPos(), ui::plainToolTip(tip), view);
        return true;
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
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(0);
    }

protected:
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
};

// ---- One part of the wide layouts ---------------------------------------------------

class ResponsiveTable::Part final : public QTableView
{
public:
    Part(ResponsiveTable *owner, Data &data, Side side) : QTableView(owner), owner_(owner), side_(side)
    {
        setHorizontalHeader(new Header(data, this));
        setItemDelegate(new Delegate(data, this));
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setMinimumSectionSize(0);
        setShowGrid(false);
        setWordWrap(false);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setMouseTracking(true);
        connect(horizontalHeader(), &QHeaderView::sectionClicked, owner,
                [owner](int section) { owner->headerClicked(section); });
        if (side != Side::middle) {
            // The side parts follow the middle: no scrolling of their own, and a
            // blank bar as tall as the middle's, so their rows stay level with it.
            setFocusPolicy(Qt::NoFocus);
            setAutoScroll(false);
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            horizontalScrollBar()->setEnabled(false);
            horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar::handle { background: transparent; }"));
        } else {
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
        pressed_ = indexAt(event->position().toPoint());
        QTableView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTableView::mouseReleaseEvent(event);
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        const bool click = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
        pressed_ = QModelIndex();
        if (click)
            owner_->partReleased(index.row(), index.column(), pos, visualRect(index), side_ != Side::right);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        QTableView::mouseMoveEvent(event);
        owner_->setHoverRow(rowAt(event->position().toPoint().y()));
    }
    void leaveEvent(QEvent *event) override
    {
        QTableView::leaveEvent(event);
        owner_->setHoverRow(-1);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (side_ == Side::middle)
            QTableView::wheelEvent(event);
        else
            QCoreApplication::sendEvent(owner_->middle_->verticalScrollBar(), event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && currentIndex().isValid()) {
            if (const auto tap = owner_->d_->setup.onRowTap)
                tap(currentIndex().row());
            return;
        }
        QTableView::keyPressEvent(event);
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
    explicit Cards(QWidget *parent) : QScrollArea(parent), content_(new QWidget)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column_ = new QVBoxLayout(content_);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        column_->addStretch(1);
        setWidget(content_);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    }

    void reset(int count, std::function<QWidget *(int)> build, bool all)
    {
        while (column_->count() > 1) {
            QLayoutItem *item = column_->takeAt(0);
            delete item->widget();
            delete item;
        }
        count_ = count;
        built_ = 0;
        build_ = std::move(build);
        all_ = all;
        setVerticalScrollBarPolicy(all ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        fill();
    }

    int built() const { return built_; }
    QWidget *content() const { return content_; }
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
    // Builds cards until they reach a screen below the visible part.
    void fill()
    {
        if (!isVisible() || !build_)
            return;
        const int width = viewport()->width();
        const int wanted = verticalScrollBar()->value() + 2 * viewport()->height();
        while (built_ < count_ && (all_ || contentHeight(width) < wanted)) {
            const int end = all_ ? count_ : qMin(count_, built_ + kCardChunk);
            for (; built_ < end; ++built_) {
                if (built_ > 0)
                    add(makeDivider());
                if (QWidget *card = build_(built_))
                    add(card);
            }
        }
    }

    // Shown at once: the layout counts a widget only once it is shown.
    void add(QWidget *widget)
    {
        column_->insertWidget(column_->count() - 1, widget);
        widget->show();
    }

    QWidget *content_;
    QVBoxLayout *column_;
    std::function<QWidget *(int)> build_;
    int count_ = 0;
    int built_ = 0;
    bool all_ = false;
};

// ---- The table ---------------------------------------------------------------------

ResponsiveTable::ResponsiveTable(QWidget *parent)
    : QWidget(parent), d_(std::make_unique<Data>()), stack_(new QStackedWidget(this)), wide_(new QWidget)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack_);

    auto *row = new QHBoxLayout(wide_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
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
    // The side parts follow the middle's vertical position and never move on their own.
    for (Part *side : {left_, right_}) {
        connect(middle_->verticalScrollBar(), &QScrollBar::valueChanged, side,
                [side](int value) { side->verticalScrollBar()->setValue(value); });
        connect(side->verticalScrollBar(), &QScrollBar::valueChanged, side,
                [this, side] { side->verticalScrollBar()->setValue(middle_->verticalScrollBar()->value()); });
        connect(side->verticalScrollBar(), &QScrollBar::rangeChanged, side,
                [this, side] { side->verticalScrollBar()->setValue(middle_->verticalScrollBar()->value()); });
    }

    cards_ = new Cards(this);
    cards_->setObjectName(QStringLiteral("tableCards"));
    stack_->addWidget(wide_);
    stack_->addWidget(cards_);
    configureErased(Setup());
}

ResponsiveTable::~ResponsiveTable()
{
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
        for (int column = 0; column < columns; ++column)
            cells.append(setup.cell ? setup.cell(row, column) : TableCell());
    }
    auto *model = static_cast<Model *>(middle_->model());
    model->reset([&] {
        d_->setup = std::move(setup);
        d_->hoverRow = -1;
        d_->cells = std::move(cells);
    });
    configureWide();
    const bool narrow = isNarrow();
    cards_->reset(narrow ? d_->setup.rowCount : 0, d_->setup.card, d_->setup.fitRows);
    stack_->setCurrentWidget(narrow ? static_cast<QWidget *>(cards_) : wide_);
    updateFitHeight();
}

bool ResponsiveTable::isNarrow() const { return width() < d_->setup.breakpoint; }
bool ResponsiveTable::isFrozen() const { return d_->frozen(); }
QTableView *ResponsiveTable::leftPart() const { return left_; }
QTableView *ResponsiveTable::middlePart() const { return middle_; }
QTableView *ResponsiveTable::rightPart() const { return right_; }
QWidget *ResponsiveTable::cardList() const { return cards_->content(); }
int ResponsiveTable::builtCards() const { return cards_->built(); }

void ResponsiveTable::configureWide()
{
    Data &d = *d_;
    const bool frozen = d.frozen();
    d.widths.clear();
    for (int column = 0; column < d.columnCount(); ++column) {
        const auto &width = d.setup.columns.at(column).width;
        d.widths.append(width ? qRound(*width)
                        : frozen ? qRound(d.setup.defaultColumnWidth)
                                 : d.naturalWidth(column));
    }
    const int modelColumns = d.checkColumns() + d.columnCount();
    for (Part *part : {left_, middle_, right_}) {
        const Side side = part == left_ ? Side::left : part == right_ ? Side::right : Side::middle;
        part->setAccessibleName(accessibleName());
        part->verticalHeader()->setDefaultSectionSize(d.rowHeight());
        for (int c = 0; c < modelColumns; ++c) {
            part->setColumnHidden(c, d.sideOf(c) != side);
            part->horizontalHeader()->resizeSection(c, d.columnOf(c) < 0 ? kCheckWidth : d.widths.at(d.columnOf(c)));
        }
    }
    // The plain table is at least as wide as its place; frozen cells keep their widths.
    middle_->horizontalHeader()->setStretchLastSection(!frozen);
    left_->setVisible(frozen && (d.checkColumns() + d.leftCount()) > 0);
    right_->setVisible(d.hasRight());
    left_->setFixedWidth(left_->columnsWidth());
    right_->setFixedWidth(right_->columnsWidth());
    middle_->setVerticalScrollBarPolicy(d.setup.fitRows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void ResponsiveTable::updateFitHeight()
{
    if (!d_->setup.fitRows) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int height = isNarrow()
        ? cards_->contentHeight(width())
        : kHeaderHeight + d_->setup.rowCount * d_->rowHeight() + middle_->horizontalScrollBar()->sizeHint().height();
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
    updateFitHeight();
}

void ResponsiveTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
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
        const QString key = *d_->setup.columns.at(column).sortKey;
        sort(key);
    }
}

void ResponsiveTable::partReleased(int row, int modelColumn, QPoint posInView, QRect cellRect, bool allowTap)
{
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
