#pragma once
// The form of one call-AI rule: a named instruction for the service's AI,
// applied to the analysed calls of one PBX account or of all of them. The
// ready-made templates above the fields fill in a name and an instruction.
//
// What the drop-down shows is what is saved: a rule whose account is gone
// keeps an entry for that account's id. The form saves through the PbxArea it
// is lent.

#include "models/pbx.h"
#include "models/rule_templates.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class PbxArea;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pbx {
// The nine template groups of call rules, in the current language.
QList<RuleTemplateGroup> pbxRuleActionGroups();
// Opens the form over the window of `context`; completes when it closes.
QCoro::Task<> openRuleForm(QWidget *context, PbxArea *area, std::optional<PbxRule> rule, QList<PbxAccount> accounts);
} // namespace pbx

class PbxRuleForm final : public FormFrame
{
    Q_OBJECT
public:
    PbxRuleForm(PbxArea *area, std::optional<PbxRule> rule, const QList<PbxAccount> &accounts, QWidget *parent = nullptr);

    // What a save sends, from what the form holds now.
    PbxRuleInput input() const;

    void applyTemplate(const RuleTemplateVariation &variation);

protected:
    bool readyToSave() override;

private:
    QPointer<PbxArea> area_;
    std::optional<PbxRule> rule_;

    QLineEdit *name_ = nullptr;
    QComboBox *account_ = nullptr;
    QPlainTextEdit *instructions_ = nullptr;
    QCheckBox *active_ = nullptr;
    QPushButton *save_ = nullptr;
};
