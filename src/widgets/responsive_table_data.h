#pragma once
// What the parts of a ResponsiveTable share: the setup, its cells, the column
// widths in force and where the pieces of a cell go. Only the table's own
// files include it.

#include "widgets/responsive_table.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QSet>

namespace rtable {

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
constexpr int kMinColumn = 40;          // the narrowest a user can drag a column
constexpr int kMaxNatural = 360;
constexpr int kPictureSide = 34;
constexpr int kPictureGap = 10;
constexpr int kPillGap = 4;             // between the two pills of a cell
constexpr int kTagGap = 5;              // between a text and its tag
constexpr int kBadgeSide = 16;        // a longer cell elides, its column can be widened

enum class Side { left, middle, right };

QFont cellFont(bool bold);
QFont detailFont();   // a cell's second line
QFont headerFont();

// Where the pieces of a cell go inside its padded box.
struct CellGeometry {
    QRect lead;             // the text or the pill at its natural width, within `room`
    int room = 0;           // the width the text or pill may take
    QRect picture;          // before the text, when the cell has one
    QList<QRect> actions;
};

} // namespace rtable

struct ResponsiveTable::Data {
    Setup setup;
    QList<TableCell> cells;        // row by row
    QList<int> widths;             // per column before sharing out the free width
    QList<bool> grows;             // per column: takes a share of the free width
    QList<int> wanted;             // per column: the width that cuts none of its cells
    QHash<QString, int> dragged;   // widths the user gave, by column label
    int hoverRow = -1;
    int currentRow = -1;
    bool focused = false;          // the keyboard is in the table
    // The last column, of row actions, stands at the right of the scrolling
    // columns while they do not fit: a row's buttons are always in view.
    bool pinned = false;
    QHash<QString, QPixmap> pixmaps;   // pills and action buttons, painted once
    QHash<QString, unsigned> nodes;    // accessible rows, cells and actions made so far
    QSet<QString> pictureUrls;         // the cell pictures of the rows shown
    QSet<QString> failedPictures;      // cell pictures that could not be had: fallback for good

    int columnCount() const { return int(setup.columns.size()); }
    int checkColumns() const { return setup.selectable ? 1 : 0; }
    // The column of a model column; -1 is the check-box column.
    int columnOf(int modelColumn) const { return modelColumn - checkColumns(); }
    int modelColumnOf(int column) const { return column + checkColumns(); }
    bool frozen() const { return setup.frozenLeft > 0 || setup.frozenRight; }
    int rowHeight() const { return frozen() ? rtable::kFrozenRowHeight : rtable::kRowHeight; }
    const TableCell &cell(int row, int column) const { return cells.at(row * columnCount() + column); }

    // The split of the frozen layout: the first `leftCount` columns left, the
    // last one right when `hasRight`, the others in the middle.
    int leftCount() const { return frozen() ? qBound(0, setup.frozenLeft, columnCount()) : 0; }
    bool hasRight() const { return frozen() && setup.frozenRight && columnCount() - leftCount() >= 1; }
    // The last column holds the rows' buttons and nothing else.
    bool actionsLast() const;
    rtable::Side sideOf(int modelColumn) const;
    // The model column is the last one (the right part's buttons, or the frozen right column).
    bool isActionsColumn(int modelColumn) const { return columnOf(modelColumn) == columnCount() - 1; }

    bool sortable(int column) const { return setup.onSort && setup.columns.at(column).sortKey.has_value(); }
    std::optional<int> sortedColumn() const;
    bool isSelected(int row) const { return setup.selectable && setup.isSelected(row); }
    bool allSelected() const;

    // A pill no wider than `maxWidth`: its label elides when it must.
    const QPixmap &pillPixmap(const PillInfo &pill, int maxWidth = QWIDGETSIZE_MAX);
    const QPixmap &actionPixmap(const CellAction &action);

    Qt::Alignment alignmentOf(int modelColumn) const;
    // The cell's rectangle without its padding.
    QRect paddedBox(const QRect &cell, int modelColumn) const;
    int leadWidth(const TableCell &c);
    // The room a tag takes after its text (with the gap); 0 without one.
    int tagWidth(const TableCell &c);
    // The whole text or pill label does not fit into `room`.
    bool elided(const TableCell &c, int room);
    rtable::CellGeometry layout(const TableCell &c, const QRect &box, Qt::Alignment align);
    // The natural width of a column: its header and its widest cell, padded.
    // The header's label, sort mark and padding: the least a column shows it whole in.
    int headerWidth(int column) const;
    int naturalWidth(int column);
    // The least width that shows the column's widest pill whole (with its buttons), padded; 0 without pills.
    int pillWidth(int column);
    // The actions of a row: (column, index in the cell) in column order.
    QList<std::pair<int, int>> rowActions(int row) const;
    // Some row has buttons in `column`.
    bool holdsActions(int column) const;

private:
    template <typename Make>
    const QPixmap &cached(const QString &key, Make make);
};
