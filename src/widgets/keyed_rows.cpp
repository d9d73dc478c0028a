/*
 * Keeps a column of keyed row widgets in step with a list. KeyedRows::present turns its rows into
 * unique keys and calls arrange, which reuses, replaces or retires widgets and then has relayout
 * refill the layout. Setting the leading or empty widget goes through relayout too, so visibility
 * and order are decided there alone.
 */
#include "widgets/keyed_rows.h"
#include "ui/boxes.h"

#include <QVBoxLayout>

KeyedColumn::KeyedColumn(const QString &objectName, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(objectName);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    column_ = ui::bareColumn(body);
    setWidget(body);
    relayout();
}

void KeyedColumn::setLeading(QWidget *leading)
{
    delete leading_;
    leading_ = leading;
    leading_->setParent(widget());
    relayout();
}

void KeyedColumn::setEmpty(QWidget *empty)
{
    delete empty_;
    empty_ = empty;
    empty_->setParent(widget());
    relayout();
}

void KeyedColumn::arrange(const QStringList &keys, const std::function<QWidget *(qsizetype)> &fresh)
{
    QHash<QString, QWidget *> next;
    next.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Taking each kept widget out leaves only the rows that went in `widgets_` for the loop
        // below. A repeated key would find nothing here the second time, which is why keys must be
        // unique.
        QWidget *kept = widgets_.take(keys.at(i));
        QWidget *made = fresh(i);
        if (made) {
            if (kept)
                retire(kept);
            made->setParent(widget());
            kept = made;
        }
        Q_ASSERT(kept);
        next.insert(keys.at(i), kept);
    }
    for (QWidget *gone : std::as_const(widgets_))
        retire(gone);
    widgets_ = std::move(next);
    keys_ = keys;
    relayout();
}

void KeyedColumn::retire(QWidget *widget)
{
    if (retiring)
        retiring(widget);
    widget->hide();
    // Deferred, so a row whose own button set off the reload isn't destroyed while its handler
    // still runs.
    widget->deleteLater();
}

void KeyedColumn::relayout()
{
    // Every item comes out (the widgets stay where they are) and goes back in order.
    while (QLayoutItem *item = column_->takeAt(0))
        delete item;
    const bool none = keys_.isEmpty();
    if (leading_)
        leading_->setVisible(!none);
    if (empty_)
        empty_->setVisible(none);
    if (none) {
        if (empty_)
            column_->addWidget(empty_, 1);
        else
            column_->addStretch(1);
    } else {
        if (leading_)
            column_->addWidget(leading_);
        for (qsizetype i = 0; i < keys_.size(); ++i) {
            if (i > 0 && separator) {
                // Separator i - 1 stands above row i, and one is made only when no spare is left:
                // three rows use separators 0 and 1, and going back to two rows hides number 1 for
                // later.
                if (separators_.size() < i) {
                    separators_.append(separator());
                    separators_.last()->setParent(widget());
                }
                QWidget *between = separators_.at(i - 1);
                column_->addWidget(between);
                between->show();
            }
            QWidget *row = widgets_.value(keys_.at(i));
            column_->addWidget(row);
            row->show();
        }
        column_->addStretch(1);
    }
    // Separators past the rows wait hidden for rows to come.
    for (qsizetype i = none ? 0 : keys_.size() - 1; i < separators_.size(); ++i)
        separators_.at(i)->hide();
}
