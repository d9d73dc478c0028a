/*
 * Shows the automations as a table or cards and opens one of them in a detail sheet, where it can
 * be run, switched, edited or deleted. Data flows one way: an area object loads or changes it on
 * the server and emits a signal, and the slot (present() in the list, refresh(), showRuns() or
 * showCondition() in the sheet) redraws from the area. User actions are coroutines started through
 * utils::detached. A widget may be destroyed while such a coroutine waits, so the code checks a
 * QPointer to it before touching members again. The sheet works on an area of its own, which is
 * why the list reloads when the sheet closes.
 */
#include "screens/automations/automations_screen.h"

#include "areas/automations/automation_area.h"
#include "areas/automations/automations_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/automations/common.h"
#include "screens/automations/condition.h"
#include "screens/automations/editors.h"
#include "screens/automations/runs.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/clamp_text.h"
#include "widgets/entity_list.h"
#include "widgets/list_card.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/rows_page.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

using automation_screens::twoDigits;

const QColor kRunTeal = QColor::fromRgb(0x14B8A6);
// The limit handed to ClampText for the name and type cells of the table; the cards are not
// clamped by it.
constexpr int kClampChars = 40;

bool userCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

QString shownName(const AutomationItem &row) { return row.name.isEmpty() ? i18n::kDash : row.name; }

// None when models::localTime gets no time out of nextRunAt. The table cell is then blank, and the
// card and the sheet leave the line out.
std::optional<QString> nextRun(const AutomationItem &row)
{
    const std::optional<QDateTime> at = models::localTime(row.nextRunAt);
    return at ? std::optional<QString>(i18n::fmtShortDateTime(*at)) : std::nullopt;
}

// The actions the automation's raw object holds, as its action cards edit them.
QList<Json> actionsOf(const Json &automation)
{
    // An automation whose "actions" is not an array gives an empty list, so callers need no check
    // of their own.
    const Json &list = models::member(automation, "actions");
    QList<Json> out;
    if (list.is_array()) {
        for (const Json &item : list)
            out.append(item);
    }
    return out;
}

// The number is the item's own actionCount, not a count of the cards or lines below the heading.
QString actionsHeading(const AutomationItem &automation)
{
    return i18n::tr("auto.actions") + QStringLiteral(" (") + QString::number(automation.actionCount) + u')';
}

// The server's event names are dotted ("lead.created"); their labels are keyed with "_" for ".".
QString eventLabel(const QString &event) { return i18n::codeLabel(QStringLiteral("a2.ev."), QString(event).replace(u'.', u'_')); }

// Anything but "event" is worded as a schedule here, whereas typeParts() tells an unknown type
// apart. An event trigger without an event name shows the dash after the colon.
QString triggerText(const AutomationItem &automation)
{
    if (automation.triggerType == u"event")
        return i18n::tr("a2.event") + QStringLiteral(": ")
               + (automation.triggerEvent.isEmpty() ? i18n::kDash : eventLabel(automation.triggerEvent));
    return i18n::tr("a2.schedule") + QStringLiteral(": ") + automation_screens::autScheduleLabel(automation);
}

// A status other than "active" and "draft" gets the paused pill, so an unknown one still has a
// look.
PillInfo statusPill(const QString &status)
{
    if (status == u"active")
        return {i18n::tr("auto.active"), palette::green, true};
    if (status == u"draft")
        return {i18n::tr("a2.draft"), palette::grey, true};
    return {i18n::tr("auto.paused"), palette::grey, true};
}

// The word put into the refusal of confirmRun(). It is asked for when the status is not "active",
// so that one has no case here; an unknown status is returned as written.
QString statusWord(const QString &status)
{
    if (status == u"paused")
        return i18n::tr("auto.paused");
    if (status == u"draft")
        return i18n::tr("a2.draft");
    return status;
}

// Refuses a run of an automation that is not active; else asks. True to go on.
QCoro::Task<bool> confirmRun(QWidget *context, QString status)
{
    // The status is a parameter by value: the coroutine keeps its own copy, while the item it came
    // from may be replaced by a reload as the dialog is open. A paused or draft automation gets an
    // explanation instead of the question, and false tells the caller to stop.
    if (status != u"active") {
        app_dialog::AlertOptions alert;
        alert.title = i18n::tr("a2.runTitle");
        alert.type = ConfirmType::warning;
        const QString refusal = i18n::trv(QStringLiteral("a2.cantRun"), {{QStringLiteral("s"), statusWord(status)}});
        co_await app_dialog::showAppAlert(context, refusal, alert);
        co_return false;
    }
    const app_dialog::ConfirmOptions options{.title = i18n::tr("a2.runTitle"), .type = ConfirmType::info};
    const QString question = i18n::tr("a2.runConfirm");
    const bool confirmed = co_await app_dialog::showAppConfirm(context, question, i18n::tr("act.run"), options);
    co_return confirmed;
}

// Completes when the alert is closed, and callers build on that: they reload after the user has
// read the numbers. The result is taken by value so that it outlives the caller's expression.
QCoro::Task<> showRunSummary(QWidget *context, AutomationRunResult result)
{
    const QString message = i18n::trv(QStringLiteral("a2.runSummary"),
                                      {{QStringLiteral("m"), QString::number(result.contactsMatched)},
                                       {QStringLiteral("e"), QString::number(result.actionsExecuted)},
                                       {QStringLiteral("f"), QString::number(result.actionsFailed)}});
    app_dialog::AlertOptions options;
    options.title = i18n::tr("a2.runDone");
    options.type = ConfirmType::success;
    co_await app_dialog::showAppAlert(context, message, options);
}

