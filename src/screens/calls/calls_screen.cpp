#include "screens/calls/calls_screen.h"

#include "i18n/i18n.h"
#include "models/paged.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/calls/call_detail_sheet.h"
#include "screens/calls/call_rows.h"
#include "screens/calls/pbx_accounts_screen.h"
#include "services/realtime.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/endless_list.h"
#include "widgets/stat_cards.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum BodyPage { listPage, errorPage, emptyPage };

const QString kStream = QStringLiteral("/sse/calls");

bool mayViewCalls() { return AppState::userCan(QStringLiteral("calls.view_all")) || AppState::userCan(QStringLiteral("calls.view_own")); }

QToolButton *iconButton(const QString &name, const QString &icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icons::icon(icon, &T::text));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QList<StatCard> statCards(const CallStats &stats)
{
    return {{i18n::tr("calls.total"), QString::number(stats.total), QStringLiteral("call"), T::accent},
            {i18n::tr("calls.missed"), QString::number(stats.missed), QStringLiteral("phone_missed"), palette::red},
            {i18n::tr("calls.completed"), QString::number(stats.completed), QStringLiteral("check_circle"), palette::green},
            {i18n::tr("calls.avg"), QString::number(stats.avgSeconds) + u's', QStringLiteral("timer"), palette::violet}};
}

// An account id in any JSON form: a number (cut to its integer part), a
// numeric text, else 0.
qint64 accountId(const Json &account)
{
    const Json &id = models::member(account, "id");
    if (id.is_number())
        return id.is_number_float() ? qint64(id.get<double>()) : models::asInt(id);
    if (id.is_string())
        return models::parseIntLiteral(models::asString(id)).value_or(0);
    return 0;
}

} // namespace

CallsScreen::CallsScreen(QWidget *parent, CallsTimings timings)
    : QWidget(parent), timings_(timings), pageLoads_([this] { loading_ = false; present(); })
{
    setObjectName(QStringLiteral("callsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#callsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(buildAppBar());
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(16, 0, 16, 0);
    column->addLayout(statsSlot_);
    operatorLine_ = plainLabel(QString(), 13);
    operatorLine_->setObjectName(QStringLiteral("callsOperatorStats"));
    operatorLine_->setWordWrap(true);
    operatorLine_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px 12px; margin: 0 16px; }")
                                     .arg(theme::css(theme::withOpacity(T::accent, 0.1))));
    operatorLine_->hide();
    column->addWidget(operatorLine_);
    column->addWidget(buildBody(), 1);

    searchDebounce_.setSingleShot(true);
    searchDebounce_.setInterval(timings_.search);
    connect(&searchDebounce_, &QTimer::timeout, this, &CallsScreen::refreshAll);
    sseDebounce_.setSingleShot(true);
    sseDebounce_.setInterval(timings_.live);
    connect(&sseDebounce_, &QTimer::timeout, this, &CallsScreen::refreshAll);

    fetch(true);
    loadStats();
    utils::detached(loadPbxAccounts(), "PBX accounts of the call log");
    connectSse();
}

CallsScreen::~CallsScreen()
{
    if (sse_)
        sse_->dispose();
    sseDebounce_.stop();
    searchDebounce_.stop();
}

Query CallsScreen::filterParams() const
{
    Query query;
    const QString search = search_->text().trimmed();
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    if (direction_)
        query.append({QStringLiteral("direction"), *direction_});
    for (auto it = filterValues_.cbegin(); it != filterValues_.cend(); ++it)
        query.append({it.key(), it.value()});
    return query;
}

// ---- Loading ----------------------------------------------------------------------------

void CallsScreen::refreshAll()
{
    fetch(true);
    loadStats();
}

void CallsScreen::fetch(bool reset)
{
    // The next page is wanted only while nothing loads; a first page always
    // wins over the load that runs.
    if (!reset && loading_)
        return;
    loading_ = true;
    pageLoads_.start([this, reset](utils::LatestLoad::Ticket ticket) { return fetchPage(std::move(ticket), reset); },
                     "call log page");
}

