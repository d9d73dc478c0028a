/*
 * Shows what automation runs did, in two widgets that share the time and label helpers at the top.
 * AutRunHistory builds its rows once, in its constructor, from the runs and contacts handed to it.
 * AutomationRunsScreen reads its list, totals, filters and day from AutomationRunsArea: user input
 * goes to the area, and the area's signals lead back to present(), showStats() or new filter
 * fields. No signal here refreshes the day button, so whatever sets the day calls showDate()
 * itself. The handlers use child widgets without null checks, so the constructor starts loading
 * last.
 */
#include "screens/automations/runs.h"

#include "areas/automations/automation_runs_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/automation.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/close_button.h"
#include "ui/date_time_pickers.h"
#include "ui/elided_label.h"
#include "ui/expansion_tile.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/list_card.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What started a run ("scheduler", "event", "manual"), as the source filter names it.
QString sourceLabel(const QString &source) { return i18n::codeLabel(QStringLiteral("recf.tb."), source); }

// The first and last day handed to the date picker in pickDate().
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2035, 1, 1);

// Gives the translated name of an action type. An unknown type comes back as it was stored, so a
// new kind of action still gets a readable chip.
QString actionLabel(const QString &type)
{
    if (type == u"send_email")
        return i18n::tr("a2.actEmail");
    if (type == u"send_sms")
        return i18n::tr("a2.actSms");
    if (type == u"update_field")
        return i18n::tr("a2.actUpdateField");
    return type;
}

// The run's time in local short form, or an empty string when models::localTime yields none.
// runBlock() and card() test for the empty string and then add no time label; the table shows an
// empty cell.
QString runTime(const AutomationRun &run)
{
    const std::optional<QDateTime> at = models::localTime(run.runAt);
    return at ? i18n::fmtShortDateTime(*at) : QString();
}

// "n matched · n executed · n failed" of the runs log.
QString countText(const AutomationRun &run)
{
    QStringList parts = {QString::number(run.counts.contactsMatched) + u' ' + i18n::tr("auto.matched"),
                         QString::number(run.counts.actionsExecuted) + u' ' + i18n::tr("auto.executed")};
    // Failures are named only when there are some: 5 matched, 4 executed and 0 failed gives two
    // parts, and 1 failed adds a third.
    if (run.counts.actionsFailed > 0)
        parts.append(QString::number(run.counts.actionsFailed) + u' ' + i18n::tr("auto.failed"));
    return parts.join(QStringLiteral(" · "));
}

// A run without an automation name shows a dash, so that neither the table cell nor the card title
// is blank.
QString automationName(const AutomationRun &run)
{
    return run.automationName.isEmpty() ? i18n::kDash : run.automationName;
}

// Builds one table column; `labelKey` is a translation key, looked up on each call, not the text
// itself. `numeric` is passed on to the table and is off unless asked for.
TableColumnDef<AutomationRun> runColumn(const char *labelKey, std::function<TableCell(const AutomationRun &)> cell,
                                        bool numeric = false)
{
    TableColumnDef<AutomationRun> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.numeric = numeric;
    return def;
}

QWidget *chipWidget(const AutActionChip &chip)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("autActionChip"));
    box->setAccessibleName(chip.text);
    // The object name in the selector matters: QLabel derives from QFrame, so a bare QFrame rule
    // would also paint this background behind the chip's own icon and text labels.
    box->setStyleSheet(QStringLiteral("QFrame#autActionChip { background: %1; border-radius: 6px; }")
                           .arg(theme::css(theme::withOpacity(chip.color, 0.13))));
    auto *row = ui::paddedRow(box, {6, 3, 8, 3}, 4);
    row->addWidget(iconLabel(chip.icon, chip.color, 13));
    QLabel *text = plainLabel(chip.text, 11);
    text->setObjectName(QStringLiteral("autActionChipText"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(chip.color)));
    row->addWidget(text);
    return box;
}

} // namespace

