#include "screens/send_jobs/campaign_jobs_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/send_jobs/job_detail_sheet.h"
#include "screens/send_jobs/job_table.h"
#include "screens/send_jobs/resend_dialog.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/paging_bar.h"
#include "widgets/stat_cards.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

enum JobsPage { spinnerPage, errorPage, emptyPage, tablePage };

constexpr int kMinTableWidth = 940;
const QColor kMaterialGrey = QColor::fromRgb(0x9E9E9E);
const QStringList kChipStatuses = {QStringLiteral("pending"), QStringLiteral("processing"), QStringLiteral("completed"),
                                   QStringLiteral("failed")};

// What the sheet's actions run once the page has gone.
QCoro::Task<> pageGone() { co_return; }
QCoro::Task<bool> pageGoneDeleting() { co_return false; }
// A delete started from a table icon, whose outcome the table does not need.
QCoro::Task<> ignoringResult(QCoro::Task<bool> task) { co_await std::move(task); }

// The question before a job action, with the cancel label every one of them has.
QCoro::Task<bool> confirmJobAction(QWidget *context, const char *titleKey, const char *messageKey, const char *confirmKey,
                                   ConfirmType type)
{
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr(titleKey);
    options.cancelText = i18n::tr("common.cancel");
    options.type = type;
    co_return co_await app_dialog::showAppConfirm(context, i18n::tr(messageKey), i18n::tr(confirmKey), options);
}

QString failureText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&e))
        return api->error;
    return QString::fromUtf8(e.what());
}

} // namespace

CampaignJobsScreen::CampaignJobsScreen(JobKind kind, QWidget *parent, JobsTimings timings)
    : QWidget(parent), kind_(kind), timings_(timings)
{
    setObjectName(QStringLiteral("jobsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#jobsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 8);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    statsSlot_ = new QVBoxLayout;
    column->addLayout(statsSlot_);
    column->addWidget(buildFilters());
    column->addWidget(buildBody(), 1);
    pager_ = new PagingBar(QStringLiteral("jobsPager"));
    connect(pager_, &PagingBar::pageWanted, this, &CampaignJobsScreen::goToPage);
    column->addWidget(pager_);

    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(timings_.refresh);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { utils::detached(tick(), "jobs auto-refresh"); });
    debounce_.setSingleShot(true);
    debounce_.setInterval(timings_.search);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        query_ = search_->text().trimmed();
        present();
    });

    presentStats();
    reload(false);
    utils::detached(runStats(), "job counters");
}

CampaignJobsScreen::~CampaignJobsScreen()
{
    refreshTimer_.stop();
    debounce_.stop();
}

QString CampaignJobsScreen::endpoint() const { return QString::fromLatin1(send_jobs::infoOf(kind_).endpoint); }

bool CampaignJobsScreen::canManage() const
{
    return AppState::userCan(QString::fromLatin1(send_jobs::infoOf(kind_).managePerm));
}

QList<Json> CampaignJobsScreen::visibleJobs() const
{
    QList<Json> shown;
    std::copy_if(jobs_.cbegin(), jobs_.cend(), std::back_inserter(shown),
                 [this](const Json &job) { return send_jobs::matchesSearch(kind_, job, query_); });
    return shown;
}

// ---- Loading ----------------------------------------------------------------------------------

void CampaignJobsScreen::reload(bool silent)
{
    listLoads_.start([this, silent](utils::LatestLoad::Ticket ticket) { return load(std::move(ticket), silent); },
                     "bulk-send jobs");
}

QCoro::Task<> CampaignJobsScreen::load(utils::LatestLoad::Ticket ticket, bool silent)
{
    QPointer self(this);
    if (!silent) {
        loading_ = true;
        error_.reset();
        present();
    }
    Query query{{QStringLiteral("page"), QString::number(page_)}, {QStringLiteral("limit"), QStringLiteral("20")}};
    if (statusFilter_)
        query.append({QStringLiteral("status"), *statusFilter_});
    std::optional<QString> failure;
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(endpoint(), query);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self || !ticket.current())
        co_return;
    if (!failure) {
        const send_jobs::ListPage page = send_jobs::parseList(reply, "jobs");
        const send_jobs::PageCount count = send_jobs::pageCountOf(page, page.rows.size());
        jobs_ = page.rows;
        total_ = count.total;
        pages_ = count.pages;
    } else if (!silent) {
        error_ = failure;
    }
    loading_ = false;
    present();
    scheduleAutoRefresh();
}