QCoro::Task<> CallsScreen::fetchPage(utils::LatestLoad::Ticket ticket, bool reset)
{
    QPointer self(this);
    loading_ = true;
    if (reset) {
        error_.reset();
        page_ = 0;
        pages_ = 1;
        calls_.clear();
        list_->resetItems(0);
    }
    present();
    Query query{{QStringLiteral("page"), QString::number(page_ + 1)}, {QStringLiteral("limit"), QStringLiteral("25")}};
    query.append(filterParams());
    std::optional<QString> failure;
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/calls"), query);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        co_return;
    }
    const Paged<CallItem> paged = Paged<CallItem>::fromJson(reply, &CallItem::fromJson);
    error_.reset();
    calls_.append(paged.items);
    list_->appendItems(int(paged.items.size()));
    page_ = int(paged.page);
    pages_ = int(paged.pages);
}

void CallsScreen::loadStats()
{
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); }, "call totals");
}

QCoro::Task<> CallsScreen::fetchStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Query query;
    for (const auto &[key, value] : filterParams()) {
        if (key == u"date_from" || key == u"date_to" || key == u"user_id")
            query.append({key, value});
    }
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/calls/stats"), query);
    } catch (const std::exception &) {
        co_return;   // the cards keep their values
    }
    if (!self || !ticket.current())
        co_return;
    const Json &data = models::member(reply, "data");
    statsRaw_ = data.is_object() ? data : Json::object();
    stats_ = CallStats::fromJson(statsRaw_);
    presentStats();
}

QCoro::Task<> CallsScreen::loadPbxAccounts()
{
    if (!AppState::userCan(QStringLiteral("integrations.manage")))
        co_return;
    QPointer self(this);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/pbx-accounts"));
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;
    pbxAccounts_.clear();
    for (const Json &row : models::optionalList(reply, "data")) {
        if (row.is_object())
            pbxAccounts_.append(row);
    }
    filterBar_->setFields(filterFields());
}

void CallsScreen::connectSse()
{
    if (!mayViewCalls())
        return;
    sse_ = new SseConnection(kStream, this);
    connect(sse_, &SseConnection::eventReceived, this, &CallsScreen::onLiveEvent);
    sse_->connectToServer();
}

void CallsScreen::onLiveEvent(const SseEvent &event)
{
    if (event.event == u"call_new" || event.event == u"call_updated")
        sseDebounce_.start();
}

// ---- Actions ------------------------------------------------------------------------------

void CallsScreen::applyFilters(const FilterValues &values)
{
    filterValues_ = values;
    refreshAll();
}

void CallsScreen::setDirection(std::optional<QString> direction)
{
    direction_ = std::move(direction);
    chips_->setSelected({direction_.value_or(QString())});
    fetch(true);
}

