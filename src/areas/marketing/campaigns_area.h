#pragma once
// The company's marketing campaigns besides their list: the four counters
// (all, active, scheduled, draft), one stored campaign, and delete.
//
// Of overlapping counter runs only the latest applies; a counter that could
// not be had is none, not zero.

#include "api/request_types.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CampaignsArea final : public QObject
{
    Q_OBJECT
public:
    // Where the campaigns are listed.
    static const QString kListPath;

    explicit CampaignsArea(QObject *parent = nullptr);

    const QList<std::optional<qint64>> &counters() const { return counters_; }
    // Completes once the counters it asked for (or newer ones) have come.
    QCoro::Task<> loadStats();

    // The stored campaign (a listed row lacks what a save would overwrite), or the refusal.
    static QCoro::Task<Fetched<Json>> detailOf(qint64 id);
    // The refusal text, or nothing once deleted.
    static QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Creates (no id) or changes a campaign with the form's body (which keeps
    // the audience and goal keys the form does not show): the refusal text or nothing.
    static QCoro::Task<std::optional<QString>> save(Json body, std::optional<qint64> id);

Q_SIGNALS:
    void statsChanged();

private:
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);

    QList<std::optional<qint64>> counters_{std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    utils::LatestLoad statsLoads_;
};
