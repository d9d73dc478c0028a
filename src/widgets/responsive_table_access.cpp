// What assistive technology sees of a ResponsiveTable in its wide layouts: one
// table of column headers (each once, whichever part shows it) and rows; a row
// holds its check box and cells, a cell the actions painted in it, each named
// with the row ("Edit Anna Smith") and worked by the action interface.

#include "widgets/responsive_table.h"

#include "i18n/i18n.h"
#include "ui/icon_button.h"
#include "widgets/responsive_table_data.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

using namespace rtable;

// Builds the accessible tree over painted cells that are no objects of their own: Access stands
// for the table widget and Node for each piece inside it. A Node stores only its kind and position
// and reads text, state and geometry from the table's Data when asked, so it holds no copy that
// could go stale. Both classes get nodes through `of`, which returns the same object for the same
// position. Actions travel the other way, from `doAction` through a queued call to `run`, which
// calls the table's own handlers. `dropAccessibleNodes` ends the nodes' life.
class ResponsiveTable::Node final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The numeric value goes into the key built by `of`, so two kinds at the same position, such
    // as a check box and a cell, never share a node.
    enum class Kind { header, row, check, cell, action };

    // The node of one piece, made once and kept until the rows change.
    static QAccessibleInterface *of(ResponsiveTable *table, Kind kind, int row, int modelColumn = -1, int index = -1)
    {
        // Unused positions stay -1 in the key: the cell at row 3, model column 1 gives "3/3/1/-1",
        // and the header of model column 2 gives "0/-1/2/-1".
        const QString key = QString::number(int(kind)) + u'/' + QString::number(row) + u'/'
                            + QString::number(modelColumn) + u'/' + QString::number(index);
        auto &nodes = table->d_->nodes;
        // The map keeps ids, not pointers, because QAccessible's cache owns a registered
        // interface. Handing back the same pointer each time is what lets `indexOfChild` compare
        // by address.
        if (const auto found = nodes.constFind(key); found != nodes.cend())
            return QAccessible::accessibleInterface(*found);
        auto *node = new Node(table, kind, row, modelColumn, index);
        nodes.insert(key, QAccessible::registerAccessibleInterface(node));
        return node;
    }

    // A client may hold a node after the table is destroyed or its rows shrink, so the table
    // pointer is tested before Data is touched. Headers carry row -1 and skip the row test; row
    // nodes carry column -1, which passes the column test.
    bool isValid() const override
    {
        if (!table_)
            return false;
        const Data &d = *table_->d_;
        const bool rowOk = kind_ == Kind::header || (row_ >= 0 && row_ < d.setup.rowCount);
        return rowOk && column_ < d.checkColumns() + d.columnCount();
    }
    // The piece is painted, not a QObject, so it is known to QAccessible by its registered id
    // alone.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        // Mirrors the way `child` descends: an action leads to its cell, a cell or check box to
        // its row, and a row or header to the interface of the table widget.
        switch (kind_) {
        case Kind::header:
        case Kind::row:
            return QAccessible::queryAccessibleInterface(table_.data());
        case Kind::check:
        case Kind::cell:
            return of(table_, Kind::row, row_);
        case Kind::action:
            return of(table_, Kind::cell, row_, column_);
        }
        return nullptr;
    }
    int childCount() const override
    {
        const Data &d = *table_->d_;
        // A row's children are counted in model columns, check column included: with 1 check
        // column and 4 data columns it has 5. Only rows and cells have children.
        if (kind_ == Kind::row)
            return d.checkColumns() + d.columnCount();
        if (kind_ == Kind::cell)
            return int(d.cell(row_, d.columnOf(column_)).actions.size());
        return 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The child index doubles as the model column. `columnOf` turns it into an index into the
        // setup's columns and is negative for the check column, which is how the two kinds are
        // told apart.
        if (kind_ == Kind::row)
            return of(table_, table_->d_->columnOf(index) < 0 ? Kind::check : Kind::cell, row_, index);
        return of(table_, Kind::action, row_, column_, index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    // Works in screen coordinates, as `rect` does. A child scrolled out of view has an empty
    // rectangle, which contains no point, so it is never hit.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface *c = child(i); c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        const Data &d = *table_->d_;
        const int column = d.columnOf(column_);
        switch (kind_) {
        case Kind::header:
            // Has to come before the lookups below: the check column has no entry in
            // `setup.columns`, and `at` must not be given a negative index.
            if (column < 0)
                return i18n::tr("common.selectAll");
            // A column of buttons drawn without a heading is still one to a reader.
            if (d.setup.columns.at(column).label.trimmed().isEmpty() && d.holdsActions(column))
                return i18n::tr("common.actions");
            return d.setup.columns.at(column).label;
        case Kind::row:
            return table_->rowName(row_);
        case Kind::check:
            return i18n::trv(QStringLiteral("table.selectRow"), {{QStringLiteral("row"), table_->rowName(row_)}});
        case Kind::cell: {
            // A pill takes the place of the text, so its label is read whenever there is one.
            const TableCell &c = d.cell(row_, column);
            return c.pill ? c.pill->label : c.text;
        }
        case Kind::action:
            // The tooltip serves as the button's label and is joined with the row's name, so that
            // equal buttons in different rows can be told apart.
            return ui::rowActionName(action().tooltip, table_->rowName(row_));
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        // In the narrow layout cards are shown instead of cells, so a node has no place on screen
        // then, even though it is still valid.
        if (!isValid() || !table_->isVisible() || table_->isNarrow())
            return {};
        switch (kind_) {
        case Kind::header:
            return table_->headerOnScreen(column_);
        case Kind::row: {
            // The union over all model columns, so that a row split between frozen and scrolling
            // parts is still reported as one rectangle.
            QRect all;
            for (int c = 0; c < childCount(); ++c)
                all |= table_->cellOnScreen(row_, c);
            return all;
        }
        case Kind::check:
        case Kind::cell:
            return table_->cellOnScreen(row_, column_);
        case Kind::action:
            return table_->actionOnScreen(row_, table_->d_->columnOf(column_), index_);
        }
        return {};
    }

    QAccessible::Role role() const override
    {
        switch (kind_) {
        case Kind::header:
            return isCheckColumn() ? QAccessible::CheckBox : QAccessible::ColumnHeader;
        case Kind::row:
            return QAccessible::Row;
        case Kind::check:
            return QAccessible::CheckBox;
        case Kind::cell:
            return QAccessible::Cell;
        case Kind::action:
            return QAccessible::Button;
        }
        return QAccessible::NoRole;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const Data &d = *table_->d_;
        // Follows from `rect`, so it is also set when the table is hidden or narrow, not just when
        // the piece is scrolled away.
        s.offscreen = rect().isEmpty();
        s.invisible = !table_->isVisible() || table_->isNarrow();
        switch (kind_) {
        case Kind::header:
            s.checkable = isCheckColumn();
            s.checked = isCheckColumn() && d.allSelected();
            break;
        case Kind::row:
            s.selectable = d.setup.selectable;
            s.selected = d.isSelected(row_);
            s.focusable = true;
            // Focus needs both the keyboard in the table and this row as the current one; `active`
            // below stays set on the current row after the keyboard has left.
            s.focused = d.focused && d.currentRow == row_;
            s.active = d.currentRow == row_;
            break;
        case Kind::check:
            s.checkable = true;
            s.checked = d.isSelected(row_);
            break;
        case Kind::cell:
            break;
        case Kind::action:
            s.disabled = !action().onTap;
            break;
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part lies at another address than the
        // node itself, and the caller turns the bare pointer back into a
        // QAccessibleActionInterface.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // Also decides what `doAction` accepts, so a name left out here cannot be run. An invalid node
    // offers nothing.
    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        const Data &d = *table_->d_;
        switch (kind_) {
        case Kind::header:
            if (isCheckColumn())
                return {toggleAction()};
            // A header can be pressed only where its column sorts.
            return d.sortable(d.columnOf(column_)) ? QStringList{pressAction()} : QStringList{};
        case Kind::row: {
            QStringList names{setFocusAction()};
            if (d.setup.onRowTap)
                names.append(pressAction());
            if (!d.rowActions(row_).isEmpty())
                names.append(showMenuAction());
            return names;
        }
        case Kind::check:
            return {toggleAction()};
        case Kind::cell:
            return {};
        case Kind::action:
            return action().onTap ? QStringList{pressAction()} : QStringList{};
        }
        return {};
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        // Turns away names not on offer at the moment, such as a press on a button without
        // `onTap`. It also returns early once the table is gone, since `actionNames` is then
        // empty.
        if (!actionNames().contains(name))
            return;
        // Later: what it runs may rebuild the table and with it this node.
        QMetaObject::invokeMethod(
            table_.data(),
            [table = table_, kind = kind_, row = row_, column = column_, index = index_, name] {
                // Works on copied values and a guarded pointer, never on the node, which may have
                // been deleted while the call waited in the queue.
                if (table)
                    run(table, kind, row, column, index, name);
            },
            Qt::QueuedConnection);
    }

private:
    Node(ResponsiveTable *table, Kind kind, int row, int modelColumn, int index)
        : table_(table), kind_(kind), row_(row), column_(modelColumn), index_(index)
    {
    }

    bool isCheckColumn() const { return table_->d_->columnOf(column_) < 0; }
    const CellAction &action() const
    {
        return table_->d_->cell(row_, table_->d_->columnOf(column_)).actions.at(index_);
    }

    // Takes the position as plain arguments because it runs after `doAction` has returned.
    // `column` is a model column, or -1 for a row.
    static void run(ResponsiveTable *table, Kind kind, int row, int column, int index, const QString &name)
    {
        const Data &d = *table->d_;
        // The rows may have been replaced by fewer between the request and this call, so the check
        // made in `doAction` is repeated here.
        if (kind != Kind::header && row >= d.setup.rowCount)
            return;
        switch (kind) {
        case Kind::header:
            // The action name is not looked at: the model column is all that is passed on, for the
            // check column and for sorting alike.
            table->headerClicked(column);
            break;
        case Kind::row:
            // Every row action moves the keyboard here first; for the set-focus action nothing
            // more follows.
            table->focusRow(row);
            if (name == pressAction() && d.setup.onRowTap) {
                // Called through a copy, because the tap may configure the table anew and replace
                // the stored function while it is still running.
                const auto tap = d.setup.onRowTap;
                tap(row);
            } else if (name == showMenuAction()) {
                table->openRowMenu(row);
            }
            break;
        case Kind::check:
            table->toggleRow(row);
            break;
        case Kind::cell:
            break;
        case Kind::action:
            // `runAction` counts columns as the setup does, without the check column, unlike
            // `headerClicked`, which takes the model column.
            table->runAction(row, d.columnOf(column), index);
            break;
        }
    }

    // Becomes null by itself when the table is destroyed, which `isValid` relies on.
    QPointer<ResponsiveTable> table_;
    Kind kind_;
    // -1 for a header.
    int row_;
    int column_;    // the model column
    int index_;     // the action within its cell
};

// The table itself: its headers and rows in the wide layouts, its cards in the narrow one.
class ResponsiveTable::Access final : public QAccessibleWidget
{
public:
    explicit Access(ResponsiveTable *table) : QAccessibleWidget(table, QAccessible::Table) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !own.trimmed().isEmpty())
            return own;
        // Unnamed by its screen, it goes by what holds it: a card, a dialog, the page.
        for (const QWidget *w = table()->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            // Blank names are passed over and the nearest named ancestor wins. The walk ends
            // before the window, so the window's own name is not used.
            if (!w->accessibleName().trimmed().isEmpty())
                return w->accessibleName();
        }
        return own;
    }

    int childCount() const override
    {
        // The cards are real widgets, so the narrow layout leaves the children to
        // QAccessibleWidget here and in the methods below.
        if (table()->isNarrow())
            return QAccessibleWidget::childCount();
        return headerCount() + table()->d_->setup.rowCount;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (table()->isNarrow())
            return QAccessibleWidget::child(index);
        if (index < 0 || index >= childCount())
            return nullptr;
        // Headers come first, then the rows: with 5 headers, index 4 is the header of model column
        // 4 and index 7 is row 2.
        if (index < headerCount())
            return Node::of(table(), Node::Kind::header, -1, index);
        return Node::of(table(), Node::Kind::row, index - headerCount());
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (table()->isNarrow())
            return QAccessibleWidget::indexOfChild(child);
        // Goes through `child`, so nodes not asked for before are made along the way, up to the
        // one that matches.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (table()->isNarrow())
            return QAccessibleWidget::childAt(x, y);
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface *c = child(i); c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const Data &d = *table()->d_;
        // The widget holding the keyboard is the table itself, so the current row is named in its
        // place; without one the usual widget answer stands.
        if (!table()->isNarrow() && d.focused && d.currentRow >= 0)
            return Node::of(table(), Node::Kind::row, d.currentRow);
        return QAccessibleWidget::focusChild();
    }

private:
    ResponsiveTable *table() const { return static_cast<ResponsiveTable *>(widget()); }
    int headerCount() const { return table()->d_->checkColumns() + table()->d_->columnCount(); }
};

QAccessibleInterface *ResponsiveTable::accessibleFactory(const QString &key, QObject *object)
{
    // The key is a class name. Null for any other lets QAccessible go on to other factories, and
    // the match is what makes the downcast valid.
    if (key == QLatin1String("ResponsiveTable"))
        return new Access(static_cast<ResponsiveTable *>(object));
    return nullptr;
}

bool ResponsiveTable::dropAccessibleNodes()
{
    // The map is emptied before anything is deleted, so no lookup can meet an id whose node is
    // already gone. The result tells whether any node had been made.
    const auto nodes = std::exchange(d_->nodes, {});
    for (const unsigned id : nodes)
        QAccessible::deleteAccessibleInterface(id);
    return !nodes.isEmpty();
}

void ResponsiveTable::announceCurrentRow()
{
    // Without an active client no node is made just to be announced. The narrow layout has no row
    // nodes to give the focus to.
    if (!QAccessible::isActive() || d_->currentRow < 0 || isNarrow())
        return;
    // Built from the interface rather than an object, since a row has none; the event then carries
    // the node's registered id.
    QAccessibleEvent focus(Node::of(this, Node::Kind::row, d_->currentRow), QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}
