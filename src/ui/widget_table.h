#pragma once
// A table laid out with widgets (a header row of captions, a row of cell
// widgets per record) as assistive technology meets a table: the table, its
// column headers and each row's cells, read by row and column and named by
// their column, with what a cell holds (a pill, a progress, action buttons)
// inside it. The rows and cards between them are left out of the tree.

#include <QList>

class QWidget;

namespace widget_table {

// Makes `table` such a table, with one header cell per column.
void setHeader(QWidget *table, const QList<QWidget *> &headerCells);
// Drops the rows (before the new ones are added).
void clearRows(QWidget *table);
// Adds a row of cells, one per column.
void addRow(QWidget *table, const QList<QWidget *> &cells);

} // namespace widget_table