QCoro::Task<> CallsScreen::exportCsv()
{
    QPointer self(this);
    const Query query = filterParams();
    try {
        RawDownload file = co_await ApiClient::instance().getBytes(QStringLiteral("/calls/export"), query);
        if (!self)
            co_return;
        const QString name = file.filename.value_or(QStringLiteral("calls-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                    + QStringLiteral(".csv"));
        const bool saved = co_await file_dialogs::saveBytes(this, i18n::tr("common.export"), name, file.bytes,
                                                            QStringLiteral("CSV (*.csv)"));
        if (self && saved)
            SnackBar::enqueue(this, i18n::tr("act.done"));
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
    }
}

QCoro::Task<> CallsScreen::showDetail(CallItem call)
{
    QPointer self(this);
    Json detail;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/calls/") + QString::number(call.id));
        const Json &data = models::member(reply, "data");
        detail = data.is_object() ? data : Json::object();
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    // Named outside the co_await: GCC 12 destroys a capturing lambda there twice.
    const std::function<void()> changed = [self] {
        if (self)
            self->refreshAll();
    };
    co_await call_detail::open(this, std::move(call), std::move(detail), changed);
}

QCoro::Task<> CallsScreen::openPbxAccounts()
{
    QPointer self(this);
    co_await responsive::pushPage(this, [](QWidget *parent) -> QWidget * { return new PbxAccountsScreen(parent); });
    if (self)
        co_await loadPbxAccounts();
}

// ---- Building -------------------------------------------------------------------------------

QWidget *CallsScreen::buildAppBar()
{
    auto *bar = new QWidget;
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(20, 14, 16, 4);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *title = plainLabel(i18n::tr("nav.comms.calls"), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("callsTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    row->addWidget(title, 1);
    if (AppState::userCan(QStringLiteral("integrations.manage"))) {
        QToolButton *pbx = iconButton(QStringLiteral("callsPbx"), QStringLiteral("settings_phone"), i18n::tr("pbx.manage"));
        connect(pbx, &QToolButton::clicked, this, [this] { utils::detached(openPbxAccounts(), "PBX accounts page"); });
        row->addWidget(pbx);
    }
    if (AppState::userCan(QStringLiteral("calls.export"))) {
        QToolButton *exportButton = iconButton(QStringLiteral("callsExport"), QStringLiteral("file_download"), i18n::tr("common.export"));
        connect(exportButton, &QToolButton::clicked, this, [this] { utils::detached(exportCsv(), "call log export"); });
        row->addWidget(exportButton);
    }
    QToolButton *refresh = iconButton(QStringLiteral("callsRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, &CallsScreen::refreshAll);
    row->addWidget(refresh);
    column->addLayout(row);

    auto *searchRow = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("callsSearch"));
    search_->setPlaceholderText(i18n::tr("calls.searchHint"));
    search_->setAccessibleName(i18n::tr("calls.searchHint"));
    ui::addLeadingIcon(search_, QStringLiteral("search"), i18n::tr("calls.searchHint"));
    ui::enableClearButton(search_);
    connect(search_, &QLineEdit::textChanged, this, [this] { searchDebounce_.start(); });
    searchRow->addWidget(search_, 1);
    filterBar_ = new FilterBar(filterFields(), [this](const FilterValues &values) { applyFilters(values); });
    filterBar_->setObjectName(QStringLiteral("callsFilter"));
    searchRow->addWidget(filterBar_);
    column->addLayout(searchRow);

    const QList<ChipOption> options{{QString(), i18n::tr("common.all")},
                                    {QStringLiteral("inbound"), i18n::tr("calls.inbound")},
                                    {QStringLiteral("outbound"), i18n::tr("calls.outbound")}};
    chips_ = new ChipGroup(options, ChipGroup::Mode::choice);
    chips_->setObjectName(QStringLiteral("callsDirection"));
    chips_->setSelected({QString()});
    for (const ChipOption &option : options) {
        Chip *chip = chips_->chip(option.value);
        chip->setObjectName(QStringLiteral("callsDirection_") + (option.value.isEmpty() ? QStringLiteral("all") : option.value));
        chip->setAccessibleName(option.label);
        // Also the chip already chosen reloads from the first page.
        connect(chip, &Chip::clicked, this, [this, value = option.value] {
            setDirection(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(chips_);
    chipRow->addStretch();
    column->addLayout(chipRow);
    return bar;
}

QList<FilterFieldDef> CallsScreen::filterFields() const
{
    const ListFilter all{i18n::tr("common.all"), QString()};
    QList<FilterFieldDef> fields;
    fields.append({FilterType::select, QStringLiteral("status"), std::nullopt, i18n::tr("common.status"),
                   {all, {i18n::tr("calls.status.completed"), QStringLiteral("completed")},
                    {i18n::tr("calls.status.missed"), QStringLiteral("missed")},
                    {i18n::tr("calls.status.busy"), QStringLiteral("busy")},
                    {i18n::tr("calls.status.failed"), QStringLiteral("failed")}}});
    if (!pbxAccounts_.isEmpty()) {
        QList<ListFilter> accounts{all};
        for (const Json &account : pbxAccounts_)
            accounts.append({models::asString(models::member(account, "account_label"), QStringLiteral("—")),
                             QString::number(accountId(account))});
        fields.append({FilterType::select, QStringLiteral("pbx_account_id"), std::nullopt, i18n::tr("calls.pbxAccount"), accounts});
    }
    const QList<User> users = AppState::companyUsers();
    if (AppState::userCan(QStringLiteral("calls.view_all")) && !users.isEmpty()) {
        QList<ListFilter> operators{all};
        for (const User &user : users)
            operators.append({user.fullName(), QString::number(user.id)});
        fields.append({FilterType::select, QStringLiteral("user_id"), std::nullopt, i18n::tr("calls.operator"), operators});
    }
    fields.append({FilterType::dateRange, QStringLiteral("date_from"), QStringLiteral("date_to"), i18n::tr("common.date"), {}});
    return fields;
}

QWidget *CallsScreen::buildBody()
{
    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("callsBody"));

    auto *listBox = new QWidget;
    auto *listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    wideHeader_ = buildWideHeader();
    listColumn->addWidget(wideHeader_);
    list_ = new EndlessList(QStringLiteral("callsList"), [this](int row) { return rowText(row); },
                            new call_rows::CallRowDelegate(&calls_));
    connect(list_, &EndlessList::moreWanted, this, [this] { fetch(false); });
    connect(list_, &EndlessList::retryPressed, this, [this] { fetch(false); });
    connect(list_, &EndlessList::rowActivated, this, [this](int row) {
        if (row < calls_.size())
            utils::detached(showDetail(calls_.at(row)), "call detail");
    });
    listColumn->addWidget(list_, 1);
    body_->insertWidget(listPage, listBox);

    const endless_list::ErrorPage error = endless_list::errorPage(QStringLiteral("calls"));
    errorText_ = error.text;
    error.retry->setProperty("kind", QStringLiteral("primary"));
    connect(error.retry, &QPushButton::clicked, this, [this] { fetch(true); });
    body_->insertWidget(errorPage, error.page);
    body_->insertWidget(emptyPage, endless_list::emptyPage(QStringLiteral("calls"), i18n::tr("calls.none")));
    return body_;
}

QWidget *CallsScreen::buildWideHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("callsWideHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#callsWideHeader { border-bottom: 1px solid %1; }").arg(theme::css(T::border)));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14 + 30, 8, 14, 8);
    row->setSpacing(0);
    for (const call_rows::Column &c : call_rows::columns()) {
        const QString text = c.key ? i18n::tr(c.key).toUpper() : QStringLiteral("AI");
        QLabel *label = mutedLabel(text, 11, QFont::Bold);
        // The shares of the painted rows, whatever the titles' lengths.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, c.flex);
    }
    return header;
}

QString CallsScreen::rowText(int row) const
{
    return row < calls_.size() ? call_rows::wideCells(calls_.at(row)).join(QStringLiteral(", ")) : QString();
}

void CallsScreen::present()
{
    if (error_ && calls_.isEmpty() && !loading_) {
        errorText_->setText(*error_);
        body_->setCurrentIndex(errorPage);
        return;
    }
    if (calls_.isEmpty() && !loading_ && page_ >= pages_) {
        body_->setCurrentIndex(emptyPage);
        return;
    }
    body_->setCurrentIndex(listPage);
    if (page_ >= pages_ && !loading_)
        list_->setTail(EndlessList::Tail::none);
    else if (error_ && !loading_)
        list_->setTail(EndlessList::Tail::failed);
    else
        list_->setTail(EndlessList::Tail::more);
}

void CallsScreen::presentStats()
{
    if (statsRow_) {
        statsRow_->hide();
        statsRow_->deleteLater();
        statsRow_ = nullptr;
    }
    if (stats_) {
        statsRow_ = new StatCardsRow(statCards(*stats_));
        statsRow_->setObjectName(QStringLiteral("callsStats"));
        statsSlot_->addWidget(statsRow_);
    }
    const bool operatorShown = filterValues_.contains(QStringLiteral("user_id")) && !statsRaw_.empty();
    operatorLine_->setVisible(operatorShown);
    if (operatorShown) {
        const auto count = [this](const char *key) { return QString::number(models::asInt(models::member(statsRaw_, key))); };
        operatorLine_->setText(i18n::tr("calls.operatorStats") + QStringLiteral(": ") + i18n::tr("calls.inbound") + u' '
                               + count("inbound") + QStringLiteral(" · ") + i18n::tr("calls.outbound") + u' ' + count("outbound")
                               + QStringLiteral(" · ") + i18n::tr("calls.total") + u' ' + count("total"));
    }
}

void CallsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    wideHeader_->setVisible(width() >= call_rows::kWideList);
    list_->refreshRows();
}

void registerCallsScreens()
{
    // Recordings a previous run could not remove (it crashed or was killed).
    call_detail::removeStaleRecordings();
    app_nav::registerPage(QStringLiteral("calls"), [](const auto &, QWidget *parent) -> QWidget * { return new CallsScreen(parent); });
}
