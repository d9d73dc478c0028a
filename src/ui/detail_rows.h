#pragma once
// Label/value rows of the detail views: the muted label in a column, the value
// beside it, both wrapping and aligned at the top. The rows that share a parent
// share the column's width: the widest label on one line, within the width
// the caller gives as the least and 40 % of the row as the most.

#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;

namespace ui {

// A row around any value widget.
QWidget *detailRow(const QString &label, QWidget *value, int labelWidth);
// A row with a plain-text value, added to `column`; returns the value's label,
// which the caller may name or colour.
QLabel *addDetailRow(QBoxLayout *column, const QString &label, const QString &value, int labelWidth);

} // namespace ui
