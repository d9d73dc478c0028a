/*
 * Shows the rules of a mailbox in a modal sheet and edits a rule in a second modal on top of it.
 * The list sheet owns an EmailRulesArea, which holds the rows and does the loading, saving and
 * deleting; its changed signal makes the sheet draw the cards again. The form borrows the same
 * area, so a save goes through the object the list listens to. Within the form, FormSave drives
 * the save: it is given a check of the fields, an action that sends them, and handlers that close
 * the form or report the failure.
 */
#include "screens/email/rules_sheet.h"

#include "areas/email/email_rules_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/form/form_frame.h"
#include "widgets/form/form_save.h"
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

// One row of the table of action groups below. An invalid QColor, which is what QColor() makes,
// stands for no colour of its own.
struct GroupDef {
    const char *key;
    const char *icon;
    QColor color;   // none: the accent of the theme in force
    QStringList variations;
};

// A wrapped muted text of at most `lines` lines.
QLabel *clampedLines(const QString &text, double pixels, int lines)
{
    QLabel *label = wrappedLabel(text, pixels);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    // The height is capped by line count: with a line spacing of 16 px, two lines give 16 * 2 + 2
    // = 34 px. Text beyond that is cut off without an ellipsis.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    return label;
}

} // namespace

namespace rules_sheet {

// Builds the groups anew on each call, because the accent that replaces a missing colour has to be
// read from the theme of that moment. The order of the table is the order of the returned list.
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

// Finds the first bracketed placeholder, brackets included. "Hi [name]!" opens at 3 and closes at
// 8, which gives start 3 and length 6. An unclosed "Hi [name" gives a bare caret at 3, and a text
// without a bracket, such as "Hi", a caret at its end, 2.
Selection placeholderSelection(const QString &text)
{
    const qsizetype open = text.indexOf(u'[');
    if (open < 0)
        return {int(text.size()), 0};
    // The search starts at the opening bracket, so a stray "]" earlier in the text cannot give a
    // negative length.
    const qsizetype close = text.indexOf(u']', open);
    if (close < 0)
        return {int(open), 0};
    return {int(open), int(close - open + 1)};
}

// The builder holds its own copy of the account, so it does not depend on the caller's object. The
// modal's result is not used.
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
    : QWidget(parent), account_(std::move(account)), area_(new EmailRulesArea(account_.id, this))
{
    setObjectName(QStringLiteral("emailRules"));
    auto *column = ui::paddedColumn(this, {16, 16, 16, 16}, 12);
    const QString heading = i18n::tr("emailAcc.systemRules") + QStringLiteral(" — ") + account_.label;
    QLabel *title = wrappedLabel(heading, 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emailRulesTitle"));
    // A long mailbox label can wrap the heading, which may take at most two lines.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    setRouteTitle(this, heading);
    column->addWidget(title);
    // Without the right to manage, the sheet is read-only: this button and the edit and delete
    // buttons of the cards are not created.
    if (account_.canManage) {
        auto *add = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("emailAcc.newRule"));
        add->setObjectName(QStringLiteral("emailRulesNew"));
        connect(add, &QPushButton::clicked, this,
                [this] { utils::detached(openForm(std::nullopt), "e-mail rule form"); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    auto *content = new QWidget;
    // present() empties and refills this column, while the widget around it stays in place for the
    // StatusView.
    cards_ = ui::bareColumn(content, 8);
    StatusViewOptions options;
    options.spinnerSize = 28;
    stack_ = new StatusView(QStringLiteral("emailRules"), content, [this] { area_->reload(); }, options);
    column->addWidget(stack_);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(QStringLiteral("emailRulesClose"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    column->addWidget(close, 0, Qt::AlignRight);
    // Connected before the reload, so that a change signalled during that call is not missed. The
    // direct present() afterwards draws the current state even if no signal has come yet.
    connect(area_, &EmailRulesArea::changed, this, &EmailRulesSheet::present);
    area_->reload();
    present();
}

bool EmailRulesSheet::isLoading() const { return area_->isLoading(); }

// Draws the sheet from the area's current state. The cards are thrown away and rebuilt each time,
// so nothing that must survive a reload may be kept in them. While loading or after an error the
// column stays empty, and the "no rules" text appears only after a load that succeeded with no
// rows.
void EmailRulesSheet::present()
{
    const bool loading = area_->isLoading();
    const std::optional<QString> error = area_->error();
    stack_->present(loading, error);
    ui::clearLayout(cards_);
    if (loading || error)
        return;
    if (area_->rows().isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("emailAcc.noRules"), 13);
        none->setObjectName(QStringLiteral("emailRulesEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 24, 0, 24);
        cards_->addWidget(none);
        return;
    }
    for (const EmailRule &rule : area_->rows())
        cards_->addWidget(ruleCard(rule));
}

// Makes the card of one rule. The widget has no parent yet; adding it to the cards layout gives it
// one.
QWidget *EmailRulesSheet::ruleCard(const EmailRule &rule)
{
    QFrame *card = ui::roundedBox(QStringLiteral("emailRuleCard"), T::cardHover, T::border, 10);
    auto *column = ui::paddedColumn(card, {12, 12, 12, 12}, 4);
    auto *top = ui::rowIn(column, 8);
    QLabel *name = plainLabel(rule.name, 13.5, QFont::Bold);
    name->setObjectName(QStringLiteral("emailRuleName"));
    top->addWidget(name);
    // Just the exception is marked: an active rule carries no pill.
    if (!rule.isActive)
        top->addWidget(entity_list::makePill({i18n::tr("emailAcc.disabled"), T::muted, false}));
    top->addStretch(1);
    if (account_.canManage) {
        QToolButton *edit = ui::iconButton(QStringLiteral("emailRuleEdit"), QStringLiteral("edit"),
                                           i18n::tr("common.edit"), &T::accent);
        // The lambda keeps a copy of the whole rule, because the reference points into the area's
        // rows, which a reload can replace. Deleting needs no more than the id.
        connect(edit, &QToolButton::clicked, this, [this, rule] { utils::detached(openForm(rule), "e-mail rule form"); });
        top->addWidget(edit);
        QToolButton *del = ui::iconButton(QStringLiteral("emailRuleDelete"), QStringLiteral("delete_outline"),
                                          i18n::tr("common.delete"), palette::red);
        connect(del, &QToolButton::clicked, this, [this, id = rule.id] { utils::detached(remove(id), "e-mail rule delete"); });
        top->addWidget(del);
    }
    if (!rule.description.isEmpty()) {
        QLabel *label = clampedLines(rule.description, 12, 2);
        label->setObjectName(QStringLiteral("emailRuleDescription"));
        column->addWidget(label);
    }
    QLabel *instructions = clampedLines(rule.instructions, 12.5, 3);
    instructions->setObjectName(QStringLiteral("emailRuleInstructions"));
    column->addWidget(instructions);
    return card;
}

// Opens the form for a new rule when given nullopt, otherwise for a change of the given rule. It
// does not redraw the list when the form closes; that is left to the area's changed signal.
QCoro::Task<> EmailRulesSheet::openForm(std::optional<EmailRule> rule)
{
    // The area belongs to this sheet, and the QPointer turns null if it is destroyed before the
    // builder runs, so the form is not handed a dangling pointer.
    const QPointer<EmailRulesArea> lent(area_);
    const responsive::ContentBuilder build = [lent, rule](QWidget *parent) -> QWidget * {
        return new RuleFormSheet(lent, rule, parent);
    };
    co_await responsive::showAppModal<bool>(this, build);
}

QCoro::Task<> EmailRulesSheet::remove(qint64 ruleId)
{
    // The deletion is handed to the dialog as a callback and not started here. It captures the
    // area and the id, not the sheet.
    const app_dialog::Delete remove = [area = area_, ruleId] { return area->deleteRule(ruleId); };
    const std::optional<QString> title = i18n::tr("common.delete");
    co_await app_dialog::confirmedDelete(this, i18n::tr("emailAcc.deleteRuleConfirm"), remove, title);
}

// ---- One rule -------------------------------------------------------------------------------

RuleFormSheet::RuleFormSheet(EmailRulesArea *area, std::optional<EmailRule> rule, QWidget *parent)
    : QWidget(parent), area_(area), rule_(std::move(rule)),
      saveStep_(new FormSave(
          [this] {
              // A rule given to the form supplies the id to store under; without one the id is
              // nullopt, which marks a new rule. This lambda must not run before the constructor
              // body has made the fields, since input() reads them.
              const std::optional<qint64> id = rule_ ? std::optional<qint64>(rule_->id) : std::nullopt;
              return area_->saveRule(input(), id);
          },
          rule_.has_value(), this))
{
    setObjectName(QStringLiteral("emailRuleForm"));
    auto *column = ui::paddedColumn(this, {16, 16, 16, 16}, 12);
    const QString heading = i18n::tr(rule_ ? "emailAcc.editRule" : "emailAcc.newRule");
    QLabel *title = plainLabel(heading, 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emailRuleFormTitle"));
    setRouteTitle(this, heading);
    column->addWidget(title);
    column->addWidget(new RuleTemplateCatalog(rules_sheet::emailRuleActionGroups(),
                                              [this](const RuleTemplateVariation &v) { applyTemplate(v); }));

    name_ = new QLineEdit(rule_ ? rule_->name : QString());
    name_->setObjectName(QStringLiteral("emailRuleNameField"));
    name_->setPlaceholderText(i18n::tr("emailAcc.ruleNameHint"));
    column->addWidget(ui::labeled(i18n::tr("emailAcc.fieldName"), name_));
    instructions_ = new QPlainTextEdit(rule_ ? rule_->instructions : QString());
    instructions_->setObjectName(QStringLiteral("emailRuleInstructionsField"));
    instructions_->setPlaceholderText(i18n::tr("emailAcc.instructionsHint"));
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // through by keyboard.
    instructions_->setTabChangesFocus(true);
    const int line = instructions_->fontMetrics().lineSpacing();
    // The field is kept between four and eight lines high, plus 16 px: a line spacing of 16 px
    // gives 80 to 144 px. Longer instructions scroll inside it.
    instructions_->setMinimumHeight(line * 4 + 16);
    instructions_->setMaximumHeight(line * 8 + 16);
    column->addWidget(ui::labeled(i18n::tr("emailAcc.instructions"), instructions_));
    active_ = new QCheckBox(i18n::tr("emailAcc.active"));
    active_->setObjectName(QStringLiteral("emailRuleActive"));
    // A new rule starts out active; an existing one keeps its state.
    active_->setChecked(rule_ ? rule_->isActive : true);
    column->addWidget(active_);

    auto *buttons = ui::rowIn(column, 8);
    buttons->addStretch();
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("emailRuleCancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    buttons->addWidget(cancel_);
    save_ = new QPushButton(i18n::tr("common.save"));
    save_->setObjectName(QStringLiteral("emailRuleSave"));
    connect(save_, &QPushButton::clicked, this, [this] { saveStep_->submit(); });
    setRoutePrimary(save_);
    buttons->addWidget(save_);

    // Closing says the rule is stored.
    saveStep_->setQuietWhenSaved();
    saveStep_->setCheck([this] { return readyToSave(); });
    form::lockWhileBusy(saveStep_, {save_});
    connect(saveStep_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    // A failure shows its text and leaves the form open, with what the user typed still in the
    // fields.
    connect(saveStep_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
}

bool RuleFormSheet::isSaving() const { return saveStep_->isBusy(); }

// Collects the values at the moment of saving. Name and instructions go as typed, without
// trimming. The form has no field for the description, so an existing rule's stored one is passed
// along unchanged, and a new rule has none.
EmailRuleInput RuleFormSheet::input() const
{
    return EmailRuleInput{
        .name = name_->text(),
        .instructions = instructions_->toPlainText(),
        .isActive = active_->isChecked(),
        .description = rule_ ? rule_->storedDescription : std::nullopt,
    };
}

// Fills the form from a chosen template, replacing whatever name and instructions were there; the
// active box is left alone. The first placeholder ends up selected and focused, so the user can
// type over it at once.
void RuleFormSheet::applyTemplate(const RuleTemplateVariation &variation)
{
    name_->setText(variation.ruleName);
    instructions_->setPlainText(variation.instructions);
    const rules_sheet::Selection at = rules_sheet::placeholderSelection(variation.instructions);
    QTextCursor cursor = instructions_->textCursor();
    // The first call moves anchor and caret together, the second moves the caret alone, and the
    // text between them is selected. Start 3 and length 6 select positions 3 to 9; length 0 leaves
    // a plain caret.
    cursor.setPosition(at.start);
    cursor.setPosition(at.start + at.length, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection shows only once it is set back on the field.
    instructions_->setTextCursor(cursor);
    instructions_->setFocus(Qt::OtherFocusReason);
}

// Both fields need something other than white space; a name of blanks counts as empty. The alert
// runs detached because this check must answer at once with a plain bool and cannot await the
// dialog.
bool RuleFormSheet::readyToSave()
{
    if (!name_->text().trimmed().isEmpty() && !instructions_->toPlainText().trimmed().isEmpty())
        return true;
    app_dialog::AlertOptions options{std::nullopt, i18n::tr("common.error"), ConfirmType::error};
    utils::detached(app_dialog::showAppAlert(this, i18n::tr("emailAcc.ruleRequired"), options), "e-mail rule check");
    return false;
}
