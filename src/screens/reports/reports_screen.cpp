#include "screens/reports/reports_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/reports/report_blocks.h"
#include "screens/reports/report_schedules.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/close_button.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/clamp_text.h"
#include "widgets/entity_list.h"
#include "widgets/entity_list_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kViewTeal = QColor::fromRgb(0x14B8A6);
constexpr int kSummaryChars = 60;

QString reportPath(qint64 id) { return QStringLiteral("/reports/") + QString::number(id); }

qint64 idOf(const Json &row) { return models::asInt(models::member(row, "id")); }

bool userCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

QString shownName(const Json &row)
{
    const QString name = models::textAt(row, "name");
    return name.isEmpty() ? entity_list::kDash : name;
}

QString runLine(qint64 ms)
{
    return i18n::trv(QStringLiteral("a2.runInfo"), {{QStringLiteral("ms"), QString::number(ms)}});
}

TableColumnDef<Json> reportColumn(const char *labelKey, std::function<TableCell(const Json &)> cell,
                                  std::optional<double> width = std::nullopt)
{
    TableColumnDef<Json> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.width = width;
    return def;
}

responsive::AppModalOptions sheetOptions(bool fillHeight)
{
    responsive::AppModalOptions options;
    options.fillHeight = fillHeight;
    options.scrollsItself = fillHeight;
    options.showCloseButton = false;
    return options;
}

// The AI edit sheet of one report, previewing its runs.
AiChatSheet *aiEditSheet(qint64 id, const QString &name, QWidget *parent)
{
    return new AiChatSheet(i18n::tr("a2.aiEdit") + QStringLiteral(" — ") + name, reportPath(id) + QStringLiteral("/ai-history"),
                           reportPath(id) + QStringLiteral("/ai-update"), i18n::tr("a2.aiRpUpdated"),
                           [id] { return reports_screen::runPreview(id); }, parent);
}

QCoro::Task<> presentAiEdit(QWidget *context, qint64 id, QString name)
{
    const responsive::ContentBuilder build = [id, name](QWidget *parent) -> QWidget * {
        return aiEditSheet(id, name, parent);
    };
    const responsive::AppModalOptions options = sheetOptions(true);
    co_await responsive::showAppModal<bool>(context, build, options);
}

QToolButton *squareButton(const QString &objectName, const QString &icon, const QString &label, const QColor &color)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, color));
    button->setIconSize(QSize(20, 20));
    button->setAccessibleName(label);
    button->setToolTip(ui::plainToolTip(label));
    return button;
}

} // namespace

