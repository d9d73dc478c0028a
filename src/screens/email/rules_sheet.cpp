#include "screens/email/rules_sheet.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/email/email_ui.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/rule_template_catalog.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRules = QStringLiteral("/email/rules");

struct GroupDef {
    const char *key;
    const char *icon;
    QColor color;   // none: the accent of the theme in force
    QStringList variations;
};

QString rulePath(const Json &rule)
{
    return kRules + u'/' + QString::number(models::asInt(models::member(rule, "id")));
}

// A wrapped muted text of at most `lines` lines.
QLabel *clampedLines(const QString &text, double pixels, int lines)
{
    QLabel *label = wrappedLabel(text, pixels);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    return label;
}

QToolButton *cardButton(const QString &objectName, const QString &icon, const QColor &color, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, color));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

namespace rules_sheet {

QList<RuleTemplateGroup> emailRuleActionGroups()
{
    const GroupDef defs[] = {
        {"send_reply", "reply", QColor(), {QStringLiteral("reply_generic")}},
        {"create_lead", "person_add_alt", palette::green, {QStringLiteral("lead_generic")}},
        {"update_contact", "manage_accounts", palette::green,
         {QStringLiteral("update_generic"), QStringLiteral("update_lead_score")}},
        {"add_note", "sticky_note_2", palette::green, {QStringLiteral("note_generic")}},
        {"add_tag", "label_outline", palette::green, {QStringLiteral("tag_generic")}},
        {"assign_contact", "assignment_ind", palette::green, {QStringLiteral("assign_generic")}},
        {"convert_lead", "how_to_reg", palette::green, {QStringLiteral("convert_generic")}},
        {"create_task", "checklist", palette::amber,
         {QStringLiteral("task_generic"), QStringLiteral("task_urgent"), QStringLiteral("task_quote_followup")}},
        {"create_request", "inbox", palette::amber,
         {QStringLiteral("request_generic"), QStringLiteral("request_product_inquiry")}},
        {"create_notification", "notifications_none", palette::amber, {QStringLiteral("notif_generic")}},
        {"set_summary", "description", palette::violet, {QStringLiteral("summary_emphasize")}},
    };
    QList<RuleTemplateGroup> groups;
    for (const GroupDef &d : defs)
        groups.append(rule_templates::ruleTemplateGroup(QString::fromLatin1(d.key), QString::fromLatin1(d.icon),
                                                        d.color.isValid() ? d.color : T::accent,
                                                        QStringLiteral("e"), d.variations));
    return groups;
}

Selection placeholderSelection(const QString &text)
{
    const qsizetype open = text.indexOf(u'[');
    if (open < 0)
        return {int(text.size()), 0};
    const qsizetype close = text.indexOf(u']', open);
    if (close < 0)
        return {int(open), 0};
    return {int(open), int(close - open + 1)};
}

QCoro::Task<> open(QWidget *context, Account account)
{
    const responsive::ContentBuilder build = [account](QWidget *parent) -> QWidget * {
        return new EmailRulesSheet(account, parent);
    };
    co_await responsive::showAppModal<bool>(context, build);
}

} // namespace rules_sheet

// ---- The rules of a mailbox -----------------------------------------------------------------