// For sheets that bring their own scrolling and close button, as the detail sheet does with its
// QScrollArea and routeCloseButton. Without these settings the modal would add a second set. The
// AI chat sheet is opened with the same options.
responsive::AppModalOptions sheetOptions()
{
    responsive::AppModalOptions options;
    options.fillHeight = true;
    options.scrollsItself = true;
    options.showCloseButton = false;
    return options;
}

// Fetches the automation anew by its id, so the preview shows what the server holds now and needs
// nothing from the sheet that opened the chat. The widget has no parent yet; the unique_ptr owns
// it until the receiver takes it over.
QCoro::Task<std::unique_ptr<QWidget>> previewOf(qint64 id)
{
    const AutomationItem automation = co_await AutomationArea::fetchItem(id);
    co_return std::unique_ptr<QWidget>(automation_screens::automationPreview(automation));
}

// A 32 px button with an 18 px icon; the border takes the icon's colour, so one argument sets
// both.
QToolButton *squareButton(const QString &objectName, const QString &icon, const QString &label, const QColor &color)
{
    QToolButton *button = ui::iconButton(objectName, icon, label, color, 18);
    button->setFixedSize(32, 32);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; }").arg(theme::css(color)));
    return button;
}

// The label is translated here, which happens anew whenever present() builds the columns. A column
// that gives no width passes none on to the table.
TableColumnDef<AutomationItem> listColumn(const char *labelKey, std::function<TableCell(const AutomationItem &)> cell,
                                          std::optional<double> width = std::nullopt, bool numeric = false)
{
    TableColumnDef<AutomationItem> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.width = width;
    def.numeric = numeric;
    return def;
}

