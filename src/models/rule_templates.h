#pragma once
// Ready-made AI rule templates: a group is one action the AI can take
// (reply, create a task, ...) with one or more worded variations. The e-mail
// and the telephony rule forms share these types; each builds its own groups
// under its own prefix ("e", "p"), so one variation key has one label in both
// and an instruction text of its own per channel.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// One template: what the chooser shows and what it fills into the rule form.
// Its instruction text marks what the user is to fill in with "[...]".
struct RuleTemplateVariation {
    QString label;
    QString description;
    QString ruleName;
    QString instructions;
};

struct RuleTemplateGroup {
    QString icon;   // a Material icon name
    QColor color;
    QString title;
    QString description;
    QList<RuleTemplateVariation> variations;
};

namespace rule_templates {

// The group `key` with one variation per key, its texts in the current
// language: "ruleTpl.g." + key (+ ".d"); "ruleTpl.v." + v (+ ".d", ".n");
// the instruction "ruleTpl." + prefix + "." + v + ".t". Build the groups
// again after a change of language.
RuleTemplateGroup ruleTemplateGroup(const QString &key, const QString &icon, const QColor &color,
                                    const QString &prefix, const QStringList &variationKeys);

} // namespace rule_templates
