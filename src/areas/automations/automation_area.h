#pragma once
// One automation: its detail (the latest load wins), its recent runs, the
// fields its condition may be pointed at, and the changes the list and the
// detail sheet make to it. Each change ends with the server's refusal text or
// nothing. Construction loads nothing; load() begins.

#include "api/request_types.h"
#include "models/automation.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class AutomationArea final : public QObject
{
    Q_OBJECT
public:
    explicit AutomationArea(qint64 id, QObject *parent = nullptr);

    // "/automations/<id>", the root of one automation's paths.
    static QString pathOf(qint64 id);

    qint64 id() const { return id_; }
    const std::optional<AutomationItem> &automation() const { return automation_; }
    const std::optional<QString> &error() const { return error_; }
    bool isLoading() const { return loading_; }
    const AutomationRuns &runs() const { return runs_; }
    // The fields a condition may name; none until asked for (only with a condition).
    const std::optional<AutomationFields> &fields() const { return fields_; }
    bool isRunning() const { return running_; }

    // The detail, then its runs and, for a condition, the fields.
    QCoro::Task<> load();
    QCoro::Task<> loadRuns();
    // Runs it now; the runs are loaded again once it ran.
    QCoro::Task<Fetched<AutomationRunResult>> run();
    // Pauses or activates it; the shown status follows once the server took it.
    QCoro::Task<std::optional<QString>> setStatus(QString status);
    QCoro::Task<std::optional<QString>> remove();
    // The actions an action card saved, in place of the shown ones.
    void setActions(Json actions);

    // The same changes for an automation of the list, without a loaded detail.
    static QCoro::Task<Fetched<AutomationRunResult>> runOne(qint64 id);
    static QCoro::Task<std::optional<QString>> setStatusOf(qint64 id, QString status);
    static QCoro::Task<std::optional<QString>> removeOne(qint64 id);
    // The body of a change an editor saves (its condition, schedule, an action's
    // texts): PATCH of `aspect` below the automation; the reply or the refusal.
    static QCoro::Task<Fetched<Json>> saveAspect(qint64 automationId, QString aspect, Json body);
    // The texts of one action: the actions list the server holds once saved
    // (a list, empty when its reply names none), or the refusal.
    static QCoro::Task<Fetched<Json>> saveActionTexts(qint64 automationId, AutomationActionTexts texts);
    static QCoro::Task<std::optional<QString>> saveCondition(qint64 automationId, QString sql);
    static QCoro::Task<std::optional<QString>> saveSchedule(qint64 automationId, AutomationScheduleInput input);
    static Json actionTextsBody(const AutomationActionTexts &texts);
    static Json scheduleBody(const AutomationScheduleInput &input);
    // The automation as the AI edit sheet previews it; a refusal throws.
    static QCoro::Task<AutomationItem> fetchItem(qint64 id);

Q_SIGNALS:
    // The detail, loading, error or running state changed.
    void changed();
    void runsChanged();
    void fieldsChanged();

private:
    QCoro::Task<> fetchDetail(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchRuns(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadFields();

    qint64 id_;
    std::optional<AutomationItem> automation_;
    std::optional<QString> error_;
    bool loading_ = false;
    bool running_ = false;
    AutomationRuns runs_;
    std::optional<AutomationFields> fields_;
    utils::LatestLoad detail_;
    utils::LatestLoad runsLoad_;
};
