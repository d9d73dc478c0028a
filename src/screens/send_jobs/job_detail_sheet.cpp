/*
 * Shows one send job with its recipients and runs the actions its state allows. The constructor
 * builds the frame once, with two empty widgets in it; present and presentRecipients then replace
 * these with newly built parts when the job area signals a change. A button click goes through act
 * to the send_jobs functions, and the load that follows lets the area's signals bring the new
 * state back. Job data isn't copied into members: each part reads it from the shared SendJobArea
 * while it is being built.
 */
#include "screens/send_jobs/job_detail_sheet.h"

#include "areas/send_jobs/send_job_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/send_jobs/job_actions.h"
#include "screens/send_jobs/job_table.h"
#include "screens/send_jobs/resend_dialog.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using send_jobs::SheetAction;

namespace {

constexpr int kSidePadding = 20;

QPushButton *sheetButton(const char *name, const QString &label, const char *icon, std::optional<QColor> outline)
{
    // Without an outline colour the button keeps ButtonLook's defaults apart from the size; with
    // one, that colour serves as the tone and, at 0.6 opacity, as the border.
    ui::ButtonLook look{.size = ui::ButtonSize::regular};
    if (outline)
        look = {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular, .tone = *outline,
                .border = theme::withOpacity(*outline, 0.6)};
    QPushButton *button = ui::labelButton(QString::fromLatin1(name), label, QString::fromLatin1(icon), look);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *factRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("jobFact"));
    row->setAccessibleName(label);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QLabel *name = mutedLabel(label, 13);
    // Each row has a layout of its own, so only a fixed label width makes the values of all rows
    // start at the same x.
    name->setFixedWidth(130);
    line->addWidget(name, 0, Qt::AlignTop);
    QLabel *shown = wrappedLabel(value, 13);
    shown->setObjectName(QStringLiteral("jobFactValue"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(shown, 1, Qt::AlignTop);
    return row;
}

QWidget *queuePills(const SendJobBreakdown &breakdown)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("jobQueue"));
    FlowLayout *flow = ui::paddedFlow(box, {}, 6, 6);
    // queueCounts drops statuses without recipients: with failed 0 and pending 5 there is one
    // pill, and all zeros leave the list empty for the fallback below.
    const auto counts = send_jobs::queueCounts(breakdown);
    for (const auto &[status, count] : counts)
        flow->addWidget(new Pill(entity_list::statusPill(status).label + QStringLiteral(": ") + QString::number(count),
                                 entity_list::statusColor(status), true));
    if (counts.isEmpty())
        flow->addWidget(new Pill(i18n::tr("mkt2.queueEmpty"), T::muted, false));
    return box;
}

QWidget *errorBox(const QString &message)
{
    QFrame *box = ui::roundedBox(QStringLiteral("jobError"), theme::withOpacity(palette::red, 0.1),
                                 theme::withOpacity(palette::red, 0.4), 8);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    QLabel *text = wrappedLabel(message, 13);
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(theme::css(palette::red)));
    column->addWidget(text);
    return box;
}

QWidget *recipientRow(JobKind kind, const SendJobRecipient &recipient)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("jobRecipient"));
    row->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the line to the row itself; a bare property would be passed down to
    // the child labels too.
    row->setStyleSheet(QStringLiteral("#jobRecipient { border-bottom: 1px solid %1; }").arg(theme::css(T::border)));
    auto *column = ui::paddedColumn(row, {0, 8, 0, 8}, 3);
    auto *top = ui::rowIn(column, 8);
    const QString name = recipient.name.isEmpty() ? i18n::kDash : recipient.name;
    ElidedLabel *nameLine = elidedLine(name, 12.5, T::text, QFont::DemiBold);
    nameLine->setObjectName(QStringLiteral("jobRecipientName"));
    // Its whole width when there is room; the company takes what is left.
    nameLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    top->addWidget(nameLine);
    const QString &company = recipient.companyName;
    if (!company.isEmpty()) {
        top->addSpacing(4);   // with the row's spacing, two blanks' room
        ElidedLabel *companyLine = elidedLine(company, 12.5, T::muted);
        companyLine->setObjectName(QStringLiteral("jobRecipientCompany"));
        top->addWidget(companyLine, 1);
    } else {
        // With no company label to take the spare width, a stretch takes it, so the status pill
        // sits at the right edge in both cases.
        top->addStretch(1);
    }
    Pill *status = entity_list::makePill(entity_list::statusPill(recipient.shownStatus()));
    status->setObjectName(QStringLiteral("jobRecipientStatus"));
    top->addWidget(status);
    ElidedLabel *details = elidedLine(send_jobs::recipientDetails(kind, recipient), 11.5, T::muted);
    details->setObjectName(QStringLiteral("jobRecipientDetails"));
    column->addWidget(details);
    if (!recipient.lastError.isEmpty()) {
        ElidedLabel *error = elidedLine(recipient.lastError, 11.5, palette::red);
        error->setObjectName(QStringLiteral("jobRecipientError"));
        error->setMaxLines(2);
        column->addWidget(error);
    }
    return row;
}

