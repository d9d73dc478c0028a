#pragma once
// The notifications page: the service's notifications and the user's
// scheduled customer follow-ups in one list grouped by day. A row opens a
// detail that marks it read; follow-ups can change status there, and a
// notification with a link opens the page it names.

#include "models/notification.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class NotificationsArea;
class PageHead;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StatusView;

class NotificationsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationsScreen(QWidget *parent = nullptr);
    ~NotificationsScreen() override;

private:
    using RowKey = NotificationRow::Key;

    QCoro::Task<> openDetail(RowKey key);
    QCoro::Task<> markRead(RowKey key);
    QCoro::Task<> setStatus(RowKey key, QString status);
    QCoro::Task<> dismissSystem(qint64 id);
    QCoro::Task<> markAllRead();
    void openActionUrl(const QString &actionUrl);
    void showFailure(const std::optional<QString> &failure);

    void rebuild();
    void rebuildTitle();
    void buildList();
    QWidget *card(const NotificationRow &row, bool todayGroup);

    NotificationsArea *area_;
    PageHead *head_;
    QPushButton *markAll_;
    QToolButton *refresh_;
    StatusView *status_;
    QStackedWidget *content_;
    QScrollArea *emptyView_;
    QScrollArea *listView_;
    QVBoxLayout *listRows_;
};
