#pragma once
// What the editor and the view of an estimate both show: a row of the sums.

#include <QString>

class QWidget;

namespace estimate_parts {

// The label at the left, the amount at the right (named `name`); the total's
// row in bold, the others with a muted label.
QWidget *sumRow(const QString &name, const QString &label, const QString &amount, bool total);

} // namespace estimate_parts
