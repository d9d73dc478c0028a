/*
 * Makes and fills a combo box whose entries are grouped under headers. fill() marks each choice
 * with a private role, and the delegate installed by make() reads that role to indent the choice
 * when it is measured and painted. A combo that did not come from make() would therefore show its
 * choices without the indent.
 */
#include "widgets/bulk_message/picker_combo.h"

#include "theme.h"

#include <QComboBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

// Qt::UserRole itself holds the entry's value, so the indent mark takes the next role.
constexpr int kIndentRole = Qt::UserRole + 1;
constexpr int kIndent = 16;

class IndentDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option is const, so the shift is made on a copy.
        QStyleOptionViewItem shifted(option);
        if (index.data(kIndentRole).toBool())
            shifted.rect.adjust(kIndent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Adds the width that paint() takes away, or long choices would be cut short.
        if (index.data(kIndentRole).toBool())
            size.rwidth() += kIndent;
        return size.expandedTo(QSize(0, 28));
    }
};

} // namespace

namespace picker_combo {

QComboBox *make(const QString &objectName)
{
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    // The combo is the delegate's parent and deletes it.
    combo->setItemDelegate(new IndentDelegate(combo));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

void fill(QComboBox *combo, const QList<bulk_message::PickerEntry> &entries, const QString &current)
{
    // Silences the combo until the function returns, including the final setCurrentIndex, so
    // refilling does not look like a choice by the user.
    const QSignalBlocker quiet(combo);
    combo->clear();
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    int shown = -1;
    for (const bulk_message::PickerEntry &entry : entries) {
        auto *item = new QStandardItem(entry.text);
        item->setData(entry.value, Qt::UserRole);
        if (entry.header) {
            item->setFlags(Qt::NoItemFlags);
            QFont bold = combo->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setForeground(T::muted);
        } else {
            item->setData(true, kIndentRole);
            // The first match wins. The item is not appended yet, so the row count is the row it
            // will get.
            if (entry.value == current && shown < 0)
                shown = model->rowCount();
        }
        model->appendRow(item);
    }
    // Needed for -1 as well, because Qt may select the first row added to an empty combo.
    combo->setCurrentIndex(shown);
}

} // namespace picker_combo
