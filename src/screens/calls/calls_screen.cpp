/*
 * Connects the widgets of the call log to its CallsArea, which holds the calls, filters and
 * totals. Search, filter panel, chips and scrolling call into the area, and its signals come back
 * to redraw the list, the totals and the filter fields. The constructor builds the widgets first,
 * then connects the signals and starts the area last. Export, call detail and the PBX page are
 * coroutines that run detached, so they check that the screen still exists before they touch it
 * after a wait.
 */
#include "screens/calls/calls_screen.h"

#include "areas/calls/call_area.h"
#include "i18n/i18n.h"
#include "screens/calls/call_detail_sheet.h"
#include "screens/calls/call_rows.h"
#include "screens/calls/pbx_accounts_screen.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/search_pause.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/endless_list.h"
#include "widgets/page_head.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order here is the order of the cards. The average stays in seconds whatever its size: 125 is
// shown as "125s".
QList<StatCard> statCards(const CallStats &stats)
{
    return {{i18n::tr("calls.total"), QString::number(stats.total), QStringLiteral("call"), T::accent},
            {i18n::tr("calls.missed"), QString::number(stats.missed), QStringLiteral("phone_missed"), palette::red},
            {i18n::tr("calls.completed"), QString::number(stats.completed), QStringLiteral("check_circle"), palette::green},
            {i18n::tr("calls.avg"), QString::number(stats.avgSeconds) + u's', QStringLiteral("timer"), palette::violet}};
}

} // namespace

// The area is made in the initialiser list because the builders below already need it: they
// connect to it, read its accounts and hand its list of calls to the row painter.
CallsScreen::CallsScreen(QWidget *parent, CallsTimings timings) : QWidget(parent), area_(new CallsArea(this, timings))
{
    setObjectName(QStringLiteral("callsScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute. The id selector
    // below keeps the colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#callsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this, 6);
    column->addWidget(buildAppBar());
    // An empty slot that holds the place of the total cards, since presentStats() throws the old
    // row away and adds a new one.
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(16, 0, 16, 0);
    column->addLayout(statsSlot_);
    operatorLine_ = plainLabel(QString(), 13);
    operatorLine_->setObjectName(QStringLiteral("callsOperatorStats"));
    operatorLine_->setWordWrap(true);
    operatorLine_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px 12px; margin: 0 16px; }")
                                     .arg(theme::css(theme::withOpacity(T::accent, 0.1))));
    // Stays hidden until presentStats() finds an operator among the filters.
    operatorLine_->hide();
    column->addWidget(operatorLine_);
    column->addWidget(buildBody(), 1);

    ui::searchAfterPause(search_, timings.search, [this](const QString &text) { area_->setSearch(text); });
    connect(area_, &CallsArea::changed, this, &CallsScreen::present);
    connect(area_, &CallsArea::statsChanged, this, &CallsScreen::presentStats);
    // The PBX account filter exists only once accounts are known, so the fields are built again
    // when they change.
    connect(area_, &CallsArea::accountsChanged, this, [this] { filterBar_->setFields(filterFields()); });
    // Last, so that a signal the area sends while starting finds its listeners connected and the
    // widgets built.
    area_->start();
}

CallsScreen::~CallsScreen() = default;

void CallsScreen::setDirection(std::optional<QString> direction)
{
    // The chips are set here as well because this method is public and can be called without a
    // click. The "all" chip has the empty string as its value, while the area takes no value for
    // it. This reads the direction before the next line moves it away.
    chips_->setSelected({direction.value_or(QString())});
    area_->setDirection(std::move(direction));
}

