/*
 * Builds a collapsible section whose header click flips the open state. Clicks and outside callers
 * both go through setExpanded, which keeps the body, the two arrows and the header's hover
 * feedback in step.
 */
#include "ui/expansion_tile.h"

#include "theme.h"
#include "ui/boxes.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ExpansionTile::ExpansionTile(QWidget *header, QWidget *body, const QString &name, QWidget *parent)
    : QWidget(parent), body_(body)
{
    auto *column = ui::bareColumn(this);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("expansionHeader"));
    header_->setAccessibleName(name);
    auto *row = ui::paddedRow(header_, {0, 4, 4, 4}, 6);
    row->addWidget(header, 1);
    down_ = new Glyph(QStringLiteral("expand_more"), 20, &T::muted, header_);
    up_ = new Glyph(QStringLiteral("expand_less"), 20, &T::muted, header_);
    row->addWidget(down_);
    row->addWidget(up_);
    column->addWidget(header_);
    column->addWidget(body_);
    connect(HoverFeedback::attach(header_, 8, HoverFeedback::Role::expander), &HoverFeedback::clicked, this,
            [this] { setExpanded(!expanded_); });
    // Needs the HoverFeedback attached above, since setExpanded uses it. The state is already
    // false, so this sets visibility without emitting.
    setExpanded(false);
}

void ExpansionTile::setExpanded(bool expanded)
{
    // Compared before the state is overwritten; the signal goes out last, when listeners already
    // find the new state shown.
    const bool change = expanded != expanded_;
    expanded_ = expanded;
    body_->setVisible(expanded);
    HoverFeedback::of(header_)->setOn(expanded);
    down_->setVisible(!expanded);
    up_->setVisible(expanded);
    if (change)
        Q_EMIT expandedChanged(expanded);
}
