/*
 * Builds a card's frame, row and labels, and returns frame and row so the caller can append
 * widgets of its own.
 */
#include "widgets/list_card.h"

#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace list_card {

// The tile has no parent until the caller places it; `leading` then belongs to the card and goes
// with it.
Card card(const QString &objectName, QWidget *leading, const QString &title, const QString &subtitle)
{
    auto *tile = new QFrame;
    tile->setObjectName(objectName);
    tile->setAccessibleName(title);
    auto *line = ui::paddedRow(tile, {14, 10, 12, 10}, 12);
    line->addWidget(leading);
    auto *texts = ui::columnIn(line, 2, 1);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(objectName + QStringLiteral("Title"));
    titleLabel->setFont(theme::font(14, QFont::DemiBold));
    texts->addWidget(titleLabel);
    // Without a subtitle no label exists, so a lookup by its name finds nothing.
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new ElidedLabel(subtitle);
        subtitleLabel->setObjectName(objectName + QStringLiteral("Subtitle"));
        subtitleLabel->setFont(theme::font(12.5));
        texts->addWidget(subtitleLabel);
    }
    return {tile, line};
}

} // namespace list_card
