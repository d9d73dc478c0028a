#pragma once
// A table of rows when there is room and a list of cards when there is not.
// The wide layouts are item views over one model (cells are painted, not
// widgets): one scrolling table, or, with frozen columns, a left part, a
// scrolling middle and a right part that follow the middle's vertical scroll.
// Columns share the table's width and scroll sideways when they need more; a
// header edge can be dragged. The table is one Tab stop; inside it the arrows
// move by rows, Space selects, the context-menu key lists the row's actions.
// Screen readers see one named table of headers, rows (the current one
// announced), cells, check boxes and named row actions.
// The table keeps no sort or selection of its own: it reports clicks and
// shows what the caller keeps.

#include "widgets/entity_list.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAccessibleInterface;
class QKeyEvent;
class QStackedWidget;
class QTableView;

class QMenu;

// An icon button inside a cell (edit, delete); without `onTap` it is disabled.
struct CellAction {
    QString icon{};
    QColor color{};
    QString tooltip{};
    std::function<void()> onTap{};
    int count = 0;   // shown as a badge when 1 or more
    // For a button that opens a menu: the menu (none when nothing is offered).
    // The row's context menu lists its items in place of the button.
    std::function<QMenu *()> menu{};

    // A row's "more" button (three dots, "common.actions") popping up the menu `build` makes.
    static CellAction more(std::function<QMenu *()> build);
};

// A picture before a cell's text (a product photo), painted from ImageCache
// once it has arrived; the fallback icon stands in until then and for good
// when it cannot be had.
struct CellPicture {
    QUrl url{};                                    // empty: the fallback icon
    bool circle = true;                            // else rounded corners
    QString fallbackIcon = QStringLiteral("image");
    std::optional<QColor> fallbackColor{};         // the fallback icon's colour; `T::muted` when none
    std::optional<QString> badgeIcon{};            // a small badge on the top-left corner
    QColor badgeColor{};
    QString badgeTip{};                            // the badge's tooltip
};

// What one cell shows: a pill, or a line of plain text (after an optional
// picture), followed by its actions.
struct TableCell {
    QString text{};
    std::optional<QColor> color{};    // the text colour; `T::text` when none
    bool bold = false;
    std::optional<PillInfo> pill{};
    // A second pill 4 px after the first (a status beside a type).
    std::optional<PillInfo> nextPill{};
    QList<CellAction> actions{};
    // A click on the text runs this instead of the row's tap (a cut text opens in full).
    std::function<void(QWidget *table)> onTextTap{};
    std::optional<CellPicture> picture{};
    // Shown over the text or pill (a status's reason); plain text.
    QString tooltip{};
    // A second, smaller and muted line under the text (a task's description).
    QString detail{};
    bool struck = false;   // the text struck through (a finished task)
    // A pill after a left-aligned text (an "inactive" mark beside a name).
    std::optional<PillInfo> tag{};

    static TableCell of(QString text) { return {std::move(text), std::nullopt, false, std::nullopt, std::nullopt, {}}; }
    static TableCell ofPill(PillInfo pill) { return {QString(), std::nullopt, false, std::move(pill), std::nullopt, {}}; }
    static TableCell ofActions(QList<CellAction> actions)
    {
        return {QString(), std::nullopt, false, std::nullopt, std::nullopt, std::move(actions)};
    }
};

template <typename Row>
struct TableColumnDef {
    QString label{};
    std::function<TableCell(const Row &)> cell{};
    bool numeric = false;                 // aligned to the right
    std::optional<double> width{};          // none: the natural width (frozen layout: the default width)
    std::optional<QString> sortKey{};       // none: the header cannot sort
};

// How the table lays out, apart from its rows and columns.
struct TableLayout {
    double breakpoint = 760;              // the narrowest width that shows the table
    int frozenLeft = 0;
    bool frozenRight = false;
    double defaultColumnWidth = 170;
    // Inside a page that scrolls by itself: take the height of every row and
    // never scroll vertically. The narrow layout takes the height of the cards
    // built so far, built as the page scrolls them near.
    bool fitRows = false;
};

template <typename Row>
struct TableSetup : TableLayout {
    QList<Row> rows{};
    QList<TableColumnDef<Row>> columns{};
    std::function<QWidget *(const Row &)> cardBuilder{};   // the row's card in the narrow layout
    std::function<void(const Row &)> onRowTap{};
    // What screen readers call a row; none: its first cell with a text.
    std::function<QString(const Row &)> rowName{};
    std::optional<QString> sortKey{};       // the sort in force, as the caller keeps it
    bool sortAscending = true;
    std::function<void(const QString &)> onSort{};         // none: every header is plain
    // Check boxes are shown only when all three are given.
    std::function<qint64(const Row &)> rowId{};
    std::optional<QSet<qint64>> selectedIds{};
    std::function<void(qint64 id, bool selected)> onToggle{};
    std::function<void()> onToggleAll{};
};

