/*
 * Shows one kind of customer record, or the activity log, as a page with filters on top and the
 * list below. The constructor chooses one of two shapes: a record list driven by area_, or an
 * ActivityLogView in activityLog_; the other pointer stays null, and later code branches on that.
 * User input (search, chips, filters, date, paging, sorting) goes into the area, whose changed
 * signal runs present(), which reads the area's state again and refills the title, table and
 * pager. Filter values are kept in filterValues_ and handed over whole on every reload. Row
 * actions and the create button go through actions_, which calls reloadAfterChange() when a record
 * has changed.
 */
#include "screens/customers/customer_records_screen.h"

#include "areas/customers/activity_log_area.h"
#include "areas/customers/record_list_area.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "screens/customers/activity_log.h"
#include "screens/customers/record_cells.h"
#include "screens/customers/record_row_actions.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "utils/detached.h"
#include "widgets/list_frame.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Translates the labels at the time of the call, so the tables below hold only keys. The second
// entry names a field of the stats reply and has to match it exactly; note that transactions use
// "pending_count" and "today_count" where the other kinds use "pending" and "today".
QList<StatSpec> statCardsFor(RecordKind kind)
{
    using Card = std::tuple<const char *, const char *, bool>;   // label key, reply key, money
    QList<Card> cards;
    switch (kind) {
    case RecordKind::requests:
        cards = {{"stat.total", "total", false}, {"stat.pending", "pending", false},
                 {"stat.approved", "approved", false}, {"stat.converted", "converted", false}};
        break;
    case RecordKind::orders:
        cards = {{"stat.total", "total", false}, {"stat.pending", "pending", false},
                 {"stat.processing", "processing", false}, {"stat.completed", "completed", false},
                 {"stat.revenue", "revenue", true}};
        break;
    case RecordKind::deliveries:
        cards = {{"stat.total", "total", false}, {"stat.today", "today", false},
                 {"stat.scheduled", "scheduled", false}, {"stat.inTransit", "in_transit", false},
                 {"stat.deliveredWeek", "delivered_week", false}, {"stat.failed", "failed", false}};
        break;
    case RecordKind::transactions:
        cards = {{"stat.received", "total_received", true}, {"stat.refunded", "total_refunded", true},
                 {"stat.pending", "pending_count", false}, {"stat.today", "today_count", false}};
        break;
    // The activity log has no figures: the empty list makes buildHeader() leave the stats bar out,
    // and stats_ stays null.
    case RecordKind::activityLog: break;
    }
    QList<StatSpec> out;
    for (const auto &[label, key, money] : cards)
        out.append({i18n::tr(label), QString::fromLatin1(key), money});
    return out;
}

// Builds a drop-down whose options pair a translated label with the raw code. For "priority" the
// code "low" is labelled by codeLabel() with the prefix "recf.prio.", while the filter's value
// stays "low", whatever the language.
FilterFieldDef selectField(const char *key, const char *labelKey, const QStringList &values, const QString &prefix)
{
    FilterFieldDef field;
    field.type = FilterType::select;
    field.key = QString::fromLatin1(key);
    field.label = i18n::tr(labelKey);
    for (const QString &value : values)
        field.options.append({i18n::codeLabel(prefix, value), value});
    return field;
}

