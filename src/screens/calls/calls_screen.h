#pragma once
// The call log ("calls"): the company's calls, 25 to a page with endless
// scrolling, a search, a filter panel, direction chips, four totals and the
// operator's totals, a CSV export and the PBX accounts page. A click on a call
// opens its detail sheet.
//
// Live: its own stream "/sse/calls" (only for a user who may view calls);
// "call_new" and "call_updated" reload the list and the totals once the
// events pause.
//
// Loads: a first-page load (filter, chip, search, retry, live event) asked
// for while a page loads supersedes it and runs after it; the next page is
// asked for only while nothing loads. Of overlapping totals only the latest
// reply applies.

#include "api/api_client.h"
#include "models/call.h"
#include "utils/json.h"
#include "utils/latest_load.h"
#include "widgets/filter_bar.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class ChipGroup;
class EndlessList;
class FilterBar;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SseConnection;
struct SseEvent;

struct CallsTimings {
    std::chrono::milliseconds search{400};
    std::chrono::milliseconds live{600};
};

class CallsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CallsScreen(QWidget *parent = nullptr, CallsTimings timings = CallsTimings());
    ~CallsScreen() override;

    const QList<CallItem> &calls() const { return calls_; }
    const std::optional<CallStats> &stats() const { return stats_; }
    int page() const { return page_; }
    int pages() const { return pages_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    std::optional<QString> direction() const { return direction_; }
    EndlessList *list() const { return list_; }
    FilterBar *filterBar() const { return filterBar_; }
    // The search, the direction chip, then the filter panel's values.
    Query filterParams() const;

    void refreshAll();
    // The first page after clearing the list, or (reset off) the next one.
    void fetch(bool reset);
    // As the filter panel reports values.
    void applyFilters(const FilterValues &values);
    void setDirection(std::optional<QString> direction);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fetchPage(utils::LatestLoad::Ticket ticket, bool reset);
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadPbxAccounts();
    QCoro::Task<> exportCsv();
    QCoro::Task<> showDetail(CallItem call);
    QCoro::Task<> openPbxAccounts();
    void loadStats();
    void connectSse();
    void onLiveEvent(const SseEvent &event);
    QString rowText(int row) const;

    QWidget *buildAppBar();
    QWidget *buildBody();
    QWidget *buildWideHeader();
    QList<FilterFieldDef> filterFields() const;
    void present();
    void presentStats();

    CallsTimings timings_;
    QList<CallItem> calls_;
    std::optional<CallStats> stats_;
    Json statsRaw_ = Json::object();
    int page_ = 0;
    int pages_ = 1;
    bool loading_ = false;
    std::optional<QString> error_;
    std::optional<QString> direction_;
    FilterValues filterValues_;
    QList<Json> pbxAccounts_;
    SseConnection *sse_ = nullptr;
    QTimer searchDebounce_;
    QTimer sseDebounce_;
    utils::LatestLoad pageLoads_;
    utils::LatestLoad statsLoads_;

    QLineEdit *search_ = nullptr;
    FilterBar *filterBar_ = nullptr;
    ChipGroup *chips_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QLabel *operatorLine_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *errorText_ = nullptr;
    QWidget *wideHeader_ = nullptr;
    EndlessList *list_ = nullptr;
};

// Registers "calls" with the page map.
void registerCallsScreens();