QCoro::Task<> CampaignJobsScreen::runStats()
{
    const utils::LatestLoad::Load load = [this](utils::LatestLoad::Ticket ticket) { return loadStats(std::move(ticket)); };
    co_await statsLoads_.run(load);
}

QCoro::Task<> CampaignJobsScreen::loadStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    QList<std::optional<qint64>> counts;
    const QList<std::optional<QString>> statuses = {std::nullopt, kChipStatuses[0], kChipStatuses[1], kChipStatuses[2],
                                                    kChipStatuses[3]};
    for (const std::optional<QString> &status : statuses) {
        const std::optional<qint64> n = co_await count(status);
        if (!self || !ticket.current())
            co_return;
        counts.append(n);
    }
    counters_ = counts;
    presentStats();
}

QCoro::Task<std::optional<qint64>> CampaignJobsScreen::count(std::optional<QString> status)
{
    Query query{{QStringLiteral("limit"), QStringLiteral("1")}};
    if (status)
        query.append({QStringLiteral("status"), *status});
    try {
        const send_jobs::ListPage page = send_jobs::parseList(co_await ApiClient::instance().get(endpoint(), query), "jobs");
        if (page.pagination)
            co_return models::asInt(models::member(*page.pagination, "total"));
    } catch (const std::exception &) {
        // The counter shows that it is not known.
    }
    co_return std::nullopt;
}

QCoro::Task<> CampaignJobsScreen::refreshAll()
{
    QPointer self(this);
    co_await runStats();
    if (!self)
        co_return;
    const utils::LatestLoad::Load load = [this](utils::LatestLoad::Ticket ticket) { return this->load(std::move(ticket), false); };
    co_await listLoads_.run(load);
}

void CampaignJobsScreen::refreshAllLater() { utils::detached(refreshAll(), "jobs refresh"); }

QCoro::Task<> CampaignJobsScreen::tick()
{
    QPointer self(this);
    co_await runStats();
    if (!self)
        co_return;
    const utils::LatestLoad::Load load = [this](utils::LatestLoad::Ticket ticket) { return this->load(std::move(ticket), true); };
    co_await listLoads_.run(load);
}

void CampaignJobsScreen::scheduleAutoRefresh()
{
    refreshTimer_.stop();
    if (!autoRefresh_)
        return;
    if (std::any_of(jobs_.cbegin(), jobs_.cend(), [](const Json &job) { return send_jobs::isRunning(job); }))
        refreshTimer_.start();
}

void CampaignJobsScreen::setAutoRefresh(bool on)
{
    autoRefresh_ = on;
    if (autoSwitch_->isChecked() != on)
        autoSwitch_->setChecked(on);
    scheduleAutoRefresh();
}

void CampaignJobsScreen::chooseStatus(const std::optional<QString> &status)
{
    statusFilter_ = status && status == statusFilter_ ? std::nullopt : status;
    page_ = 1;
    reload(false);
}

void CampaignJobsScreen::goToPage(int page)
{
    page_ = std::clamp(page, 1, pages_);
    reload(false);
}

// ---- Actions ----------------------------------------------------------------------------------

void CampaignJobsScreen::toast(const QString &text) { SnackBar::enqueue(this, text); }

QCoro::Task<> CampaignJobsScreen::openDetail(Json job)
{
    QPointer self(this);
    JobSheetSetup setup;
    setup.kind = kind_;
    setup.jobId = models::asInt(models::member(job, "id"));
    setup.canManage = canManage();
    setup.autoRefresh = autoRefresh_;
    setup.refresh = timings_.refresh;
    JobSheetActions actions;
    actions.cancel = [self](qint64 id) { return self ? self->cancelJob(id) : pageGone(); };
    actions.retry = [self](qint64 id) { return self ? self->retryJob(id) : pageGone(); };
    actions.remove = [self](qint64 id) { return self ? self->deleteJob(id) : pageGoneDeleting(); };
    actions.resend = [self](Json shown, bool onlyFailed, std::optional<Json> breakdown) {
        return self ? self->openResend(std::move(shown), onlyFailed, std::move(breakdown)) : pageGone();
    };
    co_await send_jobs::openJobSheet(this, setup, actions);
    if (self)
        reload(true);
}

