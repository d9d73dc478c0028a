/*
 * Shows the reports as a list and opens one of them in a modal sheet. Both widgets keep their data
 * in an area object they own and redraw from it when it signals changed, so an action changes the
 * area and leaves the redrawing to that signal. Clicks start coroutines through utils::detached,
 * which open a modal or a dialog and then often reload the area. The widget can be destroyed while
 * such a coroutine is suspended, so those that use it afterwards hold a QPointer and test it
 * first.
 */
#include "screens/reports/reports_screen.h"

#include "api/api_exception.h"
#include "areas/reports/reports_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/reports/report_blocks.h"
#include "screens/reports/report_schedules.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/clamp_text.h"
#include "widgets/entity_list.h"
#include "widgets/list_card.h"
#include "widgets/responsive_table.h"
#include "widgets/rows_page.h"
#include "widgets/status_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kViewTeal = QColor::fromRgb(0x14B8A6);
constexpr int kSummaryChars = 60;

using reports_area::pathOf;

bool userCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

QString shownName(const ReportRow &row) { return row.name.isEmpty() ? i18n::kDash : row.name; }

// Shared by the AI edit preview and the detail sheet, so the run time reads the same in both.
QString runLine(qint64 ms)
{
    return i18n::trv(QStringLiteral("a2.runInfo"), {{QStringLiteral("ms"), QString::number(ms)}});
}

// The label is translated when the column is built, and present() builds the columns anew each
// time. Without a width the column definition keeps std::nullopt.
TableColumnDef<ReportRow> reportColumn(const char *labelKey, std::function<TableCell(const ReportRow &)> cell,
                                       std::optional<double> width = std::nullopt)
{
    TableColumnDef<ReportRow> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.width = width;
    return def;
}

// A sheet that fills the height also scrolls its own content, so one flag sets both options. The
// modal's own close button is off; the detail sheet, for one, puts its close button in its head
// row.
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
    return new AiChatSheet(i18n::tr("a2.aiEdit") + QStringLiteral(" — ") + name, pathOf(id) + QStringLiteral("/ai-history"),
                           pathOf(id) + QStringLiteral("/ai-update"), i18n::tr("a2.aiRpUpdated"),
                           [id] { return reports_screen::runPreview(id); }, parent);
}

