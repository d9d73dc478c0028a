/*
 * Builds the form for one call rule and turns its widgets into the PbxRuleInput that gets saved.
 * The constructor fills the fields from the given rule, or with defaults for a new one, and puts a
 * template catalog above them whose choice goes through applyTemplate(). FormFrame receives the
 * save as a lambda that calls input() when it runs, so it sends what the fields hold then. The
 * account box carries ids as item data, with an invalid QVariant standing for every account.
 */
#include "screens/calls/pbx_rule_form.h"

#include "areas/calls/pbx_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/rule_template_catalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

struct CallGroup {
    const char *key;
    const char *icon;
    QColor color;
    QStringList variations;
};

} // namespace

namespace pbx {

QList<RuleTemplateGroup> pbxRuleActionGroups()
{
    // The order here is the order of the returned list. Keys and icon names are plain Latin-1
    // literals, converted to QString in the loop below.
    const CallGroup groups[] = {
        {"create_task", "checklist", palette::amber,
         {QStringLiteral("task_generic"), QStringLiteral("task_urgent"), QStringLiteral("task_callback"),
          QStringLiteral("task_quote_followup")}},
        {"create_request", "inbox", palette::amber,
         {QStringLiteral("request_generic"), QStringLiteral("request_product_inquiry")}},
        {"create_notification", "notifications_none", palette::amber, {QStringLiteral("notif_generic")}},
        {"add_note", "sticky_note_2", palette::green, {QStringLiteral("note_generic")}},
        {"add_tag", "label_outline", palette::green, {QStringLiteral("tag_generic")}},
        {"update_contact", "manage_accounts", palette::green,
         {QStringLiteral("update_generic"), QStringLiteral("update_lead_score")}},
        {"assign_contact", "assignment_ind", palette::green, {QStringLiteral("assign_generic")}},
        {"convert_lead", "how_to_reg", palette::green, {QStringLiteral("convert_generic")}},
        {"set_summary", "description", palette::violet, {QStringLiteral("summary_emphasize")}},
    };
    QList<RuleTemplateGroup> out;
    for (const CallGroup &g : groups)
        out.append(rule_templates::ruleTemplateGroup(QString::fromLatin1(g.key), QString::fromLatin1(g.icon), g.color,
                                                     QStringLiteral("p"), g.variations));
    return out;
}

QCoro::Task<> openRuleForm(QWidget *context, PbxArea *area, std::optional<PbxRule> rule, QList<PbxAccount> accounts)
{
    // The builder holds the area through a QPointer, which turns null if the area is destroyed,
    // and keeps its own copies of the rule and the accounts.
    const QPointer<PbxArea> lent(area);
    const responsive::ContentBuilder build = [lent, rule, accounts](QWidget *parent) -> QWidget * {
        return new PbxRuleForm(lent, rule, accounts, parent);
    };
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    co_await responsive::openFormRoute<bool>(context, build, options);
}

} // namespace pbx