// Replaces `old` in `layout` by `fresh` and gives the fresh one.
QWidget *swapIn(QVBoxLayout *layout, QWidget *old, QWidget *fresh)
{
    // replaceWidget returns the old widget's layout item, which now belongs to the caller, hence
    // the delete. The widget itself isn't freed by that.
    delete layout->replaceWidget(old, fresh);
    // The old widget lives on until the event loop handles deleteLater, so it is hidden meanwhile.
    // Deleting it at once could destroy a button whose click is still being handled.
    old->hide();
    old->deleteLater();
    return fresh;
}

} // namespace

// Builds the frame, listens to the area, then fills both parts. The order matters: the two present
// functions use status_ and the widgets made in buildContent. They are called once directly
// because the area may already hold data and have signalled it before this sheet was listening.
JobDetailSheet::JobDetailSheet(SendJobArea *job, bool canManage, QWidget *parent)
    : QWidget(parent), job_(job), canManage_(canManage)
{
    setObjectName(QStringLiteral("jobSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A full-height modal leaves the scrolling to its content.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("jobSheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildContent());
    // The detail's failure offers its load again: the sheet has nothing else to show.
    status_ = new StatusView(QStringLiteral("jobSheet"), scroll, [job = job_] { job->reload(); });
    status_->setMinimumHeight(300);
    outer->addWidget(status_);
    connect(job_, &SendJobArea::changed, this, &JobDetailSheet::present);
    connect(job_, &SendJobArea::recipientsChanged, this, &JobDetailSheet::presentRecipients);
    present();
    presentRecipients();
}

// Runs one action, then brings the sheet up to date. No result is taken from cancel, retry and
// resend, so the job is loaded again even if the user declined. remove does report its result and
// leaves early, since a deleted job needs no further load.
QCoro::Task<> JobDetailSheet::act(SheetAction action)
{
    // The sheet can be destroyed during the awaits below; `self` is null then, and no member may
    // be touched.
    QPointer self(this);
    switch (action) {
    case SheetAction::cancel:
        co_await send_jobs::cancel(this, job_);
        break;
    case SheetAction::retry:
        co_await send_jobs::retry(this, job_);
        break;
    case SheetAction::resend:
    case SheetAction::resendFailed:
        co_await send_jobs::openResend(this, job_, action == SheetAction::resendFailed);
        break;
    case SheetAction::remove: {
        const bool removed = co_await send_jobs::remove(this, job_);
        if (!self)
            co_return;
        // After a delete that didn't happen no load is needed: rebuilding the part from the data
        // at hand already gives new, enabled buttons.
        if (removed)
            responsive::maybePop(this);
        else
            present();   // the buttons back on
        co_return;
    }
    }
    if (self)
        co_await job_->loadAll();
}

// ---- Building ---------------------------------------------------------------------------------

QWidget *JobDetailSheet::buildContent()
{
    auto *content = new QWidget;
    column_ = ui::paddedColumn(content, {kSidePadding, 8, kSidePadding, 24}, 0);
    // An empty widget gives the first swapIn something to replace and fixes the part's place in
    // the column before there is data; recipientsPart_ starts the same way.
    jobPart_ = new QWidget;
    column_->addWidget(jobPart_);
    column_->addSpacing(12);
    column_->addWidget(makeDivider());
    column_->addSpacing(10);

    auto *head = ui::rowIn(column_);
    recipientsTitle_ = plainLabel(QString(), 14, QFont::Bold);
    recipientsTitle_->setObjectName(QStringLiteral("jobRecipientsTitle"));
    head->addWidget(recipientsTitle_, 1);
    filter_ = new QComboBox;
    filter_->setObjectName(QStringLiteral("jobRecipientFilter"));
    filter_->setAccessibleName(i18n::tr("common.status"));
    filter_->addItem(i18n::tr("common.all"), QString());
    for (const QString &status : SendJobBreakdown::statuses())
        filter_->addItem(entity_list::statusPill(status).label, status);
    // activated fires for the user's choice but not for setCurrentIndex, so presentRecipients can
    // set the box without choosing a status again. The empty data of the first entry becomes
    // nullopt, which means no filter.
    connect(filter_, &QComboBox::activated, this, [this](int index) {
        const QString status = filter_->itemData(index).toString();
        job_->chooseStatus(status.isEmpty() ? std::nullopt : std::optional<QString>(status));
    });
    head->addWidget(filter_);
    column_->addSpacing(6);
    recipientsPart_ = new QWidget;
    column_->addWidget(recipientsPart_);
    pager_ = new PagingBar(QStringLiteral("jobRecipientsPager"));
    connect(pager_, &PagingBar::pageWanted, job_, &SendJobArea::goToPage);
    column_->addWidget(pager_);
    column_->addStretch(1);
    return content;
}

// Shows the job part, or the load state while there is no job. Without a job, a missing error
// counts as still loading, and an error goes to the status view. As soon as job() has a value the
// content is shown, whatever error() says.
void JobDetailSheet::present()
{
    if (!job_->job()) {
        status_->present(!job_->error(), job_->error());
        return;
    }
    jobPart_ = swapIn(column_, jobPart_, jobPart());
    status_->present(false, std::nullopt);
}

// Builds the whole summary anew. job() must hold a value, as present checks beforehand, because it
// is dereferenced here and again in actionButtons.
QWidget *JobDetailSheet::jobPart()
{
    const SendJob &job = *job_->job();
    const JobKind kind = job_->kind();
    auto *part = new QWidget;
    part->setObjectName(QStringLiteral("jobSummary"));
    auto *column = ui::bareColumn(part);

    auto *title = ui::rowIn(column, 0);
    ModalRoute::clearCloseCorner(title, kSidePadding);
    QLabel *text = wrappedLabel(send_jobs::titleOf(kind, job), 16, QFont::Bold);
    text->setObjectName(QStringLiteral("jobSheetTitle"));
    title->addWidget(text, 1);
    Pill *status = entity_list::makePill(entity_list::statusPill(job.shownStatus()));
    status->setObjectName(QStringLiteral("jobSheetStatus"));
    title->addWidget(status, 0, Qt::AlignTop);
    title->addSpacing(8);
    title->addWidget(mutedLabel(QStringLiteral("ID #") + QString::number(job_->id()), 12), 0, Qt::AlignTop);
    column->addSpacing(10);
    column->addWidget(makeDivider());
    column->addSpacing(6);
    for (const auto &[label, value] : send_jobs::factsOf(kind, job))
        column->addWidget(factRow(label, value));

    column->addSpacing(12);
    auto *counts = ui::rowIn(column);
    // These figures come from the job's own counters, for instance 12 / 40, whereas the pills
    // further down come from the breakdown by status.
    QLabel *sent = plainLabel(QString::number(job.sentCount) + QStringLiteral(" / ") + QString::number(job.total()), 14, QFont::Bold);
    sent->setObjectName(QStringLiteral("jobSheetCounts"));
    counts->addWidget(sent, 1);
    QLabel *percent = mutedLabel(QString::number(job.percent()) + u'%', 12);
    percent->setObjectName(QStringLiteral("jobSheetPercent"));
    counts->addWidget(percent);
    column->addSpacing(6);
    column->addWidget(send_jobs::progressBar(job, 8));
    column->addSpacing(12);
    column->addWidget(queuePills(job_->breakdown()));
    if (!job.errorMessage.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(errorBox(job.errorMessage));
    }
    if (canManage_) {
        column->addSpacing(16);
        column->addWidget(actionButtons());
    }
    return part;
}

// Turns the list from sheetActions into buttons, keeping its order. The switch has to cover each
// SheetAction, because `button` starts as null and is used right after it; a new action needs a
// case here and in act.
QWidget *JobDetailSheet::actionButtons()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("jobSheetActions"));
    FlowLayout *flow = ui::paddedFlow(box, {}, 8, 8);
    const SendJob &job = *job_->job();
    const SendJobBreakdown &breakdown = job_->breakdown();
    for (const SheetAction action : send_jobs::sheetActions(job_->kind(), job, breakdown, canManage_)) {
        QPushButton *button = nullptr;
        switch (action) {
        case SheetAction::cancel:
            button = sheetButton("jobCancel", i18n::tr("mkt2.cancelCampaign"), "stop_circle", palette::amber);
            break;
        case SheetAction::retry:
            // The number is failedCount, the field sheetActions tests for this action, so 3
            // failures end the label in (3) and a zero is never shown.
            button = sheetButton("jobRetry",
                                 i18n::tr("mkt2.retryFailed") + QStringLiteral(" (")
                                     + QString::number(job.failedCount) + u')',
                                 "refresh", T::accent);
            break;
        case SheetAction::resend:
            button = sheetButton("jobResend", i18n::tr("mkt2.resendCampaign"), "send", std::nullopt);
            break;
        case SheetAction::resendFailed:
            // Here the count comes from the breakdown instead, again the value that decides
            // whether the button is offered.
            button = sheetButton("jobResendFailed",
                                 i18n::trv(QStringLiteral("mkt2.resendFailedN"),
                                           {{QStringLiteral("n"), breakdown.count(QStringLiteral("failed")).value_or(0)}}),
                                 "replay", palette::amber);
            break;
        case SheetAction::remove:
            button = sheetButton("jobDelete", i18n::tr("mkt2.deleteCampaign"), "delete_outline", palette::red);
            break;
        }
        connect(button, &QPushButton::clicked, this, [this, button, action] {
            // Comes before act, which runs straight away up to its first wait, so a second click
            // can't start the same action twice.
            button->setEnabled(false);   // enabled again when the job part is built anew
            utils::detached(act(action), "job sheet action");
        });
        flow->addWidget(button);
    }
    return box;
}