namespace reports_screen {

const QList<AiTemplateGroup> &reportTplGroups()
{
    static const QList<AiTemplateGroup> groups = {
        {QStringLiteral("sales"), QStringLiteral("show_chart"), QColor::fromRgb(0x10B981),
         {QStringLiteral("monthly_sales"), QStringLiteral("revenue_trend"), QStringLiteral("daily_sales"),
          QStringLiteral("top_products")}},
        {QStringLiteral("customers"), QStringLiteral("people_outline"), T::accent,
         {QStringLiteral("top_customers"), QStringLiteral("new_customers"), QStringLiteral("customers_by_status"),
          QStringLiteral("customers_geo")}},
        {QStringLiteral("leads"), QStringLiteral("filter_alt"), QColor::fromRgb(0x8B5CF6),
         {QStringLiteral("lead_pipeline"), QStringLiteral("lead_sources"), QStringLiteral("conversion_rate"),
          QStringLiteral("leads_by_owner")}},
        {QStringLiteral("orders"), QStringLiteral("inventory_2"), QColor::fromRgb(0xF59E0B),
         {QStringLiteral("orders_by_status"), QStringLiteral("avg_order_value"), QStringLiteral("failed_deals")}},
        {QStringLiteral("finance"), QStringLiteral("payments"), QColor::fromRgb(0x06B6D4),
         {QStringLiteral("revenue_vs_target"), QStringLiteral("payments_status"), QStringLiteral("revenue_by_category")}},
        {QStringLiteral("team"), QStringLiteral("badge"), QColor::fromRgb(0xEC4899),
         {QStringLiteral("sales_by_employee"), QStringLiteral("team_activity"), QStringLiteral("task_completion")}},
    };
    return groups;
}

QString rowSummary(const Json &row)
{
    QStringList parts;
    const QString description = models::textAt(row, "description");
    if (!description.isEmpty())
        parts.append(description);
    parts.append(QString::number(models::asInt(models::member(row, "block_count"))) + u' ' + i18n::tr("a2.blocksUnit"));
    const qint64 schedules = models::asInt(models::member(row, "schedule_count"));
    if (schedules > 0)
        parts.append(QString::number(schedules) + QStringLiteral(" ⏱"));
    return parts.join(QStringLiteral(" · "));
}

QString publicLink(const QString &accessHash)
{
    // Encoded as a query value, so a hash holding "&", "#" or blanks adds nothing to the address.
    return ApiClient::instance().baseUrl() + QStringLiteral("/report?accesscode=")
           + QString::fromLatin1(QUrl::toPercentEncoding(accessHash));
}

QCoro::Task<std::unique_ptr<QWidget>> runPreview(qint64 reportId)
{
    const Json reply = co_await ApiClient::instance().post(reportPath(reportId) + QStringLiteral("/run"));
    const Json &data = models::member(reply, "data");
    auto view = std::make_unique<QWidget>();
    view->setObjectName(QStringLiteral("reportPreview"));
    auto *column = new QVBoxLayout(view.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *info = mutedLabel(runLine(models::asInt(models::member(data, "duration_ms"))), 12);
    info->setObjectName(QStringLiteral("previewRunInfo"));
    column->addWidget(info);
    column->addWidget(buildReportBlocks(blocksOf(data)));
    co_return view;
}

} // namespace reports_screen

// ---- The list -----------------------------------------------------------------

ReportsScreen::ReportsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportsScreen"));
    EntityListOptions options;
    options.title = i18n::tr("nav.automation.reports");
    options.path = QStringLiteral("/reports");
    options.showSearch = false;
    options.paginated = false;
    if (userCan("reports.create")) {
        auto *create = new QPushButton(icons::icon(QStringLiteral("auto_awesome"), QColor(Qt::white)),
                                       i18n::tr("a2.newReport"));
        create->setObjectName(QStringLiteral("reportsNew"));
        create->setAccessibleName(create->text());
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(aiCreate(), "AI create report"); });
        options.actions = {create};
    }
    options.rowBuilder = [this](const Json &row) { return card(row); };
    options.onRowTap = [this](const Json &row) { utils::detached(openDetail(idOf(row)), "report detail"); };
    options.columns = {
        reportColumn("common.name", [](const Json &row) { return TableCell::of(shownName(row)); }),
        reportColumn("common.type", [](const Json &row) {
            return ClampText::tableCell(reports_screen::rowSummary(row), kSummaryChars);
        }, 360),
        reportColumn("common.status", [](const Json &row) {
            return TableCell::ofPill(entity_list::statusPill(
                models::asString(models::member(row, "status"), QStringLiteral("draft"))));
        }),
        reportColumn("common.actions", [this](const Json &row) {
            QList<CellAction> actions{{QStringLiteral("visibility"), kViewTeal, i18n::tr("common.view"),
                                       [this, row] { utils::detached(openDetail(idOf(row)), "report detail"); }}};
            if (userCan("reports.edit"))
                actions.append({QStringLiteral("auto_awesome"), T::accent, i18n::tr("a2.aiEdit"),
                                [this, row] { utils::detached(openAiEditRow(row), "AI edit report"); }});
            if (userCan("reports.delete"))
                actions.append({QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"),
                                [this, row] { utils::detached(deleteRow(row), "delete report"); }});
            return TableCell::ofActions(actions);
        }, 150),
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    list_ = new EntityListView(std::move(options));
    column->addWidget(list_);
}

QWidget *ReportsScreen::card(const Json &row)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("reportCard"));
    tile->setAccessibleName(shownName(row));
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(14, 10, 12, 10);
    line->setSpacing(12);
    line->addWidget(iconLabel(QStringLiteral("insert_chart_outlined"), T::muted, 22));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedLabel(shownName(row));
    title->setObjectName(QStringLiteral("reportCardTitle"));
    title->setFont(theme::font(14, QFont::DemiBold));
    texts->addWidget(title);
    QStringList parts;
    const QString description = models::textAt(row, "description");
    if (!description.isEmpty())
        parts.append(description);
    parts.append(QString::number(models::asInt(models::member(row, "block_count"))) + u' ' + i18n::tr("a2.blocksUnit"));
    const QString creator = entity_list::fullName(row, "first_name", "last_name", QString());
    if (!creator.isEmpty())
        parts.append(creator);
    auto *subtitle = new ElidedLabel(parts.join(QStringLiteral(" · ")));
    subtitle->setObjectName(QStringLiteral("reportCardSubtitle"));
    subtitle->setFont(theme::font(12.5));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    line->addWidget(entity_list::makePill(
        entity_list::statusPill(models::asString(models::member(row, "status"), QStringLiteral("draft")))));
    const qint64 id = idOf(row);
    connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
            [this, id] { utils::detached(openDetail(id), "report detail"); });
    return tile;
}

QCoro::Task<> ReportsScreen::reload() { co_await list_->refresh(); }

