#include "screens/calls/pbx_rule_form.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/calls/pbx_accounts_screen.h"
#include "theme.h"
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
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

const QString kRules = QStringLiteral("/pbx-accounts/rules");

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

QCoro::Task<> openRuleForm(QWidget *context, std::optional<Json> rule, QList<Json> accounts)
{
    const responsive::ContentBuilder build = [rule, accounts](QWidget *parent) -> QWidget * {
        return new PbxRuleForm(rule, accounts, parent);
    };
    co_await responsive::showAppModal<bool>(context, build);
}

} // namespace pbx

PbxRuleForm::PbxRuleForm(std::optional<Json> rule, const QList<Json> &accounts, QWidget *parent)
    : QWidget(parent), rule_(std::move(rule))
{
    setObjectName(QStringLiteral("pbxRuleForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    const QString heading = i18n::tr(rule_ ? "pbx.editRule" : "pbx.newRule");
    column->addWidget(plainLabel(heading, 17, QFont::DemiBold));
    setRouteTitle(this, heading);
    column->addWidget(new RuleTemplateCatalog(pbx::pbxRuleActionGroups(),
                                              [this](const RuleTemplateVariation &v) { applyTemplate(v); }));

    name_ = new QLineEdit(rule_ ? models::textAt(*rule_, "name") : QString());
    name_->setObjectName(QStringLiteral("pbxRuleName"));
    name_->setPlaceholderText(i18n::tr("pbx.ruleNamePlaceholder"));
    column->addWidget(ui::labeled(i18n::tr("common.name") + QStringLiteral(" *"), name_));

    account_ = new QComboBox;
    account_->setObjectName(QStringLiteral("pbxRuleAccount"));
    account_->addItem(i18n::tr("pbx.allAccounts"), QVariant());
    for (const Json &a : accounts)
        account_->addItem(models::asString(models::member(a, "account_label"), QStringLiteral("—")),
                          models::asInt(models::member(a, "id")));
    const std::optional<qint64> stored = rule_ ? models::asIntOrNull(models::member(*rule_, "pbx_account_id")) : std::nullopt;
    if (stored && account_->findData(*stored) < 0)
        account_->addItem(u'#' + QString::number(*stored), *stored);
    account_->setCurrentIndex(stored ? account_->findData(*stored) : 0);
    column->addWidget(ui::labeled(i18n::tr("pbx.specificAccount"), account_));

    instructions_ = new QPlainTextEdit(rule_ ? models::textAt(*rule_, "instructions") : QString());
    instructions_->setObjectName(QStringLiteral("pbxRuleInstructions"));
    instructions_->setPlaceholderText(i18n::tr("pbx.instructionsPlaceholder"));
    instructions_->setTabChangesFocus(true);
    instructions_->setFixedHeight(instructions_->fontMetrics().lineSpacing() * 8 + 16);
    column->addWidget(ui::labeled(i18n::tr("pbx.instructions") + QStringLiteral(" *"), instructions_));

    active_ = new QCheckBox(i18n::tr("pbx.active"));
    active_->setObjectName(QStringLiteral("pbxRuleActive"));
    active_->setChecked(rule_ ? models::asBool(models::member(*rule_, "is_active")) : true);
    column->addWidget(active_);

    save_ = new QPushButton(i18n::tr("common.save"));
    save_->setObjectName(QStringLiteral("pbxRuleSave"));
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "PBX rule save"); });
    setRoutePrimary(save_);
    column->addWidget(save_, 0, Qt::AlignRight);
}

void PbxRuleForm::applyTemplate(const RuleTemplateVariation &variation)
{
    name_->setText(variation.ruleName);
    instructions_->setPlainText(variation.instructions);
}

Json PbxRuleForm::body() const
{
    Json body = Json::object();
    body["name"] = name_->text().trimmed();
    body["instructions"] = instructions_->toPlainText().trimmed();
    const QVariant account = account_->currentData();
    body["pbx_account_id"] = account.isValid() ? Json(account.toLongLong()) : Json();
    body["is_active"] = active_->isChecked();
    // The form has no description field: an edit keeps the stored one.
    const Json &description = rule_ ? models::member(*rule_, "description") : Json();
    body["description"] = description.is_string() ? description : Json();
    return body;
}

QCoro::Task<> PbxRuleForm::save()
{
    if (saving_)
        co_return;
    if (name_->text().trimmed().isEmpty() || instructions_->toPlainText().trimmed().isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("pbx.ruleFieldsRequired"));
        co_return;
    }
    QPointer self(this);
    saving_ = true;
    save_->setEnabled(false);
    const bool editing = rule_.has_value();
    const QString path = editing ? kRules + u'/' + QString::number(models::asInt(models::member(*rule_, "id"))) : kRules;
    Json payload = body();
    const std::optional<QString> refusal = co_await pbx::store(editing, path, std::move(payload));
    if (!self)
        co_return;
    saving_ = false;
    save_->setEnabled(true);
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    responsive::closeRoute(this, true);
}