QCoro::Task<> CampaignJobsScreen::openResend(Json job, bool onlyFailed, std::optional<Json> breakdown)
{
    QPointer self(this);
    const qint64 id = models::asInt(models::member(job, "id"));
    if (kind_ == JobKind::email) {
        try {
            // In either shape of the detail reply: the job under "job", or the job itself.
            const Json reply = co_await ApiClient::instance().get(send_jobs::jobPath(kind_, id));
            if (std::optional<send_jobs::JobDetail> detail = send_jobs::parseDetail(reply))
                job = std::move(detail->job);
        } catch (const std::exception &) {
            // The job as listed serves.
        }
        if (!self)
            co_return;
    }
    const send_jobs::ResendDraft draft = send_jobs::resendDraft(kind_, job, onlyFailed, breakdown);
    const bool sent = co_await send_jobs::openResend(this, kind_, id, onlyFailed, draft);
    if (self && sent)
        refreshAllLater();
}

QCoro::Task<> CampaignJobsScreen::retryJob(qint64 id)
{
    QPointer self(this);
    const bool confirmed =
        co_await confirmJobAction(this, "mkt2.retryFailed", "mkt2.retryFailedMsg", "mkt2.retryFailed", ConfirmType::warning);
    if (!self || !confirmed)
        co_return;
    try {
        const Json reply = co_await ApiClient::instance().post(send_jobs::jobPath(kind_, id) + QStringLiteral("/retry"));
        if (!self)
            co_return;
        toast(models::asString(models::member(reply, "message"), i18n::tr("common.success")));
        refreshAllLater();
    } catch (const std::exception &e) {
        if (self)
            toast(failureText(e));
    }
}

QCoro::Task<> CampaignJobsScreen::cancelJob(qint64 id)
{
    QPointer self(this);
    const bool confirmed = co_await confirmJobAction(this, "mkt2.cancelCampaign", "mkt2.cancelCampaignMsg",
                                                     "mkt2.cancelCampaign", ConfirmType::danger);
    if (!self || !confirmed)
        co_return;
    try {
        co_await ApiClient::instance().post(send_jobs::jobPath(kind_, id) + QStringLiteral("/cancel"));
        if (self)
            refreshAllLater();
    } catch (const std::exception &e) {
        if (self)
            toast(failureText(e));
    }
}

QCoro::Task<bool> CampaignJobsScreen::deleteJob(qint64 id)
{
    QPointer self(this);
    const bool confirmed =
        co_await confirmJobAction(this, "mkt2.deleteCampaign", "mkt2.deleteCampaignMsg", "common.delete", ConfirmType::danger);
    if (!self || !confirmed)
        co_return false;
    try {
        co_await ApiClient::instance().del(send_jobs::jobPath(kind_, id));
    } catch (const std::exception &e) {
        if (self)
            toast(failureText(e));
        co_return false;
    }
    if (self)
        refreshAllLater();
    co_return true;
}

// ---- Building ---------------------------------------------------------------------------------