// Offers the users of the bootstrap data, with the id in decimal text as the value. Without an app
// state or bootstrap the drop-down has no options, and since the header is built once per screen,
// users that arrive later are not added to it.
FilterFieldDef userField(const char *key, const char *labelKey)
{
    FilterFieldDef field;
    field.type = FilterType::select;
    field.key = QString::fromLatin1(key);
    field.label = i18n::tr(labelKey);
    const AppState *state = AppState::instance();
    if (state && state->bootstrap()) {
        for (const User &user : state->bootstrap()->users) {
            // Trimming covers a missing first or last name, which would leave a stray space at one
            // end; when both are empty the e-mail stands in.
            const QString name = QString(user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
            field.options.append({name.isEmpty() ? user.email : name, QString::number(user.id)});
        }
    }
    return field;
}

// Splits at each single space, so a doubled space in a list would give an empty option.
QStringList words(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

// The activity log leaves the switch and takes the last return. Without a default label, a
// compiler that checks enum switches can point out a new kind that has no title yet.
const char *titleKey(RecordKind kind)
{
    switch (kind) {
    case RecordKind::requests: return "nav.customers.requests";
    case RecordKind::orders: return "nav.customers.orders";
    case RecordKind::deliveries: return "nav.customers.deliveries";
    case RecordKind::transactions: return "nav.customers.transactions";
    case RecordKind::activityLog: break;
    }
    return "nav.company.activity";
}

} // namespace

CustomerRecordsScreen::CustomerRecordsScreen(RecordKind kind, QWidget *parent)
    : QWidget(parent), kind_(kind), actions_(new RecordRowActions(kind, this, [this] { reloadAfterChange(); }))
{
    setObjectName(QStringLiteral("customerRecords"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    if (kind_ == RecordKind::activityLog) {
        // The log view gets a getter instead of a copy, so it reads the filter values of the
        // moment it asks. The header is built before activityLog_ is assigned, so nothing in
        // buildHeader() may call reload() during construction.
        activityLog_ = new ActivityLogView(buildHeader(), [this] { return filterValues_; });
        column->addWidget(activityLog_);
    } else {
        // The area has to exist before buildRecordList(), which hands it to the heading and the
        // chips and connects the pager to it.
        area_ = new RecordListArea(kind_, std::nullopt, this);
        column->addWidget(buildRecordList());
        // Connected only once the widgets exist: present() uses title_, body_, pager_ and table_
        // without null checks, and building the deliveries header already calls into the area. The
        // first present() fills the page before start() sets the area going.
        connect(area_, &RecordListArea::changed, this, &CustomerRecordsScreen::present);
        present();
        area_->start();
    }
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &CustomerRecordsScreen::updatePermissions);
    updatePermissions();
}

CustomerRecordsScreen::~CustomerRecordsScreen() = default;

// After construction exactly one of area_ and activityLog_ is set, so the second branch needs no
// check of its own.
bool CustomerRecordsScreen::isLoading() const
{
    return area_ ? area_->list().isLoading() : activityLog_->area()->list().isLoading();
}

std::optional<QString> CustomerRecordsScreen::scheduledDate() const
{
    return area_ ? area_->query().scheduledDate : std::nullopt;
}

// Returns a page without a parent; the constructor's layout adopts it. Every widget that present()
// fills later is created here, the title inside the shared heading.
QWidget *CustomerRecordsScreen::buildRecordList()
{
    auto *page = new QWidget;
    auto *column = ui::bareColumn(page, 12);
    QList<QWidget *> actions;
    if (QWidget *create = buildCreateButton())
        actions.append(create);
    const list_frame::Heading heading =
        list_frame::heading(i18n::tr(titleKey(kind_)), actions, area_, [this] { area_->refresh(); });
    title_ = heading.title;
    column->addLayout(heading.row);
    column->addWidget(buildHeader());

    auto *searchRow = ui::rowIn(column, 10);
    search_ = list_frame::searchField([this](const QString &text) { area_->setSearch(text); });
    searchRow->addWidget(search_, 2);
    // Each chip pairs the label of the status pill with the raw status code; the code is what
    // setStatus() receives, or none when no status is chosen.
    QList<std::pair<QString, QString>> statuses;
    for (const QString &status : record_kind::statuses(kind_))
        statuses.append({entity_list::statusPill(status).label, status});
    searchRow->addWidget(list_frame::chips(statuses, area_, [this](std::optional<QString> status) {
        area_->setStatus(std::move(status));
    }), 3);

    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("listTable"));
    table_->setAccessibleName(i18n::tr(titleKey(kind_)));
    const list_frame::Card card = list_frame::card(QStringLiteral("records"), table_, [this] { area_->refresh(); });
    body_ = card.status;
    column->addWidget(card.frame, 1);
    pager_ = new PagingBar(QStringLiteral("recordsPager"));
    connect(pager_, &PagingBar::pageWanted, area_, &RecordListArea::loadPage);
    column->addWidget(pager_);
    return page;
}

// Rebuilds the whole table setup from the area each time instead of patching it, so rows, sort
// arrow, count and pager come from the same state. The handlers only pass the wish on to the area,
// and the table changes when the area signals.
void CustomerRecordsScreen::present()
{
    const ListLoader &list = area_->list();
    title_->setText(list_frame::titleWithCount(i18n::tr(titleKey(kind_)), list.total()));
    body_->follow(list);
    pager_->follow(list);
    const auto menuOf = [this](const RecordRow &row) { return rowMenu(row); };
    // A tap on a table row and the card tile share this handler, so both layouts open a record in
    // the same way as the "view" entry of its menu.
    const auto view = [this](const RecordRow &row) { actions_->run(QStringLiteral("view"), row); };
    TableSetup<RecordRow> setup;
    setup.rows = area_->rows();
    setup.columns = record_cells::columns(kind_, menuOf);
    setup.cardBuilder = [this, view, menuOf](const RecordRow &row) { return record_cells::tile(kind_, row, view, menuOf); };
    setup.onRowTap = view;
    setup.sortKey = area_->query().sortKey;
    setup.sortAscending = area_->query().ascending;
    setup.onSort = [this](const QString &key) { area_->sortBy(key); };
    table_->configure(std::move(setup));
}

// Serves both shapes of the page. The bar starts from filterValues_, and each change comes back
// through applyFilters() as a complete set of values.
QWidget *CustomerRecordsScreen::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("recordsHeader"));
    auto *column = ui::bareColumn(header, 10);
    const QList<StatSpec> cards = statCardsFor(kind_);
    if (!cards.isEmpty()) {
        stats_ = new StatCardsBar(record_kind::endpoint(kind_) + QStringLiteral("/stats"), cards);
        stats_->setObjectName(QStringLiteral("recordStats"));
        column->addWidget(stats_);
    }
    auto *row = ui::rowIn(column, 8);
    auto *filters = new FilterBar(filterFields(), [this](const FilterValues &values) { applyFilters(values); },
                                  filterValues_);
    filters->setObjectName(QStringLiteral("recordFilters"));
    row->addWidget(filters);
    if (kind_ == RecordKind::deliveries)
        row->addWidget(buildScheduledDateChip());
    row->addStretch(1);
    return header;
}