// The words for the trigger, type first, then the event. Empty parts are dropped so that the
// joined text has no dangling separator. For "event" with "lead.created" the second part is the
// label looked up for "lead_created"; a type that is neither event nor schedule appears as a
// readable form of its code.
QStringList typeParts(const AutomationItem &row)
{
    QStringList parts;
    const QString type = row.triggerType == u"event" ? i18n::tr("a2.event")
                         : row.triggerType == u"schedule" ? i18n::tr("a2.schedule")
                                                          : i18n::readableCode(row.triggerType);
    for (const QString &part : {type, eventLabel(row.triggerEvent)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

QString typeText(const AutomationItem &row) { return typeParts(row).join(QStringLiteral(" · ")); }

QLabel *heading(const QString &text)
{
    QLabel *label = mutedLabel(text, 12, QFont::Bold);
    label->setContentsMargins(0, 8, 0, 2);
    return label;
}

} // namespace

namespace automation_screens {

// The template groups offered by the sheet of aiCreate(), in the order they are listed. The list
// is built on the first call and kept for the life of the program, so the returned reference stays
// valid. Ids and keys are identifiers and not shown text; aiCreate() passes the prefix "att" along
// with them.
const QList<AiTemplateGroup> &autTplGroups()
{
    static const QList<AiTemplateGroup> groups = [] {
        // Turns plain literals into a QStringList. fromLatin1 is enough because the keys are
        // ASCII; a key with other characters would be garbled here.
        const auto keys = [](std::initializer_list<const char *> names) {
            QStringList out;
            for (const char *name : names)
                out.append(QString::fromLatin1(name));
            return out;
        };
        const QColor green = QColor::fromRgb(0x22C55E);
        const QColor amber = QColor::fromRgb(0xF59E0B);
        return QList<AiTemplateGroup>{
            {QStringLiteral("email"), QStringLiteral("mail_outline"), green,
             keys({"welcome_email", "monthly_email_report", "reengage_inactive", "birthday_email", "order_confirmation_email",
                   "payment_receipt_email", "review_request_email", "weekly_newsletter_email"})},
            {QStringLiteral("sms"), QStringLiteral("sms"), green,
             keys({"weekly_sms", "promo_sms", "appointment_reminder", "welcome_sms", "birthday_sms", "order_confirmation_sms",
                   "order_ready_sms", "payment_reminder_sms", "winback_sms", "feedback_request_sms"})},
            {QStringLiteral("score"), QStringLiteral("star_outline"), QColor::fromRgb(0x8B5CF6),
             keys({"daily_score_boost", "score_decay", "score_by_source", "score_on_purchase", "score_high_value_order",
                   "score_engaged_weekly"})},
            {QStringLiteral("status"), QStringLiteral("sell"), T::accent,
             keys({"lead_to_customer", "tag_by_activity", "archive_stale_leads", "tag_vip", "tag_new_customer", "tag_at_risk"})},
            {QStringLiteral("notification"), QStringLiteral("notifications_none"), amber,
             keys({"notif_high_value_lead", "notif_inactive_customer", "notif_task_deadline", "notif_new_order",
                   "notif_large_order", "notif_order_cancelled"})},
            {QStringLiteral("task"), QStringLiteral("checklist"), amber,
             keys({"task_followup_new_lead", "task_renewal_reminder", "task_welcome_call", "task_process_order",
                   "task_followup_no_contact"})},
            {QStringLiteral("report"), QStringLiteral("show_chart"), QColor::fromRgb(0x06B6D4),
             keys({"weekly_manager_report", "monthly_performance", "daily_sales_report", "weekly_pipeline_report",
                   "monthly_new_customers_report"})},
        };
    }();
    return groups;
}

// Hourly has no use for the time, daily adds it, weekly adds the weekday and monthly the day of
// the month. An unknown frequency is returned as written, and an empty one as an empty text, which
// leaves just the label and its colon in triggerText().
QString autScheduleLabel(const AutomationItem &automation)
{
    const QString t = twoDigits(automation.scheduleHour) + u':' + twoDigits(automation.scheduleMinute);
    const QString &frequency = automation.scheduleFrequency;
    if (frequency == u"hourly")
        return i18n::tr("a2.freq.hourly");
    if (frequency == u"daily")
        return i18n::trv(QStringLiteral("a2.schedDaily"), {{QStringLiteral("t"), t}});
    if (frequency == u"weekly") {
        // The day number is part of the translation key: day 3 looks up "a2.wd.3". Which weekday a
        // number means is therefore settled by the translations, and the numbers must match the
        // ones the server sends.
        const QString day = i18n::tr(QStringLiteral("a2.wd.") + QString::number(automation.scheduleDayOfWeek));
        return i18n::trv(QStringLiteral("a2.schedWeekly"), {{QStringLiteral("d"), day}, {QStringLiteral("t"), t}});
    }
    if (frequency == u"monthly")
        return i18n::trv(QStringLiteral("a2.schedMonthly"),
                         {{QStringLiteral("n"), QString::number(automation.scheduleDayOfMonth)}, {QStringLiteral("t"), t}});
    return frequency;
}

// Builds a read-only picture of one automation from the item alone: name, description, trigger,
// condition and actions. It is created without a parent, so the caller owns it; previewOf() puts
// it straight into a unique_ptr. Later changes of the automation do not reach it.
QWidget *automationPreview(const AutomationItem &automation)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("automationPreview"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *name = wrappedLabel(shownName(automation), 15, QFont::Bold);
    name->setObjectName(QStringLiteral("previewName"));
    column->addWidget(name);
    const QString &description = automation.description;
    if (!description.isEmpty()) {
        QLabel *d = mutedLabel(description, 12);
        d->setWordWrap(true);
        column->addWidget(d);
    }
    column->addSpacing(8);
    column->addWidget(heading(QStringLiteral("🔔 ") + i18n::tr("auto.trigger")));
    QLabel *trigger = wrappedLabel(triggerText(automation), 12.5);
    trigger->setObjectName(QStringLiteral("previewTrigger"));
    column->addWidget(trigger);
    column->addWidget(heading(QStringLiteral("🎯 ") + i18n::tr("auto.condition")));
    // The condition is drawn by the same view as in the detail sheet, here in its compact form.
    column->addWidget(new AutConditionView(automation.conditionSql, true));
    QLabel *actions = heading(QStringLiteral("⚡ ") + actionsHeading(automation));
    actions->setObjectName(QStringLiteral("previewActionsHeading"));
    column->addWidget(actions);
    // One line per action: the type as the server names it, then subject and message where they
    // are filled. A "send_email" with the subject "Hello" and no message reads "• send_email —
    // Hello".
    for (const AutomationItem::Action &action : automation.actions) {
        QString line = QStringLiteral("• ") + action.type;
        for (const QString &value : {action.subject, action.message}) {
            if (!value.isEmpty())
                line += QStringLiteral(" — ") + value;
        }
        QLabel *label = wrappedLabel(line, 12);
        label->setObjectName(QStringLiteral("previewAction"));
        // Caps a wrapped label at two lines of its font plus 2 px of slack; with a line spacing of
        // 15 that is 32 px. Longer messages are cut there, so one long text cannot push the other
        // actions away.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(label);
    }
    // Takes up the spare height, so the texts stay together at the top.
    column->addStretch(1);
    return view;
}

} // namespace automation_screens

// ---- The list -----------------------------------------------------------------

AutomationsScreen::AutomationsScreen(QWidget *parent)
    : QWidget(parent), canEdit_(userCan("automations.edit")), canDelete_(userCan("automations.delete")),
      area_(new AutomationsArea(this))
{
    setObjectName(QStringLiteral("automationsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The page gets the reload as a callback, which reaches for area_. That is set in the
    // initializer list and so exists before the page does.
    page_ = new RowsPage(QStringLiteral("automations"), i18n::tr("nav.automation.tasks"), [this] { area_->reload(); });
    column->addWidget(page_);
    // The rights are read while the screen is being built; a later change of rights shows in a
    // newly built screen.
    if (userCan("automations.create")) {
        QPushButton *create = page_->addAction(QStringLiteral("automationsAiCreate"), QStringLiteral("auto_awesome"),
                                               i18n::tr("auto.aiCreate"));
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(aiCreate(), "AI create automation"); });
    }
    // The order counts: page_ must exist before present() uses it, and the signal is connected
    // before reload() starts, so that no change is missed. The first present() lays out the area
    // as it is before loading.
    connect(area_, &AutomationsArea::changed, this, &AutomationsScreen::present);
    present();
    area_->reload();
}

// Runs on every change of the area and describes the whole table anew: rows, card builder, tap and
// columns. Nothing is carried over from the previous setup, so what the columns show depends on
// the rows and the two rights alone.
void AutomationsScreen::present()
{
    // The page follows the state of the list and is told the number of rows alongside.
    page_->follow(area_->list(), area_->automations().size());
    TableSetup<AutomationItem> setup;
    setup.rows = area_->automations();
    setup.cardBuilder = [this](const AutomationItem &row) { return card(row); };
    // A tap opens the detail sheet without asking for a right; the sheet itself leaves out the
    // buttons the user may not use.
    setup.onRowTap = [this](const AutomationItem &row) { utils::detached(openDetail(row.id), "automation detail"); };
    setup.columns = {
        listColumn("common.name", [](const AutomationItem &row) { return ClampText::tableCell(shownName(row), kClampChars); }, 260),
        listColumn("common.type", [](const AutomationItem &row) { return ClampText::tableCell(typeText(row), kClampChars); }, 220),
        listColumn("common.date", [](const AutomationItem &row) {
            // The date column shows the next run, not a creation date; without one the cell is
            // given an empty text.
            const std::optional<QString> next = nextRun(row);
            return TableCell::of(next ? QStringLiteral("→ ") + *next : QString());
        }),
        listColumn("nav.automation.runs", [](const AutomationItem &row) {
            return TableCell::of(QString::number(row.runCount) + QStringLiteral(" ×"));
        }, std::nullopt, true),
        listColumn("common.status", [](const AutomationItem &row) { return TableCell::ofPill(statusPill(row.status)); }),
        listColumn("common.actions", [this](const AutomationItem &row) {
            QList<CellAction> actions;
            // Editing, switching and running hang on the edit right, deleting on its own. A user
            // with neither gets an empty cell. menuButtons() offers the same actions on the cards,
            // so a change here belongs there too.
            if (canEdit_) {
                const bool active = row.isActive();
                actions.append({QStringLiteral("edit"), T::accent, i18n::tr("common.edit"),
                                [this, id = row.id] { utils::detached(openDetail(id), "automation detail"); }});
                // Icon, colour and label tell what the tap leads to, not the present state: an
                // active row offers amber "paused", any other row green "active". The lambda keeps
                // a copy of the row and of `active`, so it asks for the change that was shown even
                // if the rows are replaced meanwhile.
                actions.append({active ? QStringLiteral("pause_circle_outline") : QStringLiteral("play_circle_outline"),
                                active ? palette::amber : palette::green, i18n::tr(active ? "auto.paused" : "auto.active"),
                                [this, row, active] {
                                    utils::detached(setStatus(row, active ? QStringLiteral("paused") : QStringLiteral("active")),
                                                    "automation status");
                                }});
                // Offered for inactive rows as well; confirmRun() then tells the user why the
                // automation cannot be run.
                actions.append({QStringLiteral("bolt"), kRunTeal, i18n::tr("act.run"),
                                [this, row] { utils::detached(run(row), "run automation"); }});
            }
            if (canDelete_)
                actions.append({QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"),
                                [this, row] { utils::detached(remove(row), "delete automation"); }});
            return TableCell::ofActions(actions);
        }),
    };
    page_->table()->configure(std::move(setup));
}

ResponsiveTable *AutomationsScreen::table() const { return page_->table(); }

// The row actions of the table as buttons for a card, in the same order and under the same rights.
// The buttons are handed over without being placed; the caller has to put them into a layout, as
// card() does, which also gives them their parent.
QList<QWidget *> AutomationsScreen::menuButtons(const AutomationItem &row)
{
    QList<QWidget *> buttons;
    if (canEdit_) {
        const bool active = row.isActive();
        QToolButton *edit = squareButton(QStringLiteral("autRowEdit"), QStringLiteral("edit"), i18n::tr("common.edit"), T::accent);
        // Only the id is copied into the lambda. `row` is a reference that may be gone by the time
        // of the click, so capturing it by reference would dangle.
        connect(edit, &QToolButton::clicked, this, [this, id = row.id] { utils::detached(openDetail(id), "automation detail"); });
        QToolButton *toggle = squareButton(QStringLiteral("autRowToggle"),
                                           active ? QStringLiteral("pause_circle_outline") : QStringLiteral("play_circle_outline"),
                                           i18n::tr(active ? "auto.paused" : "auto.active"), active ? palette::amber : palette::green);
        // The row and its state are captured by value, so the click asks for the status its icon
        // promised.
        connect(toggle, &QToolButton::clicked, this, [this, row, active] {
            utils::detached(setStatus(row, active ? QStringLiteral("paused") : QStringLiteral("active")), "automation status");
        });
        QToolButton *runButton = squareButton(QStringLiteral("autRowRun"), QStringLiteral("bolt"), i18n::tr("act.run"), kRunTeal);
        connect(runButton, &QToolButton::clicked, this, [this, row] { utils::detached(run(row), "run automation"); });
        buttons << edit << toggle << runButton;
    }
    if (canDelete_) {
        QToolButton *del = squareButton(QStringLiteral("autRowDelete"), QStringLiteral("delete_outline"), i18n::tr("common.delete"),
                                        palette::red);
        connect(del, &QToolButton::clicked, this, [this, row] { utils::detached(remove(row), "delete automation"); });
        buttons << del;
    }
    return buttons;
}

// The narrow form of a row: one line of facts joined by dots, then the pill and the buttons. With
// a next run and 3 runs so far, the facts end in "→ " with the date, followed by "3 ×".
QWidget *AutomationsScreen::card(const AutomationItem &row)
{
    QStringList parts = typeParts(row);
    if (const std::optional<QString> next = nextRun(row))
        parts.append(QStringLiteral("→ ") + *next);
    parts.append(QString::number(row.runCount) + QStringLiteral(" ×"));
    // The bolt doubles as a state mark: green for an active automation, muted for the rest.
    QLabel *mark = iconLabel(QStringLiteral("bolt"), row.isActive() ? palette::green : T::muted, 22);
    const auto [tile, line] = list_card::card(QStringLiteral("automationCard"), mark, shownName(row), parts.join(QStringLiteral(" · ")));
    line->setSpacing(10);
    line->addWidget(entity_list::makePill(statusPill(row.status)));
    for (QWidget *button : menuButtons(row)) {
        // The same icons recur on every card, so each button is also given the name of its row to
        // tell them apart.
        ui::nameForRow(button, shownName(row));
        line->addWidget(button);
    }
    // The whole tile acts as a button for the detail sheet, matching the row tap of the table.
    connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
            [this, id = row.id] { utils::detached(openDetail(id), "automation detail"); });
    return tile;
}

// Waits until the sheet is closed, then reloads whatever was done in it: a run, a new status or a
// deletion goes through the sheet's own area and not through the list's.
QCoro::Task<> AutomationsScreen::openDetail(qint64 id)
{
    QPointer self(this);
    const responsive::ContentBuilder build = [id](QWidget *parent) -> QWidget * { return new AutomationDetailSheet(id, parent); };
    const responsive::AppModalOptions options = sheetOptions();
    co_await responsive::showAppModal<bool>(this, build, options);
    if (self)
        area_->reloadQuietly();
}

// Asks, runs, reports, reloads, in that order. The row is a copy because the list may be replaced
// during the waits. Each wait is followed by a check of `self`, since the user can leave the
// screen while a dialog is open or a request is under way.
QCoro::Task<> AutomationsScreen::run(AutomationItem row)
{
    QPointer self(this);
    const bool go = co_await confirmRun(this, row.status);
    if (!self || !go)
        co_return;
    const Fetched<AutomationRunResult> result = co_await area_->run(row.id);
    if (!self)
        co_return;
    // A failed run ends here: its text goes to the snack bar, with no summary and no reload.
    if (!result.ok()) {
        SnackBar::enqueue(this, *result.failure);
        co_return;
    }
    co_await showRunSummary(this, result.value);
    // The reload comes after the summary is closed, so the table does not change behind the open
    // dialog.
    if (self)
        area_->reloadQuietly();
}

// A returned text is the reason for a refusal and is shown; no text means there is nothing to
// tell. The list is not redrawn here: that happens when the area emits its changed signal.
QCoro::Task<> AutomationsScreen::setStatus(AutomationItem row, QString status)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->setStatus(row.id, status);
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

// The dialog gets the deletion as a function and carries it out itself after the confirmation. Its
// answer is not needed here, as the list has no sheet to close.
QCoro::Task<> AutomationsScreen::remove(AutomationItem row)
{
    const app_dialog::Delete removeIt = [area = area_, id = row.id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, row.name, removeIt);
}

QCoro::Task<> AutomationsScreen::aiCreate()
{
    QPointer self(this);
    // The submit function outlives this statement and is called from within the sheet, so it holds
    // a guarded pointer, which turns null when the screen is destroyed, instead of a plain `this`.
    const QPointer<QWidget> screen(this);
    const AiSubmit submit = [screen](QString prompt) { return ai_sheets::submitPrompt(screen, QStringLiteral("/automations"), prompt); };
    const std::optional<QString> prompt = co_await ai_sheets::showAiCreateSheet(
        this, automation_screens::autTplGroups(), QStringLiteral("att"), submit, i18n::tr("auto.aiCreate"),
        i18n::tr("auto.aiPrompt"));
    // The prompt has already been sent by `submit` at this point. What comes back serves as a sign
    // that something was created; without it there is nothing to announce or reload.
    if (!self || !prompt)
        co_return;
    SnackBar::enqueue(this, i18n::tr("act.done"));
    area_->reloadQuietly();
}

// ---- The detail sheet ---------------------------------------------------------

AutomationDetailSheet::AutomationDetailSheet(qint64 automationId, QWidget *parent)
    : QWidget(parent), automationId_(automationId), canEdit_(userCan("automations.edit")),
      canDelete_(userCan("automations.delete")), area_(new AutomationArea(automationId, this))
{
    // The signals are connected first and the load is started last, so every answer finds its
    // slot. In between, the frame is built once with empty places, which the show methods fill and
    // refill.
    setObjectName(QStringLiteral("automationDetail"));
    connect(area_, &AutomationArea::changed, this, &AutomationDetailSheet::refresh);
    connect(area_, &AutomationArea::runsChanged, this, &AutomationDetailSheet::showRuns);
    // The fields arrive on a signal of their own and may come before the automation.
    // showCondition() dereferences the automation, hence the check; in that case refresh() draws
    // the condition once the automation is there.
    connect(area_, &AutomationArea::fieldsChanged, this, [this] {
        if (area_->automation())
            showCondition();
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 16, 16);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *head = ui::rowIn(column, 4);
    auto *texts = ui::columnIn(head, 2, 1);
    auto *nameRow = ui::rowIn(texts, 8);
    name_ = new ElidedLabel;
    name_->setObjectName(QStringLiteral("automationName"));
    name_->setFont(theme::font(17, QFont::Bold));
    nameRow->addWidget(name_, 1);
    // A fixed place for the status pill: showHeader() empties the slot and puts a new pill in, and
    // the rest of the row stays untouched.
    pillSlot_ = new QWidget;
    auto *pillRow = new QHBoxLayout(pillSlot_);
    pillRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(pillSlot_);
    description_ = mutedLabel(QString(), 12.5);
    description_->setObjectName(QStringLiteral("automationDescription"));
    texts->addWidget(description_);
    // Without the edit right toggle_ and runNow_ are not created. They come into being together,
    // so showHeader() can test toggle_ for both.
    if (canEdit_) {
        toggle_ = ui::iconButton(QStringLiteral("automationToggle"), QStringLiteral("play_arrow"), i18n::tr("auto.active"), &T::muted, 18);
        connect(toggle_, &QToolButton::clicked, this, [this] { utils::detached(toggleStatus(), "automation status"); });
        runNow_ = ui::iconButton(QStringLiteral("automationRunNow"), QStringLiteral("bolt"), i18n::tr("a2.runNow"), &T::muted, 18);
        connect(runNow_, &QToolButton::clicked, this, [this] { utils::detached(runNow(), "run automation"); });
        QToolButton *aiEdit = ui::iconButton(QStringLiteral("automationAiEdit"), QStringLiteral("auto_awesome"), i18n::tr("a2.aiEdit"), &T::muted, 18);
        connect(aiEdit, &QToolButton::clicked, this, [this] { utils::detached(openAiEdit(), "AI edit automation"); });
        head->addWidget(toggle_);
        head->addWidget(runNow_);
        head->addWidget(aiEdit);
    }
    if (canDelete_) {
        QToolButton *del = ui::iconButton(QStringLiteral("automationDelete"), QStringLiteral("delete_outline"),
                                          i18n::tr("common.delete"), palette::red, 18);
        connect(del, &QToolButton::clicked, this, [this] { utils::detached(remove(), "delete automation"); });
        head->addWidget(del);
    }
    // Present whatever the rights are, because sheetOptions() switches off the close button of the
    // modal.
    head->addWidget(responsive::routeCloseButton(QStringLiteral("automationClose"), 20, this));

    auto *cards = new QWidget;
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 4, 0);
    cardColumn->setSpacing(10);
    cardColumn->addWidget(card(QStringLiteral("autTriggerCard"), i18n::tr("auto.trigger"), &triggerBody_));
    // An inner layout for the parts that are rebuilt on every refresh. The schedule editor is
    // added to triggerBody_ beneath it and so escapes the clearing, which keeps the values the
    // user is editing.
    triggerInfo_ = new QVBoxLayout;
    triggerBody_->addLayout(triggerInfo_);
    cardColumn->addWidget(card(QStringLiteral("autConditionCard"), i18n::tr("auto.condition"), &conditionBody_));
    // The same split as in the trigger card: the description is rebuilt in here, while the field
    // mapper lives beside it in conditionBody_.
    conditionInfo_ = new QVBoxLayout;
    conditionBody_->addLayout(conditionInfo_);
    // The title stays empty for now; it contains the number of actions, and showActions() writes
    // it through actionsTitle_.
    cardColumn->addWidget(card(QStringLiteral("autActionsCard"), QString(), &actionsBody_, &actionsTitle_));
    cardColumn->addWidget(card(QStringLiteral("autRunsCard"), i18n::tr("auto.recentRuns"), &runsBody_));
    cardColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With the widget resizable, the cards take the width of the sheet and wrap their texts, so
    // sideways scrolling has no use.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(cards);
    column->addWidget(scroll, 1);
    StatusViewOptions state;
    state.spinnerSize = 32;
    // Wraps the whole content, so that loading and errors can be shown in its place; the callback
    // lets the view start the load again.
    body_ = new StatusView(QStringLiteral("automation"), content, [this] { utils::detached(load(), "automation load"); }, state);
    outer->addWidget(body_);

    // Called before the load so that the sheet opens in its loading state: there is neither an
    // automation nor an error yet.
    refresh();
    utils::detached(load(), "automation load");
}

// True from the start of a run until its summary is closed. The area knows about the request,
// summaryShown_ covers the dialog that follows it.
bool AutomationDetailSheet::isRunning() const { return area_->isRunning() || summaryShown_; }

// A reference to the area's own value: empty until a load succeeds, and changing with later loads.
// Copy what is needed before a co_await instead of holding on to it.
const std::optional<AutomationItem> &AutomationDetailSheet::automation() const { return area_->automation(); }

// Builds one titled box and hands its inner layout back through `body`, which must not be null.
// `titleLabel` may be null; the actions card passes it because its title changes later. The label
// is named after the box, as in "autRunsCardTitle".
QWidget *AutomationDetailSheet::card(const QString &objectName, const QString &title, QVBoxLayout **body, QLabel **titleLabel)
{
    QFrame *frame = ui::roundedBox(objectName, T::card, T::border, 12);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    QLabel *heading = mutedLabel(title, 12, QFont::Bold);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    column->addWidget(heading);
    if (titleLabel)
        *titleLabel = heading;
    *body = new QVBoxLayout;
    (*body)->setSpacing(8);
    column->addLayout(*body);
    return frame;
}

void AutomationDetailSheet::refresh()
{
    // Loading is inferred, not stored: it holds as long as there is neither an automation nor an
    // error.
    body_->present(!area_->automation() && !area_->error(), area_->error());
    if (!area_->automation())
        return;
    // These four dereference the automation, so they must stay behind the check above. The runs
    // are missing here on purpose: they have their own signal and showRuns().
    showHeader();
    showTrigger();
    showCondition();
    showActions();
}

// Needs a loaded automation. Besides refresh(), runNow() calls it at its end to switch the run
// button on again.
void AutomationDetailSheet::showHeader()
{
    const AutomationItem &a = *area_->automation();
    name_->setText(shownName(a));
    ui::clearLayout(pillSlot_->layout());
    pillSlot_->layout()->addWidget(entity_list::makePill(statusPill(a.status)));
    const QString &description = a.description;
    description_->setText(description);
    // An empty description is hidden, so it takes up no line under the name.
    description_->setVisible(!description.isEmpty());
    if (toggle_) {
        const bool active = a.isActive();
        // Like the icon, the label names the status a tap leads to, so an active automation offers
        // "paused". Both are set again on each call because one button serves both directions.
        const QString label = i18n::tr(active ? "auto.paused" : "auto.active");
        toggle_->setIcon(icons::icon(active ? QStringLiteral("pause") : QStringLiteral("play_arrow"), &T::muted));
        toggle_->setAccessibleName(label);
        toggle_->setToolTip(ui::plainToolTip(label));
        runNow_->setEnabled(!isRunning());
    }
}

// Rebuilds the wording of the trigger but keeps the schedule editor, if there is one, across
// refreshes.
void AutomationDetailSheet::showTrigger()
{
    const AutomationItem &a = *area_->automation();
    ui::clearLayout(triggerInfo_);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    const bool event = a.triggerType == u"event";
    line->addWidget(iconLabel(event ? QStringLiteral("bolt") : QStringLiteral("schedule"), palette::amber, 18));
    QLabel *text = wrappedLabel(triggerText(a), 13);
    text->setObjectName(QStringLiteral("autTriggerText"));
    line->addWidget(text, 1);
    auto *lineBox = new QWidget;
    lineBox->setLayout(line);
    line->setContentsMargins(0, 0, 0, 0);
    triggerInfo_->addWidget(lineBox);
    if (const std::optional<QString> next = nextRun(a)) {
        QLabel *nextLine = mutedLabel(i18n::tr("a2.nextRun") + QStringLiteral(": ") + *next, 12);
        nextLine->setObjectName(QStringLiteral("autNextRun"));
        triggerInfo_->addWidget(nextLine);
    }
    // The editor needs both the edit right and a scheduled trigger; a user without the right sees
    // the wording alone.
    const bool scheduled = canEdit_ && a.triggerType == u"schedule";
    // Created at the first refresh that calls for it. Later refreshes hand it the new automation
    // to compare with, so values typed but not yet saved survive a reload. Creating it anew each
    // time would lose them.
    if (scheduled && !scheduleEditor_) {
        scheduleEditor_ = new AutScheduleEditor(a, [this] { utils::detached(load(), "automation load"); });
        triggerBody_->addWidget(scheduleEditor_);
    } else if (scheduleEditor_) {
        scheduleEditor_->setAutomation(a);
    }
    // An automation that is no longer scheduled hides the editor instead of deleting it, and it is
    // shown again if the schedule returns.
    if (scheduleEditor_)
        scheduleEditor_->setVisible(scheduled);
}

// Reached from refresh() and from the arrival of the fields, in either order. The caller must have
// made sure that the automation is loaded.
void AutomationDetailSheet::showCondition()
{
    const QString sql = area_->automation()->conditionSql;
    ui::clearLayout(conditionInfo_);
    conditionInfo_->addWidget(new AutConditionView(sql, false));
    const std::optional<AutomationFields> &fields = area_->fields();
    // Mapping needs something to map to and something to map: the loaded fields and a condition
    // that is more than white space.
    const bool mapped = fields && !sql.trimmed().isEmpty();
    if (mapped && !mapper_) {
        mapper_ = new AutFieldMapper(automationId_, sql, *fields, canEdit_, [this] { utils::detached(load(), "automation load"); });
        conditionBody_->addWidget(mapper_);
    }
    if (mapper_ && !mapped)
        mapper_->hide();
}

void AutomationDetailSheet::showActions()
{
    const QList<Json> actions = actionsOf(area_->automation()->raw);
    actionsTitle_->setText(actionsHeading(*area_->automation()));
    // Cards are kept by position and type; the others go.
    while (QLayoutItem *item = actionsBody_->takeAt(0)) {
        // Taking an item out of the layout does not delete its widget. The action cards therefore
        // live on and are put back below, while the "no data" label is thrown away here.
        if (QWidget *w = item->widget(); w && !qobject_cast<AutActionCard *>(w))
            w->deleteLater();
        // takeAt() passes the ownership of the layout item to the caller, whether its widget is
        // kept or not.
        delete item;
    }
    QHash<QString, QPointer<AutActionCard>> kept;
    for (int i = 0; i < actions.size(); ++i) {
        // Entries that are not objects get no card, but `i` still counts them. The index given to
        // a card thus remains the position in the full list.
        if (!actions.at(i).is_object())
            continue;
        // The second action, if it is an e-mail, has the key "act-1-send_email". If its type
        // changes, the key changes too and a new card is made, since the fields of a card depend
        // on its type.
        const QString key = QStringLiteral("act-") + QString::number(i) + u'-' + models::textAt(actions.at(i), "type");
        // take() also removes the card from actionCards_, so what is left there after the loop
        // belongs to no action any more. An unknown key gives a null pointer, which leads to a new
        // card.
        QPointer<AutActionCard> cardWidget = actionCards_.take(key);
        if (!cardWidget)
            cardWidget = new AutActionCard(automationId_, i, actions.at(i), canEdit_, [this](Json list) { area_->setActions(std::move(list)); });
        actionsBody_->addWidget(cardWidget);
        kept.insert(key, cardWidget);
    }
    // Deleting is deferred with deleteLater() because a card may still be in the middle of
    // handling an event of its own.
    for (const QPointer<AutActionCard> &gone : std::as_const(actionCards_)) {
        if (gone)
            gone->deleteLater();
    }
    actionCards_ = kept;
    if (kept.isEmpty() && actions.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("common.noData"), 12.5);
        none->setObjectName(QStringLiteral("autNoActions"));
        actionsBody_->addWidget(none);
    }
}

