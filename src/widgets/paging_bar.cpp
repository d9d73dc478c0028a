#include "widgets/paging_bar.h"

#include "i18n/i18n.h"
#include "services/list_loader.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PagingBar::PagingBar(const QString &objectName, QWidget *parent, Ends ends) : QWidget(parent)
{
    setObjectName(objectName);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 6, 0, 6);
    line->addStretch(1);
    previous_ = ui::iconButton(objectName + QStringLiteral("Previous"), QStringLiteral("chevron_left"), i18n::tr("common.previous"));
    next_ = ui::iconButton(objectName + QStringLiteral("Next"), QStringLiteral("chevron_right"), i18n::tr("common.next"));
    text_ = mutedLabel(QString(), 12.5);
    text_->setObjectName(objectName + QStringLiteral("Text"));
    connect(previous_, &QToolButton::clicked, this, [this] { Q_EMIT pageWanted(page_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { Q_EMIT pageWanted(page_ + 1); });
    if (ends == Ends::firstAndLast) {
        first_ = ui::iconButton(objectName + QStringLiteral("First"), QStringLiteral("first_page"), i18n::tr("common.firstPage"));
        last_ = ui::iconButton(objectName + QStringLiteral("Last"), QStringLiteral("last_page"), i18n::tr("common.lastPage"));
        connect(first_, &QToolButton::clicked, this, [this] { Q_EMIT pageWanted(1); });
        connect(last_, &QToolButton::clicked, this, [this] { Q_EMIT pageWanted(pages_); });
        line->addWidget(first_);
    }
    line->addWidget(previous_);
    line->addWidget(text_);
    line->addWidget(next_);
    if (last_)
        line->addWidget(last_);
    line->addStretch(1);
    hide();
}

void PagingBar::follow(const ListLoader &list, const QString &suffix)
{
    showPage(list.page(), list.pages(), list.isLoading(), suffix);
}

void PagingBar::showPage(int page, int pages, bool loading, const QString &suffix)
{
    page_ = qMax(1, page);
    pages_ = qMax(1, pages);
    setVisible(pages > 1);
    previous_->setEnabled(!loading && page_ >= 2);
    next_->setEnabled(!loading && page_ < pages);
    if (first_) {
        first_->setEnabled(previous_->isEnabled());
        last_->setEnabled(next_->isEnabled());
    }
    text_->setText(i18n::trv(QStringLiteral("mkt2.pageOf"), {{QStringLiteral("a"), page_}, {QStringLiteral("b"), pages}}) + suffix);
}
