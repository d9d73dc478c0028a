#pragma once
// The AI reply rules of one social account: the sheet that lists, creates,
// edits and deletes them, and the rule dialog whose catalogue of ready-made
// rules (action groups with their variations) fills the name and the
// instructions in one click.

#include "areas/social_accounts/social_rules_area.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class FormSave;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// One ready-made rule of a group; every text is translated.
struct RuleVariation {
    QString name;          // the picker's title
    QString description;   // the picker's line under it
    QString ruleName;      // becomes the rule's name
    QString tmpl;          // becomes the rule's instructions ("template" is a keyword)
};

struct RuleGroup {
    QString key;
    QString icon;          // a Material icon name
    QString name;
    QString description;
    QList<RuleVariation> variations;   // at least one
};

namespace social_accounts_screen {

// The twelve action groups in catalogue order, translated at each call.
QList<RuleGroup> ruleActionGroups();
// The category colour of a group key.
QColor ruleCategoryColor(const QString &groupKey);

// Opens the rules sheet of an account as a full-height modal.
QCoro::Task<> openRules(QWidget *context, qint64 accountId, QString accountName);

} // namespace social_accounts_screen

class RulesSheet final : public QWidget
{
    Q_OBJECT
public:
    RulesSheet(qint64 accountId, QString accountName, QWidget *parent = nullptr);

    bool isLoading() const;
    const QList<SocialRule> &rules() const;
    void load();

private:
    QCoro::Task<> edit(std::optional<SocialRule> rule);
    QCoro::Task<> remove(SocialRule rule);
    void present();
    QWidget *ruleCard(const SocialRule &rule);

    qint64 accountId_;
    QString accountName_;
    SocialRulesArea *area_;

    QStackedWidget *stack_ = nullptr;
    QLabel *message_ = nullptr;
    QVBoxLayout *list_ = nullptr;
};

class RuleEditDialog final : public QWidget
{
    Q_OBJECT
public:
    RuleEditDialog(qint64 accountId, std::optional<SocialRule> rule, QWidget *parent = nullptr);

    std::optional<QString> selectedGroup() const { return selectedGroup_; }
    bool isSaving() const;
    // Fills the form from a variation of a group (see the chips).
    void applyVariation(const RuleGroup &group, const RuleVariation &variation);

private:
    QCoro::Task<> onGroupTap(RuleGroup group);
    QWidget *buildChips();
    void paintChips();
    bool readyToSave();
    SocialRuleInput input() const;

    qint64 accountId_;
    std::optional<SocialRule> rule_;
    std::optional<QString> selectedGroup_;
    FormSave *save_;
    QList<RuleGroup> groups_;
    QList<QPushButton *> chips_;

    QLineEdit *name_ = nullptr;
    QPlainTextEdit *instructions_ = nullptr;
    QCheckBox *active_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QPushButton *saveButton_ = nullptr;
};
