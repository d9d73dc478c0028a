#pragma once
// The form of one call-AI rule: a named instruction for the service's AI,
// applied to the analysed calls of one PBX account or of all of them. The
// ready-made templates above the fields fill in a name and an instruction.
//
// What the drop-down shows is what is saved: a rule whose account is gone
// keeps an entry for that account's id.

#include "models/rule_templates.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pbx {
// The nine template groups of call rules, in the current language.
QList<RuleTemplateGroup> pbxRuleActionGroups();
// Opens the form over the window of `context`; completes when it closes.
QCoro::Task<> openRuleForm(QWidget *context, std::optional<Json> rule, QList<Json> accounts);
} // namespace pbx

class PbxRuleForm final : public QWidget
{
    Q_OBJECT
public:
    PbxRuleForm(std::optional<Json> rule, const QList<Json> &accounts, QWidget *parent = nullptr);

    bool isSaving() const { return saving_; }
    // The body a save sends, from what the form holds now.
    Json body() const;

    void applyTemplate(const RuleTemplateVariation &variation);
    QCoro::Task<> save();

private:
    std::optional<Json> rule_;
    bool saving_ = false;

    QLineEdit *name_ = nullptr;
    QComboBox *account_ = nullptr;
    QPlainTextEdit *instructions_ = nullptr;
    QCheckBox *active_ = nullptr;
    QPushButton *save_ = nullptr;
};
