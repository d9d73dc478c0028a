/*
 * Shows an activity log as a sortable table or as a timeline with day headings, both fed by the
 * rows that ActivityLogArea holds. Search, sorting, paging and filters go to the area, and its
 * changed signal leads to present(), which refreshes the status, the pager, the table and, if
 * shown, the timeline. The functions in activity_log turn one entry into its label, colour, day
 * heading and link target, and keep no state. The export takes its own path, with one flag that
 * keeps a second run from starting.
 */
#include "screens/customers/activity_log.h"

#include "areas/customers/activity_log_area.h"
#include "areas/customers/records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/activity_entry.h"
#include "ui/boxes.h"
#include "widgets/list_frame.h"
#include "screens/customers/record_detail.h"
#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"
#include "ui/segmented_control.h"
#include "ui/file_dialogs.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kCyan = QColor::fromRgb(0x06B6D4);

// A missing date becomes an empty string, which row() then leaves out of its subtitle.
QString shortDateTimeOf(const std::optional<QDateTime> &date) { return date ? i18n::fmtShortDateTime(*date) : QString(); }

PillInfo entryTypePill(const ActivityEntry &entry)
{
    return {activity_log::typeLabel(entry), activity_log::color(activity_log::category(entry)), true};
}

// Made anew for each present(). Only the date column passes a sort key; the others leave it unset.
QList<TableColumnDef<ActivityEntry>> columns()
{
    const auto column = [](const char *labelKey, std::function<TableCell(const ActivityEntry &)> cell,
                           std::optional<QString> sortKey = std::nullopt) {
        TableColumnDef<ActivityEntry> def;
        def.label = i18n::tr(labelKey);
        def.cell = std::move(cell);
        def.sortKey = std::move(sortKey);
        return def;
    };
    return {
        column("common.date", [](const ActivityEntry &e) { return TableCell::of(shortDateTimeOf(e.createdAt)); },
               QStringLiteral("created_at")),
        column("common.type", [](const ActivityEntry &e) { return TableCell::ofPill(entryTypePill(e)); }),
        column("common.description", [](const ActivityEntry &e) { return TableCell::of(activity_log::entryText(e)); }),
        column("rec.customer", [](const ActivityEntry &e) {
            // The table marks a missing customer with a dash, whereas the subtitle in row() drops
            // the part altogether.
            return TableCell::of(e.customerName.isEmpty() ? i18n::kDash : e.customerName);
        }),
        column("actl.user", [](const ActivityEntry &e) {
            // An entry without a user name is put down to "System", a fixed word that isn't
            // translated.
            return TableCell::of(e.userName.isEmpty() ? QStringLiteral("System") : e.userName);
        }),
    };
}

// The timeline gets the category's colour on a pale disc of the same hue; the table's cards get a
// plain muted icon. A radius of 16 on a 32 pixel square makes the disc round.
QLabel *leadingIcon(bool timeline, const QColor &color)
{
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("activityLeading"));
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(icons::icon(QStringLiteral("history"), timeline ? color : T::muted).pixmap(18, 18));
    if (timeline)
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;")
                                .arg(theme::withOpacity(color, 0.15).name(QColor::HexArgb)));
    return icon;
}

QLabel *groupHeading(const QString &label)
{
    auto *heading = new QLabel(label);
    heading->setObjectName(QStringLiteral("activityGroup"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(theme::font(12, QFont::Bold));
    heading->setContentsMargins(14, 6, 14, 6);
    heading->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                               .arg(T::field.name(QColor::HexArgb), T::muted.name(QColor::HexArgb)));
    return heading;
}

} // namespace

