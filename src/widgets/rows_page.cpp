/*
 * Lays the page out as one column: a head row with the title and its buttons, then the status view
 * that wraps the table. The constructor builds the fixed pieces, and setSubtitle() and addAction()
 * add to that same column and head row afterwards.
 */
#include "widgets/rows_page.h"

#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RowsPage::RowsPage(const QString &prefix, QString title, std::function<void()> retry, QWidget *parent)
    : QWidget(parent), title_(std::move(title))
{
    auto *page = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    head_ = new QHBoxLayout;
    titleLabel_ = plainLabel(title_, 21, QFont::Bold);
    titleLabel_->setObjectName(QStringLiteral("listTitle"));
    // The stretch gives the title the free width, which pushes the buttons addAction() appends to
    // the right edge.
    head_->addWidget(titleLabel_, 1);
    page->addLayout(head_);
    table_ = new ResponsiveTable;
    table_->setObjectName(prefix + QStringLiteral("Table"));
    table_->setAccessibleName(title_);
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    body_ = new StatusView(prefix, table_, std::move(retry), options);
    page->addWidget(body_, 1);
}

void RowsPage::setSubtitle(const QString &text)
{
    QLabel *subtitle = mutedLabel(text, 13);
    subtitle->setObjectName(QStringLiteral("listSubtitle"));
    subtitle->setWordWrap(true);
    // Index 1 lies between the head and the status view. Each call inserts a new label, so a page
    // calls this once.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, subtitle);
}

QPushButton *RowsPage::addAction(const QString &objectName, const QString &icon, const QString &text)
{
    QPushButton *button = ui::labelButton(objectName, text, icon, {.size = ui::ButtonSize::regular});
    head_->addWidget(button);
    return button;
}

void RowsPage::follow(const ListLoader &list, qsizetype rows)
{
    body_->follow(list);
    // title_ stays without the count, so repeated calls do not pile up numbers.
    titleLabel_->setText(rows >= 1 ? QString(title_ + QStringLiteral("  ·  ") + QString::number(rows)) : title_);
}
