/*
 * Shows the send jobs of one kind with counters, a search, status chips, a paged table and dialogs
 * for a single job. The list area holds the filter, the page, the rows and the counters: the
 * controls only pass wishes to it, and its two signals bring the result back, changed to present()
 * and countersChanged to presentCounters(). For a dialog the screen makes a separate area for that
 * one job, whose changes make the list refresh, and drops it when the dialog is closed.
 */
#include "screens/send_jobs/campaign_jobs_screen.h"

#include "areas/send_jobs/send_job_area.h"
#include "i18n/i18n.h"
#include "screens/send_jobs/job_actions.h"
#include "screens/send_jobs/job_detail_sheet.h"
#include "screens/send_jobs/job_kind.h"
#include "screens/send_jobs/job_table.h"
#include "screens/send_jobs/resend_dialog.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/paging_bar.h"
#include "widgets/page_head.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kMaterialGrey = QColor::fromRgb(0x9E9E9E);
// Gives the order of the chips. Each value is also the filter passed to the area and, behind
// "rec.", the translation key, so "failed" is labelled by "rec.failed".
const QStringList kChipStatuses = {QStringLiteral("pending"), QStringLiteral("processing"), QStringLiteral("completed"),
                                   QStringLiteral("failed")};

} // namespace

CampaignJobsScreen::CampaignJobsScreen(JobKind kind, QWidget *parent, JobsTimings timings)
    : QWidget(parent), area_(new SendJobsArea(kind, this, timings.refresh)), timings_(timings)
{
    setObjectName(QStringLiteral("jobsScreen"));
    // A plain QWidget subclass paints a style sheet background only with this attribute. The
    // selector by object name keeps the colour from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#jobsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::paddedColumn(this, {20, 14, 20, 8}, 10);
    column->addWidget(buildHeader());
    // An own layout marks the place of the counters, so presentCounters() can swap the row without
    // knowing its position in the column.
    statsSlot_ = new QVBoxLayout;
    column->addLayout(statsSlot_);
    column->addWidget(buildFilters());
    column->addWidget(buildBody(), 1);
    pager_ = new PagingBar(QStringLiteral("jobsPager"));
    connect(pager_, &PagingBar::pageWanted, area_, &SendJobsArea::goToPage);
    column->addWidget(pager_);

    // Each keystroke restarts the timer, so the search reaches the area once typing pauses. With
    // an interval of 300 ms, keys at 0 and 200 ms give one search at 500 ms.
    debounce_.setSingleShot(true);
    debounce_.setInterval(timings_.search);
    connect(&debounce_, &QTimer::timeout, this, [this] { area_->setSearch(search_->text()); });
    connect(area_, &SendJobsArea::changed, this, &CampaignJobsScreen::present);
    connect(area_, &SendJobsArea::countersChanged, this, &CampaignJobsScreen::presentCounters);

    // The cards are drawn once by hand so that the slot isn't empty before the first counters
    // arrive. The area starts last, when its signals have widgets to update.
    presentCounters();
    area_->start();
}

// A search still waiting for its pause is dropped with the screen.
CampaignJobsScreen::~CampaignJobsScreen() { debounce_.stop(); }

// For the detail sheet: only the id is given, and the refresh interval lets the area follow the
// job. The area is a child of the screen, and the caller deletes it earlier, once its dialog is
// closed.
SendJobArea *CampaignJobsScreen::jobArea(qint64 id)
{
    auto *job = new SendJobArea(area_->kind(), id, this, timings_.refresh);
    connect(job, &SendJobArea::jobChanged, area_, &SendJobsArea::refreshAllLater);
    return job;
}

// For the short dialogs: it starts from the row already in the list and is given no refresh
// interval.
SendJobArea *CampaignJobsScreen::jobArea(SendJob listed)
{
    auto *job = new SendJobArea(area_->kind(), std::move(listed), this);
    connect(job, &SendJobArea::jobChanged, area_, &SendJobsArea::refreshAllLater);
    return job;
}

// ---- Actions ----------------------------------------------------------------------------------

QCoro::Task<> CampaignJobsScreen::openDetail(SendJob job)
{
    QPointer self(this);
    SendJobArea *one = jobArea(job.id);
    // The sheet takes over the list's auto refresh setting as it is at opening.
    one->start(area_->autoRefresh());
    co_await send_jobs::openJobSheet(this, one, area_->canManage());
    // If the screen is gone, its child area went with it, so the pointer must not be touched.
    if (!self)
        co_return;
    // Without this each opened job would leave one more area behind until the screen itself
    // closes.
    one->deleteLater();
    area_->reloadQuietly();
}

// No reload follows here; a change to the job reaches the list through the jobChanged connection
// made in jobArea(). deleteJob() works the same way.
QCoro::Task<> CampaignJobsScreen::openResend(SendJob job)
{
    QPointer self(this);
    SendJobArea *one = jobArea(std::move(job));
    co_await send_jobs::openResend(this, one, false);
    if (self)
        one->deleteLater();
}

QCoro::Task<> CampaignJobsScreen::deleteJob(SendJob job)
{
    QPointer self(this);
    SendJobArea *one = jobArea(std::move(job));
    co_await send_jobs::remove(this, one);
    if (self)
        one->deleteLater();
}

// ---- Building ---------------------------------------------------------------------------------