class ResponsiveTable final : public QWidget
{
    Q_OBJECT
public:
    // The row type erased: rows are addressed by their index.
    struct ColumnInfo {
        QString label{};
        bool numeric = false;
        std::optional<double> width{};
        std::optional<QString> sortKey{};
    };
    struct Setup : TableLayout {
        int rowCount = 0;
        QList<ColumnInfo> columns{};
        std::function<TableCell(int row, int column)> cell{};
        std::function<QWidget *(int row)> card{};
        std::function<void(int row)> onRowTap{};
        std::function<QString(int row)> rowName{};
        std::optional<QString> sortKey{};
        bool sortAscending = true;
        std::function<void(const QString &)> onSort{};
        bool selectable = false;
        std::function<bool(int row)> isSelected{};
        std::function<void(int row, bool selected)> onToggle{};
        std::function<void()> onToggleAll{};
    };

    explicit ResponsiveTable(QWidget *parent = nullptr);
    ~ResponsiveTable() override;

    template <typename Row>
    void configure(TableSetup<Row> setup);
    void configureErased(Setup setup);

    bool isNarrow() const;
    bool isFrozen() const;
    // The last column holds the rows' buttons, which stay in view: pinned at
    // the right while the columns need more than the table's width.
    bool hasActionsColumn() const;
    // The parts of the wide layouts (the left and right ones are hidden when
    // nothing is frozen there) and the card list's content.
    QTableView *leftPart() const;
    QTableView *middlePart() const;
    QTableView *rightPart() const;
    QWidget *cardList() const;
    // Cards built so far: the narrow layout builds them as they scroll into view.
    int builtCards() const;
    // The row the keyboard is on; -1 when none.
    int currentRow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The table is one Tab stop (its parts hand it the focus): the arrows move between rows inside it.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    struct Data;
    class Part;
    class Header;
    class Delegate;
    class Model;
    class Cards;
    class Access;
    class Node;

    static QAccessibleInterface *accessibleFactory(const QString &key, QObject *object);
    // The accessible rows, cells and actions made so far go with the rows they describe.
    bool dropAccessibleNodes();
    void announceCurrentRow();
    void chooseLayout();
    void updateFocusPolicy();
    void configureWide();
    // The columns need more than the table's width and the last holds the row actions.
    bool wantsPin() const;
    void applyWidths();
    void sectionResized(int modelColumn, int size);
    void updateFitHeight();
    void setHoverRow(int row);
    void headerClicked(int modelColumn);
    void partReleased(int row, int modelColumn, QPoint posInView, QRect cellRect, bool allowTap);
    bool handleKey(QKeyEvent *event);
    bool stepRow(int delta);
    void setCurrentRow(int row);
    // The keyboard to this row, as assistive technology asks.
    void focusRow(int row);
    void repaintParts();
    void toggleRow(int row);
    void openRowMenu(int row, std::optional<QPoint> at = std::nullopt);
    void runAction(int row, int column, int action);
    QString rowName(int row) const;
    QTableView *partOf(int modelColumn) const;
    // Where a piece of the wide layout is on screen; empty when scrolled away.
    QRect cellOnScreen(int row, int modelColumn) const;
    QRect actionOnScreen(int row, int column, int action) const;
    QRect headerOnScreen(int modelColumn) const;

    std::unique_ptr<Data> d_;
    QStackedWidget *stack_;
    QWidget *wide_;
    Part *left_;
    Part *middle_;
    Part *right_;
    Cards *cards_;
    bool applyingWidths_ = false;
};

template <typename Row>
void ResponsiveTable::configure(TableSetup<Row> setup)
{
    auto rows = std::make_shared<const QList<Row>>(std::move(setup.rows));
    auto columns = std::make_shared<const QList<TableColumnDef<Row>>>(std::move(setup.columns));
    Setup s;
    s.rowCount = int(rows->size());
    for (const auto &c : *columns)
        s.columns.append({c.label, c.numeric, c.width, c.sortKey});
    s.cell = [rows, columns](int row, int column) {
        const auto &def = columns->at(column);
        return def.cell ? def.cell(rows->at(row)) : TableCell();
    };
    if (setup.cardBuilder)
        s.card = [rows, build = setup.cardBuilder](int row) { return build(rows->at(row)); };
    if (setup.onRowTap)
        s.onRowTap = [rows, tap = setup.onRowTap](int row) { tap(rows->at(row)); };
    if (setup.rowName)
        s.rowName = [rows, name = setup.rowName](int row) { return name(rows->at(row)); };
    s.sortKey = setup.sortKey;
    s.sortAscending = setup.sortAscending;
    s.onSort = setup.onSort;
    s.selectable = setup.rowId && setup.selectedIds && setup.onToggle;
    if (s.selectable) {
        s.isSelected = [rows, id = setup.rowId, ids = *setup.selectedIds](int row) {
            return ids.contains(id(rows->at(row)));
        };
        s.onToggle = [rows, id = setup.rowId, toggle = setup.onToggle](int row, bool selected) {
            toggle(id(rows->at(row)), selected);
        };
    }
    s.onToggleAll = setup.onToggleAll;
    static_cast<TableLayout &>(s) = setup;
    configureErased(std::move(s));
}
