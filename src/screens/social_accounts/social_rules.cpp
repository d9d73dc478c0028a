/*
 * Shows an account's AI reply rules in a modal sheet and lets the user add, edit and delete them.
 * openRules() opens a RulesSheet, whose SocialRulesArea loads the rules and signals changed, on
 * which present() picks the spinner, a message or the cards. Adding or editing opens a
 * RuleEditDialog, which saves through FormSave and closes with true, and that result makes the
 * sheet load again. The dialog can be filled from a catalogue of templates: seeds hold dictionary
 * keys, ruleActionGroups() turns them into translated groups, and a tapped chip writes one
 * variation into the name and instructions fields.
 */
#include "screens/social_accounts/social_rules.h"

#include "areas/social_accounts/social_rules_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/form_frame.h"
#include "widgets/form/form_save.h"
#include "widgets/pill.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>

namespace {


// One ready-made rule, held as dictionary keys. The name and description are what the picker
// shows, while ruleName and tmpl fill the form. The two names may differ: updateGeneric is listed
// under its own name but calls the new rule by its group's name.
struct VariationSeed {
    const char *name;
    const char *description;
    const char *ruleName;
    const char *tmpl;
};

// A chip of the dialog with its variations. The key is not a dictionary key like the name and
// description: ruleCategoryColor() matches on it and selectedGroup_ stores it, so renaming one
// here means changing the colour table too.
struct GroupSeed {
    const char *key;
    const char *icon;
    const char *name;
    const char *description;
    QList<VariationSeed> variations;
};

// The catalogue's keys; their texts are the dictionaries'.
const QList<GroupSeed> &groupSeeds()
{
    // Built once, on the first call, and shared afterwards. It holds keys and no translated text,
    // so keeping it for the life of the program does not fix the language. The order here is the
    // order of the chips.
    static const QList<GroupSeed> seeds = {
        {"send_reply", "reply", "socacc.rule.sendReply.name", "socacc.rule.sendReply.desc",
         {{"socacc.var.replyGeneric.name", "socacc.var.replyGeneric.desc", "socacc.var.replyGeneric.name",
           "socacc.var.replyGeneric.template"}}},
        {"send_product", "image", "socacc.rule.sendProduct.name", "socacc.rule.sendProduct.desc",
         {{"socacc.var.productGeneric.name", "socacc.var.productGeneric.desc", "socacc.var.productGeneric.name",
           "socacc.var.productGeneric.template"}}},
        {"create_contact_or_lead", "person_add", "socacc.rule.createLead.name", "socacc.rule.createLead.desc",
         {{"socacc.var.leadGeneric.name", "socacc.var.leadGeneric.desc", "socacc.var.leadGeneric.defName",
           "socacc.var.leadGeneric.template"}}},
        {"update_contact", "manage_accounts", "socacc.rule.updateContact.name", "socacc.rule.updateContact.desc",
         {{"socacc.var.updateGeneric.name", "socacc.var.updateGeneric.desc", "socacc.rule.updateContact.name",
           "socacc.var.updateGeneric.template"},
          {"socacc.var.updateLeadScore.name", "socacc.var.updateLeadScore.desc", "socacc.var.updateLeadScore.defName",
           "socacc.var.updateLeadScore.template"}}},
        {"add_note", "sticky_note_2", "socacc.rule.addNote.name", "socacc.rule.addNote.desc",
         {{"socacc.var.noteGeneric.name", "socacc.var.noteGeneric.desc", "socacc.var.noteGeneric.defName",
           "socacc.var.noteGeneric.template"}}},
        {"add_tag", "sell", "socacc.rule.addTag.name", "socacc.rule.addTag.desc",
         {{"socacc.var.tagGeneric.name", "socacc.var.tagGeneric.desc", "socacc.var.tagGeneric.defName",
           "socacc.var.tagGeneric.template"}}},
        {"assign_contact_to", "assignment_ind", "socacc.rule.assignContact.name", "socacc.rule.assignContact.desc",
         {{"socacc.var.assignGeneric.name", "socacc.var.assignGeneric.desc", "socacc.var.assignGeneric.defName",
           "socacc.var.assignGeneric.template"}}},
        {"convert_lead_to_customer", "how_to_reg", "socacc.rule.convertLead.name", "socacc.rule.convertLead.desc",
         {{"socacc.var.convertGeneric.name", "socacc.var.convertGeneric.desc", "socacc.var.convertGeneric.defName",
           "socacc.var.convertGeneric.template"}}},
        {"create_task", "checklist", "socacc.rule.createTask.name", "socacc.rule.createTask.desc",
         {{"socacc.var.taskGeneric.name", "socacc.var.taskGeneric.desc", "socacc.rule.createTask.name",
           "socacc.var.taskGeneric.template"},
          {"socacc.var.taskUrgent.name", "socacc.var.taskUrgent.desc", "socacc.var.taskUrgent.defName",
           "socacc.var.taskUrgent.template"},
          {"socacc.var.taskQuote.name", "socacc.var.taskQuote.desc", "socacc.var.taskQuote.defName",
           "socacc.var.taskQuote.template"}}},
        {"create_request", "inbox", "socacc.rule.createRequest.name", "socacc.rule.createRequest.desc",
         {{"socacc.var.requestGeneric.name", "socacc.var.requestGeneric.desc", "socacc.rule.createRequest.name",
           "socacc.var.requestGeneric.template"},
          {"socacc.var.requestProduct.name", "socacc.var.requestProduct.desc", "socacc.var.requestProduct.defName",
           "socacc.var.requestProduct.template"}}},
        {"create_notification", "notifications", "socacc.rule.createNotification.name",
         "socacc.rule.createNotification.desc",
         {{"socacc.var.notifGeneric.name", "socacc.var.notifGeneric.desc", "socacc.var.notifGeneric.defName",
           "socacc.var.notifGeneric.template"}}},
        {"set_ai_summary", "description", "socacc.rule.aiSummary.name", "socacc.rule.aiSummary.desc",
         {{"socacc.var.summaryEmphasize.name", "socacc.var.summaryEmphasize.desc", "socacc.rule.aiSummary.name",
           "socacc.var.summaryEmphasize.template"}}},
    };
    return seeds;
}

// Adds the number of variations when a tap will open the picker rather than fill the form at once.
// create_task has three, so its chip reads as the group's name followed by " (3)"; send_reply has
// one and shows the bare name.
QString chipLabel(const RuleGroup &group)
{
    if (group.variations.size() < 2)
        return group.name;
    return group.name + QStringLiteral(" (") + QString::number(group.variations.size()) + QLatin1Char(')');
}

// The picker of a group with several variations: the chosen one's index, or none.
QCoro::Task<std::optional<int>> pickVariation(QWidget *context, RuleGroup group)
{
    // The colour and the group are copied into the builder, so building the content does not
    // depend on objects owned by the dialog that asked.
    const QColor color = social_accounts_screen::ruleCategoryColor(group.key);
    const responsive::ContentBuilder build = [group, color](QWidget *parent) -> QWidget * {
        auto *box = new QWidget(parent);
        box->setObjectName(QStringLiteral("rulePicker"));
        auto *column = ui::paddedColumn(box, {20, 18, 20, 16}, 10);
        QLabel *title = plainLabel(group.name, 16, QFont::Bold);
        setRouteTitle(box, group.name);
        column->addWidget(title);
        // The loop index is both the suffix of the option's object name and the value the modal
        // returns, so options must stay in the order of group.variations for onGroupTap() to look
        // up the right one.
        for (int i = 0; i < group.variations.size(); ++i) {
            const RuleVariation &variation = group.variations.at(i);
            auto *option = new QPushButton(box);
            option->setObjectName(QStringLiteral("ruleVariation_") + QString::number(i));
            option->setProperty("variant", QStringLiteral("outlined"));
            option->setAccessibleName(variation.name);
            option->setAccessibleDescription(variation.description);
            auto *row = ui::paddedRow(option, {12, 10, 12, 10}, 10);
            row->addWidget(iconLabel(group.icon, color, 18), 0, Qt::AlignTop);
            auto *texts = ui::columnIn(row, 2, 1);
            texts->addWidget(wrappedLabel(variation.name, 13.5, QFont::DemiBold));
            QLabel *description = mutedLabel(variation.description, 12);
            description->setWordWrap(true);
            texts->addWidget(description);
            // A push button works out its size from its own text and icon, not from a layout
            // placed inside it. Without this minimum the two lines of text would be squeezed into
            // the height of an empty button.
            option->setMinimumHeight(row->sizeHint().height());
            // The result is an int, the type showAppModal is asked for below. The click of the
            // second option, for example, ends the modal with 1.
            QObject::connect(option, &QPushButton::clicked, box, [box, i] { responsive::closeRoute(box, i); });
            column->addWidget(option);
        }
        auto *cancel = new QPushButton(i18n::tr("common.cancel"), box);
        cancel->setObjectName(QStringLiteral("rulePickerCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        cancel->setAccessibleName(cancel->text());
        QObject::connect(cancel, &QPushButton::clicked, box, [box] { responsive::maybePop(box); });
        column->addWidget(cancel, 0, Qt::AlignRight);
        return box;
    };
    responsive::AppModalOptions options;
    options.maxWidth = 380;
    co_return co_await responsive::showAppModal<int>(context, build, options);
}

} // namespace

namespace social_accounts_screen {

// Translates the whole catalogue on each call, so the texts follow the language in use at that
// moment. The result is an independent copy, which the dialog keeps in groups_ for as long as it
// lives.
QList<RuleGroup> ruleActionGroups()
{
    QList<RuleGroup> groups;
    for (const GroupSeed &seed : groupSeeds()) {
        RuleGroup group{QString::fromLatin1(seed.key), QString::fromLatin1(seed.icon), i18n::tr(seed.name),
                        i18n::tr(seed.description), {}};
        for (const VariationSeed &v : seed.variations)
            group.variations.append({i18n::tr(v.name), i18n::tr(v.description), i18n::tr(v.ruleName), i18n::tr(v.tmpl)});
        groups.append(group);
    }
    return groups;
}

// Sorts the groups into four colours by key. Whatever is not named here falls through to green,
// which today covers the contact, lead, note and tag groups; a new key is green too until it gets
// a case of its own.
QColor ruleCategoryColor(const QString &groupKey)
{
    if (groupKey == u"send_reply" || groupKey == u"send_product")
        return T::accent;
    if (groupKey == u"create_task" || groupKey == u"create_request" || groupKey == u"create_notification")
        return palette::amber;
    if (groupKey == u"set_ai_summary")
        return palette::violet;
    return palette::green;
}

// Takes the name by value because a coroutine may outlive its caller's arguments. The modal's
// result is ignored: the sheet makes its changes while it is open and has nothing to hand back.
QCoro::Task<> openRules(QWidget *context, qint64 accountId, QString accountName)
{
    const responsive::ContentBuilder build = [accountId, accountName](QWidget *parent) -> QWidget * {
        return new RulesSheet(accountId, accountName, parent);
    };
    responsive::AppModalOptions options;
    options.fillHeight = true;
    options.maxWidth = 760;
    // The rule list has its own scroll area under a fixed header, so the modal is told that its
    // content does the scrolling.
    options.scrollsItself = true;
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace social_accounts_screen

// ---- RulesSheet ------------------------------------------------------------------

RulesSheet::RulesSheet(qint64 accountId, QString accountName, QWidget *parent)
    : QWidget(parent), accountId_(accountId), accountName_(std::move(accountName)),
      area_(new SocialRulesArea(accountId, this))
{
    setObjectName(QStringLiteral("rulesSheet"));
    auto *column = new QVBoxLayout(this);
    // Room on the right for the modal's corner close button.
    column->setContentsMargins(20, 18, 48, 16);
    column->setSpacing(12);

    auto *head = ui::rowIn(column, 10);
    head->addWidget(iconLabel(QStringLiteral("smart_toy"), palette::violet, 22));
    // The label may cut a long account name to fit, so the full title is also given to the route,
    // which does not depend on the width of the header.
    const QString title = i18n::tr("mkt2.sa.rules") + QStringLiteral(" · ") + accountName_;
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("rulesTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    titleLabel->setFont(bold);
    setRouteTitle(this, title);
    head->addWidget(titleLabel, 1);
    auto *add = new QPushButton(i18n::tr("mkt2.sa.newRule"));
    add->setObjectName(QStringLiteral("rulesNew"));
    add->setAccessibleName(add->text());
    add->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
    // A click handler cannot await, so the coroutine is started detached. No rule means the dialog
    // opens empty and saves a new one.
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(edit(std::nullopt), "rule form"); });
    head->addWidget(add);

    // The order of the addWidget calls fixes the page numbers present() uses: 0 is the spinner, 1
    // the message, 2 the list. The first page added is also the one shown at the start, before
    // anything has arrived.
    stack_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);
    stack_->addWidget(spinnerBox);
    message_ = mutedLabel(QString(), 13);
    message_->setObjectName(QStringLiteral("rulesMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    stack_->addWidget(message_);
    auto *listBox = new QWidget;
    list_ = ui::bareColumn(listBox, 10);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("rulesList"));
    scroll->setWidget(listBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    stack_->addWidget(scroll);
    column->addWidget(stack_, 1);
    // Connected before load(), so that no change signalled by the first load can be missed, and
    // after the three pages exist, since present() uses all of them.
    connect(area_, &SocialRulesArea::changed, this, &RulesSheet::present);
    load();
}

bool RulesSheet::isLoading() const { return area_->isLoading(); }
const QList<SocialRule> &RulesSheet::rules() const { return area_->rules(); }
void RulesSheet::load() { area_->load(); }

// Runs on each change of the area and redraws from its present state, keeping nothing of its own.
// Loading comes first, then an error, then an empty list, so an error is shown even when the area
// still holds rules. In the first two cases the cards already built stay on their hidden page.
void RulesSheet::present()
{
    if (area_->isLoading()) {
        stack_->setCurrentIndex(0);
        return;
    }
    const std::optional<QString> error = area_->error();
    if (error || area_->rules().isEmpty()) {
        // One page serves both cases: the error's text if there is one, otherwise the note that
        // there are no rules.
        message_->setText(error.value_or(i18n::tr("mkt2.sa.noRules")));
        stack_->setCurrentIndex(1);
        return;
    }
    // takeAt() hands the layout item over, so it must be deleted here, while the card is a
    // separate object. The trailing stretch has no widget and loses only its item. Cards are
    // hidden at once because deleteLater() removes them only when control is back in the event
    // loop, which also spares a button whose click is still being handled.
    while (QLayoutItem *item = list_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const SocialRule &rule : area_->rules())
        list_->addWidget(ruleCard(rule));
    // Takes up the spare height, so a few cards sit at the top instead of being spread over the
    // page.
    list_->addStretch(1);
    stack_->setCurrentIndex(2);
}

// Builds a card with no parent; adding it to the list's layout gives it one. The rule passed in
// belongs to the area's list, so anything needed after this call has to be copied.
QWidget *RulesSheet::ruleCard(const SocialRule &rule)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("ruleCard"));
    card->setProperty("kind", QStringLiteral("card"));
    const QString &name = rule.name;
    card->setAccessibleName(name);
    auto *column = ui::paddedColumn(card, {14, 10, 10, 12}, 4);
    auto *head = ui::rowIn(column, 8);
    auto *title = new ElidedLabel(name.isEmpty() ? i18n::kDash : name);
    title->setObjectName(QStringLiteral("ruleName"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    if (!rule.isActive) {
        auto *off = new Pill(i18n::tr("mkt2.sa.ruleDisabled"), palette::grey);
        off->setObjectName(QStringLiteral("ruleDisabled"));
        head->addWidget(off);
    }
    QToolButton *editButton = ui::iconButton(QStringLiteral("ruleEdit"), QStringLiteral("edit"), i18n::tr("common.edit"),
                                             ui::IconTone::muted, 18);
    // The handler keeps its own copy of the rule, because the reference would not survive a change
    // of the area's list. The form therefore opens with the values the card was built from.
    connect(editButton, &QToolButton::clicked, this, [this, rule] { utils::detached(edit(rule), "rule form"); });
    head->addWidget(editButton);
    QToolButton *deleteButton = ui::iconButton(QStringLiteral("ruleDelete"), QStringLiteral("delete"), i18n::tr("common.delete"),
                                               ui::IconTone::muted, 18);
    connect(deleteButton, &QToolButton::clicked, this, [this, rule] { utils::detached(remove(rule), "rule delete"); });
    head->addWidget(deleteButton);
    const QString description = rule.description.value_or(QString());
    if (!description.isEmpty()) {
        QLabel *line = mutedLabel(description, 12);
        line->setObjectName(QStringLiteral("ruleDescription"));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    QLabel *instructions = mutedLabel(rule.instructions, 12);
    instructions->setObjectName(QStringLiteral("ruleInstructions"));
    instructions->setWordWrap(true);
    // Limits the preview to four lines, so one long rule does not push the others out of view.
    // With a line spacing of 15 pixels the label stops at 60, and the rest of the text is read in
    // the edit form.
    instructions->setMaximumHeight(QFontMetrics(instructions->font()).lineSpacing() * 4);
    column->addWidget(instructions);
    return card;
}

// Opens the form for the given rule, or for a new one when there is none, and reloads only after a
// save. The form reports true when its save succeeded; closing it without a result counts as
// false, so the list is left as it was.
QCoro::Task<> RulesSheet::edit(std::optional<SocialRule> rule)
{
    // The sheet can be destroyed while the modal is open. The guarded pointer turns null in that
    // case and must be tested before load(); the builder likewise captures the account's id and
    // not the sheet.
    QPointer self(this);
    const qint64 accountId = accountId_;
    const responsive::ContentBuilder build = [accountId, rule](QWidget *parent) -> QWidget * {
        return new RuleEditDialog(accountId, rule, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 560;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(this, build, options);
    if (self && saved.value_or(false))
        load();
}

// Asks for confirmation under the rule's name and deletes by id through the area. The rule is
// taken by value so that its name stays valid while the question is open, and no member is touched
// after the await, so no guarded pointer is needed here as it is in edit().
QCoro::Task<> RulesSheet::remove(SocialRule rule)
{
    const qint64 id = rule.id;
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &SocialRulesArea::remove, id);
    co_await app_dialog::confirmedDelete(this, rule.name, remove, i18n::tr("mkt2.sa.rules"));
}

// ---- RuleEditDialog ----------------------------------------------------------------

RuleEditDialog::RuleEditDialog(qint64 accountId, std::optional<SocialRule> rule, QWidget *parent)
    : QWidget(parent), accountId_(accountId), rule_(std::move(rule)),
      save_(new FormSave(
          [this] { return SocialRulesArea::save(input(), rule_ ? std::optional<qint64>(rule_->id) : std::nullopt); },
          rule_.has_value(), this)),
      groups_(social_accounts_screen::ruleActionGroups())
{
    // The save callback given to FormSave above reads the fields through input(), so they must all
    // exist before the first submit; it runs only when a save is made. An existing rule's id is
    // passed along to update it, and no id means a new rule.
    setObjectName(QStringLiteral("ruleEditDialog"));
    auto *column = ui::paddedColumn(this, {20, 18, 20, 16}, 12);
    const QString title = i18n::tr(rule_ ? "mkt2.sa.editRule" : "mkt2.sa.newRule");
    column->addWidget(plainLabel(title, 17, QFont::DemiBold));
    setRouteTitle(this, title);

    const QString nameLabel = i18n::tr("mkt2.sa.ruleName") + QStringLiteral(" *");
    name_ = new QLineEdit(rule_ ? rule_->name : QString());
    name_->setObjectName(QStringLiteral("ruleNameField"));
    name_->setAccessibleName(nameLabel);
    column->addWidget(ui::labeled(nameLabel, name_));

    column->addWidget(mutedLabel(i18n::tr("mkt2.sa.templatesTitle"), 12));
    // buildChips() reads groups_, which the initialiser list has filled by now. The fields a chip
    // writes to may be created later, because they are used only on a tap.
    column->addWidget(buildChips());

    const QString instructionsLabel = i18n::tr("mkt2.sa.ruleInstructions") + QStringLiteral(" *");
    instructions_ = new QPlainTextEdit(rule_ ? rule_->instructions : QString());
    instructions_->setObjectName(QStringLiteral("ruleInstructionsField"));
    instructions_->setAccessibleName(instructionsLabel);
    // Tab moves on to the next control instead of typing a tab character, so the form can be
    // walked through by keyboard.
    instructions_->setTabChangesFocus(true);
    const int line = QFontMetrics(instructions_->font()).lineSpacing();
    // Room for five to eight lines of text plus 22 pixels. At a line spacing of 16 the field is
    // between 102 and 150 pixels high, and longer instructions scroll inside it.
    instructions_->setMinimumHeight(line * 5 + 22);
    instructions_->setMaximumHeight(line * 8 + 22);
    column->addWidget(ui::labeled(instructionsLabel, instructions_));

    active_ = new QCheckBox(i18n::tr("prod.active"));
    active_->setObjectName(QStringLiteral("ruleActive"));
    active_->setChecked(rule_ ? rule_->isActive : true);
    column->addWidget(active_);

    auto *actions = ui::rowIn(column);
    actions->addStretch(1);
    cancelButton_ = new QPushButton(i18n::tr("common.cancel"));
    cancelButton_->setObjectName(QStringLiteral("ruleCancel"));
    cancelButton_->setProperty("variant", QStringLiteral("outlined"));
    cancelButton_->setAccessibleName(cancelButton_->text());
    connect(cancelButton_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    saveButton_ = new QPushButton(i18n::tr("common.save"));
    saveButton_->setObjectName(QStringLiteral("ruleSave"));
    saveButton_->setAccessibleName(saveButton_->text());
    setRoutePrimary(saveButton_);
    connect(saveButton_, &QPushButton::clicked, this, [this] { save_->submit(); });
    actions->addWidget(cancelButton_);
    actions->addWidget(saveButton_);

    // Both buttons are locked during a save, so a second submit or a cancel cannot be clicked
    // while the first is under way. The label changes to an ellipsis for that time and back
    // afterwards; the accessible name was set once and stays readable.
    form::lockWhileBusy(save_, {cancelButton_, saveButton_});
    connect(save_, &FormSave::busyChanged, this, [this](bool busy) {
        saveButton_->setText(busy ? QStringLiteral("…") : i18n::tr("common.save"));
    });
    save_->setCheck([this] { return readyToSave(); });
    // Closing with true is what tells RulesSheet::edit() to reload. A failed save only shows its
    // text, and the form stays open with what was typed.
    connect(save_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    connect(save_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
}

bool RuleEditDialog::isSaving() const { return save_->isBusy(); }

// Creates one chip per group, in the order of groups_. paintChips() pairs the two lists by index,
// so a group must not be skipped here or groups_ reordered later.
QWidget *RuleEditDialog::buildChips()
{
    auto *box = new QWidget;
    auto *flow = ui::paddedFlow(box, {}, 8, 8);
    for (const RuleGroup &group : std::as_const(groups_)) {
        auto *chip = new QPushButton(chipLabel(group));
        chip->setObjectName(QStringLiteral("ruleGroup_") + group.key);
        chip->setAccessibleName(chip->text());
        chip->setToolTip(ui::plainToolTip(group.description));
        chip->setIconSize(QSize(15, 15));
        connect(chip, &QPushButton::clicked, this,
                [this, group] { utils::detached(onGroupTap(group), "rule template"); });
        chips_.append(chip);
        flow->addWidget(chip);
    }
    // Icons and colours are set only there, so the chips need this first pass before they are
    // shown.
    paintChips();
    return box;
}

// Repaints every chip from selectedGroup_, which also clears the one chosen before. The chosen
// chip is filled with its category colour under white text and icon; the others have the field
// colour, with the category colour on the icon alone.
void RuleEditDialog::paintChips()
{
    for (int i = 0; i < chips_.size(); ++i) {
        const QString &key = groups_.at(i).key;
        const QColor color = social_accounts_screen::ruleCategoryColor(key);
        const bool selected = selectedGroup_ == key;
        QPushButton *chip = chips_.at(i);
        chip->setIcon(icons::icon(groups_.at(i).icon, selected ? QColor(Qt::white) : color));
        chip->setProperty("selected", selected);
        const QString fill = selected ? color.name() : T::field.name();
        const QString text = selected ? QStringLiteral("#ffffff") : T::text.name();
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 15px; padding: 6px 12px; font-weight: 500; }")
                                .arg(fill, text, selected ? fill : T::border.name()));
    }
}

// Fills the form at once when there is nothing to choose, and otherwise asks with the picker. The
// group is taken by value, since it is read again after the wait.
QCoro::Task<> RuleEditDialog::onGroupTap(RuleGroup group)
{
    if (group.variations.size() == 1) {
        applyVariation(group, group.variations.first());
        co_return;
    }
    QPointer self(this);
    const std::optional<int> chosen = co_await pickVariation(this, group);
    // The dialog may be gone by the time the picker closes, so self is tested before any member is
    // used. No choice leaves the form untouched, and the index is checked against the list before
    // it is used.
    if (!self || !chosen || *chosen < 0 || *chosen >= group.variations.size())
        co_return;
    applyVariation(group, group.variations.at(*chosen));
}

// Replaces both the name and the instructions, including anything the user has typed, and marks
// the group's chip. The active box is not changed.
void RuleEditDialog::applyVariation(const RuleGroup &group, const RuleVariation &variation)
{
    selectedGroup_ = group.key;
    paintChips();
    name_->setText(variation.ruleName);
    instructions_->setPlainText(variation.tmpl);
    // Puts the keyboard in the instructions, so typing replaces the placeholder selected below. A
    // template with no bracket ends here, with the cursor where setPlainText() left it, at the
    // start.
    instructions_->setFocus();
    const qsizetype open = variation.tmpl.indexOf(QLatin1Char('['));
    if (open < 0)
        return;
    // The first placeholder is selected, to be typed over.
    const qsizetype close = variation.tmpl.indexOf(QLatin1Char(']'), open);
    // With "Add [tag] now" the bracket opens at 4 and closes at 8, so the selection runs from 4 to
    // 9 and takes in both brackets. If the closing one is missing, the cursor is only placed
    // before the opening one.
    QTextCursor cursor = instructions_->textCursor();
    cursor.setPosition(int(open));
    if (close >= 0)
        cursor.setPosition(int(close + 1), QTextCursor::KeepAnchor);
    instructions_->setTextCursor(cursor);
}

// The check FormSave makes before saving. Text made only of spaces counts as empty, and one
// message covers both required fields.
bool RuleEditDialog::readyToSave()
{
    if (!name_->text().trimmed().isEmpty() && !instructions_->toPlainText().trimmed().isEmpty())
        return true;
    SnackBar::enqueue(this, i18n::tr("mkt2.sa.ruleRequired"));
    return false;
}

// Gathers the form's present state at the time of the save.
SocialRuleInput RuleEditDialog::input() const
{
    SocialRuleInput input;
    input.accountId = accountId_;
    input.name = name_->text();
    input.instructions = instructions_->toPlainText();
    input.isActive = active_->isChecked();
    // The form has no field for the description, so an existing rule's own is sent back with the
    // rest; otherwise an edit would submit the rule without it. A new rule leaves it unset.
    if (rule_)
        input.description = rule_->description;
    return input;
}
