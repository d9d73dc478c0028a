#pragma once
// The AI reply rules of one mailbox: the sheet that lists them (and, with
// "integrations.manage", adds, edits and deletes them) and the form of one
// rule, which starts from the ready-made templates. The server applies a
// mailbox's active rules to each incoming e-mail.
//
// The form stays open with what was typed until the server stored the rule.

#include "models/rule_templates.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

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

    bool isLoading() const { return loading_; }
    const QList<Json> &rows() const { return rows_; }

    QCoro::Task<> load();
    // A new rule (none) or an edit.
    QCoro::Task<> openForm(std::optional<Json> rule);
    QCoro::Task<> remove(Json rule);

private:
    void present();
    QWidget *ruleCard(const Json &rule);
    // Stores the form's values; true once the server took them.
    QCoro::Task<bool> saveRule(std::optional<Json> rule, Json values);

    rules_sheet::Account account_;
    QList<Json> rows_;
    bool loading_ = true;
    std::optional<QString> error_;
    quint64 loadGeneration_ = 0;

    StatusView *stack_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
};

class RuleFormSheet final : public QWidget
{
    Q_OBJECT
public:
    // Stores {name, instructions, is_active}; true once stored.
    using Save = std::function<QCoro::Task<bool>(Json values)>;

    RuleFormSheet(std::optional<Json> rule, Save onSave, QWidget *parent = nullptr);

    bool isSaving() const { return saving_; }

    void applyTemplate(const RuleTemplateVariation &variation);
    QCoro::Task<> save();

private:
    Save onSave_;
    bool saving_ = false;

    QLineEdit *name_ = nullptr;
    QPlainTextEdit *instructions_ = nullptr;
    QCheckBox *active_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
};
