#pragma once
// The company's shared e-mail inbox over its EmailArea: the threads of every
// connected mailbox with four counters, a search, a filter by mailbox, and the
// selected thread beside the list on windows 920 px wide or more (on narrower
// ones a thread opens as a page of its own). From here the user writes a new
// e-mail.
//
// Tiles are made a batch at a time as the list scrolls; a reload of the same
// list keeps as many as the user had scrolled to, a new search or mailbox
// starts again with one batch.

#include "areas/email/email_area.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class StatusView;
class QScrollArea;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ThreadView;

class EmailScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideWindow = 920;
    static constexpr int kTileBatch = 30;

    explicit EmailScreen(QWidget *parent = nullptr, EmailTimings timings = EmailTimings());
    ~EmailScreen() override;

    EmailArea *area() const { return area_; }
    // The spinner stands for the list: a load runs while no threads are shown.
    bool isLoading() const { return area_->isLoading() && area_->threads().isEmpty(); }
    std::optional<QString> selectedId() const { return selectedId_; }
    bool isWide() const;
    ThreadView *threadView() const { return view_; }
    // Whether the pause after a search key still runs (the load not asked for yet).
    bool searchPending() const { return searchDebounce_.isActive(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> openThreadPage(EmailThread thread);
    QCoro::Task<> compose();
    // The mailboxes page; on its close the mailboxes and threads reload.
    QCoro::Task<> manageAccounts();
    void openThread(const EmailThread &thread);
    void chooseAccount(std::optional<qint64> accountId);
    void searchNow();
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

    EmailArea *area_;
    std::optional<QString> selectedId_;
    std::optional<bool> wide_;
    // How many tiles the user has scrolled to in this list.
    int tilesWanted_ = kTileBatch;
    QTimer searchDebounce_;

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