namespace automation_screens {

// Turns one action's outcome into the text, icon and colour that chipWidget() draws.
AutActionChip actionChip(const AutomationActionOutcome &outcome)
{
    using Kind = AutomationActionOutcome::Kind;
    // The starting values describe a sent action and stay for every kind not tested below, so a
    // new kind of outcome would show as sent until it gets its own branch.
    const char *key = "a2.chip.sent";
    QString icon = QStringLiteral("check");
    QColor color = palette::green;
    // Both kinds of skip share the grey look and differ only in their text.
    if (outcome.kind == Kind::skippedDedup || outcome.kind == Kind::duplicateRecipient) {
        key = outcome.kind == Kind::skippedDedup ? "a2.chip.dedup" : "a2.chip.dup";
        icon = QStringLiteral("fast_forward");
        color = palette::grey;
    } else if (outcome.kind == Kind::failed) {
        key = "a2.chip.fail";
        icon = QStringLiteral("close");
        color = palette::red;
    }
    // The reason is added for failures only, and only if there is one: a failed "send_sms" with
    // the reason "no number" reads as the SMS label, a colon, the failure text and then "(no
    // number)".
    QString text = actionLabel(outcome.type) + QStringLiteral(": ") + i18n::tr(key);
    if (outcome.kind == Kind::failed && !outcome.reason.isEmpty())
        text += QStringLiteral(" (") + outcome.reason + u')';
    return {text, icon, color};
}

} // namespace automation_screens

// ---- Run history --------------------------------------------------------------

AutRunHistory::AutRunHistory(AutomationRuns runs, QWidget *parent)
    : QWidget(parent), contacts_(std::move(runs.contacts))
{
    // By now the initializer list has moved the contacts out of `runs`; `runs.runs` is a separate
    // member and still whole. contacts_ has to be filled before the loop, because runBlock()
    // reaches contactRow(), which looks names up in it.
    setObjectName(QStringLiteral("autRunHistory"));
    auto *column = ui::bareColumn(this, 4);
    if (runs.runs.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("a2.noRuns"), 12.5);
        none->setObjectName(QStringLiteral("autNoRuns"));
        column->addWidget(none);
        return;
    }
    for (const AutomationRun &run : runs.runs)
        column->addWidget(runBlock(run));
}

// Builds one run: a summary line, wrapped in an expandable tile when the run has log entries. The
// returned widget has no parent yet; the caller's layout takes it over.
QWidget *AutRunHistory::runBlock(const AutomationRun &run)
{
    const QString &source = run.triggeredBy;
    // An unknown source keeps its raw text and the clock icon. The "scheduler" branch therefore
    // sets only the label, as the icon is already right.
    QString label = source;
    QString icon = QStringLiteral("schedule");
    if (source == u"manual") {
        label = i18n::tr("a2.trig.manual");
        icon = QStringLiteral("touch_app");
    } else if (source == u"event") {
        label = i18n::tr("a2.trig.event");
        icon = QStringLiteral("bolt");
    } else if (source == u"scheduler") {
        label = i18n::tr("a2.trig.scheduler");
    }
    const qint64 failed = run.counts.actionsFailed;
    // These parts serve twice, in the visible summary and in the text given to the tile. With 12
    // matched, 10 executed and 2 failed there are three; without failures the last is left out and
    // the summary keeps the normal text colour.
    QStringList parts = {i18n::tr("a2.found") + QStringLiteral(": ") + QString::number(run.counts.contactsMatched),
                         i18n::tr("a2.sent") + QStringLiteral(": ") + QString::number(run.counts.actionsExecuted)};
    if (failed > 0)
        parts.append(i18n::tr("a2.failedN") + QStringLiteral(": ") + QString::number(failed));

    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("autRunLine"));
    auto *row = ui::paddedRow(line, {0, 4, 0, 4}, 6);
    row->addWidget(iconLabel(icon, T::muted, 16));
    QLabel *sourceText = mutedLabel(label, 12.5);
    sourceText->setObjectName(QStringLiteral("autRunSource"));
    row->addWidget(sourceText);
    auto *summary = new ElidedLabel(parts.join(QStringLiteral(" · ")));
    summary->setObjectName(QStringLiteral("autRunSummary"));
    summary->setFont(theme::font(12.5));
    summary->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(failed < 1 ? T::text : palette::red)));
    // The stretch gives the summary the spare width, which pushes the time to the right edge.
    row->addWidget(summary, 1);
    const QString time = runTime(run);
    if (!time.isEmpty())
        row->addWidget(mutedLabel(time, 11));

    const QList<AutomationRunEntry> &log = run.log;
    // With no entries there is nothing to unfold, so the plain line is returned instead of a tile.
    if (log.isEmpty())
        return line;
    auto *body = new QWidget;
    auto *entries = ui::paddedColumn(body, {24, 0, 0, 6}, 8);
    for (const AutomationRunEntry &entry : log)
        entries->addWidget(contactRow(entry));
    auto *tile = new ExpansionTile(line, body, label + QStringLiteral(" · ") + parts.join(QStringLiteral(" · ")));
    tile->setObjectName(QStringLiteral("autRunTile"));
    return tile;
}