// Takes the name by value because the coroutine frame has to keep it while the modal is open; a
// reference could dangle once the caller's row is replaced.
QCoro::Task<> presentAiEdit(QWidget *context, qint64 id, QString name)
{
    // The builder and the options are locals of the coroutine, so they live until the modal is
    // closed, even if it keeps references to them.
    const responsive::ContentBuilder build = [id, name](QWidget *parent) -> QWidget * {
        return aiEditSheet(id, name, parent);
    };
    const responsive::AppModalOptions options = sheetOptions(true);
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace

namespace reports_screen {

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference.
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

// A report described as "Sales" with 3 blocks and 2 schedules gives "Sales · 3 unit · 2 ⏱", where
// unit is the translated word. With no description and no schedules only "3 unit" is left.
QString rowSummary(const ReportRow &row)
{
    QStringList parts;
    if (!row.description.isEmpty())
        parts.append(row.description);
    // Added even for a count of 0, so the summary is never empty.
    parts.append(QString::number(row.blockCount) + u' ' + i18n::tr("a2.blocksUnit"));
    if (row.scheduleCount > 0)
        parts.append(QString::number(row.scheduleCount) + QStringLiteral(" ⏱"));
    return parts.join(QStringLiteral(" · "));
}

// The report is run first and the widget is built only from a successful result. The caller owns
// the returned view, which has no parent yet.
QCoro::Task<std::unique_ptr<QWidget>> runPreview(qint64 reportId)
{
    const Fetched<ReportRun> run = co_await reports_area::runOnce(reportId);
    // The area reports a failure as a value, while the caller of the preview gets it as an
    // exception out of its co_await.
    if (run.failure)
        throw ApiException(*run.failure);
    auto view = std::make_unique<QWidget>();
    view->setObjectName(QStringLiteral("reportPreview"));
    auto *column = new QVBoxLayout(view.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *info = mutedLabel(runLine(run.value.durationMs), 12);
    info->setObjectName(QStringLiteral("previewRunInfo"));
    column->addWidget(info);
    column->addWidget(buildReportBlocks(run.value.blocks));
    co_return view;
}

} // namespace reports_screen

// ---- The list -----------------------------------------------------------------

ReportsScreen::ReportsScreen(QWidget *parent) : QWidget(parent), area_(new ReportsArea(this))
{
    setObjectName(QStringLiteral("reportsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new RowsPage(QStringLiteral("reports"), i18n::tr("nav.automation.reports"), [this] { area_->reload(); });
    column->addWidget(page_);
    // The permission is checked once, while the screen is built, so a later change of rights shows
    // only on a new screen.
    if (userCan("reports.create")) {
        QPushButton *create = page_->addAction(QStringLiteral("reportsNew"), QStringLiteral("auto_awesome"), i18n::tr("a2.newReport"));
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(aiCreate(), "AI create report"); });
    }
    // The signal is connected before the reload starts, so its result can't be missed. The direct
    // call to present() sets up the columns and the page state before any data has arrived.
    connect(area_, &ReportsArea::changed, this, &ReportsScreen::present);
    present();
    area_->reload();
}

// Runs once from the constructor and then on each changed signal. It hands the table a complete
// new setup rather than patching the old one, so rows, columns and callbacks stay in step.
void ReportsScreen::present()
{
    page_->follow(area_->list(), area_->reports().size());
    TableSetup<ReportRow> setup;
    setup.rows = area_->reports();
    setup.cardBuilder = [this](const ReportRow &row) { return card(row); };
    setup.onRowTap = [this](const ReportRow &row) { utils::detached(openDetail(row.id), "report detail"); };
    setup.columns = {
        reportColumn("common.name", [](const ReportRow &row) { return TableCell::of(shownName(row)); }),
        reportColumn("common.type", [](const ReportRow &row) {
            return ClampText::tableCell(reports_screen::rowSummary(row), kSummaryChars);
        }, 360),
        reportColumn("common.status", [](const ReportRow &row) {
            return TableCell::ofPill(entity_list::statusPill(row.status));
        }),
        reportColumn("common.actions", [this](const ReportRow &row) {
            // The action callbacks run long after this cell is built, when the row reference may
            // be gone. They therefore capture a copy: the id alone for viewing, the whole row
            // where the name is needed too.
            const qint64 id = row.id;
            // Viewing is open to whoever sees the list; the other two actions are appended only
            // with the matching permission, which is checked again each time a cell is built.
            QList<CellAction> actions{{QStringLiteral("visibility"), kViewTeal, i18n::tr("common.view"),
                                       [this, id] { utils::detached(openDetail(id), "report detail"); }}};
            if (userCan("reports.edit"))
                actions.append({QStringLiteral("auto_awesome"), T::accent, i18n::tr("a2.aiEdit"),
                                [this, row] { utils::detached(openAiEditRow(row), "AI edit report"); }});
            if (userCan("reports.delete"))
                actions.append({QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"),
                                [this, row] { utils::detached(deleteRow(row), "delete report"); }});
            return TableCell::ofActions(actions);
        }, 150),
    };
    page_->table()->configure(std::move(setup));
}

ResponsiveTable *ReportsScreen::table() const { return page_->table(); }

// The card's second line differs from rowSummary(): it ends with the creator, when there is one,
// and leaves out the schedule count.
QWidget *ReportsScreen::card(const ReportRow &row)
{
    QStringList parts;
    if (!row.description.isEmpty())
        parts.append(row.description);
    parts.append(QString::number(row.blockCount) + u' ' + i18n::tr("a2.blocksUnit"));
    if (!row.creator.isEmpty())
        parts.append(row.creator);
    const auto [tile, line] = list_card::card(QStringLiteral("reportCard"), iconLabel(QStringLiteral("insert_chart_outlined"), T::muted, 22),
                                              shownName(row), parts.join(QStringLiteral(" · ")));
    line->addWidget(entity_list::makePill(entity_list::statusPill(row.status)));
    // Copied because the click handler outlives the row reference.
    const qint64 id = row.id;
    connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
            [this, id] { utils::detached(openDetail(id), "report detail"); });
    return tile;
}

// Leaves the sending to the sheet through the submit callback, and only after the sheet has closed
// tells the user and reloads the list.
QCoro::Task<> ReportsScreen::aiCreate()
{
    QPointer self(this);
    // The submit callback carries this guarded pointer instead of a bare this, so it turns null if
    // the screen is destroyed while the sheet is still open.
    const QPointer<QWidget> screen(this);
    const AiSubmit submit = [screen](QString prompt) { return ai_sheets::submitPrompt(screen, QStringLiteral("/reports"), prompt); };
    const std::optional<QString> prompt = co_await ai_sheets::showAiCreateSheet(
        this, reports_screen::reportTplGroups(), QStringLiteral("rpt"), submit, i18n::tr("a2.newReport"),
        i18n::tr("rpt.aiPrompt"));
    // Without a prompt there is nothing to announce or reload. The self test comes first because
    // the code below uses members of the screen.
    if (!self || !prompt)
        co_return;
    SnackBar::enqueue(this, i18n::tr("act.done"));
    area_->reloadQuietly();
}

// The sheet can edit or delete the report, and its result isn't looked at here, so the list is
// reloaded after each closing, even if nothing was changed.
QCoro::Task<> ReportsScreen::openDetail(qint64 id)
{
    QPointer self(this);
    const responsive::ContentBuilder build = [id](QWidget *parent) -> QWidget * {
        return new ReportDetailSheet(id, parent);
    };
    const responsive::AppModalOptions options = sheetOptions(true);
    co_await responsive::showAppModal<bool>(this, build, options);
    if (self)
        area_->reloadQuietly();
}

// The row is a copy held in the coroutine frame, so its name stays valid while the dialog waits
// for an answer. Nothing of the screen is used after the await, so no QPointer is needed.
QCoro::Task<> ReportsScreen::deleteRow(ReportRow row)
{
    // Captures the area pointer and the id rather than this, which is all that the deletion uses.
    const app_dialog::Delete remove = [area = area_, id = row.id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, row.name, remove);
}

QCoro::Task<> ReportsScreen::openAiEditRow(ReportRow row)
{
    QPointer self(this);
    co_await presentAiEdit(this, row.id, row.name);
    if (self)
        area_->reloadQuietly();
}

// ---- The detail sheet ---------------------------------------------------------

ReportDetailSheet::ReportDetailSheet(qint64 reportId, QWidget *parent)
    : QWidget(parent), area_(new ReportArea(reportId, this))
{
    setObjectName(QStringLiteral("reportDetail"));
    auto *column = ui::paddedColumn(this, {20, 16, 16, 16}, 8);

    auto *head = ui::rowIn(column, 4);
    auto *texts = ui::columnIn(head, 2, 1);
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

    // The run button is kept out of reportActions_ because it follows another rule: refresh()
    // disables it while a run is going on, and the others until the report is loaded.
    runButton_ = ui::iconButton(QStringLiteral("reportRun"), QStringLiteral("refresh"), i18n::tr("common.refresh"), &T::muted);
    connect(runButton_, &QToolButton::clicked, this, [this] { utils::detached(run(), "report run"); });
    if (userCan("reports.edit")) {
        QToolButton *edit =
            ui::iconButton(QStringLiteral("reportAiEdit"), QStringLiteral("auto_awesome"), i18n::tr("a2.aiEdit"), &T::accent);
        connect(edit, &QToolButton::clicked, this, [this] { utils::detached(openAiEdit(), "AI edit report"); });
        QToolButton *schedules =
            ui::iconButton(QStringLiteral("reportSchedules"), QStringLiteral("schedule"), i18n::tr("a2.schedules"), &T::muted);
        connect(schedules, &QToolButton::clicked, this, [this] { utils::detached(openSchedules(), "report schedules"); });
        // The list also fixes the order of the buttons in the head row: edit, schedules, share,
        // delete, less those the user has no permission for.
        reportActions_ << edit << schedules;
    }
    QToolButton *shareButton = ui::iconButton(QStringLiteral("reportShare"), QStringLiteral("link"), i18n::tr("a2.share"), &T::muted);
    connect(shareButton, &QToolButton::clicked, this, [this] { utils::detached(share(), "share report"); });
    reportActions_ << shareButton;
    if (userCan("reports.delete")) {
        QToolButton *del =
            ui::iconButton(QStringLiteral("reportDelete"), QStringLiteral("delete_outline"), i18n::tr("common.delete"), palette::red);
        connect(del, &QToolButton::clicked, this, [this] { utils::detached(remove(), "delete report"); });
        reportActions_ << del;
    }
    head->addWidget(runButton_);
    for (QToolButton *button : reportActions_)
        head->addWidget(button);
    head->addWidget(responsive::routeCloseButton(QStringLiteral("reportClose"), 20, this));

    runInfo_ = mutedLabel(QString(), 12);
    runInfo_->setObjectName(QStringLiteral("reportRunInfo"));
    column->addWidget(runInfo_);

    auto *content = new QWidget;
    blocksColumn_ = ui::paddedColumn(content, {0, 0, 4, 0}, 8);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("reportProgress"));
    // A range from 0 to 0 makes QProgressBar show a busy animation instead of a percentage, as the
    // length of a run isn't known beforehand.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    progress_->setAccessibleName(i18n::tr("common.loading"));
    // The bar has index 0 and the stretch comes last. showBlocks() relies on this when it inserts
    // the cards at index 1.
    blocksColumn_->addWidget(progress_);
    blocksColumn_->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportBlocksScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    StatusViewOptions options;
    options.spinnerSize = 32;
    body_ = new StatusView(QStringLiteral("report"), scroll, [this] { utils::detached(load(), "report load"); }, options);
    body_->setObjectName(QStringLiteral("reportBody"));
    column->addWidget(body_, 1);

    connect(area_, &ReportArea::changed, this, &ReportDetailSheet::refresh);
    // The explicit call is needed because refresh() builds cards only when the run counter differs
    // from shownRun_. With both still 0 it would build none, and blocksView_ would stay null.
    // Loading starts last, when the widgets and the connection are in place.
    showBlocks();
    refresh();
    utils::detached(load(), "report load");
}

