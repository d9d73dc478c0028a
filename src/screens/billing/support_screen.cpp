/*
 * Shows the ticket list and starts the two dialogs that work on it. The area holds the tickets;
 * its change signal runs present(), which updates one long-lived table or swaps it for a note when
 * there are no tickets. Taps and clicks start detached coroutines, which can outlive the screen,
 * so what they use after a wait is held through QPointer.
 */
#include "screens/billing/support_screen.h"

#include "areas/billing/support_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/billing/billing_ui.h"
#include "screens/billing/ticket_dialogs.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "utils/detached.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SupportTicketsScreen::SupportTicketsScreen(QWidget *parent) : QWidget(parent), area_(new SupportArea(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    QVBoxLayout *column = billing_ui::scrollingPage(page, QStringLiteral("support"), i18n::tr("nav.billing.support"),
                                                    i18n::tr("support.subtitle"));
    QPushButton *add = ui::labelButton(QStringLiteral("supportNewTicket"), i18n::tr("support.newTicket"), QStringLiteral("add"),
                                       ui::ButtonFill::filled);
    // A click handler cannot wait for a coroutine, so the task is let run on its own; newTicket()
    // itself checks that the screen still exists.
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(newTicket(), "new ticket"); });
    auto *addRow = ui::rowIn(column);
    addRow->addWidget(add);
    addRow->addStretch();
    column->addWidget(billing_ui::section(QStringLiteral("supportTicketsSection"), QStringLiteral("support_agent"),
                                          i18n::tr("support.myTickets"), billing_ui::slotBox(ticketsSlot_)));
    column->addStretch(1);
    status_ = new StatusView(QStringLiteral("support"), page, [this] { area_->reload(); });
    outer->addWidget(status_);
    connect(area_, &SupportArea::changed, this, &SupportTicketsScreen::present);
    // The slot was set by slotBox() above, which present() relies on. The signal is connected
    // before reload(), so no change is missed.
    present();
    area_->reload();
}

void SupportTicketsScreen::present()
{
    status_->present(area_->isLoading(), area_->error());
    // After a failed load the slot keeps the rows it had; only the status view changes.
    if (area_->isLoading() || area_->error())
        return;
    const QList<billing::Ticket> &tickets = area_->tickets();
    if (tickets.isEmpty()) {
        ui::clearLayout(ticketsSlot_);
        // Reset by hand, so the next non-empty list builds a new table even if the cleared one has
        // not been destroyed yet.
        table_ = nullptr;
        ticketsSlot_->addWidget(StatusView::emptyNote(QStringLiteral("supportNoTickets"),
                                                      i18n::tr("support.noTickets")));
        return;
    }
    if (!table_) {
        // Removes the empty note that may be standing in the slot.
        ui::clearLayout(ticketsSlot_);
        table_ = new ResponsiveTable;
        table_->setObjectName(QStringLiteral("supportTickets"));
        table_->setAccessibleName(i18n::tr("support.myTickets"));
        ticketsSlot_->addWidget(table_);
    }
    // The whole setup is given again at each change, while the table widget itself stays.
    TableSetup<billing::Ticket> setup;
    setup.breakpoint = 0;
    setup.fitRows = true;
    setup.rows = tickets;
    setup.columns = {
        {i18n::tr("support.colSubject"), [](const billing::Ticket &t) {
             TableCell cell = TableCell::of(t.subject.value_or(i18n::kDash));
             cell.tooltip = cell.text;
             return cell;
         }, false, 260},
        {i18n::tr("support.colCategory"), [](const billing::Ticket &t) { return TableCell::of(t.category); }, false, 120},
        {i18n::tr("common.status"), [](const billing::Ticket &t) { return TableCell::ofPill(billing_ui::ticketPill(t.status)); }, false, 150},
        {i18n::tr("support.colPriority"), [](const billing::Ticket &t) { return TableCell::of(t.priority); }, false, 100},
        {i18n::tr("support.colLastActivity"), [](const billing::Ticket &t) {
             return TableCell::of(billing_ui::dateOrDash(models::localTime(t.lastActivity), &i18n::fmtShortDateTime));
         }, false, 150},
    };
    // Only the id goes into the coroutine, and by value, so a reload that replaces the rows
    // meanwhile cannot pull the ticket from under it.
    setup.onRowTap = [this](const billing::Ticket &t) { utils::detached(openTicket(t.id), "ticket thread"); };
    table_->configure(std::move(setup));
}

// No reload is needed here: openThread() refreshes the list itself once the dialog closes.
QCoro::Task<> SupportTicketsScreen::openTicket(qint64 id)
{
    co_await ticket_dialogs::openThread(this, QPointer<SupportArea>(area_), id);
}

QCoro::Task<> SupportTicketsScreen::newTicket()
{
    QPointer self(this);
    const bool created = co_await ticket_dialogs::openNewTicket(this, QPointer<SupportArea>(area_));
    // The screen may be gone once the dialog ends, so self is tested before area_ is touched. A
    // dismissed form gives false and the list is left alone.
    if (self && created)
        area_->reload();
}
