/*
 * Presents ordinary widgets to assistive tools as a table with header cells and rows. The public
 * calls record the cells in a Grid owned by the table widget, and dynamic properties on the table
 * and its cells lead back to that Grid. When Qt asks for an accessible interface, the factory
 * reads those properties and builds a table or cell interface, which looks up places and counts in
 * the Grid at the time of the call. Changes to the header or rows end with a model reset event.
 */
#include "ui/widget_table.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

namespace widget_table {
namespace {

// Both properties hold the Grid as a QObject pointer: this one marks the table itself, the next
// one a widget that joined as a cell.
const char *const kTableProperty = "widgetTable";
const char *const kCellProperty = "widgetTableCell";

// The header cells and the rows of cells of one table.
class Grid final : public QObject
{
public:
    // As a child of the table widget the Grid is deleted with it; the interfaces hold it by
    // QPointer and so see null afterwards.
    explicit Grid(QWidget *table) : QObject(table), table_(table) {}

    static Grid *of(const QObject *object)
    {
        // An unset property yields a null pointer, and the cast keeps it null. The cast is
        // dynamic_cast because Grid has no Q_OBJECT, which qobject_cast needs.
        return dynamic_cast<Grid *>(object->property(kTableProperty).value<QObject *>());
    }

    QWidget *table() const { return table_; }
    int columnCount() const { return int(header.size()); }
    int rowCount() const { return int(rows.size()); }
    QWidget *cell(int row, int column) const
    {
        // The header's length sets the column count: under three header cells, the fourth cell of
        // a row is stored but not returned from here. A row shorter than the header gives null for
        // its missing columns.
        if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        const QList<QPointer<QWidget>> &line = row < 0 ? header : rows.at(row);
        return column < line.size() ? line.at(column).data() : nullptr;
    }
    // Where a cell stands: its row (-1 for the header) and column.
    std::pair<int, int> placeOf(const QWidget *cell) const
    {
        for (int row = -1; row < rowCount(); ++row) {
            const QList<QPointer<QWidget>> &line = row < 0 ? header : rows.at(row);
            for (int column = 0; column < line.size(); ++column) {
                if (line.at(column) == cell)
                    return {row, column};
            }
        }
        // Row -1 already means the header, so a widget with no place gets -2.
        return {-2, -1};
    }

    // A destroyed cell turns to null but keeps its slot, so the cells after it do not shift to
    // other columns.
    QList<QPointer<QWidget>> header;
    QList<QList<QPointer<QWidget>>> rows;

private:
    QWidget *table_;
};

// The texts a cell shows: its labels' and those of named plain widgets in it
// (a cut line, a pill); not what its controls are named.
void collectTexts(QAccessibleInterface *iface, QStringList &texts)
{
    // Only unnamed containers are searched further; a named one gives its name in place of its
    // contents. A label "Ada" beside an unnamed pane holding a label "Admin" and a button "Edit"
    // gives "Ada, Admin".
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        const QAccessible::Role role = child->role();
        const QString name = child->text(QAccessible::Name).trimmed();
        if (role == QAccessible::StaticText && !name.isEmpty())
            texts.append(name);
        else if ((role == QAccessible::Client || role == QAccessible::Pane) && !name.isEmpty())
            texts.append(name);
        else if (role == QAccessible::Client || role == QAccessible::Pane)
            collectTexts(child, texts);
    }
}

QString shownTexts(QAccessibleInterface *cell)
{
    QStringList texts;
    collectTexts(cell, texts);
    return texts.join(QStringLiteral(", "));
}

// A cell or header cell, told apart by its present place in the Grid. Once the Grid is gone it
// answers as a plain cell with no table and indexes of -1.
class CellAccessible final : public QAccessibleWidget, public QAccessibleTableCellInterface
{
public:
    CellAccessible(QWidget *cell, Grid *grid) : QAccessibleWidget(cell, QAccessible::Cell), grid_(grid) {}

    // Read where it stands now: a widget can join the table after Qt made its interface.
    QAccessible::Role role() const override
    {
        return grid_ && grid_->placeOf(widget()).first == -1 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : QAccessibleWidget::interface_cast(type);
    }

    // The table is named as parent even when other widgets lie between it and the cell, which
    // matches the table listing its cells as direct children.
    QAccessibleInterface *parent() const override { return table(); }

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        // A name set on the cell wins over the collected texts. The const_cast is there because
        // collectTexts takes a non-const interface, though it only reads from it.
        return own.isEmpty() && t == QAccessible::Name ? shownTexts(const_cast<CellAccessible *>(this)) : own;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        // A header cell has row index -1 and so reports no header of its own.
        QWidget *header = grid_ && rowIndex() >= 0 ? grid_->cell(-1, columnIndex()) : nullptr;
        return header ? QList<QAccessibleInterface *>{QAccessible::queryAccessibleInterface(header)}
                      : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return grid_ ? grid_->placeOf(widget()).second : -1; }
    // The header's -1 and the -2 of a widget without a place both come out as -1; columnIndex
    // still differs, being -1 only without a place.
    int rowIndex() const override { return grid_ ? qMax(-1, grid_->placeOf(widget()).first) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override
    {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_->table()) : nullptr;
    }

private:
    QPointer<Grid> grid_;
};

class TableAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    TableAccessible(QWidget *table, Grid *grid) : QAccessibleWidget(table, QAccessible::Table), grid_(grid) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    // The header cells, then the cells row by row, as Qt's own tables have them.
    int childCount() const override { return grid_ ? grid_->columnCount() * (grid_->rowCount() + 1) : 0; }
    QAccessibleInterface *child(int index) const override
    {
        // Without header cells the column count is zero, and the division below must not be
        // reached.
        if (!grid_ || grid_->columnCount() == 0 || index < 0)
            return nullptr;
        // With three columns, indexes 0 to 2 are the header (row -1), and index 4 gives row 4 / 3
        // - 1 = 0 and column 4 % 3 = 1.
        QWidget *cell = grid_->cell(index / grid_->columnCount() - 1, index % grid_->columnCount());
        return cell ? QAccessible::queryAccessibleInterface(cell) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!grid_ || !child)
            return -1;
        const auto [row, column] = grid_->placeOf(qobject_cast<const QWidget *>(child->object()));
        // The reverse of child(): row 0, column 1 of three columns gives (0 + 1) * 3 + 1 = 4.
        return row < -1 ? -1 : (row + 1) * grid_->columnCount() + column;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // Rows here count from 0 without the header, so -1 is turned away although Grid::cell
        // would accept it.
        QWidget *cell = grid_ && row >= 0 ? grid_->cell(row, column) : nullptr;
        return cell ? QAccessible::queryAccessibleInterface(cell) : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override
    {
        QWidget *header = grid_ ? grid_->cell(-1, column) : nullptr;
        QAccessibleInterface *iface = header ? QAccessible::queryAccessibleInterface(header) : nullptr;
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return grid_ ? grid_->columnCount() : 0; }
    int rowCount() const override { return grid_ ? grid_->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing is cached in this interface, so a reset leaves nothing to update.
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    QPointer<Grid> grid_;
};

QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // The table property is looked at first, so a table that is itself a cell of another table is
    // presented as a table.
    if (Grid *grid = Grid::of(widget))
        return new TableAccessible(widget, grid);
    if (auto *grid = dynamic_cast<Grid *>(widget->property(kCellProperty).value<QObject *>()))
        return new CellAccessible(widget, grid);
    // Null leaves the object to Qt's other factories, which keeps widgets outside these tables as
    // they were.
    return nullptr;
}

// An interface Qt made before the widget joined the table keeps its old role: it goes.
void dropPlainInterface(QWidget *widget)
{
    // The factory goes in once, before the query below, so that query can already reach it.
    static const bool installed = [] {
        QAccessible::installFactory(&gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The query makes an interface if there is none yet, so callers must set the widget's property
    // first or the factory would not recognise it.
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(widget);
    if (current && current->role() != QAccessible::Table && current->role() != QAccessible::Cell
        && current->role() != QAccessible::ColumnHeader)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

Grid *gridOf(QWidget *table)
{
    if (Grid *grid = Grid::of(table))
        return grid;
    auto *grid = new Grid(table);
    // Set before the interface is dropped, since the factory decides by this property.
    table->setProperty(kTableProperty, QVariant::fromValue<QObject *>(grid));
    dropPlainInterface(table);
    return grid;
}

void joinAsCells(Grid *grid, const QList<QWidget *> &cells, QList<QPointer<QWidget>> &line)
{
    // The list must hold no null pointers, as the cells are used unchecked.
    for (QWidget *cell : cells) {
        cell->setProperty(kCellProperty, QVariant::fromValue<QObject *>(grid));
        line.append(cell);
        dropPlainInterface(cell);
    }
}

void announceChange(QWidget *table)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTableModelChangeEvent event(table, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void setHeader(QWidget *table, const QList<QWidget *> &headerCells)
{
    Grid *grid = gridOf(table);
    // Only the pointers are dropped; the old header widgets are not deleted here. The new length
    // changes the column count for the existing rows too.
    grid->header.clear();
    joinAsCells(grid, headerCells, grid->header);
    announceChange(table);
}

void clearRows(QWidget *table)
{
    // The widgets stay alive and keep their cell property, so until their owner deletes them they
    // read as cells without a place.
    gridOf(table)->rows.clear();
    announceChange(table);
}

void addRow(QWidget *table, const QList<QWidget *> &cells)
{
    Grid *grid = gridOf(table);
    // The row is added first so that its cells are recorded in the Grid's own list; an empty list
    // of cells still makes a row.
    grid->rows.append(QList<QPointer<QWidget>>());
    joinAsCells(grid, cells, grid->rows.last());
    announceChange(table);
}

} // namespace widget_table
