#include "widgets/page_head.h"

#include "theme.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

namespace {

// The least of the line under the title kept beside the buttons.
constexpr int kSubtitleRoom = 240;

} // namespace

PageHead::PageHead(const QString &prefix, const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(prefix + QStringLiteral("Head"));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);

    texts_ = new QWidget;
    textsRow_ = new QBoxLayout(QBoxLayout::LeftToRight, texts_);
    textsRow_->setContentsMargins(0, 0, 0, 0);
    textsRow_->setSpacing(10);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    title_ = elidedLine(title, 19, T::text, QFont::Bold);
    title_->setObjectName(prefix + QStringLiteral("Title"));
    subtitle_ = elidedLine(QString(), 12.5, T::muted);
    subtitle_->setObjectName(prefix + QStringLiteral("Subtitle"));
    subtitle_->hide();
    lines->addWidget(title_);
    lines->addWidget(subtitle_);
    textsRow_->addLayout(lines, 1);
    layout_->addWidget(texts_, 1, Qt::AlignVCenter);

    buttons_ = new QWidget;
    flow_ = new FlowLayout(buttons_, 8, 6);
    flow_->setContentsMargins(0, 0, 0, 0);
    // A text button and an icon button of one row stand on one middle line.
    flow_->setAlignment(Qt::AlignVCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    buttons_->setSizePolicy(policy);
    layout_->addWidget(buttons_, 0, Qt::AlignVCenter);
}

void PageHead::setTitle(const QString &title)
{
    title_->setText(title);
    arrange();
}

void PageHead::setSubtitle(const QString &subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.trimmed().isEmpty());
    arrange();
}

void PageHead::setLeading(QWidget *leading)
{
    textsRow_->insertWidget(0, leading, 0, Qt::AlignVCenter);
    arrange();
}

void PageHead::addButton(QWidget *button)
{
    flow_->addWidget(button);
    arrange();
}

bool PageHead::isStacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

bool PageHead::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    // A button whose label changes (a busy state, a count) may no longer fit beside the
    // texts; nor may both once the page pads its head.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ContentsRectChange)
        arrange();
    return done;
}

void PageHead::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PageHead::arrange()
{
    // The title's full width (the elided labels take only what they are given);
    // the line under it may be cut, down to a readable start.
    int texts = title_->sizeHint().width();
    if (subtitle_->isVisibleTo(this))
        texts = qMax(texts, qMin(subtitle_->sizeHint().width(), kSubtitleRoom));
    for (int i = 0; i < textsRow_->count() - 1; ++i) {
        if (QWidget *leading = textsRow_->itemAt(i)->widget())
            texts += leading->sizeHint().width() + textsRow_->spacing();
    }
    const int needed = texts + layout_->spacing() + flow_->sizeHint().width();
    // The head's own margins (a page that pads its head) are no room for either.
    const bool stack = flow_->count() > 0 && contentsRect().width() < needed;
    const auto direction = stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (direction == layout_->direction())
        return;
    layout_->setDirection(direction);
    layout_->setAlignment(texts_, stack ? Qt::Alignment() : Qt::AlignVCenter);
    layout_->setAlignment(buttons_, stack ? Qt::Alignment() : Qt::AlignVCenter);
    layout_->setStretchFactor(texts_, stack ? 0 : 1);
}
