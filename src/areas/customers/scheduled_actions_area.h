#pragma once
// The customer tasks: the follow-ups staff scheduled for customers, read in
// one request, and what is done to one (read, completed, deleted, saved from
// its form). Of overlapping loads only the latest applies; a failed load
// keeps the actions read before, with the failure beside them. A change the
// server took is shown on the actions at once, without a reload.

#include "models/task.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class ScheduledActionsArea final : public QObject
{
    Q_OBJECT
public:
    using ActionPtr = std::shared_ptr<ScheduledAction>;

    explicit ScheduledActionsArea(QObject *parent = nullptr);

    const QList<ActionPtr> &actions() const { return actions_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }

    QCoro::Task<> load();
    // Marks the action read at once; a refusal marks it unread again.
    QCoro::Task<std::optional<QString>> markRead(ActionPtr action);
    QCoro::Task<std::optional<QString>> complete(ActionPtr action);
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // POST a new action, or PUT the edit of `id`.
    static QCoro::Task<std::optional<QString>> save(Json body, std::optional<qint64> id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<ActionPtr> actions_;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