QWidget *CampaignJobsScreen::buildHeader()
{
    const send_jobs::KindInfo &info = send_jobs::infoOf(kind_);
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plainLabel(i18n::tr(info.titleKey), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("jobsTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    texts->addWidget(title);
    QLabel *subtitle = mutedLabel(i18n::tr(info.subtitleKey), 13);
    subtitle->setObjectName(QStringLiteral("jobsSubtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    autoSwitch_ = new QCheckBox(i18n::tr("mkt2.autoRefresh"));
    autoSwitch_->setObjectName(QStringLiteral("jobsAutoRefresh"));
    autoSwitch_->setChecked(autoRefresh_);
    connect(autoSwitch_, &QCheckBox::toggled, this, &CampaignJobsScreen::setAutoRefresh);
    row->addWidget(autoSwitch_);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("jobsRefresh"));
    refresh->setIcon(icons::icon(QStringLiteral("refresh"), &T::muted));
    refresh->setIconSize(QSize(20, 20));
    refresh->setAutoRaise(true);
    refresh->setToolTip(i18n::tr("common.refresh"));
    refresh->setAccessibleName(i18n::tr("common.refresh"));
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, &CampaignJobsScreen::refreshAllLater);
    row->addWidget(refresh);
    return header;
}

QWidget *CampaignJobsScreen::buildFilters()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("jobsSearch"));
    search_->setFixedWidth(260);
    search_->setPlaceholderText(i18n::tr("common.search"));
    search_->setAccessibleName(i18n::tr("common.search"));
    ui::addLeadingIcon(search_, QStringLiteral("search"), i18n::tr("common.search"));
    connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    row->addWidget(search_);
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
        connect(chip, &Chip::clicked, this, [this, value = option.value] {
            chooseStatus(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    row->addWidget(chips_, 1);
    return box;
}

QWidget *CampaignJobsScreen::buildBody()
{
    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("jobsBody"));

    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    body_->insertWidget(spinnerPage, spinnerBox);

    auto *errorBox = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addStretch();
    errorText_ = mutedLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("jobsErrorText"));
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText_);
    errorColumn->addSpacing(10);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("jobsRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { reload(false); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    body_->insertWidget(errorPage, errorBox);

    auto *emptyBox = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyBox);
    QLabel *none = mutedLabel(i18n::tr("common.noData"), 14);
    none->setObjectName(QStringLiteral("jobsNone"));
    emptyColumn->addWidget(none, 0, Qt::AlignCenter);
    body_->insertWidget(emptyPage, emptyBox);

    JobTable::Actions actions;
    actions.open = [this](const Json &job) { utils::detached(openDetail(job), "job sheet"); };
    actions.resend = [this](const Json &job) { utils::detached(openResend(job), "job resend"); };
    actions.remove = [this](qint64 id) { utils::detached(ignoringResult(deleteJob(id)), "job delete"); };
    table_ = new JobTable(kind_, actions);
    table_->setMinimumWidth(kMinTableWidth);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("jobsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(table_);
    body_->insertWidget(tablePage, scroll);
    return body_;
}

void CampaignJobsScreen::present()
{
    chips_->setSelected({statusFilter_.value_or(QString())});
    pager_->showPage(page_, pages_, false, QStringLiteral(" · ") + QString::number(total_));
    if (loading_ && jobs_.isEmpty()) {
        body_->setCurrentIndex(spinnerPage);
        return;
    }
    if (error_ && !loading_) {
        errorText_->setText(*error_);
        body_->setCurrentIndex(errorPage);
        return;
    }
    const QList<Json> shown = visibleJobs();
    if (shown.isEmpty()) {
        body_->setCurrentIndex(emptyPage);
        return;
    }
    table_->setJobs(shown, canManage());
    body_->setCurrentIndex(tablePage);
}

void CampaignJobsScreen::presentStats()
{
    if (statsRow_) {
        statsRow_->hide();
        statsRow_->deleteLater();
    }
    const auto value = [this](int i) { return counters_[i] ? QString::number(*counters_[i]) : QStringLiteral("…"); };
    const QList<StatCard> cards{
        {i18n::tr("em.total"), value(0), QString::fromLatin1(send_jobs::infoOf(kind_).icon), T::accent},
        {i18n::tr("rec.pending"), value(1), QStringLiteral("schedule"), kMaterialGrey},
        {i18n::tr("rec.processing"), value(2), QStringLiteral("sync"), palette::amber},
        {i18n::tr("rec.completed"), value(3), QStringLiteral("check_circle"), palette::green},
        {i18n::tr("rec.failed"), value(4), QStringLiteral("error_outline"), palette::red}};
    statsRow_ = new StatCardsRow(cards);
    statsRow_->setObjectName(QStringLiteral("jobsStats"));
    statsSlot_->addWidget(statsRow_);
}

void registerSendJobsScreens()
{
    app_nav::registerPage(QString::fromLatin1(send_jobs::infoOf(JobKind::email).pageId),
                          [](const auto &, QWidget *parent) -> QWidget * { return new EmailCampaignsScreen(parent); });
    app_nav::registerPage(QString::fromLatin1(send_jobs::infoOf(JobKind::sms).pageId),
                          [](const auto &, QWidget *parent) -> QWidget * { return new SmsCampaignsScreen(parent); });
    app_nav::registerPage(QString::fromLatin1(send_jobs::infoOf(JobKind::viber).pageId),
                          [](const auto &, QWidget *parent) -> QWidget * { return new ViberCampaignsScreen(parent); });
}