// Builds one contact of a run: a line with name and detail, and below it a chip for each action
// outcome.
QWidget *AutRunHistory::contactRow(const AutomationRunEntry &entry)
{
    // value() returns a default contact when the id isn't in the map, so the name is then empty
    // and the row falls back to the id: contact 42 appears as "#42", with no detail.
    const AutomationRunContact contact = contacts_.value(entry.contactId);
    QString name = contact.name;
    if (name.isEmpty())
        name = QStringLiteral("#") + QString::number(entry.contactId);
    const QString &detail = contact.detail;

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("autRunContact"));
    auto *column = ui::bareColumn(row, 4);
    auto *head = ui::rowIn(column, 6);
    head->addWidget(iconLabel(QStringLiteral("person_outline"), T::muted, 15));
    QLabel *nameLabel = plainLabel(name, 12.5, QFont::DemiBold);
    nameLabel->setObjectName(QStringLiteral("autRunContactName"));
    head->addWidget(nameLabel);
    if (!detail.isEmpty()) {
        auto *detailLabel = new ElidedLabel(detail);
        detailLabel->setObjectName(QStringLiteral("autRunContactDetail"));
        detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
        head->addWidget(detailLabel, 1);
    } else {
        // Without a detail label nothing else would take the spare width; the stretch keeps the
        // icon and name together on the left.
        head->addStretch(1);
    }

    auto *chips = new QWidget;
    auto *flow = ui::paddedFlow(chips, {}, 5, 5);
    // An entry marked as having no actions gets a single muted chip, and its `actions` list isn't
    // read.
    if (entry.noActions) {
        flow->addWidget(chipWidget({i18n::tr("a2.chip.noActions"), QStringLiteral("remove"), T::muted}));
    } else {
        for (const AutomationActionOutcome &outcome : entry.actions)
            flow->addWidget(chipWidget(automation_screens::actionChip(outcome)));
    }
    column->addWidget(chips);
    return row;
}

// ---- Runs screen --------------------------------------------------------------

AutomationRunsScreen::AutomationRunsScreen(QWidget *parent) : QWidget(parent), area_(new AutomationRunsArea(this))
{
    setObjectName(QStringLiteral("automationRunsScreen"));
    connect(area_, &AutomationRunsArea::statsChanged, this, &AutomationRunsScreen::showStats);
    auto *page = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    QLabel *title = plainLabel(i18n::tr("nav.automation.runs"), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("listTitle"));
    page->addWidget(title);
    page->addWidget(header());
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("autRunsTable"));
    table_->setAccessibleName(title->text());
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    // The callback loads the page the list is on, so a reload from the status view doesn't throw
    // the user back to page one.
    body_ = new StatusView(QStringLiteral("autRuns"), table_, [this] { area_->load(area_->list().page()); }, options);
    page->addWidget(body_, 1);
    pager_ = new PagingBar(QStringLiteral("autRunsPager"));
    connect(pager_, &PagingBar::pageWanted, area_, &AutomationRunsArea::load);
    page->addWidget(pager_);
    connect(area_, &AutomationRunsArea::changed, this, &AutomationRunsScreen::present);
    // The filter bar is built before the automation names are loaded, so its fields are made again
    // once they arrive.
    connect(area_, &AutomationRunsArea::automationsChanged, this, [this] { filterBar_->setFields(filterFields()); });
    // Draws the area's state before the first load, so the table has its columns and the status
    // view and pager follow the list from the start.
    present();
    area_->load(1);
    // Runs on its own beside the first page load; the table doesn't wait for the filter's names.
    utils::detached(area_->loadAutomations(), "automation filter options");
}

