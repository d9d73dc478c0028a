/*
 * Builds one group of AI rule templates by composing translation keys from a group key, a channel
 * prefix and variation keys, then looking each text up at once.
 */
#include "models/rule_templates.h"

#include "i18n/i18n.h"

namespace rule_templates {

RuleTemplateGroup ruleTemplateGroup(const QString &key, const QString &icon, const QColor &color,
                                    const QString &prefix, const QStringList &variationKeys)
{
    const QString group = QStringLiteral("ruleTpl.g.") + key;
    RuleTemplateGroup out{icon, color, i18n::tr(group), i18n::tr(group + QStringLiteral(".d")), {}};
    for (const QString &v : variationKeys) {
        // With prefix "e" and variation "x", the label comes from "ruleTpl.v.x" and the
        // instructions from "ruleTpl.e.x.t", so the prefix touches nothing but the instruction
        // text.
        const QString base = QStringLiteral("ruleTpl.v.") + v;
        out.variations.append({i18n::tr(base), i18n::tr(base + QStringLiteral(".d")),
                               i18n::tr(base + QStringLiteral(".n")),
                               i18n::tr(QStringLiteral("ruleTpl.") + prefix + u'.' + v + QStringLiteral(".t"))});
    }
    return out;
}

} // namespace rule_templates
