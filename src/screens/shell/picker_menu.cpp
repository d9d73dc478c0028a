/*
 * Builds a pop-up list inside a QMenu: the constructor wraps a scroll area in a single
 * QWidgetAction, addHeader and addOption append rows to the column inside it, and popupUnder
 * measures that column and shows the menu. Add the rows before popupUnder, because it fixes the
 * size from the content it finds. The menu deletes itself on closing, so an instance serves one
 * opening.
 */
#include "screens/shell/picker_menu.h"

#include "theme.h"
#include "ui/boxes.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "ui/menu_position.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace shell {

PickerMenu::PickerMenu(QWidget *anchor, const QString &objectName, int minWidth, int maxHeight)
    : QMenu(anchor), minWidth_(minWidth), maxHeight_(maxHeight)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    list_ = new QWidget;
    rows_ = ui::bareColumn(list_);
    scroll_ = new QScrollArea;
    scroll_->setWidget(list_);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidgetAction(this);
    holder->setDefaultWidget(scroll_);
    addAction(holder);
}

void PickerMenu::addHeader(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = theme::font(10.5, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    label->setProperty("kind", QStringLiteral("muted"));
    label->setFixedHeight(26);
    label->setContentsMargins(14, 0, 14, 0);
    label->setEnabled(false);
    rows_->addWidget(label);
}

void PickerMenu::addOption(const QString &objectName, QWidget *leading, const QString &label, double labelPixels,
                           bool current, int height, int checkSize, std::function<void()> choose)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    row->setAccessibleName(label);
    row->setFixedHeight(height);
    auto *line = ui::paddedRow(row, {14, 0, 14, 0}, 10);
    line->addWidget(leading);
    QLabel *text = plainLabel(label, labelPixels);
    line->addWidget(text, 1);
    // Without the check, a gap of the same width keeps the room for the labels equal.
    if (current)
        line->addWidget(new Glyph(QStringLiteral("check"), checkSize, &T::accent));
    else
        line->addSpacing(checkSize);
    HoverFeedback *feedback = HoverFeedback::attach(row, 6, HoverFeedback::Role::radioButton);
    feedback->setOn(current);
    connect(feedback, &HoverFeedback::clicked, this, [this, choose = std::move(choose)] {
        // The stack copy outlives the lambda's own capture, which dies with the menu once
        // WA_DeleteOnClose takes effect.
        const auto chosen = choose;   // the menu goes away first
        close();
        chosen();
    });
    rows_->addWidget(row);
}

void PickerMenu::popupUnder(QWidget *anchor)
{
    const QSize content = list_->sizeHint();
    // A vertical scroll bar takes its width from the rows, so it is added on top. With limits of
    // 180 and 300, content of 200 by 420 and a bar of 10 give 210 by 300.
    const int scrollBar = content.height() > maxHeight_ ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    scroll_->setFixedSize(qMax(minWidth_, content.width() + scrollBar), qMin(maxHeight_, content.height()));
    ui::popUpUnder(this, anchor);
}

} // namespace shell
