/*
 * Builds a row without a parent, which the caller must place; only the title stretches, so it
 * takes the spare width between icon and control.
 */
#include "widgets/ai_chat/title_row.h"

#include "ui/boxes.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace ai_chat {

QWidget *titleRow(QWidget *icon, const QString &title, QWidget *close, QMargins margins)
{
    auto *row = new QWidget;
    auto *line = ui::paddedRow(row, margins, 10);
    line->addWidget(icon);
    line->addWidget(plainLabel(title, 15, QFont::Bold), 1);
    line->addWidget(close);
    return row;
}

} // namespace ai_chat
