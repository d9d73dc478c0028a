/*
 * Lays out one row of an estimate's sums, giving the label all the spare width so that the amount
 * sits at the right edge.
 */
#include "screens/estimates/estimate_parts.h"

#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace estimate_parts {

QWidget *sumRow(const QString &name, const QString &label, const QString &amount, bool total)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 3, 0, 3);
    h->addWidget(total ? plainLabel(label, 14, QFont::Bold) : mutedLabel(label, 13), 1);
    QLabel *value = plainLabel(amount, total ? 16 : 13.5, total ? QFont::Bold : QFont::DemiBold);
    // On the amount and not on the row, so a caller can find the label and write a new amount into
    // it.
    value->setObjectName(name);
    h->addWidget(value);
    return row;
}

} // namespace estimate_parts