// Redraws everything that depends on the list. The table setup is built from scratch each time,
// with the same helpers feeding the table cells and the cards, so both forms show the same values.
void AutomationRunsScreen::present()
{
    body_->follow(area_->list());
    pager_->follow(area_->list());
    TableSetup<AutomationRun> setup;
    setup.rows = area_->runs();
    setup.cardBuilder = [this](const AutomationRun &row) { return card(row); };
    setup.columns = {
        runColumn("common.name", [](const AutomationRun &row) { return TableCell::of(automationName(row)); }),
        runColumn("common.type", [](const AutomationRun &row) { return TableCell::of(sourceLabel(row.triggeredBy)); }),
        runColumn("common.status", [](const AutomationRun &row) { return TableCell::of(countText(row)); }),
        runColumn("common.date", [](const AutomationRun &row) { return TableCell::of(runTime(row)); }, true),
    };
    table_->configure(std::move(setup));
}

std::optional<QString> AutomationRunsScreen::date() const { return area_->date(); }

Query AutomationRunsScreen::query() const { return area_->query(); }

// Describes the two select filters. It is called when the bar is built and again when the
// automations change, and reads the area's current automations each time.
QList<FilterFieldDef> AutomationRunsScreen::filterFields() const
{
    FilterFieldDef automation;
    automation.type = FilterType::select;
    automation.key = QStringLiteral("automation_id");
    automation.label = i18n::tr("recf.automation");
    automation.options = automationOptions();
    FilterFieldDef source;
    source.type = FilterType::select;
    source.key = QStringLiteral("triggered_by");
    source.label = i18n::tr("recf.runSource");
    // These are the values runBlock() compares `triggeredBy` with, and their labels use the same
    // key prefix as sourceLabel(), so a filter option and a table cell name a source alike.
    for (const char *value : {"scheduler", "event", "manual"})
        source.options.append({i18n::tr(QStringLiteral("recf.tb.") + QString::fromLatin1(value)), QString::fromLatin1(value)});
    return {automation, source};
}

// Builds the totals, the filter bar and the day controls. The order counts: showStats() needs
// statsSlot_, and showDate() needs both the day button and the clear button.
QWidget *AutomationRunsScreen::header()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("autRunsHeader"));
    auto *column = ui::bareColumn(box, 10);
    statsSlot_ = ui::addSlot(column);
    showStats();

    auto *row = ui::rowIn(column, 8);
    // The bar starts from the filters the area already holds and hands each change straight back
    // to it.
    filterBar_ = new FilterBar(filterFields(), [this](const FilterValues &values) { area_->setFilters(values); },
                               area_->filters());
    row->addWidget(filterBar_);
    dateButton_ = new QPushButton(icons::icon(QStringLiteral("event"), &T::muted), QString());
    dateButton_->setObjectName(QStringLiteral("autRunsDate"));
    // Keeps Enter from pressing this button if the screen is ever placed in a dialog, where push
    // buttons are auto-default.
    dateButton_->setAutoDefault(false);
    dateButton_->setProperty("variant", QStringLiteral("outlined"));
    connect(dateButton_, &QPushButton::clicked, this, [this] { utils::detached(pickDate(), "runs day"); });
    row->addWidget(dateButton_);
    clearDate_ = closeButton(QStringLiteral("autRunsClearDate"), 16);
    clearDate_->setAccessibleName(i18n::tr("common.clearDate"));
    clearDate_->setToolTip(ui::plainToolTip(i18n::tr("common.clearDate")));
    connect(clearDate_, &QToolButton::clicked, this, [this] { clearDate(); });
    row->addWidget(clearDate_);
    row->addStretch(1);
    showDate();
    return box;
}

