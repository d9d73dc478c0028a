/*
 * Builds a one-row bar: a back button, a column with the title over the subtitle, and a nested row
 * that receives the page's own controls in the order they are added. The constructor creates both
 * labels empty and then hands the title to setTitle, so the label, the accessible name and the
 * route title are set along one path.
 */
#include "widgets/page_header.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/icon_button.h"
#include "ui/responsive.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

PageHeader::PageHeader(QString title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageHeader"));
    auto *row = ui::paddedRow(this, {8, 8, 12, 8}, 8);

    QToolButton *back = ui::iconButton(QString(), QStringLiteral("arrow_back"), i18n::tr(QStringLiteral("common.back")),
                                       ui::IconTone::text, 22);
    back->setParent(this);
    back->setObjectName(QStringLiteral("pageBack"));
    connect(back, &QToolButton::clicked, this, [this] { responsive::maybePop(this); });
    row->addWidget(back);

    auto *texts = ui::columnIn(row, 0, 1);
    // Cut with an ellipsis when the buttons leave too little room.
    title_ = elidedLine(QString(), 18, T::text, QFont::DemiBold);
    title_->setObjectName(QStringLiteral("pageTitle"));
    subtitle_ = elidedLine(QString(), 12, T::muted);
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle_->hide();
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(4);
    row->addLayout(actions_);
    setTitle(title);
}

void PageHeader::setTitle(const QString &title)
{
    title_->setText(title);
    setAccessibleName(title);
    // An empty title clears the label and the accessible name but leaves the route title as it
    // was.
    if (!title.isEmpty())
        setRouteTitle(this, title);
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    subtitle_->setText(subtitle);
    // Only the visibility is decided on the trimmed text; the label is given the text unchanged,
    // so a subtitle of spaces hides the line without being replaced.
    subtitle_->setVisible(!subtitle.trimmed().isEmpty());
}

QString PageHeader::title() const { return title_->text(); }
QString PageHeader::subtitle() const { return subtitle_->text(); }

QToolButton *PageHeader::addIconButton(const QString &icon, const QString &tooltip)
{
    QToolButton *button = ui::iconButton(QString(), icon, tooltip, ui::IconTone::text, 22);
    actions_->addWidget(button);
    return button;
}

void PageHeader::addAction(QWidget *action) { actions_->addWidget(action); }