// Replaces the whole history whenever the runs change. As this goes by a separate signal, new runs
// do not disturb the editors in the other cards.
void AutomationDetailSheet::showRuns()
{
    ui::clearLayout(runsBody_);
    runsBody_->addWidget(new AutRunHistory(area_->runs()));
}

// The one way to load the automation, shared by the opening of the sheet, the retry of the status
// view, the two editors and the AI edit. It returns nothing, because the outcome arrives through
// the area's signals.
QCoro::Task<> AutomationDetailSheet::load() { co_await area_->load(); }

QCoro::Task<> AutomationDetailSheet::runNow()
{
    // A second start is ignored while a run is under way or its summary is open, even if the
    // button could still be pressed.
    if (!area_->automation() || isRunning())
        co_return;
    QPointer self(this);
    const bool go = co_await confirmRun(this, area_->automation()->status);
    if (!self || !go)
        co_return;
    // The button stays off until the summary is closed.
    summaryShown_ = true;
    const Fetched<AutomationRunResult> result = co_await area_->run();
    if (!self)
        co_return;
    // The recent runs are fetched after the summary is closed and without waiting for them, so the
    // button comes back at once. A result that is neither a success nor carries a failure text
    // passes without a message.
    if (result.ok()) {
        co_await showRunSummary(this, result.value);
        if (!self)
            co_return;
        utils::detached(area_->loadRuns(), "automation runs");
    } else if (result.failure) {
        SnackBar::enqueue(this, *result.failure);
    }
    // Success and failure both get here. The early returns above skip it because the sheet, and
    // the flag with it, is gone by then. The flag has to fall before showHeader(), which reads it
    // through isRunning().
    summaryShown_ = false;
    showHeader();
}

