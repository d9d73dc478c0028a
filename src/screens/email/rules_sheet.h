#pragma once
// The AI reply rules of one mailbox: the sheet that lists them (and, with
// "integrations.manage", adds, edits and deletes them) and the form of one
// rule, which starts from the ready-made templates. The server applies a
// mailbox's active rules to each incoming e-mail.
//
// The sheet owns the mailbox's EmailRulesArea and lends it to the form, which
// stays open with what was typed until the server stored the rule.

#include "models/email.h"
#include "models/rule_templates.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class EmailRulesArea;
class FormSave;
class StatusView;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace rules_sheet {

// The mailbox whose rules are shown.
struct Account {
    qint64 id = 0;
    QString label;
    bool canManage = false;
};

// The 11 template groups of e-mail rules, in the current language.
QList<RuleTemplateGroup> emailRuleActionGroups();

// Where the caret goes in a template's text: the first "[...]" selected
// (start, length), the caret before a "[" without "]" (length 0), else at the end.
struct Selection {
    int start = 0;
    int length = 0;
};
Selection placeholderSelection(const QString &text);

// Opens the rules sheet over the window of `context`; completes when it closes.
QCoro::Task<> open(QWidget *context, Account account);

} // namespace rules_sheet

class EmailRulesSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit EmailRulesSheet(rules_sheet::Account account, QWidget *parent = nullptr);

    EmailRulesArea *area() const { return area_; }
    bool isLoading() const;

    // A new rule (none) or an edit.
    QCoro::Task<> openForm(std::optional<EmailRule> rule);
    QCoro::Task<> remove(qint64 ruleId);

private:
    void present();
    QWidget *ruleCard(const EmailRule &rule);

    rules_sheet::Account account_;
    EmailRulesArea *area_;

    StatusView *stack_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
};

class RuleFormSheet final : public QWidget
{
    Q_OBJECT
public:
    // Saves through `area`, the rules of the mailbox the rule belongs to.
    RuleFormSheet(EmailRulesArea *area, std::optional<EmailRule> rule, QWidget *parent = nullptr);

    bool isSaving() const;
    // What a save sends, from what the form holds now.
    EmailRuleInput input() const;

    void applyTemplate(const RuleTemplateVariation &variation);

private:
    // A name and instructions, or the alert that says so.
    bool readyToSave();

    QPointer<EmailRulesArea> area_;
    std::optional<EmailRule> rule_;
    FormSave *saveStep_;

    QLineEdit *name_ = nullptr;
    QPlainTextEdit *instructions_ = nullptr;
    QCheckBox *active_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
};