void JobDetailSheet::presentRecipients()
{
    const ListLoader &list = job_->recipientList();
    recipientsTitle_->setText(i18n::tr("mkt2.recipients") + QStringLiteral(" (") + QString::number(list.total()) + u')');
    // Without a filter the lookup is for the empty string and finds the first entry. A status the
    // box doesn't list gives -1, which max raises to 0, so the box falls back to that entry and
    // doesn't go blank.
    const int index = filter_->findData(job_->statusFilter().value_or(QString()));
    filter_->setCurrentIndex(std::max(index, 0));
    recipientsPart_ = swapIn(column_, recipientsPart_, recipientsPart());
    pager_->follow(list);
}

// Picks one of three views. The spinner needs both a running load and no rows: a reload keeps the
// rows at hand on screen. Loading is tested first because an empty list during a load would
// otherwise read as a job without recipients.
QWidget *JobDetailSheet::recipientsPart() const
{
    auto *part = new QWidget;
    part->setObjectName(QStringLiteral("jobRecipients"));
    auto *column = ui::bareColumn(part);
    const QList<SendJobRecipient> &recipients = job_->recipients();
    if (job_->recipientsLoading() && recipients.isEmpty()) {
        column->addWidget(new ProgressSpinner(28), 0, Qt::AlignCenter);
    } else if (recipients.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("mkt2.noRecipients"), 13);
        none->setObjectName(QStringLiteral("jobNoRecipients"));
        column->addWidget(none, 0, Qt::AlignCenter);
    } else {
        for (const SendJobRecipient &recipient : recipients)
            column->addWidget(recipientRow(job_->kind(), recipient));
    }
    return part;
}

namespace send_jobs {

// Gives the modal a builder, not a finished sheet, so the sheet is created under the parent the
// modal passes in. The awaited bool is ignored: whoever shares the SendJobArea learns of changes
// from it, not from this call.
QCoro::Task<> openJobSheet(QWidget *context, SendJobArea *job, bool canManage)
{
    responsive::AppModalOptions options;
    options.fillHeight = true;
    options.maxWidth = 860;
    const QPointer<SendJobArea> shown(job);
    const responsive::ContentBuilder build = [shown, canManage](QWidget *parent) -> QWidget * {
        return new JobDetailSheet(shown, canManage, parent);
    };
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace send_jobs
