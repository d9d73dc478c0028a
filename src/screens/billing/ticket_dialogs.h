#pragma once
// The two dialogs of the support page: a ticket's thread with its reply row,
// and the form of a new ticket. Both send through the support area, lent by
// the page; the send button is off while its request runs.

#include "areas/billing/support_area.h"
#include "widgets/form/form_frame.h"

#include <QPointer>
#include <QWidget>

class BusyButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

class TicketThreadDialog final : public QWidget
{
    Q_OBJECT
public:
    // Shows the area's thread of ticket `id`, loaded before it opens.
    TicketThreadDialog(QPointer<SupportArea> area, qint64 id, QWidget *parent = nullptr);

private:
    void present();
    QCoro::Task<> send();

    QPointer<SupportArea> area_;
    qint64 id_;
    QVBoxLayout *content_;
    QLineEdit *reply_;
    BusyButton *send_;
};

class NewTicketForm final : public FormFrame
{
    Q_OBJECT
public:
    NewTicketForm(QPointer<SupportArea> area, QWidget *parent = nullptr);

protected:
    bool readyToSave() override { return true; }
    // A refusal is an error alert, as every failure of the page.
    void refused(const QString &text) override;

private:
    TicketInput input() const;

    QPointer<SupportArea> area_;
    QLineEdit *subject_;
    QComboBox *category_;
    QComboBox *priority_;
    QPlainTextEdit *message_;
};

namespace ticket_dialogs {

// The thread of ticket `id`, fetched first; a failed fetch is an error alert and no dialog.
QCoro::Task<> openThread(QWidget *context, QPointer<SupportArea> area, qint64 id);
// True once a ticket was created.
QCoro::Task<bool> openNewTicket(QWidget *context, QPointer<SupportArea> area);

} // namespace ticket_dialogs
