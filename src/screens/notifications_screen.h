#pragma once
// The notifications page: the service's notifications and the user's
// scheduled customer follow-ups in one list grouped by day. A row opens a
// detail that marks it read; follow-ups can change status there, and a
// notification with a link opens the page it names.

#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

class NotificationsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationsScreen(QWidget *parent = nullptr);
    ~NotificationsScreen() override;

    // One row of the list; defined with the page.
    struct NotifRow;

private:
    // Which row an asynchronous step belongs to: rows are found again by
    // kind and id, since a reload may have replaced them meanwhile.
    struct RowKey {
        bool system = false;
        qint64 id = 0;
    };

    void requestLoad();
    QCoro::Task<> fetchRows(utils::LatestLoad::Ticket ticket);
    void loadsSettled();
    void applyReplies(const std::optional<Json> &actions, const std::optional<Json> &notifications);

    QCoro::Task<> openDetail(RowKey key);
    QCoro::Task<> markRead(RowKey key);
    QCoro::Task<> setStatus(RowKey key, QString status);
    QCoro::Task<> dismissSystem(qint64 id);
    QCoro::Task<> markAllRead();
    void openActionUrl(const QString &actionUrl);

    NotifRow *find(const RowKey &key);
    int unreadCount() const;
    int badgeCount() const;
    void showFailure(const QString &message);

    void rebuild();
    void rebuildTitle();
    void buildList();
    QWidget *card(const NotifRow &row, bool todayGroup);

    std::vector<NotifRow> rows_;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
    bool pollAfterLoad_ = false;     // mark-all-read waits for its reload before the desktop poll
    bool markingAll_ = false;
    int rowsGeneration_ = 0;         // bumped whenever a load replaces the rows

    QLabel *title_;
    QPushButton *markAll_;
    QToolButton *refresh_;
    QStackedLayout *body_;
    QWidget *spinnerView_;
    QLabel *errorText_;
    QWidget *errorView_;
    QScrollArea *emptyView_;
    QScrollArea *listView_;
    QVBoxLayout *listRows_;
};