bool ReportDetailSheet::isRunning() const { return area_->isRunning(); }

// Replaces the cards with those of the last run and notes which run they belong to. Before the
// first run the block list is empty, but a view is built all the same.
void ReportDetailSheet::showBlocks()
{
    if (blocksView_) {
        // deleteLater() leaves the old view in the layout until control is back in the event loop.
        // Hiding it at once keeps both views from showing together, since a layout gives a hidden
        // widget no room.
        blocksView_->hide();
        blocksView_->deleteLater();
    }
    const std::optional<ReportRun> &run = area_->lastRun();
    blocksView_ = reports_screen::buildReportBlocks(run ? run->blocks : QList<ReportBlock>());
    // Index 1 is right below the progress bar; an old view still awaiting deletion moves down to
    // index 2.
    blocksColumn_->insertWidget(1, blocksView_);
    shownRun_ = area_->runsTaken();
}

// Brings the head, the run line, the cards and the body state in line with the area. It only reads
// from the area, so it may be called at any time after the constructor has made the widgets.
void ReportDetailSheet::refresh()
{
    const std::optional<ReportRow> &report = area_->report();
    const std::optional<ReportRun> &run = area_->lastRun();
    const bool running = area_->isRunning();
    // The ellipsis stands both for a report that isn't loaded yet and for one without a name.
    name_->setText(report ? (report->name.isEmpty() ? QStringLiteral("…") : report->name) : QStringLiteral("…"));
    const QString description = report ? report->description : QString();
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
    runButton_->setEnabled(!running);
    for (QToolButton *button : reportActions_)
        button->setEnabled(report.has_value());
    // The area signals changes other than new runs too, such as the start of a run. Comparing the
    // counter keeps the cards from being rebuilt for those: with shownRun_ at 2 and runsTaken() at
    // 2 they stay, at 3 they are replaced.
    if (shownRun_ != area_->runsTaken())
        showBlocks();
    const std::optional<QDateTime> &ranAt = area_->ranAt();
    if (run && ranAt)
        runInfo_->setText(runLine(run->durationMs) + QStringLiteral(" · ") + i18n::fmtShortDateTime(*ranAt));
    // The line needs both the run and its time; until then it is hidden, and its text is left
    // alone.
    runInfo_->setVisible(run && ranAt);
    // Nothing to show until the report and its first run are in.
    body_->present((!report || running) && !run && !area_->error(), area_->error());
    // During a repeated run the body isn't in its loading state, because an earlier run exists.
    // The old cards stay readable and this thin bar alone shows the activity.
    progress_->setVisible(running);
}