QCoro::Task<> ReportsScreen::aiCreate()
{
    QPointer self(this);
    const QPointer<QWidget> screen(this);
    const AiSubmit submit = [screen](QString prompt) { return reports_screen::submitPrompt(screen, QStringLiteral("/reports"), prompt); };
    const std::optional<QString> prompt = co_await reports_screen::showAiCreateSheet(
        this, reports_screen::reportTplGroups(), QStringLiteral("rpt"), submit, i18n::tr("a2.newReport"));
    if (!self || !prompt)
        co_return;
    SnackBar::enqueue(this, i18n::tr("act.done"));
    co_await reload();
}

QCoro::Task<> ReportsScreen::openDetail(qint64 id)
{
    QPointer self(this);
    const responsive::ContentBuilder build = [id](QWidget *parent) -> QWidget * {
        return new ReportDetailSheet(id, parent);
    };
    const responsive::AppModalOptions options = sheetOptions(true);
    co_await responsive::showAppModal<bool>(this, build, options);
    if (self)
        co_await reload();
}

QCoro::Task<> ReportsScreen::deleteRow(Json row)
{
    QPointer self(this);
    const bool deleted = co_await app_dialog::confirmedDelete(this, models::textAt(row, "name"), reportPath(idOf(row)));
    if (deleted && self)
        co_await reload();
}

QCoro::Task<> ReportsScreen::openAiEditRow(Json row)
{
    QPointer self(this);
    co_await presentAiEdit(this, idOf(row), models::textAt(row, "name"));
    if (self)
        co_await reload();
}

// ---- The detail sheet ---------------------------------------------------------

