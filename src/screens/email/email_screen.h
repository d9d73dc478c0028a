#pragma once
// The company's shared e-mail inbox: the threads of every connected mailbox
// with four counters, a search, a filter by mailbox, and the selected thread
// beside the list on windows 920 px wide or more (on narrower ones a thread
// opens as a page of its own). From here the user writes a new e-mail.
//
// Live: the page's own stream "/email/stream". "new_message" and
// "email_processed" reload the list and the counters once the events pause
// for a moment; an open thread is not reloaded by them.
//
// Loads: of overlapping thread loads (search, filter, live event, refresh)
// only the newest one's reply is applied, so the list always belongs to the
// search text and filter shown.

#include "models/email.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class StatusView;
class QScrollArea;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SseConnection;
class ThreadView;
struct SseEvent;

// The pauses after the last key of a search and after the last live event.
struct EmailTimings {
    std::chrono::milliseconds search{400};
    std::chrono::milliseconds live{600};
};

class EmailScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideWindow = 920;

    explicit EmailScreen(QWidget *parent = nullptr, EmailTimings timings = EmailTimings());
    ~EmailScreen() override;

    bool isLoading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    const QList<EmailThread> &threads() const { return threads_; }
    const QList<EmailAccount> &accounts() const { return accounts_; }
    const Json &stats() const { return stats_; }
    std::optional<qint64> accountFilter() const { return accountFilter_; }
    std::optional<QString> selectedId() const { return selectedId_; }
    // The accounts that can send, in list order.
    QList<EmailAccount> senders() const;
    bool isWide() const;
    ThreadView *threadView() const { return view_; }
    // Whether the pause after a search key still runs (the load not asked for yet).
    bool searchPending() const { return searchDebounce_.isActive(); }

    // The thread list and the counters, both started.
    void refreshAll();
    // Chooses a mailbox (none: all), as the filter menu does.
    void setAccountFilter(std::optional<qint64> accountId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadThreads();
    void loadStats();
    void loadAccounts();
    QCoro::Task<> fetchThreads(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchAccounts();
    QCoro::Task<> openThreadPage(EmailThread thread);
    QCoro::Task<> compose();
    // The mailboxes page; on its close the mailboxes and threads reload.
    QCoro::Task<> manageAccounts();
    void openThread(const EmailThread &thread);
    void onLiveEvent(const SseEvent &event);
    std::optional<EmailThread> selectedThread() const;

    QWidget *buildAppBar();
    QWidget *buildContent();
    QWidget *buildListPane();
    QWidget *buildEmptyDetail();
    void present();
    void presentStats();
    void presentThreads();
    void addTiles(int count);
    void addTilesIfNeeded();
    void presentFilter();
    void presentDetail();
    void presentLayout();

    EmailTimings timings_;
    QList<EmailThread> threads_;
    QList<EmailAccount> accounts_;
    Json stats_ = Json::object();
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<qint64> accountFilter_;
    std::optional<QString> selectedId_;
    std::optional<bool> wide_;
    QTimer searchDebounce_;
    QTimer liveDebounce_;
    SseConnection *sse_;
    utils::LatestLoad threadLoads_;
    utils::LatestLoad statsLoads_;

    StatusView *stack_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QWidget *listPane_ = nullptr;
    QWidget *divider_ = nullptr;
    QWidget *detail_ = nullptr;
    QWidget *emptyDetail_ = nullptr;
    ThreadView *view_ = nullptr;   // the selected thread, wide windows only
    QLineEdit *search_ = nullptr;
    QToolButton *filter_ = nullptr;
    QStackedWidget *listStack_ = nullptr;
    QScrollArea *threadList_ = nullptr;
    QVBoxLayout *tiles_ = nullptr;
    bool searchHadFocus_ = false;
};

// Registers "email-inbox" with the page map.
void registerEmailScreens();
