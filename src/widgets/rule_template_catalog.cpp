/*
 * Shows one chip per template group and passes the variation picked to the receiver's callback. A
 * chip click starts the coroutine tap() with the group's index; tap() either calls back at once or
 * waits for a modal chooser, whose cards close it with the index of a variation. Both ways end in
 * onPick_, and leaving the chooser ends without a call.
 */
#include "widgets/rule_template_catalog.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "utils/detached.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The chooser of a group's variations; closes with the index picked.
class VariationChooser final : public QWidget
{
public:
    VariationChooser(const RuleTemplateGroup &group, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ruleTplChooser"));
        auto *column = ui::paddedColumn(this, {16, 16, 16, 16}, 8);
        const QString heading = i18n::tr("ruleTpl.pick") + QStringLiteral(" — ") + group.title;
        QLabel *title = wrappedLabel(heading, 16, QFont::DemiBold);
        title->setObjectName(QStringLiteral("ruleTplChooserTitle"));
        setRouteTitle(this, heading);
        column->addWidget(title);
        for (int i = 0; i < group.variations.size(); ++i)
            column->addWidget(card(group, i));
        auto *buttons = ui::rowIn(column);
        buttons->addStretch();
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("ruleTplCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        // Leaves without handing back an index, so tap() has nothing to pass on.
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        buttons->addWidget(cancel);
    }

private:
    QWidget *card(const RuleTemplateGroup &group, int index)
    {
        const RuleTemplateVariation &v = group.variations.at(index);
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("ruleTplCard"));
        card->setAccessibleName(v.label);
        card->setAccessibleDescription(v.description);
        auto *row = ui::paddedRow(card, {12, 10, 12, 10}, 12);
        row->addWidget(iconLabel(group.icon, group.color, 20), 0, Qt::AlignTop);
        auto *texts = ui::columnIn(row, 2, 1);
        texts->addWidget(wrappedLabel(v.label, 13.5, QFont::DemiBold));
        QLabel *description = wrappedLabel(v.description, 12);
        description->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
        texts->addWidget(description);
        // The index refers to group.variations. Its type has to stay int, the result type tap()
        // asks showAppModal() for.
        connect(HoverFeedback::attach(card, 10), &HoverFeedback::clicked, this,
                [this, index] { responsive::closeRoute(this, index); });
        return card;
    }
};

} // namespace

RuleTemplateCatalog::RuleTemplateCatalog(QList<RuleTemplateGroup> groups, Pick onPick, QWidget *parent)
    : QWidget(parent), groups_(std::move(groups)), onPick_(std::move(onPick))
{
    setObjectName(QStringLiteral("ruleTplCatalog"));
    auto *column = ui::bareColumn(this);
    QLabel *title = wrappedLabel(i18n::tr("ruleTpl.actionsTitle"), 12.5, QFont::Bold);
    column->addWidget(title);
    column->addSpacing(4);
    QLabel *hint = mutedLabel(i18n::tr("ruleTpl.actionsHint"), 11.5);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(8);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 8, 8);
    // Reads the member, since the parameter `groups` was moved from in the initializer list.
    for (int i = 0; i < groups_.size(); ++i) {
        const RuleTemplateGroup &group = groups_.at(i);
        auto *chip = new Chip(chipLabel(group), false, chips);
        chip->setObjectName(QStringLiteral("ruleTplChip"));
        // A click is a command here, so the chip must not stay marked as chosen.
        chip->setCheckable(false);
        chip->setLeadingIcon(group.icon, group.color);
        chip->setAccessibleDescription(group.description);
        ui::setDelayedPlainToolTip(chip, group.description, std::chrono::milliseconds(RuleTemplateCatalog::kTipDelayMs));
        // Captures the position and not the group: tap() looks it up in groups_, whose order
        // therefore has to stay as it was when the chips were built.
        connect(chip, &QAbstractButton::clicked, this,
                [this, i] { utils::detached(tap(i), "rule template"); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
}

// A group of three variations reads "title · 3", which tells the user that a choice follows; with
// one or none the bare title stands.
QString RuleTemplateCatalog::chipLabel(const RuleTemplateGroup &group)
{
    if (group.variations.size() < 2)
        return group.title;
    return group.title + QStringLiteral(" · ") + QString::number(group.variations.size());
}

QCoro::Task<> RuleTemplateCatalog::tap(int index)
{
    // A copy, which lives in the coroutine's frame while the chooser is open. For an index out of
    // range value() gives a default group, which the empty check below is there to stop.
    const RuleTemplateGroup group = groups_.value(index);
    if (group.variations.isEmpty())
        co_return;
    if (group.variations.size() == 1) {
        onPick_(group.variations.first());
        co_return;
    }
    // The catalog can be destroyed while the chooser is open, for example with its form, so the
    // wait below needs a guarded pointer.
    QPointer self(this);
    const responsive::ContentBuilder build = [group](QWidget *parent) -> QWidget * {
        return new VariationChooser(group, parent);
    };
    const std::optional<int> picked = co_await responsive::showAppModal<int>(this, build);
    // `self` is tested first, because onPick_ is a member and must not be touched once the catalog
    // is gone. The range test keeps at() within the list.
    if (!self || !picked || *picked < 0 || *picked >= group.variations.size())
        co_return;
    // The reference points into this coroutine's copy of the group, so a receiver that needs the
    // variation later has to copy it.
    onPick_(group.variations.at(*picked));
}
