#pragma once
// The company's support tickets: the list, a ticket's thread in a dialog with
// a reply field, and the dialog of a new ticket, over the support area.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class ResponsiveTable;
class StatusView;
class SupportArea;

class SupportTicketsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SupportTicketsScreen(QWidget *parent = nullptr);

    SupportArea *area() const { return area_; }

private:
    void present();
    QCoro::Task<> openTicket(qint64 id);
    QCoro::Task<> newTicket();

    SupportArea *area_;
    StatusView *status_;
    QVBoxLayout *ticketsSlot_ = nullptr;
    // Kept across reloads: the keyboard stays on the row it was on (a ticket just closed).
    QPointer<ResponsiveTable> table_;
};