QCoro::Task<> CallsScreen::exportCsv()
{
    QPointer self(this);
    const Fetched<RawDownload> file = co_await area_->exportCsv();
    // The screen may have been closed while the server was preparing the export.
    if (!self)
        co_return;
    if (file.failure) {
        SnackBar::enqueue(this, *file.failure);
        co_return;
    }
    // The server's file name is used when it sends one, else "calls-" with the current day and
    // ".csv".
    const QString name = file.value.filename.value_or(QStringLiteral("calls-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                      + QStringLiteral(".csv"));
    const bool saved = co_await file_dialogs::saveBytes(this, i18n::tr("common.export"), name, file.value.bytes,
                                                        QStringLiteral("CSV (*.csv)"));
    // Success is reported only when the file was really written; a false result passes without a
    // message.
    if (self && saved)
        SnackBar::enqueue(this, i18n::tr("act.done"));
}

// Takes the call by value: the log can reload while this waits, and a reference into its list
// would then dangle.
QCoro::Task<> CallsScreen::showDetail(CallItem call)
{
    QPointer self(this);
    // The sheet and the log share the call: a change the server took reloads the log.
    QPointer<CallArea> one = new CallArea(std::move(call), this);
    connect(one, &CallArea::callChanged, area_, &CallsArea::refreshAll);
    const std::optional<QString> failure = co_await one->loadDetail();
    // Both are checked, since either the screen or the shared call may be gone after the wait.
    if (!self || !one)
        co_return;
    if (failure) {
        SnackBar::enqueue(this, *failure);
        // No sheet will use this object, so it is dropped now and does not stay around as long as
        // the screen.
        one->deleteLater();
        co_return;
    }
    // The sheet needs the shared call for as long as it is open, so the deletion waits for this to
    // complete.
    co_await call_detail::open(this, one);
    if (one)
        one->deleteLater();
}

QCoro::Task<> CallsScreen::openPbxAccounts()
{
    QPointer self(this);
    co_await responsive::pushPage(this, [](QWidget *parent) -> QWidget * { return new PbxAccountsScreen(parent); });
    // The accounts may have been changed on that page, so they are loaded again once it closes.
    if (self)
        co_await area_->loadPbxAccounts();
}

// ---- Building -------------------------------------------------------------------------------

QWidget *CallsScreen::buildAppBar()
{
    auto *bar = new QWidget;
    auto *column = ui::paddedColumn(bar, {20, 14, 16, 4}, 8);
    auto *head = new PageHead(QStringLiteral("calls"), i18n::tr("nav.comms.calls"));
    // The PBX and export buttons are created only for users with the matching right; refresh is
    // there for everyone.
    if (AppState::userCan(QStringLiteral("integrations.manage"))) {
        QToolButton *pbx = ui::iconButton(QStringLiteral("callsPbx"), QStringLiteral("settings_phone"), i18n::tr("pbx.manage"));
        connect(pbx, &QToolButton::clicked, this, [this] { utils::detached(openPbxAccounts(), "PBX accounts page"); });
        head->addButton(pbx);
    }
    if (AppState::userCan(QStringLiteral("calls.export"))) {
        QToolButton *exportButton = ui::iconButton(QStringLiteral("callsExport"), QStringLiteral("file_download"), i18n::tr("common.export"));
        connect(exportButton, &QToolButton::clicked, this, [this] { utils::detached(exportCsv(), "call log export"); });
        head->addButton(exportButton);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("callsRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &CallsArea::refreshAll);
    head->addButton(refresh);
    column->addWidget(head);

    auto *searchRow = ui::rowIn(column);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("callsSearch"));
    search_->setPlaceholderText(i18n::tr("calls.searchHint"));
    search_->setAccessibleName(i18n::tr("calls.searchHint"));
    ui::addLeadingIcon(search_, QStringLiteral("search"), i18n::tr("calls.searchHint"));
    ui::enableClearButton(search_);
    searchRow->addWidget(search_, 1);
    // The area has not started yet at this point, so the account filter may still be missing;
    // accountsChanged brings it in later.
    filterBar_ = new FilterBar(filterFields(), [this](const FilterValues &values) { area_->applyFilters(values); });
    filterBar_->setObjectName(QStringLiteral("callsFilter"));
    searchRow->addWidget(filterBar_);

    const QList<ChipOption> options{{QString(), i18n::tr("common.all")},
                                    {QStringLiteral("inbound"), i18n::tr("calls.inbound")},
                                    {QStringLiteral("outbound"), i18n::tr("calls.outbound")}};
    chips_ = new ChipGroup(options, ChipGroup::Mode::choice);
    chips_->setObjectName(QStringLiteral("callsDirection"));
    chips_->setSelected({QString()});
    for (const ChipOption &option : options) {
        Chip *chip = chips_->chip(option.value);
        // The "all" chip has an empty value, so its object name is spelled out.
        chip->setObjectName(QStringLiteral("callsDirection_") + (option.value.isEmpty() ? QStringLiteral("all") : option.value));
        chip->setAccessibleName(option.label);
        // Also the chip already chosen reloads from the first page.
        connect(chip, &Chip::clicked, this, [this, value = option.value] {
            setDirection(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    auto *chipRow = ui::rowIn(column);
    chipRow->addWidget(chips_);
    chipRow->addStretch();
    return bar;
}

// Built afresh from the accounts, users and rights of the moment. The keys must stay in step with
// their readers: presentStats() looks for "user_id" among the values.
QList<FilterFieldDef> CallsScreen::filterFields() const
{
    const ListFilter all{i18n::tr("common.all"), QString()};
    QList<FilterFieldDef> fields;
    fields.append({FilterType::select, QStringLiteral("status"), std::nullopt, i18n::tr("common.status"),
                   {all, {i18n::tr("calls.status.completed"), QStringLiteral("completed")},
                    {i18n::tr("calls.status.missed"), QStringLiteral("missed")},
                    {i18n::tr("calls.status.busy"), QStringLiteral("busy")},
                    {i18n::tr("calls.status.failed"), QStringLiteral("failed")}}});
    // Without accounts there is nothing to choose from, so the field is left out.
    if (!area_->pbxAccounts().isEmpty()) {
        QList<ListFilter> accounts{all};
        for (const PbxAccount &account : area_->pbxAccounts())
            accounts.append({account.shownLabel(), QString::number(account.id)});
        fields.append({FilterType::select, QStringLiteral("pbx_account_id"), std::nullopt, i18n::tr("calls.pbxAccount"), accounts});
    }
    const QList<User> users = AppState::companyUsers();
    // Filtering by operator needs both the right to see all calls and a list of users to offer.
    if (AppState::userCan(QStringLiteral("calls.view_all")) && !users.isEmpty()) {
        QList<ListFilter> operators{all};
        for (const User &user : users)
            operators.append({user.fullName(), QString::number(user.id)});
        fields.append({FilterType::select, QStringLiteral("user_id"), std::nullopt, i18n::tr("calls.operator"), operators});
    }
    // A range fills two keys, its start and its end, where the other fields leave the second one
    // unset.
    fields.append({FilterType::dateRange, QStringLiteral("date_from"), QStringLiteral("date_to"), i18n::tr("common.date"), {}});
    return fields;
}

QWidget *CallsScreen::buildBody()
{
    auto *listBox = new QWidget;
    auto *listColumn = ui::bareColumn(listBox);
    wideHeader_ = buildWideHeader();
    listColumn->addWidget(wideHeader_);
    // The delegate keeps the address of the area's list, so the area has to change that list in
    // place and must outlive the painting.
    list_ = new EndlessList(QStringLiteral("callsList"), [this](int row) { return rowText(row); },
                            new call_rows::CallRowDelegate(&area_->calls()));
    connect(list_, &EndlessList::moreWanted, this, [this] { area_->fetch(false); });
    connect(list_, &EndlessList::retryPressed, this, [this] { area_->fetch(false); });
    connect(list_, &EndlessList::rowActivated, this, [this](int row) {
        // The list may have changed or the row may not be a call, so the index is checked before
        // use.
        if (row < area_->calls().size())
            utils::detached(showDetail(area_->calls().at(row)), "call detail");
    });
    listColumn->addWidget(list_, 1);

    StatusViewOptions options;
    options.emptyText = i18n::tr("calls.none");
    options.contentWhileLoading = true;
    body_ = new StatusView(QStringLiteral("calls"), listBox, [this] { area_->fetch(true); }, options);
    body_->setObjectName(QStringLiteral("callsBody"));
    return body_;
}

QWidget *CallsScreen::buildWideHeader()
{
    // The left margin of 14 + 30 repeats the padding and icon column of the painted rows, and the
    // extra 8 on the right is the gap a painted cell leaves at its end. If they differ, the titles
    // no longer stand over their cells.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("callsWideHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#callsWideHeader { border-bottom: 1px solid %1; }").arg(theme::css(T::border)));
    // The gap of the painted cells between titles, so that a long one is cut with an ellipsis before the next.
    auto *row = ui::paddedRow(header, {14 + 30, 8, 14 + 8, 8}, 8);
    for (const call_rows::Column &c : call_rows::columns()) {
        // The column without a translation key is the one for the AI badge.
        const QString text = c.key ? i18n::tr(c.key).toUpper() : QStringLiteral("AI");
        // The shares of the painted rows, whatever the titles' lengths.
        ElidedLabel *label = elidedLine(text, 11, T::muted, QFont::Bold);
        row->addWidget(label, c.flex);
    }
    return header;
}

QString CallsScreen::rowText(int row) const
{
    // Gives the wide row's texts in both layouts, and an empty text for a row past the end.
    const QList<CallItem> &calls = area_->calls();
    return row < calls.size() ? call_rows::wideCells(calls.at(row)).join(QStringLiteral(", ")) : QString();
}

void CallsScreen::present()
{
    // Both follow the same list state, so the status view and the rows cannot disagree.
    body_->follow(area_->list());
    list_->follow(area_->list());
}

void CallsScreen::presentStats()
{
    if (statsRow_) {
        // Hidden at once because deleteLater() waits for the event loop; the old cards would
        // otherwise share the slot with the new ones for a moment.
        statsRow_->hide();
        statsRow_->deleteLater();
        // Cleared so that a later call finds no pointer to the deleted row when there are no
        // totals to replace it.
        statsRow_ = nullptr;
    }
    const std::optional<CallStats> &stats = area_->stats();
    if (stats) {
        statsRow_ = new StatCardsRow(statCards(*stats));
        statsRow_->setObjectName(QStringLiteral("callsStats"));
        statsSlot_->addWidget(statsRow_);
    }
    // The line takes its numbers from the same totals as the cards, so it makes sense only while
    // those are filtered by an operator and are not empty.
    const bool operatorShown = area_->filterValues().contains(QStringLiteral("user_id")) && stats && !stats->empty;
    operatorLine_->setVisible(operatorShown);
    if (operatorShown) {
        operatorLine_->setText(i18n::tr("calls.operatorStats") + QStringLiteral(": ") + i18n::tr("calls.inbound") + u' '
                               + QString::number(stats->inbound) + QStringLiteral(" · ") + i18n::tr("calls.outbound") + u' '
                               + QString::number(stats->outbound) + QStringLiteral(" · ") + i18n::tr("calls.total") + u' '
                               + QString::number(stats->total));
    }
}

void CallsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Uses the same 760 pixels at which a row switches from tile to columns.
    wideHeader_->setVisible(width() >= call_rows::kWideList);
    // The height of a row depends on its width, so the rows are refreshed after a resize.
    list_->refreshRows();
}
