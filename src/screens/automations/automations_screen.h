#pragma once
// The company's automations: the list, from which one is created with the AI,
// run, paused, activated or deleted, and the detail sheet with its trigger,
// condition, actions and recent runs and the editors that tune them.

#include "models/automation.h"
#include "widgets/ai_sheets.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class AutActionCard;
class AutomationArea;
class AutomationsArea;
class AutFieldMapper;
class AutScheduleEditor;
class ElidedLabel;
class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;
class ResponsiveTable;
class RowsPage;
class StatusView;

namespace automation_screens {

// The seven template groups of the create sheet, 46 prompts in all.
const QList<AiTemplateGroup> &autTplGroups();
// The schedule in words ("Daily at 08:00").
QString autScheduleLabel(const AutomationItem &automation);
// The automation as the AI edit sheet previews it.
QWidget *automationPreview(const AutomationItem &automation);

} // namespace automation_screens

class AutomationsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationsScreen(QWidget *parent = nullptr);

    AutomationsArea *area() const { return area_; }
    ResponsiveTable *table() const;

    QCoro::Task<> openDetail(qint64 id);
    QCoro::Task<> run(AutomationItem row);
    QCoro::Task<> setStatus(AutomationItem row, QString status);
    QCoro::Task<> remove(AutomationItem row);
    QCoro::Task<> aiCreate();

private:
    void present();
    QWidget *card(const AutomationItem &row);
    QList<QWidget *> menuButtons(const AutomationItem &row);

    bool canEdit_;
    bool canDelete_;
    AutomationsArea *area_;
    RowsPage *page_ = nullptr;
};

class AutomationDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationDetailSheet(qint64 automationId, QWidget *parent = nullptr);

    // True while the run goes and its summary shows.
    bool isRunning() const;
    const std::optional<AutomationItem> &automation() const;

    QCoro::Task<> load();
    QCoro::Task<> runNow();
    QCoro::Task<> toggleStatus();
    QCoro::Task<> remove();
    QCoro::Task<> openAiEdit();

private:
    void refresh();
    void showHeader();
    void showTrigger();
    void showCondition();
    void showActions();
    void showRuns();
    QWidget *card(const QString &objectName, const QString &title, QVBoxLayout **body, QLabel **titleLabel = nullptr);

    qint64 automationId_;
    bool canEdit_;
    bool canDelete_;
    AutomationArea *area_;
    bool summaryShown_ = false;

    StatusView *body_ = nullptr;
    ElidedLabel *name_ = nullptr;
    QWidget *pillSlot_ = nullptr;
    QLabel *description_ = nullptr;
    QToolButton *toggle_ = nullptr;
    QToolButton *runNow_ = nullptr;
    QVBoxLayout *triggerInfo_ = nullptr;
    QVBoxLayout *triggerBody_ = nullptr;
    QVBoxLayout *conditionInfo_ = nullptr;
    QVBoxLayout *conditionBody_ = nullptr;
    QLabel *actionsTitle_ = nullptr;
    QVBoxLayout *actionsBody_ = nullptr;
    QVBoxLayout *runsBody_ = nullptr;
    // The editors stay while the sheet reloads; the rest is built again.
    QPointer<AutScheduleEditor> scheduleEditor_;
    QPointer<AutFieldMapper> mapper_;
    QHash<QString, QPointer<AutActionCard>> actionCards_;
};