QWidget *CampaignJobsScreen::buildHeader()
{
    const send_jobs::KindInfo &info = send_jobs::infoOf(area_->kind());
    auto *header = new PageHead(QStringLiteral("jobs"), i18n::tr(info.titleKey));
    header->setSubtitle(i18n::tr(info.subtitleKey));
    autoSwitch_ = new QCheckBox(i18n::tr("mkt2.autoRefresh"));
    autoSwitch_->setObjectName(QStringLiteral("jobsAutoRefresh"));
    // Set before the signal is connected, so showing the present state doesn't call
    // setAutoRefresh().
    autoSwitch_->setChecked(area_->autoRefresh());
    connect(autoSwitch_, &QCheckBox::toggled, area_, &SendJobsArea::setAutoRefresh);
    header->addButton(autoSwitch_);
    QToolButton *refresh = ui::iconButton(QStringLiteral("jobsRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"),
                                          ui::IconTone::muted);
    connect(refresh, &QToolButton::clicked, area_, &SendJobsArea::refreshAllLater);
    header->addButton(refresh);
    return header;
}

QWidget *CampaignJobsScreen::buildFilters()
{
    auto *box = new QWidget;
    auto *row = ui::bareRow(box, 12);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("jobsSearch"));
    search_->setFixedWidth(260);
    search_->setPlaceholderText(i18n::tr("common.search"));
    search_->setAccessibleName(i18n::tr("common.search"));
    ui::addLeadingIcon(search_, QStringLiteral("search"), i18n::tr("common.search"));
    connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    row->addWidget(search_);
    // The empty value stands for all statuses; present() uses the same empty string to mark this
    // chip when no filter is set.
    QList<ChipOption> options{{QString(), i18n::tr("common.all")}};
    for (const QString &status : kChipStatuses)
        options.append({status, i18n::tr(QStringLiteral("rec.") + status)});
    chips_ = new ChipGroup(options, ChipGroup::Mode::choice);
    chips_->setObjectName(QStringLiteral("jobsChips"));
    chips_->setSelected({QString()});
    for (const ChipOption &option : options) {
        Chip *chip = chips_->chip(option.value);
        chip->setObjectName(QStringLiteral("jobsChip_") + (option.value.isEmpty() ? QStringLiteral("all") : option.value));
        chip->setAccessibleName(option.label);
        // The value is copied into the handler because option refers to an element of a local
        // list. An empty value becomes std::nullopt, meaning no filter, and not a filter for an
        // empty status.
        connect(chip, &Chip::clicked, this, [this, value = option.value] {
            area_->chooseStatus(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    row->addWidget(chips_, 1);
    return box;
}

QWidget *CampaignJobsScreen::buildBody()
{
    JobTable::Actions actions;
    // The table hands out a reference, but the coroutine takes the job by value, so it stays valid
    // after the table has been given new rows.
    actions.open = [this](const SendJob &job) { utils::detached(openDetail(job), "job sheet"); };
    actions.resend = [this](const SendJob &job) { utils::detached(openResend(job), "job resend"); };
    actions.remove = [this](const SendJob &job) { utils::detached(deleteJob(job), "job delete"); };
    table_ = new JobTable(area_->kind(), actions);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("jobsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(table_);
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    // The retry asks for the current page again, so the user keeps the place in the list.
    body_ = new StatusView(QStringLiteral("jobs"), scroll, [this] { area_->goToPage(area_->page()); }, options);
    body_->setObjectName(QStringLiteral("jobsBody"));
    return body_;
}

void CampaignJobsScreen::present()
{
    // The selection is taken from the area and not from the last click, so the chips show the
    // filter really in force.
    chips_->setSelected({area_->statusFilter().value_or(QString())});
    pager_->follow(area_->list(), QStringLiteral(" · ") + QString::number(area_->total()));
    const QList<SendJob> shown = area_->visibleJobs();
    // While a page loads, the rows shown stay as they are.
    if (!area_->list().isLoading() && !shown.isEmpty())
        table_->setJobs(shown, area_->canManage());
    // Loading is shown only while no jobs are held, and emptiness is judged by the visible ones.
    // With 20 jobs held and none visible, the body shows the empty text even during a reload.
    body_->present(area_->isLoading() && area_->jobs().isEmpty(), area_->error(), shown.isEmpty());
}

// Expects at least five counters in the order total, pending, processing, completed, failed; the
// indexes below depend on it.
void CampaignJobsScreen::presentCounters()
{
    const QList<std::optional<qint64>> &counters = area_->counters();
    // An unknown counter shows an ellipsis, which keeps it apart from a real 0.
    const auto value = [&counters](int i) { return counters[i] ? QString::number(*counters[i]) : QStringLiteral("…"); };
    const QList<StatCard> cards{
        {i18n::tr("em.total"), value(0), QString::fromLatin1(send_jobs::infoOf(area_->kind()).icon), T::accent},
        {i18n::tr("rec.pending"), value(1), QStringLiteral("schedule"), kMaterialGrey},
        {i18n::tr("rec.processing"), value(2), QStringLiteral("sync"), palette::amber},
        {i18n::tr("rec.completed"), value(3), QStringLiteral("check_circle"), palette::green},
        {i18n::tr("rec.failed"), value(4), QStringLiteral("error_outline"), palette::red}};
    // The new row has to be stored, as the next call passes it in as the one to replace.
    statsRow_ = StatCardsRow::replace(statsRow_, statsSlot_, cards, QStringLiteral("jobsStats"));
}