EmailRulesSheet::EmailRulesSheet(rules_sheet::Account account, QWidget *parent)
    : QWidget(parent), account_(std::move(account))
{
    setObjectName(QStringLiteral("emailRules"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const QString heading = i18n::tr("emailAcc.systemRules") + QStringLiteral(" — ") + account_.label;
    QLabel *title = wrappedLabel(heading, 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emailRulesTitle"));
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    setRouteTitle(this, heading);
    column->addWidget(title);
    if (account_.canManage) {
        auto *add = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("emailAcc.newRule"));
        add->setObjectName(QStringLiteral("emailRulesNew"));
        connect(add, &QPushButton::clicked, this,
                [this] { utils::detached(openForm(std::nullopt), "e-mail rule form"); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    auto *content = new QWidget;
    cards_ = new QVBoxLayout(content);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    StatusViewOptions options;
    options.spinnerSize = 28;
    stack_ = new StatusView(QStringLiteral("emailRules"), content, [this] { utils::detached(load(), "e-mail rules"); }, options);
    column->addWidget(stack_);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(QStringLiteral("emailRulesClose"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    column->addWidget(close, 0, Qt::AlignRight);
    present();
    utils::detached(load(), "e-mail rules");
}

QCoro::Task<> EmailRulesSheet::load()
{
    QPointer self(this);
    const quint64 generation = ++loadGeneration_;
    loading_ = true;
    error_.reset();
    present();
    const Query query{{QStringLiteral("account_id"), QString::number(account_.id)}};
    const email_ui::Loaded loaded = co_await email_ui::load(kRules, query);
    if (!self || generation != loadGeneration_)
        co_return;
    error_ = loaded.error;
    if (!loaded.error) {
        rows_.clear();
        for (const Json &row : loaded.data) {
            if (row.is_object())
                rows_.append(row);
        }
    }
    loading_ = false;
    present();
}

void EmailRulesSheet::present()
{
    stack_->present(loading_, error_);
    while (QLayoutItem *item = cards_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (loading_ || error_)
        return;
    if (rows_.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("emailAcc.noRules"), 13);
        none->setObjectName(QStringLiteral("emailRulesEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 24, 0, 24);
        cards_->addWidget(none);
        return;
    }
    for (const Json &rule : rows_)
        cards_->addWidget(ruleCard(rule));
}

QWidget *EmailRulesSheet::ruleCard(const Json &rule)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("emailRuleCard"));
    card->setStyleSheet(QStringLiteral("#emailRuleCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(theme::css(T::cardHover), theme::css(T::border)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel *name = plainLabel(models::textAt(rule, "name"), 13.5, QFont::Bold);
    name->setObjectName(QStringLiteral("emailRuleName"));
    top->addWidget(name);
    if (!models::asBool(models::member(rule, "is_active")))
        top->addWidget(entity_list::makePill({i18n::tr("emailAcc.disabled"), T::muted, false}));
    top->addStretch(1);
    if (account_.canManage) {
        QToolButton *edit = cardButton(QStringLiteral("emailRuleEdit"), QStringLiteral("edit"), T::accent,
                                       i18n::tr("common.edit"));
        connect(edit, &QToolButton::clicked, this, [this, rule] { utils::detached(openForm(rule), "e-mail rule form"); });
        top->addWidget(edit);
        QToolButton *del = cardButton(QStringLiteral("emailRuleDelete"), QStringLiteral("delete_outline"),
                                      palette::red, i18n::tr("common.delete"));
        connect(del, &QToolButton::clicked, this, [this, rule] { utils::detached(remove(rule), "e-mail rule delete"); });
        top->addWidget(del);
    }
    column->addLayout(top);
    if (const QString description = models::textAt(rule, "description"); !description.isEmpty()) {
        QLabel *label = clampedLines(description, 12, 2);
        label->setObjectName(QStringLiteral("emailRuleDescription"));
        column->addWidget(label);
    }
    QLabel *instructions = clampedLines(models::textAt(rule, "instructions"), 12.5, 3);
    instructions->setObjectName(QStringLiteral("emailRuleInstructions"));
    column->addWidget(instructions);
    return card;
}

QCoro::Task<> EmailRulesSheet::openForm(std::optional<Json> rule)
{
    QPointer self(this);
    const RuleFormSheet::Save onSave = [self, rule](Json values) -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->saveRule(rule, std::move(values));
    };
    const responsive::ContentBuilder build = [rule, onSave](QWidget *parent) -> QWidget * {
        return new RuleFormSheet(rule, onSave, parent);
    };
    co_await responsive::showAppModal<bool>(this, build);
}

QCoro::Task<bool> EmailRulesSheet::saveRule(std::optional<Json> rule, Json values)
{
    QPointer self(this);
    Json body = Json::object();
    body["email_account_id"] = account_.id;
    // An edit keeps the description the form does not show.
    body["description"] = nullptr;
    if (rule && models::member(*rule, "description").is_string())
        body["description"] = models::member(*rule, "description");
    body["name"] = values["name"];
    body["instructions"] = values["instructions"];
    body["is_active"] = values["is_active"];
    const QString path = rule ? rulePath(*rule) : kRules;
    const bool editing = rule.has_value();
    std::optional<QString> refusal;
    try {
        if (editing)
            co_await ApiClient::instance().put(path, std::move(body));
        else
            co_await ApiClient::instance().post(path, std::move(body));
    } catch (const ApiException &e) {
        refusal = e.error;
    }
    if (!self)
        co_return false;
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return false;
    }
    utils::detached(load(), "e-mail rules");
    co_return true;
}

QCoro::Task<> EmailRulesSheet::remove(Json rule)
{
    QPointer self(this);
    const QString message = i18n::tr("emailAcc.deleteRuleConfirm");
    const QString path = rulePath(rule);
    const std::optional<QString> title = i18n::tr("common.delete");
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, path, title);
    if (self && deleted)
        utils::detached(load(), "e-mail rules");
}

// ---- One rule -------------------------------------------------------------------------------

RuleFormSheet::RuleFormSheet(std::optional<Json> rule, Save onSave, QWidget *parent)
    : QWidget(parent), onSave_(std::move(onSave))
{
    setObjectName(QStringLiteral("emailRuleForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const QString heading = i18n::tr(rule ? "emailAcc.editRule" : "emailAcc.newRule");
    QLabel *title = plainLabel(heading, 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emailRuleFormTitle"));
    setRouteTitle(this, heading);
    column->addWidget(title);
    column->addWidget(new RuleTemplateCatalog(rules_sheet::emailRuleActionGroups(),
                                              [this](const RuleTemplateVariation &v) { applyTemplate(v); }));

    name_ = new QLineEdit(rule ? models::textAt(*rule, "name") : QString());
    name_->setObjectName(QStringLiteral("emailRuleNameField"));
    name_->setPlaceholderText(i18n::tr("emailAcc.ruleNameHint"));
    column->addWidget(ui::labeled(i18n::tr("emailAcc.fieldName"), name_));
    instructions_ = new QPlainTextEdit(rule ? models::textAt(*rule, "instructions") : QString());
    instructions_->setObjectName(QStringLiteral("emailRuleInstructionsField"));
    instructions_->setPlaceholderText(i18n::tr("emailAcc.instructionsHint"));
    instructions_->setTabChangesFocus(true);
    const int line = instructions_->fontMetrics().lineSpacing();
    instructions_->setMinimumHeight(line * 4 + 16);
    instructions_->setMaximumHeight(line * 8 + 16);
    column->addWidget(ui::labeled(i18n::tr("emailAcc.instructions"), instructions_));
    active_ = new QCheckBox(i18n::tr("emailAcc.active"));
    active_->setObjectName(QStringLiteral("emailRuleActive"));
    active_->setChecked(rule ? models::asBool(models::member(*rule, "is_active")) : true);
    column->addWidget(active_);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("emailRuleCancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    buttons->addWidget(cancel_);
    save_ = new QPushButton(i18n::tr("common.save"));
    save_->setObjectName(QStringLiteral("emailRuleSave"));
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "e-mail rule save"); });
    setRoutePrimary(save_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
}

void RuleFormSheet::applyTemplate(const RuleTemplateVariation &variation)
{
    name_->setText(variation.ruleName);
    instructions_->setPlainText(variation.instructions);
    const rules_sheet::Selection at = rules_sheet::placeholderSelection(variation.instructions);
    QTextCursor cursor = instructions_->textCursor();
    cursor.setPosition(at.start);
    cursor.setPosition(at.start + at.length, QTextCursor::KeepAnchor);
    instructions_->setTextCursor(cursor);
    instructions_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> RuleFormSheet::save()
{
    if (saving_)
        co_return;
    QPointer self(this);
    const QString name = name_->text().trimmed();
    const QString instructions = instructions_->toPlainText().trimmed();
    if (name.isEmpty() || instructions.isEmpty()) {
        app_dialog::AlertOptions options{std::nullopt, i18n::tr("common.error"), ConfirmType::error};
        const QString message = i18n::tr("emailAcc.ruleRequired");
        co_await app_dialog::showAppAlert(this, message, options);
        co_return;
    }
    Json values = Json::object();
    values["name"] = name;
    values["instructions"] = instructions;
    values["is_active"] = active_->isChecked();
    saving_ = true;
    save_->setEnabled(false);
    const bool stored = co_await onSave_(std::move(values));
    if (!self)
        co_return;
    saving_ = false;
    save_->setEnabled(true);
    if (stored)
        responsive::closeRoute(this, true);
}