QCoro::Task<> AutomationDetailSheet::toggleStatus()
{
    if (!area_->automation())
        co_return;
    QPointer self(this);
    // The target is worked out from the state at the time of the tap, before the wait. Icon and
    // pill are redrawn by refresh() when the area reports the change, not here.
    const QString status = area_->automation()->isActive() ? QStringLiteral("paused") : QStringLiteral("active");
    const std::optional<QString> refusal = co_await area_->setStatus(status);
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> AutomationDetailSheet::remove()
{
    if (!area_->automation())
        co_return;
    QPointer self(this);
    // The name is copied before the dialog opens, as the automation may be reloaded meanwhile. A
    // nameless one is asked about by its id, for example "#17", so the question still says what
    // will go.
    const QString name = area_->automation()->name;
    const QString message = name.isEmpty() ? QStringLiteral("#") + QString::number(automationId_) : name;
    const app_dialog::Delete removeIt = [area = area_] { return area->remove(); };
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, removeIt);
    // The sheet closes just when the deletion went through; after a cancel or a failure it stays
    // open. Closing it also ends the wait in AutomationsScreen::openDetail(), which then reloads
    // the list.
    if (deleted && self)
        responsive::maybePop(this);
}

QCoro::Task<> AutomationDetailSheet::openAiEdit()
{
    if (!area_->automation())
        co_return;
    QPointer self(this);
    // The id and the title are copied into the builder, so the chat sheet is made without reaching
    // back into this one.
    const qint64 id = automationId_;
    const QString title = i18n::tr("a2.aiEdit") + QStringLiteral(" — ") + area_->automation()->name;
    const responsive::ContentBuilder build = [id, title](QWidget *parent) -> QWidget * {
        // The chat reads its history from one path and sends changes to another, both below the
        // path of this automation. The preview is passed as a function, so that it is fetched when
        // asked for and not when the sheet opens.
        return new AiChatSheet(title, AutomationArea::pathOf(id) + QStringLiteral("/ai-history"),
                               AutomationArea::pathOf(id) + QStringLiteral("/ai-update"),
                               i18n::tr("a2.aiAutUpdated"), [id] { return previewOf(id); }, parent);
    };
    const responsive::AppModalOptions options = sheetOptions();
    co_await responsive::showAppModal<bool>(this, build, options);
    // The chat may have changed the automation on the server, so it is loaded again after closing,
    // whatever the outcome was.
    if (self)
        co_await load();
}