QCoro::Task<> ReportDetailSheet::load() { co_await area_->load(); }

QCoro::Task<> ReportDetailSheet::run() { co_await area_->run(); }

// Ends quietly when the report isn't loaded or has no access hash, since no public link can be
// made then. Otherwise the link is on the clipboard before the alert says so.
QCoro::Task<> ReportDetailSheet::share()
{
    if (!area_->report())
        co_return;
    const QString hash = area_->report()->accessHash;
    if (hash.isEmpty())
        co_return;
    QGuiApplication::clipboard()->setText(reports_area::publicLink(hash));
    app_dialog::AlertOptions options;
    options.title = i18n::tr("a2.share");
    options.type = ConfirmType::success;
    co_await app_dialog::showAppAlert(this, i18n::tr("a2.linkCopied"), options);
}

QCoro::Task<> ReportDetailSheet::remove()
{
    if (!area_->report())
        co_return;
    QPointer self(this);
    // Copied before the dialog opens, as the area may replace its report while the coroutine
    // waits.
    const QString name = area_->report()->name;
    // An unnamed report is shown by its id, so number 17 appears as "#17" in the question.
    const QString message = name.isEmpty() ? QStringLiteral("#") + QString::number(area_->id()) : name;
    const app_dialog::Delete removeIt = [area = area_] { return area->remove(); };
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, removeIt);
    // The sheet closes only after a real deletion; a cancelled or failed one leaves it open. It
    // may also have been closed in the meantime, which is why self is tested.
    if (deleted && self)
        responsive::maybePop(this);
}

QCoro::Task<> ReportDetailSheet::openAiEdit()
{
    if (!area_->report())
        co_return;
    QPointer self(this);
    co_await presentAiEdit(this, area_->id(), area_->report()->name);
    // The AI may have changed both the name and the blocks, so the sheet goes through load()
    // again, whether or not an edit was made.
    if (self)
        co_await load();
}

QCoro::Task<> ReportDetailSheet::openSchedules()
{
    const qint64 id = area_->id();
    const responsive::ContentBuilder build = [id](QWidget *parent) -> QWidget * {
        return new ReportSchedulesSheet(id, parent);
    };
    // Unlike the other two sheets this one neither fills the height nor scrolls itself. Nothing is
    // reloaded afterwards.
    const responsive::AppModalOptions options = sheetOptions(false);
    co_await responsive::showAppModal<bool>(this, build, options);
}
