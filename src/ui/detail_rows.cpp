#include "ui/detail_rows.h"

#include "ui/plain_label.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>

namespace ui {

QWidget *detailRow(const QString &label, QWidget *value, int labelWidth)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel *name = mutedLabel(label, 13);
    name->setWordWrap(true);
    // The column keeps its width, but never cuts a word longer than it (a
    // label wraps only between words): it widens to the longest word.
    int longestWord = 0;
    const QFontMetrics metrics(name->font());
    for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = qMax(longestWord, metrics.horizontalAdvance(word) + 2);
    name->setFixedWidth(qMax(labelWidth, longestWord));
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(value, 1, Qt::AlignTop);
    return row;
}

QLabel *addDetailRow(QBoxLayout *column, const QString &label, const QString &value, int labelWidth)
{
    QLabel *shown = wrappedLabel(value, 13.5);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(detailRow(label, shown, labelWidth));
    return shown;
}

} // namespace ui
