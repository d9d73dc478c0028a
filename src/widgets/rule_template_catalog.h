#pragma once
// The block of ready-made rule templates at the top of an AI rule form: a
// title, a hint and one chip per template group. A group of one variation
// hands it over at the first click; a larger group first asks which one in a
// chooser. The catalog never changes the form: the receiver fills it.

#include "models/rule_templates.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class RuleTemplateCatalog final : public QWidget
{
    Q_OBJECT
public:
    using Pick = std::function<void(const RuleTemplateVariation &)>;
    // How long the pointer rests on a chip before its description shows.
    static constexpr int kTipDelayMs = 400;

    RuleTemplateCatalog(QList<RuleTemplateGroup> groups, Pick onPick, QWidget *parent = nullptr);

    // What a click on the chip of group `index` does; completes once the
    // variation was handed over or the chooser was left.
    QCoro::Task<> tap(int index);

    // "title", or "title · n" for a group of two variations or more.
    static QString chipLabel(const RuleTemplateGroup &group);

private:
    QList<RuleTemplateGroup> groups_;
    Pick onPick_;
};
