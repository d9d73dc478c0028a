#pragma once
// The company's marketing campaigns: 25 to a page, a page at a time, by
// search text, status and type; the four counters (all, active, scheduled,
// draft), read again after every page; one stored campaign, its save and delete.
//
// A first page asked for while a page loads supersedes it, with the newest
// filters. Of overlapping counter runs only the latest applies; a counter
// that could not be had is none, not zero.

#include "api/request_types.h"
#include "models/campaign.h"
#include "services/row_list.h"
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
    static constexpr int kPageSize = 25;

    explicit CampaignsArea(QObject *parent = nullptr);

    const QList<CampaignRow> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }

    const QString &search() const { return search_; }
    const std::optional<QString> &statusFilter() const { return statusFilter_; }
    const std::optional<QString> &typeFilter() const { return typeFilter_; }
    // Each reads page 1 again; a blank search (after trimming) is none.
    void setSearch(const QString &text);
    void setStatusFilter(std::optional<QString> status);
    void setTypeFilter(std::optional<QString> type);

    // Page 1 again.
    void reload();
    void loadPage(int page);

    const QList<std::optional<qint64>> &counters() const { return counters_; }
    // Completes once the counters it asked for (or newer ones) have come.
    QCoro::Task<> loadStats();

    // The stored campaign (a listed row lacks what a save would overwrite), or the refusal.
    static QCoro::Task<Fetched<Json>> detailOf(qint64 id);
    // The refusal text, or nothing once deleted.
    static QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Creates (no id) or changes a campaign: the refusal text or nothing.
    static QCoro::Task<std::optional<QString>> save(CampaignInput input, std::optional<qint64> id);
    // What a save sends: the trimmed texts, the dates, and the audience and
    // each goal over the kept maps (a map that ends up empty is null).
    static Json campaignBody(const CampaignInput &input);
    // A goal as typed: an integer, else a decimal number, else the text itself.
    static Json goalValue(const QString &trimmed);

Q_SIGNALS:
    // The list (its rows, loading, failure or pages).
    void changed();
    void statsChanged();

private:
    Query pageQuery(int page) const;
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);

    QString search_;
    std::optional<QString> statusFilter_;
    std::optional<QString> typeFilter_;
    RowList<CampaignRow> list_;
    QList<std::optional<qint64>> counters_{std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    utils::LatestLoad statsLoads_;
};