// The closing call with no date gives the chip its first text and hides the clear button, so both
// buttons have to be made before it.
QWidget *CustomerRecordsScreen::buildScheduledDateChip()
{
    auto *chip = new QWidget;
    auto *row = ui::bareRow(chip, 2);
    dateChip_ = new QPushButton;
    dateChip_->setObjectName(QStringLiteral("scheduledDateChip"));
    dateChip_->setProperty("variant", QStringLiteral("outlined"));
    dateChip_->setIcon(icons::icon(QStringLiteral("event"), &T::accent));
    connect(dateChip_, &QPushButton::clicked, this, [this] { utils::detached(pickScheduledDate(), "scheduled date"); });
    row->addWidget(dateChip_);
    dateClear_ = ui::iconButton(QStringLiteral("scheduledDateClear"), QStringLiteral("close"),
                                i18n::tr("common.clearDate"), ui::IconTone::muted);
    connect(dateClear_, &QToolButton::clicked, this, [this] { setScheduledDate(std::nullopt); });
    row->addWidget(dateClear_);
    setScheduledDate(std::nullopt);
    return chip;
}

// The button is made for every user; updatePermissions(), at the end of the constructor and on
// each change of the app state, decides whether it shows.
QWidget *CustomerRecordsScreen::buildCreateButton()
{
    const QString label = i18n::tr(kind_ == RecordKind::transactions ? "rec.recordPayment" : "common.add");
    createButton_ = new QPushButton(label);
    createButton_->setObjectName(QStringLiteral("recordCreate"));
    createButton_->setAccessibleName(label);
    createButton_->setIcon(icons::icon(QStringLiteral("add"), QColor(Qt::white)));
    connect(createButton_, &QPushButton::clicked, this, [this] { utils::detached(create(), "record create"); });
    return createButton_;
}

QCoro::Task<> CustomerRecordsScreen::create()
{
    // One form at a time from this button.
    createButton_->setEnabled(false);
    // The screen may be destroyed while the form is open. The pointer then turns null, and the
    // button must not be touched any more.
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await actions_->create();
    } catch (...) {
        // The exception is held back so that the button is enabled again on failure too; it is
        // rethrown afterwards for whoever runs the task.
        failure = std::current_exception();
    }
    if (self)
        createButton_->setEnabled(true);
    if (failure)
        std::rethrow_exception(failure);
}

