#include "widgets/paging_bar.h"

#include "i18n/i18n.h"
#include "services/list_loader.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PagingBar::PagingBar(const QString &objectName, QWidget *parent) : QWidget(parent)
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
    line->addWidget(previous_);
    line->addWidget(text_);
    line->addWidget(next_);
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
    setVisible(pages > 1);
    previous_->setEnabled(!loading && page_ >= 2);
    next_->setEnabled(!loading && page_ < pages);
    text_->setText(i18n::trv(QStringLiteral("mkt2.pageOf"), {{QStringLiteral("a"), page_}, {QStringLiteral("b"), pages}}) + suffix);
}
