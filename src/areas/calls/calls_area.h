#pragma once
// The call log's data: the company's calls, 25 to a page, added page by page;
// its totals; the PBX accounts its filter offers; the export; and the live
// stream "/sse/calls" (only for a user who may view calls), whose "call_new"
// and "call_updated" reload the list and the totals once the events pause.
//
// Filters: the search, the direction and the filter panel's values. The
// direction reloads only the list; the others reload the list and the totals,
// which take only the dates and the operator. A first page asked for while a
// page loads supersedes it and runs after it; the next page is asked for only
// while nothing loads. Of overlapping totals only the latest reply applies.

#include "api/request_types.h"
#include "models/call.h"
#include "models/pbx.h"
#include "services/live_list_timings.h"
#include "services/live_reload.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

using CallsTimings = LiveListTimings;

class CallsArea final : public QObject
{
    Q_OBJECT
public:
    // The filter panel's values by key.
    using FilterValues = QMap<QString, QString>;
    static constexpr int kPageSize = 25;

    explicit CallsArea(QObject *parent = nullptr, CallsTimings timings = CallsTimings());

    // The first page, the totals, the accounts (for a user who manages
    // integrations) and the live stream (for one who may view calls).
    void start();

    const QList<CallItem> &calls() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    int page() const { return list_.loader().page(); }
    int pages() const { return list_.loader().pages(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    std::optional<QString> error() const { return list_.loader().error(); }
    const std::optional<CallStats> &stats() const { return stats_; }
    // The accounts of the filter panel (objects only).
    const QList<PbxAccount> &pbxAccounts() const { return pbxAccounts_; }
    bool hasLiveStream() const { return live_.stream() != nullptr; }

    std::optional<QString> direction() const { return direction_; }
    const FilterValues &filterValues() const { return filterValues_; }
    // The search, the direction, then the filter panel's values.
    Query filterParams() const;

    void refreshAll();
    // The first page after clearing the list, or (reset off) the next one.
    void fetch(bool reset);
    void setSearch(const QString &text);
    void setDirection(std::optional<QString> direction);
    // As the filter panel reports values.
    void applyFilters(const FilterValues &values);
    void loadStats();
    QCoro::Task<> loadPbxAccounts();
    // The CSV of the calls the filters select, or the refusal.
    QCoro::Task<Fetched<RawDownload>> exportCsv() const;

Q_SIGNALS:
    // The list (its rows, loading, failure or pages).
    void changed();
    void statsChanged();
    void accountsChanged();

private:
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);
    void connectSse();

    CallsTimings timings_;
    QString search_;
    std::optional<QString> direction_;
    FilterValues filterValues_;
    RowList<CallItem> list_;
    std::optional<CallStats> stats_;
    QList<PbxAccount> pbxAccounts_;
    utils::LatestLoad statsLoads_;
    LiveReload live_;
};