// The first argument of each field is the key its value is filed under, and the word lists are the
// codes offered. A new code also needs a label under the field's prefix.
QList<FilterFieldDef> CustomerRecordsScreen::filterFields() const
{
    switch (kind_) {
    case RecordKind::requests:
        return {selectField("priority", "recf.priority", words("low normal high urgent"), QStringLiteral("recf.prio.")),
                selectField("request_type", "recf.requestType",
                            words("product_inquiry service_request quote_request delivery_request other"),
                            QStringLiteral("recf.rt."))};
    case RecordKind::orders:
        return {selectField("payment_status", "recf.paymentStatus", words("pending partial paid refunded cancelled"),
                            QStringLiteral("recf.ps.")),
                selectField("order_type", "rec.orderType", words("product_sale service subscription mixed"),
                            QStringLiteral("recf.ot."))};
    case RecordKind::deliveries:
        return {selectField("delivery_type", "recf.deliveryType",
                            words("physical_shipping courier pickup service_visit digital"), QStringLiteral("recf.dt.")),
                userField("assigned_to", "recf.assignedTo")};
    case RecordKind::transactions:
        return {selectField("transaction_type", "rec.txnType", words("payment refund debit"), QStringLiteral("recf.tt.")),
                selectField("payment_method", "rec.payMethod",
                            words("cash credit_card bank_transfer idram telcell other"), QStringLiteral("recf.pm."))};
    case RecordKind::activityLog: {
        // A date range fills two keys, its start and its end, where a select fills one.
        FilterFieldDef dates;
        dates.type = FilterType::dateRange;
        dates.key = QStringLiteral("date_from");
        dates.toKey = QStringLiteral("date_to");
        dates.label = i18n::tr("common.date");
        return {selectField("category", "actl.category",
                            words("requests orders deliveries transactions status_changes"), QStringLiteral("actl.cat.")),
                userField("user_id", "actl.user"), dates};
    }
    }
    return {};
}

void CustomerRecordsScreen::applyFilters(const FilterValues &values)
{
    filterValues_ = values;
    reload();
}

// Hands the stored values to whichever list this page has. reloadAfterChange() counts on
// setFilters() loading again even though the values are the same as before.
void CustomerRecordsScreen::reload()
{
    if (activityLog_)
        activityLog_->area()->setFilters(filterValues_);
    else
        area_->setFilters(filterValues_);
}

// The figures come from their own endpoint, so reloading the list alone would leave them as they
// were before the change.
void CustomerRecordsScreen::reloadAfterChange()
{
    reload();
    if (stats_)
        stats_->reload();
}

void CustomerRecordsScreen::updatePermissions()
{
    if (createButton_)
        createButton_->setVisible(AppState::userCan(record_kind::permBase(kind_) + QStringLiteral(".create")));
}

// Built when asked for, so permissions and the busy state are those of that moment. The menu is a
// child of the screen and lives until it is deleted or the screen goes.
QMenu *CustomerRecordsScreen::rowMenu(const RecordRow &row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recordRowMenu"));
    menu->setAccessibleName(i18n::tr("common.actions"));
    const QString perm = record_kind::permBase(kind_);
    const bool busy = actions_->isBusy(row);
    for (const record_actions::MenuEntry &entry :
         record_actions::menuEntries(kind_, row, AppState::userCan(perm + QStringLiteral(".edit")),
                                     AppState::userCan(perm + QStringLiteral(".delete")))) {
        QAction *action = menu->addAction(i18n::tr(entry.labelKey));
        action->setObjectName(entry.value);
        // While an action on this row is running, only viewing stays possible, so a second change
        // can't be started from the menu.
        action->setEnabled(!busy || entry.value == u"view");
        // The value and the row are captured by copy, because the table's rows may be replaced
        // while the menu is open.
        connect(action, &QAction::triggered, this, [this, value = entry.value, row] { actions_->run(value, row); });
    }
    return menu;
}

// Updates the chip first and moves the date into the area last, since the text, the accessible
// name and the clear button still read it. The chip exists only for deliveries, and area_ is null
// on the activity log, hence the two checks.
void CustomerRecordsScreen::setScheduledDate(std::optional<QString> date)
{
    if (dateChip_) {
        dateChip_->setText(date.value_or(i18n::tr("deliv.scheduledDate")));
        dateChip_->setAccessibleName(QString(i18n::tr("deliv.scheduledDate") + QStringLiteral(": ")
                                             + date.value_or(QString())));
        dateClear_->setVisible(date.has_value());
    }
    if (area_)
        area_->setScheduledDate(std::move(date));
}

QCoro::Task<> CustomerRecordsScreen::pickScheduledDate()
{
    QPointer self(this);
    const std::optional<QString> day = scheduledDate();
    // An unset or unreadable date gives an invalid QDate, and the picker then opens on today. The
    // range runs from 1 January three years back to 1 January three years ahead: during 2025 that
    // is 2022-01-01 to 2028-01-01.
    const QDate initial = day ? QDate::fromString(*day, Qt::ISODate) : QDate();
    const int year = QDate::currentDate().year();
    const std::optional<QDate> picked = co_await pickers::showDatePicker(
        this, initial.isValid() ? initial : QDate::currentDate(), QDate(year - 3, 1, 1), QDate(year + 3, 1, 1));
    // Dismissing the picker keeps the date chosen before; only the clear button removes it.
    if (!self || !picked)
        co_return;
    setScheduledDate(picked->toString(Qt::ISODate));
}