namespace activity_log {

// The type code is looked up under "actl.type."; an entry with no type gets a dash instead of a
// lookup with an empty code.
QString typeLabel(const ActivityEntry &entry)
{
    if (entry.activityType.isEmpty())
        return i18n::kDash;
    return i18n::codeLabel(QStringLiteral("actl.type."), entry.activityType);
}

// The entry's own category wins. Without one it is told from the start of the type:
// "order_created" gives "orders", and a type with none of the four beginnings gives "other".
QString category(const ActivityEntry &entry)
{
    if (!entry.category.isEmpty())
        return entry.category;
    const QString &type = entry.activityType;
    static const std::pair<const char *, const char *> prefixes[] = {
        {"request", "requests"}, {"order", "orders"}, {"delivery", "deliveries"}, {"transaction", "transactions"}};
    for (const auto &[prefix, name] : prefixes) {
        if (type.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("other");
}

// Takes the names category() gives. "other" and any name not listed here come out grey, so a new
// category needs no change to be shown.
QColor color(const QString &category)
{
    if (category == u"requests")
        return T::accent;
    if (category == u"orders")
        return palette::green;
    if (category == u"deliveries")
        return palette::amber;
    if (category == u"transactions")
        return kCyan;
    return palette::grey;
}

// The type label steps in only when the description is absent; one that is present is used as it
// stands.
QString entryText(const ActivityEntry &entry) { return entry.description.value_or(typeLabel(entry)); }

// Days are counted in local time: an entry of 22:30 UTC belongs to the next day at UTC+4. `today`
// is passed in, so a caller can judge a whole list by one date.
QString dayGroup(const ActivityEntry &entry, QDate today)
{
    const std::optional<QDateTime> &created = entry.createdAt;
    if (!created)
        return i18n::kDash;
    const QDate day = created->toLocalTime().date();
    if (day == today)
        return i18n::tr("actl.today");
    if (day == today.addDays(-1))
        return i18n::tr("actl.yesterday");
    return i18n::fmtDate(*created);
}

// Gives where a click on the entry leads, or nothing if it has no usable id or is of a kind
// without a detail page here.
std::optional<EntityTarget> target(const ActivityEntry &entry)
{
    const std::optional<qint64> &id = entry.entityId;
    // EntityTarget is given an int, so an id above that range is turned down here and not cut
    // short by the cast below.
    if (!id || *id <= 0 || *id > std::numeric_limits<int>::max())
        return std::nullopt;
    static const std::pair<const char *, const char *> segments[] = {
        {"request", "requests"}, {"order", "orders"}, {"delivery", "deliveries"}, {"transaction", "transactions"}};
    for (const auto &[kind, segment] : segments) {
        // The kind must match exactly, unlike the type's beginning in category(): "order" leads to
        // "orders", "order_item" to nothing.
        if (entry.entityType == QLatin1String(kind)) {
            const QString &number = entry.entityNumber;
            // With no number of its own the record is titled by its id: 42 becomes "#42".
            return EntityTarget{QString::fromLatin1(segment), int(*id),
                                number.isEmpty() ? QString(QLatin1Char('#') + QString::number(*id)) : number};
        }
    }
    return std::nullopt;
}

QString exportFileName(const std::optional<QString> &serverName, QDate today)
{
    // Only the last part of whatever path the server names.
    const QString base = serverName ? QFileInfo(QString(*serverName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName()
                                    : QString();
    // Backslashes were turned into slashes first, so "C:\tmp\log.csv" gives "log.csv" on every
    // platform. A path ending in a slash has an empty last part and takes the fallback below.
    const QString trimmed = base.trimmed();
    // "." and ".." name folders and can't serve as a file name.
    if (!trimmed.isEmpty() && trimmed != u"." && trimmed != u"..")
        return trimmed;
    return QStringLiteral("activity-log-") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

} // namespace activity_log

// `filters` is called without a check, here and on each export, so it must not be empty. `header`
// may be null and is then left out. The area is a child of the view and goes with it.
ActivityLogView::ActivityLogView(QWidget *header, std::function<FilterValues()> filters, QWidget *parent)
    : QWidget(parent), filters_(std::move(filters)), area_(new ActivityLogArea(std::nullopt, this))
{
    setObjectName(QStringLiteral("activityLog"));
    auto *column = ui::bareColumn(this, 12);
    column->addLayout(list_frame::heading(i18n::tr("nav.company.activity"), {buildSwitch(), buildExportButton()}, area_,
                                          [this] { area_->reload(); }).row);
    if (header)
        column->addWidget(header);
    search_ = list_frame::searchField([this](const QString &text) { area_->setSearch(text); });
    column->addWidget(search_);
    column->addWidget(buildBody(), 1);
    pager_ = new PagingBar(QStringLiteral("activityPager"));
    connect(pager_, &PagingBar::pageWanted, area_, &ActivityLogArea::loadPage);
    column->addWidget(pager_);

    // Connected once the body and the pager exist, because present() uses both. The filters are
    // set last, so a change they bring about already finds its listener.
    connect(area_, &ActivityLogArea::changed, this, &ActivityLogView::present);
    area_->setFilters(filters_());
}

// Table and timeline share one place with equal stretch, and showTimeline() shows one of them at a
// time. The timeline starts hidden, in line with the switch's starting value "table".
QWidget *ActivityLogView::buildBody()
{
    // The timeline takes the table's place inside the card, above the pager.
    auto *rows = new QWidget;
    auto *stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("activityTable"));
    stack->addWidget(table_, 1);
    timelineView_ = new QScrollArea;
    timelineView_->setObjectName(QStringLiteral("activityTimeline"));
    timelineView_->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view, which lets the entries' texts wrap; the
    // horizontal bar can therefore stay off.
    timelineView_->setWidgetResizable(true);
    timelineView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    timelineView_->hide();
    stack->addWidget(timelineView_, 1);
    const list_frame::Card card = list_frame::card(QStringLiteral("activity"), rows, [this] { area_->reload(); });
    // Kept so that present() can make it follow the state of the list.
    body_ = card.status;
    return card.frame;
}

// Runs on each change of the area and sets the table up from scratch, with rows, sorting and
// callbacks, so nothing from the former page stays behind.
void ActivityLogView::present()
{
    body_->follow(area_->list());
    pager_->follow(area_->list());
    TableSetup<ActivityEntry> setup;
    setup.rows = area_->rows();
    setup.columns = columns();
    // The table's cards use the same row as the timeline, only without the coloured disc.
    setup.cardBuilder = [this](const ActivityEntry &entry) { return row(entry, false); };
    setup.onRowTap = [this](const ActivityEntry &entry) { open(entry); };
    setup.sortKey = area_->sortKey();
    setup.sortAscending = area_->sortAscending();
    setup.onSort = [this](const QString &key) { area_->sortBy(key); };
    table_->configure(std::move(setup));
    // The timeline's rows are widgets of their own, so they have to be rebuilt for the new entries
    // as well.
    showTimeline();
}

QWidget *ActivityLogView::buildSwitch()
{
    switch_ = new SegmentedControl({{QStringLiteral("table"), QString(), QStringLiteral("table_rows")},
                                    {QStringLiteral("timeline"), QString(), QStringLiteral("timeline")}},
                                   QStringLiteral("table"));
    switch_->setObjectName(QStringLiteral("activityViewSwitch"));
    // The two segments have icons and no text, so the tooltip and the accessible name are what
    // tells them apart.
    const std::pair<const char *, const char *> tips[] = {{"table", "actl.table"}, {"timeline", "actl.timeline"}};
    for (const auto &[value, key] : tips) {
        QPushButton *button = switch_->button(QLatin1String(value));
        button->setToolTip(ui::plainToolTip(i18n::tr(key)));
        button->setAccessibleName(i18n::tr(key));
    }
    connect(switch_, &SegmentedControl::currentChanged, this,
            [this](const QString &value) { setTimeline(value == u"timeline"); });
    return switch_;
}

QWidget *ActivityLogView::buildExportButton()
{
    auto *button = new QPushButton(i18n::tr("common.export"));
    button->setObjectName(QStringLiteral("activityExport"));
    button->setAccessibleName(button->text());
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setIcon(icons::icon(QStringLiteral("download"), &T::accent));
    connect(button, &QPushButton::clicked, this, [this] { utils::detached(exportLog(), "activity export"); });
    exportButton_ = button;
    return button;
}

// Builds one entry as a tile, for the table's cards and for the timeline. Only an entry with an
// entity id gets the chevron and reacts to the pointer.
QWidget *ActivityLogView::row(const ActivityEntry &entry, bool timeline)
{
    const bool linked = entry.entityId.has_value();
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("activityRow"));
    auto *line = ui::paddedRow(tile, {14, 10, 10, 10}, 12);
    line->addWidget(leadingIcon(timeline, activity_log::color(activity_log::category(entry))), 0, Qt::AlignTop);

    auto *texts = ui::columnIn(line, 2, 1);
    auto *title = new QLabel(activity_log::entryText(entry));
    title->setObjectName(QStringLiteral("activityText"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(theme::font(14));
    // Room for two lines at most, the rest is cut off: a line spacing of 20 gives 42 pixels.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    QStringList parts;
    // Who, for whom, when, in that order. Empty parts are skipped, so no separator is left
    // hanging: without a user the line begins with the customer.
    for (const QString &part : {entry.userName, entry.customerName, shortDateTimeOf(entry.createdAt)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    // Named with who, for whom and when: entries of one text stay told apart.
    tile->setAccessibleName(activity_log::entryText(entry) + QStringLiteral(", ") + parts.join(QStringLiteral(", ")));
    auto *subtitle = new QLabel(parts.join(QStringLiteral(" · ")));
    subtitle->setObjectName(QStringLiteral("activitySubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setFont(theme::font(12.5));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(T::muted.name(QColor::HexArgb)));
    texts->addWidget(subtitle);

    line->addWidget(entity_list::makePill(entryTypePill(entry)));
    if (linked) {
        auto *chevron = new QLabel;
        chevron->setObjectName(QStringLiteral("activityChevron"));
        chevron->setPixmap(icons::icon(QStringLiteral("chevron_right"), T::muted).pixmap(20, 20));
        line->addWidget(chevron);
        HoverFeedback *feedback = HoverFeedback::attach(tile, 8);
        // The entry is captured by value, since the area's rows may have been replaced by the time
        // of the click.
        connect(feedback, &HoverFeedback::clicked, this, [this, entry] { open(entry); });
    }
    return tile;
}

void ActivityLogView::setTimeline(bool on)
{
    // Also ends the round trip through the switch: a currentChanged caused by setCurrent below
    // comes back here with the value already stored.
    if (timeline_ == on)
        return;
    // Stored before the switch is touched; the other way round, its signal would run this method a
    // second time.
    timeline_ = on;
    if (switch_->current() != (on ? u"timeline" : u"table"))
        switch_->setCurrent(on ? QStringLiteral("timeline") : QStringLiteral("table"));
    showTimeline();
}

void ActivityLogView::showTimeline()
{
    table_->setVisible(!timeline_);
    timelineView_->setVisible(timeline_);
    // No timeline is built while the table is shown. Switching over builds it from the area's
    // current rows, so it isn't out of date.
    if (!timeline_)
        return;
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content);
    // Read once, so a list built around midnight is grouped by a single date.
    const QDate today = QDate::currentDate();
    QString previous;
    const QList<ActivityEntry> &rows = area_->rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString group = activity_log::dayGroup(rows.at(i), today);
        // A heading opens each run of neighbours with the same day, and a divider parts the
        // entries within it: Today, Today, Yesterday gives heading, divider, heading. Only
        // neighbours are compared, so the rows have to arrive in date order for a day to have one
        // heading.
        if (i == 0 || group != previous)
            column->addWidget(groupHeading(group));
        else
            column->addWidget(makeDivider());
        previous = group;
        column->addWidget(row(rows.at(i), true));
    }
    column->addStretch(1);
    // The scroll area takes ownership of the new content and deletes what it held before.
    timelineView_->setWidget(content);
}

// The table calls this for any tapped row, so an entry that leads nowhere is quietly ignored.
void ActivityLogView::open(const ActivityEntry &entry)
{
    const std::optional<activity_log::EntityTarget> opens = activity_log::target(entry);
    if (opens)
        utils::detached(record_detail::open(this, opens->segment, opens->id, opens->title), "activity entity");
}

// Wraps runExport() so that the flag and the button are restored however it ends: saved,
// cancelled, failed or by an exception.
QCoro::Task<> ActivityLogView::exportLog()
{
    if (exporting_)
        co_return;
    // One export at a time, from the download to the end of the save dialog.
    exporting_ = true;
    exportButton_->setEnabled(false);
    QPointer self(this);
    // The exception is held until the button is usable again and then thrown on to the caller;
    // leaving at once would keep the export blocked.
    std::exception_ptr failure;
    try {
        co_await runExport();
    } catch (...) {
        failure = std::current_exception();
    }
    // If the view went away during the wait, there is no flag or button left to restore.
    if (self) {
        exporting_ = false;
        exportButton_->setEnabled(true);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Downloads first and asks for the place afterwards, because the suggested name comes with the
// download. The view may close during either wait, so `self` is checked after both.
QCoro::Task<> ActivityLogView::runExport()
{
    QPointer self(this);
    // The filters are read at the moment of the export. The list's search text and sorting are not
    // passed along.
    const Fetched<RawDownload> download = co_await RecordsArea::exportActivityLog(filters_());
    if (!self)
        co_return;
    if (!download.ok()) {
        SnackBar::enqueue(this, *download.failure);
        co_return;
    }
    const QString name = activity_log::exportFileName(download.value.filename, QDate::currentDate());
    const QString path = co_await file_dialogs::askSavePath(this, i18n::tr("common.export"), name, QStringLiteral("CSV (*.csv)"));
    // An empty path means the dialog was cancelled, which ends the export without a message.
    if (!self || path.isEmpty())
        co_return;
    // The file is written before the message is chosen, so "done" appears only if writeAll
    // reported success.
    SnackBar::enqueue(this, i18n::tr(file_dialogs::writeAll(path, download.value.bytes) ? "act.done" : "common.error"));
}