PbxRuleForm::PbxRuleForm(PbxArea *area, std::optional<PbxRule> rule, const QList<PbxAccount> &accounts, QWidget *parent)
    : FormFrame(
          "pbxRuleForm",
          [this] {
              // The base class is constructed before area_ and rule_, so this lambda may read them
              // only when a save runs, not during construction. For the same reason the edit flag
              // below comes from the parameter `rule`, which is moved into rule_ afterwards. An id
              // means an update of that rule, none a new one.
              const std::optional<qint64> id = rule_ ? std::optional<qint64>(rule_->id) : std::nullopt;
              return area_->saveRule(input(), id);
          },
          rule.has_value(), parent, HeaderSave::none),
      area_(area), rule_(std::move(rule))
{
    // Closing says the rule is stored.
    saveStep()->setQuietWhenSaved();
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 10);
    column->addWidget(new RuleTemplateCatalog(pbx::pbxRuleActionGroups(),
                                              [this](const RuleTemplateVariation &v) { applyTemplate(v); }));

    name_ = new QLineEdit(rule_ ? rule_->name : QString());
    name_->setObjectName(QStringLiteral("pbxRuleName"));
    name_->setPlaceholderText(i18n::tr("pbx.ruleNamePlaceholder"));
    column->addWidget(ui::labeled(i18n::tr("common.name") + QStringLiteral(" *"), name_));

    account_ = new QComboBox;
    account_->setObjectName(QStringLiteral("pbxRuleAccount"));
    // The invalid QVariant marks "all accounts"; input() turns it back into no account id. This
    // entry must stay at index 0, which is selected below when no account is stored.
    account_->addItem(i18n::tr("pbx.allAccounts"), QVariant());
    for (const PbxAccount &a : accounts)
        account_->addItem(a.shownLabel(), a.id);
    const std::optional<qint64> stored = rule_ ? rule_->pbxAccountId : std::nullopt;
    // Without this extra entry findData would give -1, the box would show nothing and a save would
    // drop the link to the account. A stored id 42 missing from the list appears as "#42" and is
    // saved as 42 again.
    if (stored && account_->findData(*stored) < 0)
        account_->addItem(u'#' + QString::number(*stored), *stored);
    account_->setCurrentIndex(stored ? account_->findData(*stored) : 0);
    column->addWidget(ui::labeled(i18n::tr("pbx.specificAccount"), account_));

    instructions_ = new QPlainTextEdit(rule_ ? rule_->instructions : QString());
    instructions_->setObjectName(QStringLiteral("pbxRuleInstructions"));
    instructions_->setPlaceholderText(i18n::tr("pbx.instructionsPlaceholder"));
    // Tab moves on to the next field instead of typing a tab character into the text.
    instructions_->setTabChangesFocus(true);
    instructions_->setFixedHeight(instructions_->fontMetrics().lineSpacing() * 8 + 16);
    column->addWidget(ui::labeled(i18n::tr("pbx.instructions") + QStringLiteral(" *"), instructions_));

    active_ = new QCheckBox(i18n::tr("pbx.active"));
    active_->setObjectName(QStringLiteral("pbxRuleActive"));
    // A new rule starts out active.
    active_->setChecked(rule_ ? rule_->isActive : true);
    column->addWidget(active_);
    column->addStretch(1);

    save_ = new QPushButton(i18n::tr("common.save"));
    save_->setObjectName(QStringLiteral("pbxRuleSave"));
    setFrame(i18n::tr(rule_ ? "pbx.editRule" : "pbx.newRule"), body, name_, saveFooter(save_));
}

void PbxRuleForm::applyTemplate(const RuleTemplateVariation &variation)
{
    // Both texts are replaced, including anything already typed; the account and the active mark
    // stay as they are.
    name_->setText(variation.ruleName);
    instructions_->setPlainText(variation.instructions);
}

PbxRuleInput PbxRuleForm::input() const
{
    // isValid() tells the "all accounts" entry from a real id, which toLongLong() alone could not
    // do: it would give 0 for the invalid value.
    const QVariant account = account_->currentData();
    return PbxRuleInput{
        .name = name_->text(),
        .instructions = instructions_->toPlainText(),
        .pbxAccountId = account.isValid() ? std::optional<qint64>(account.toLongLong()) : std::nullopt,
        .isActive = active_->isChecked(),
        // The form has no description field: an edit keeps the stored one.
        .description = rule_ ? rule_->description : std::nullopt,
    };
}

bool PbxRuleForm::readyToSave()
{
    // Text of nothing but spaces counts as empty. Trimming serves this test alone; input() passes
    // the texts on as typed.
    if (name_->text().trimmed().isEmpty() || instructions_->toPlainText().trimmed().isEmpty()) {
        toast(i18n::tr("pbx.ruleFieldsRequired"));
        return false;
    }
    return true;
}