ReportDetailSheet::ReportDetailSheet(qint64 reportId, QWidget *parent) : QWidget(parent), reportId_(reportId)
{
    setObjectName(QStringLiteral("reportDetail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 16, 16);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ElidedLabel;
    name_->setObjectName(QStringLiteral("reportName"));
    name_->setFont(theme::font(17, QFont::Bold));
    texts->addWidget(name_);
    description_ = new ElidedLabel;
    description_->setObjectName(QStringLiteral("reportDescription"));
    description_->setFont(theme::font(12.5));
    QPalette muted = description_->palette();
    muted.setColor(QPalette::WindowText, T::muted);
    description_->setPalette(muted);
    texts->addWidget(description_);
    head->addLayout(texts, 1);

    runButton_ = squareButton(QStringLiteral("reportRun"), QStringLiteral("refresh"), i18n::tr("common.refresh"), T::muted);
    connect(runButton_, &QToolButton::clicked, this, [this] { utils::detached(run(), "report run"); });
    if (userCan("reports.edit")) {
        QToolButton *edit =
            squareButton(QStringLiteral("reportAiEdit"), QStringLiteral("auto_awesome"), i18n::tr("a2.aiEdit"), T::accent);
        connect(edit, &QToolButton::clicked, this, [this] { utils::detached(openAiEdit(), "AI edit report"); });
        QToolButton *schedules =
            squareButton(QStringLiteral("reportSchedules"), QStringLiteral("schedule"), i18n::tr("a2.schedules"), T::muted);
        connect(schedules, &QToolButton::clicked, this, [this] { utils::detached(openSchedules(), "report schedules"); });
        reportActions_ << edit << schedules;
    }
    QToolButton *shareButton = squareButton(QStringLiteral("reportShare"), QStringLiteral("link"), i18n::tr("a2.share"), T::muted);
    connect(shareButton, &QToolButton::clicked, this, [this] { utils::detached(share(), "share report"); });
    reportActions_ << shareButton;
    if (userCan("reports.delete")) {
        QToolButton *del =
            squareButton(QStringLiteral("reportDelete"), QStringLiteral("delete_outline"), i18n::tr("common.delete"), palette::red);
        connect(del, &QToolButton::clicked, this, [this] { utils::detached(remove(), "delete report"); });
        reportActions_ << del;
    }
    head->addWidget(runButton_);
    for (QToolButton *button : reportActions_)
        head->addWidget(button);
    head->addWidget(routeCloseButton(QStringLiteral("reportClose"), 20, this));
    column->addLayout(head);

    runInfo_ = mutedLabel(QString(), 12);
    runInfo_->setObjectName(QStringLiteral("reportRunInfo"));
    column->addWidget(runInfo_);

    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("reportBody"));
    auto *failed = new QWidget;
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    errorText_ = wrappedLabel(QString(), 13);
    errorText_->setObjectName(QStringLiteral("reportError"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
    failedColumn->addWidget(errorText_);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("reportRetry"));
    retry->setAccessibleName(retry->text());
    retry->setAutoDefault(false);
    connect(retry, &QPushButton::clicked, this, [this] { utils::detached(load(), "report load"); });
    failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    body_->addWidget(failed);

    auto *waiting = new QWidget;
    auto *waitingColumn = new QVBoxLayout(waiting);
    auto *spinner = new ProgressSpinner(32);
    spinner->setObjectName(QStringLiteral("reportSpinner"));
    waitingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(waiting);

    auto *content = new QWidget;
    blocksColumn_ = new QVBoxLayout(content);
    blocksColumn_->setContentsMargins(0, 0, 4, 0);
    blocksColumn_->setSpacing(8);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("reportProgress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    progress_->setAccessibleName(i18n::tr("common.loading"));
    blocksColumn_->addWidget(progress_);
    blocksColumn_->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportBlocksScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    body_->addWidget(scroll);
    column->addWidget(body_, 1);

    showBlocks();
    refresh();
    utils::detached(load(), "report load");
}

void ReportDetailSheet::showBlocks()
{
    if (blocksView_) {
        blocksView_->hide();
        blocksView_->deleteLater();
    }
    blocksView_ = reports_screen::buildReportBlocks(blocks_.value_or(QList<Json>()));
    blocksColumn_->insertWidget(1, blocksView_);
}

void ReportDetailSheet::refresh()
{
    name_->setText(report_ ? models::asString(models::member(*report_, "name"), QStringLiteral("…"))
                           : QStringLiteral("…"));
    const QString description = report_ ? models::textAt(*report_, "description") : QString();
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
    runButton_->setEnabled(!running_);
    for (QToolButton *button : reportActions_)
        button->setEnabled(report_.has_value());
    if (durationMs_ && ranAt_)
        runInfo_->setText(runLine(*durationMs_) + QStringLiteral(" · ") + i18n::fmtShortDateTime(*ranAt_));
    runInfo_->setVisible(durationMs_ && ranAt_);
    errorText_->setText(error_.value_or(QString()));
    body_->setCurrentIndex(error_ ? 0 : running_ && !blocks_ ? 1 : 2);
    progress_->setVisible(running_);
}

QCoro::Task<> ReportDetailSheet::load()
{
    const quint64 generation = ++loadGeneration_;
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(reportPath(reportId_));
        if (!self || generation != loadGeneration_)
            co_return;
        const Json &data = models::member(reply, "data");
        report_ = data.is_object() ? data : Json::object();
        refresh();
        utils::detached(run(), "report run");
    } catch (const ApiException &e) {
        if (!self || generation != loadGeneration_)
            co_return;
        error_ = e.error;
        refresh();
    }
}

QCoro::Task<> ReportDetailSheet::run()
{
    // A run overtaken by a later one (a retry, the reload after an AI edit)
    // is dropped: older cards never replace newer ones.
    const quint64 generation = ++runGeneration_;
    running_ = true;
    error_.reset();
    refresh();
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().post(reportPath(reportId_) + QStringLiteral("/run"));
        if (!self || generation != runGeneration_)
            co_return;
        const Json &data = models::member(reply, "data");
        blocks_ = reports_screen::blocksOf(data);
        durationMs_ = models::asInt(models::member(data, "duration_ms"));
        ranAt_ = QDateTime::currentDateTime();
        showBlocks();
    } catch (const ApiException &e) {
        if (!self || generation != runGeneration_)
            co_return;
        error_ = e.error;
    } catch (...) {
        if (self && generation == runGeneration_) {
            running_ = false;
            refresh();
        }
        throw;
    }
    running_ = false;
    refresh();
}

QCoro::Task<> ReportDetailSheet::share()
{
    if (!report_)
        co_return;
    const QString hash = models::textAt(*report_, "access_hash");
    if (hash.isEmpty())
        co_return;
    QGuiApplication::clipboard()->setText(reports_screen::publicLink(hash));
    app_dialog::AlertOptions options;
    options.title = i18n::tr("a2.share");
    options.type = ConfirmType::success;
    co_await app_dialog::showAppAlert(this, i18n::tr("a2.linkCopied"), options);
}

QCoro::Task<> ReportDetailSheet::remove()
{
    if (!report_)
        co_return;
    const QString name = models::textAt(*report_, "name");
    const QString message = name.isEmpty() ? QStringLiteral("#") + QString::number(reportId_) : name;
    co_await app_dialog::deleteThenPop(this, message, reportPath(reportId_));
}

QCoro::Task<> ReportDetailSheet::openAiEdit()
{
    if (!report_)
        co_return;
    QPointer self(this);
    co_await presentAiEdit(this, reportId_, models::textAt(*report_, "name"));
    if (self)
        co_await load();
}

QCoro::Task<> ReportDetailSheet::openSchedules()
{
    const qint64 id = reportId_;
    const responsive::ContentBuilder build = [id](QWidget *parent) -> QWidget * {
        return new ReportSchedulesSheet(id, parent);
    };
    const responsive::AppModalOptions options = sheetOptions(false);
    co_await responsive::showAppModal<bool>(this, build, options);
}

void registerReportsScreens()
{
    app_nav::registerPage(QStringLiteral("reports"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new ReportsScreen(parent);
    });
}