// Replaces the row of cards in its slot with one built from the current totals, and keeps the new
// row in statsRow_ for the next replacement.
void AutomationRunsScreen::showStats()
{
    const AutomationRunStats &stats = area_->stats();
    statsRow_ = StatCardsRow::replace(statsRow_, statsSlot_, {
        {i18n::tr("a2.totalRuns"), QString::number(stats.totalRuns), QStringLiteral("play_circle_outline"), T::accent},
        {i18n::tr("a2.contactsMatched"), QString::number(stats.counts.contactsMatched), QStringLiteral("people_outline"), palette::violet},
        {i18n::tr("a2.actionsExecuted"), QString::number(stats.counts.actionsExecuted), QStringLiteral("send"), palette::green},
        {i18n::tr("a2.actionsFailed"), QString::number(stats.counts.actionsFailed), QStringLiteral("error_outline"), palette::red},
    }, QStringLiteral("autRunsStats"));
}

// Shows the chosen day on the button, or the filter's prompt when there is none. The clear button
// is visible only while a day is set.
void AutomationRunsScreen::showDate()
{
    const QString text = area_->date().value_or(i18n::tr("a2.dateFilter"));
    dateButton_->setText(text);
    dateButton_->setAccessibleName(text);
    clearDate_->setVisible(area_->date().has_value());
}

// Lets the user choose the day to filter by; cancelling leaves the filter as it was.
QCoro::Task<> AutomationRunsScreen::pickDate()
{
    // The screen can be destroyed while the picker is open. The guarded pointer turns null then,
    // and the coroutine ends before it touches any member.
    QPointer self(this);
    const std::optional<QString> &date = area_->date();
    const QDate initial = date ? QDate::fromString(*date, Qt::ISODate) : QDate::currentDate();
    const std::optional<QDate> picked = co_await pickers::showDatePicker(this, initial, kFirstDay, kLastDay);
    if (!self || !picked)
        co_return;
    // Written in the ISO form that the parse above expects, so a stored "2025-03-07" opens the
    // picker on that same day next time.
    area_->setDate(picked->toString(QStringLiteral("yyyy-MM-dd")));
    showDate();
}

// Removes the day from the area first; showDate() then reads the empty value, puts the prompt back
// and hides the clear button.
void AutomationRunsScreen::clearDate()
{
    area_->setDate(std::nullopt);
    showDate();
}

// Each option pairs the name to show with the id to filter by, in the order the area lists them.
// The list is empty as long as the area has no automations.
QList<ListFilter> AutomationRunsScreen::automationOptions() const
{
    QList<ListFilter> options;
    for (const AutomationChoice &choice : area_->automations())
        options.append({choice.name, choice.id});
    return options;
}

// The card form of a table row. A single failed action is enough to turn the mark from a green
// check to a red error sign.
QWidget *AutomationRunsScreen::card(const AutomationRun &row)
{
    const bool ok = row.counts.actionsFailed < 1;
    QLabel *mark = iconLabel(ok ? QStringLiteral("check_circle_outline") : QStringLiteral("error_outline"),
                             ok ? palette::green : palette::red, 22);
    // list_card::card() yields both the finished card and a layout inside it; the time is added to
    // that layout, and only the card is returned.
    const auto [tile, line] = list_card::card(QStringLiteral("autRunCard"), mark, automationName(row),
                                              countText(row) + QStringLiteral(" · ") + sourceLabel(row.triggeredBy));
    const QString time = runTime(row);
    if (!time.isEmpty())
        line->addWidget(mutedLabel(time, 11));
    return tile;
}
