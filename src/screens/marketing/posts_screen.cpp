#include "screens/marketing/posts_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/paged.h"
#include "models/readers.h"
#include "screens/marketing/post_detail_sheet.h"
#include "screens/marketing/post_form.h"
#include "screens/marketing/post_rows.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/csv_writer.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/endless_list.h"
#include "widgets/stat_cards.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum PostsBody { postsListPage, postsErrorPage, postsEmptyPage };

const QString kPosts = QStringLiteral("/marketing-posts");

QString postPath(qint64 id) { return kPosts + u'/' + QString::number(id); }
bool postsCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

QToolButton *postsIconButton(const char *name, const char *icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icons::icon(QString::fromLatin1(icon), &T::text));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString optionalIso(const std::optional<QDateTime> &at) { return at ? models::isoText(*at) : QString(); }

bool matchesSearch(const MarketingPost &post, const QString &query)
{
    return post.title.contains(query, Qt::CaseInsensitive)
           || post.content.value_or(QString()).contains(query, Qt::CaseInsensitive);
}

// The active accounts to publish to, each with a tick box; closes with the ids
// in the order they were ticked.
class PublishChooser final : public QWidget
{
public:
    PublishChooser(const QList<Json> &accounts, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("postPublishChooser"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 18, 20, 14);
        column->setSpacing(6);
        column->addWidget(plainLabel(i18n::tr("post.choosePlatforms"), 17, QFont::Bold));
        column->addSpacing(6);
        for (const Json &account : accounts) {
            const qint64 id = models::asInt(models::member(account, "id"));
            const QString name = models::asString(models::member(account, "account_name"), QStringLiteral("—"));
            auto *tick = new QCheckBox(name);
            tick->setObjectName(QStringLiteral("postPublishAccount"));
            tick->setAccessibleName(name);
            tick->setMinimumWidth(340);
            connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
                if (on)
                    chosen_.append(id);
                else
                    chosen_.removeAll(id);
                publish_->setEnabled(!chosen_.isEmpty());
            });
            column->addWidget(tick);
            QLabel *platform = mutedLabel(models::textAt(account, "platform"), 12);
            platform->setContentsMargins(26, 0, 0, 4);
            column->addWidget(platform);
        }
        column->addSpacing(8);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("postPublishCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        publish_ = new QPushButton(i18n::tr("act.publish"));
        publish_->setObjectName(QStringLiteral("postPublishConfirm"));
        publish_->setEnabled(false);
        connect(publish_, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, QVariant::fromValue(chosen_)); });
        buttons->addWidget(cancel);
        buttons->addWidget(publish_);
        column->addLayout(buttons);
    }

private:
    QList<qint64> chosen_;
    QPushButton *publish_ = nullptr;
};

} // namespace

namespace marketing_posts {

QByteArray csvBytes(const QList<MarketingPost> &posts)
{
    QStringList lines{QStringLiteral("title,type,status,scheduled_at,created_at")};
    for (const MarketingPost &post : posts)
        lines.append(csv::line({post.title, post.postType, post.status, optionalIso(post.scheduledAt), optionalIso(post.createdAt)}));
    return csv::document(lines, csv::Bom::without).toUtf8();
}

QString exportName(const QDate &day) { return QStringLiteral("posts-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv"); }

} // namespace marketing_posts

MarketingScreen::MarketingScreen(QWidget *parent, std::chrono::milliseconds searchDelay)
    : QWidget(parent), pageLoads_([this] {
          loading_ = false;
          present();
      })
{
    setObjectName(QStringLiteral("postsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#postsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildAppBar());
    column->addWidget(buildChips());
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(16, 0, 16, 0);
    column->addLayout(statsSlot_);
    showStats();

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("postsSearch"));
    search_->setPlaceholderText(i18n::tr("common.search"));
    search_->setAccessibleName(i18n::tr("common.search"));
    ui::addSearchIcon(search_);
    ui::enableClearButton(search_);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);
    column->addWidget(buildBody(), 1);

    debounce_.setSingleShot(true);
    debounce_.setInterval(searchDelay);
    connect(&debounce_, &QTimer::timeout, this, &MarketingScreen::applySearch);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Emptied (the clear button): at once.
        if (text.isEmpty()) {
            debounce_.stop();
            applySearch();
        } else {
            debounce_.start();
        }
    });

    refreshAll();
}

MarketingScreen::~MarketingScreen() { debounce_.stop(); }

// ---- Loading --------------------------------------------------------------------------------

void MarketingScreen::reload() { fetch(true); }

void MarketingScreen::refreshAll()
{
    fetch(true);
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); }, "post counters");
}

void MarketingScreen::fetch(bool reset)
{
    // A next page only while nothing loads and no search hides the end of the
    // list; a first page always wins over the load that runs.
    if (!reset && (loading_ || !query_.isEmpty()))
        return;
    loading_ = true;
    pageLoads_.start([this, reset](utils::LatestLoad::Ticket ticket) { return fetchPage(std::move(ticket), reset); },
                     "posts page");
}

QCoro::Task<> MarketingScreen::fetchPage(utils::LatestLoad::Ticket ticket, bool reset)
{
    QPointer self(this);
    loading_ = true;
    if (reset) {
        error_.reset();
        page_ = 0;
        pages_ = 1;
        posts_.clear();
        visible_.clear();
        platforms_.clear();
        list_->resetItems(0);
    }
    present();
    Query query{{QStringLiteral("page"), QString::number(page_ + 1)}, {QStringLiteral("limit"), QStringLiteral("25")}};
    if (statusFilter_)
        query.append({QStringLiteral("status"), *statusFilter_});
    if (typeFilter_)
        query.append({QStringLiteral("post_type"), *typeFilter_});
    std::optional<QString> failure;
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kPosts, query);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        co_return;
    }
    const Json &data = models::member(reply, "data");
    if (data.is_array()) {
        for (const Json &item : data)
            if (item.is_object())
                platforms_.insert(models::asInt(models::member(item, "id")),
                                  marketing_posts::decodeList(models::member(item, "target_platforms")));
    }
    const Paged<MarketingPost> paged = Paged<MarketingPost>::fromJson(reply, &MarketingPost::fromJson);
    error_.reset();
    posts_.append(paged.items);
    page_ = int(paged.page);
    pages_ = int(paged.pages);
    if (query_.isEmpty()) {
        visible_.append(paged.items);
        list_->appendItems(int(paged.items.size()));
    } else {
        applySearch();
    }
}

QCoro::Task<> MarketingScreen::fetchStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    QList<std::optional<qint64>> counts;
    for (const QString &status : {QString(), QStringLiteral("published"), QStringLiteral("scheduled"), QStringLiteral("draft")}) {
        Query query{{QStringLiteral("limit"), QStringLiteral("1")}};
        if (!status.isEmpty())
            query.append({QStringLiteral("status"), status});
        std::optional<qint64> count;
        try {
            const Json reply = co_await ApiClient::instance().get(kPosts, query);
            const Json &pagination = models::member(reply, "pagination");
            if (pagination.is_object())
                count = models::asInt(models::member(pagination, "total"));
        } catch (const std::exception &) {
            // A counter that cannot be had shows "…".
        }
        if (!self || !ticket.current())
            co_return;
        counts.append(count);
    }
    counters_ = counts;
    showStats();
}

QCoro::Task<std::optional<Json>> MarketingScreen::detailOf(qint64 id, QString *failure)
{
    try {
        const Json reply = co_await ApiClient::instance().get(postPath(id));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            co_return data;
        *failure = i18n::tr("common.noData");
    } catch (const ApiException &e) {
        *failure = e.error;
    }
    co_return std::nullopt;
}

// ---- Filters and search ---------------------------------------------------------------------

void MarketingScreen::setStatusFilter(std::optional<QString> status)
{
    statusFilter_ = std::move(status);
    chips_->setSelected({statusFilter_.value_or(QString())});
    reload();
}

void MarketingScreen::setTypeFilter(std::optional<QString> type)
{
    typeFilter_ = std::move(type);
    typeButton_->setIcon(icons::icon(QStringLiteral("filter_list"), typeFilter_ ? &T::accent : &T::text));
    reload();
}

void MarketingScreen::applySearch()
{
    query_ = search_->text().trimmed();
    if (query_.isEmpty()) {
        visible_ = posts_;
    } else {
        visible_.clear();
        for (const MarketingPost &post : posts_)
            if (matchesSearch(post, query_))
                visible_.append(post);
    }
    list_->resetItems(int(visible_.size()));
    present();
}

// ---- Actions --------------------------------------------------------------------------------

QCoro::Task<> MarketingScreen::openForm(std::optional<MarketingPost> post)
{
    if (post)
        co_await editStored(post->id);
    else
        co_await openFormOn(std::nullopt);
}

QCoro::Task<> MarketingScreen::editStored(qint64 id)
{
    QPointer self(this);
    // Only the stored post is edited: the list lacks its hashtags and link, which a save would overwrite.
    QString failure;
    const std::optional<Json> detail = co_await detailOf(id, &failure);
    if (!self)
        co_return;
    if (!detail) {
        SnackBar::enqueue(this, failure);
        co_return;
    }
    co_await openFormOn(detail);
}

QCoro::Task<> MarketingScreen::openFormOn(std::optional<Json> detail)
{
    QPointer self(this);
    const bool saved = co_await post_form::open(this, std::move(detail));
    if (self && saved)
        reload();
}

QCoro::Task<> MarketingScreen::showDetail(MarketingPost post)
{
    QPointer self(this);
    const bool edit = co_await post_detail::open(this, post, postsCan("marketing_posts.edit"));
    if (self && edit)
        co_await editStored(post.id);
}

QCoro::Task<> MarketingScreen::publish(MarketingPost post)
{
    QPointer self(this);
    QList<Json> accounts;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/social-accounts"));
        const Json &data = models::member(reply, "data");
        if (data.is_array()) {
            for (const Json &account : data)
                if (account.is_object() && models::asBool(models::member(account, "is_active")))
                    accounts.append(account);
        }
    } catch (const std::exception &) {
        // No account to offer.
    }
    if (!self)
        co_return;
    if (accounts.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("common.noData"));
        co_return;
    }
    const responsive::ContentBuilder build = [accounts](QWidget *parent) -> QWidget * { return new PublishChooser(accounts, parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 420;
    const std::optional<QList<qint64>> chosen = co_await responsive::showAppModal<QList<qint64>>(this, build, options);
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    Json ids = Json::array();
    for (qint64 id : *chosen)
        ids.push_back(id);
    Json body = Json::object();
    body["social_account_ids"] = ids;
    const QString path = postPath(post.id) + QStringLiteral("/publish");
    const Change send = [path, body] { return ApiClient::instance().post(path, body); };
    co_await changeThenReload(send);
}

QCoro::Task<> MarketingScreen::changeThenReload(Change change)
{
    QPointer self(this);
    try {
        co_await change();
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (self)
        reload();
}

QCoro::Task<> MarketingScreen::remove(MarketingPost post)
{
    QPointer self(this);
    const bool deleted = co_await app_dialog::confirmedDelete(this, post.title, postPath(post.id));
    if (self && deleted)
        reload();
}

QCoro::Task<> MarketingScreen::exportCsv()
{
    QPointer self(this);
    const QByteArray bytes = marketing_posts::csvBytes(posts_);
    const QString name = marketing_posts::exportName(QDate::currentDate());
    try {
        const bool saved = co_await file_dialogs::saveBytes(this, i18n::tr("common.export"), name, bytes, QStringLiteral("CSV (*.csv)"));
        if (self && saved)
            SnackBar::enqueue(this, i18n::tr("act.done"));
    } catch (const std::exception &e) {
        if (self)
            SnackBar::enqueue(this, api::failureText(e));
    }
}

QCoro::Task<> MarketingScreen::aiGenerate()
{
    marketing_screens::AiGenerateOptions options;
    options.endpoint = QStringLiteral("/marketing-posts/generate-ai");
    options.infoHint = i18n::tr("mkt2.aiInfoHintPost");
    options.labelPrefix = QStringLiteral("mkt2.pcat.");
    options.bodyKey = QStringLiteral("category");
    options.subtitle = i18n::tr("mkt2.selectCategory");
    options.tiles = marketing_posts::aiCategories();
    options.title = i18n::tr("mkt2.aiPostTitle");
    QPointer self(this);
    const std::optional<Json> reply = co_await marketing_screens::showAiGenerateModal(this, std::move(options));
    if (!reply || !self)
        co_return;
    SnackBar::enqueue(this, i18n::tr("mkt2.generated"));
    refreshAll();
    const Json &data = models::member(*reply, "data");
    const qint64 id = data.is_object() ? models::asInt(models::member(data, "id")) : 0;
    if (id <= 0)
        co_return;
    // The new post opens in the form; when it cannot be read it is still in the list.
    QString ignored;
    const std::optional<Json> detail = co_await detailOf(id, &ignored);
    if (self && detail)
        co_await openFormOn(detail);
}

// ---- Building -------------------------------------------------------------------------------

QWidget *MarketingScreen::buildAppBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 14, 16, 0);
    row->setSpacing(8);
    QLabel *title = plainLabel(i18n::tr("nav.marketing.posts"), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("postsTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    row->addWidget(title, 1);
    const bool canCreate = postsCan("marketing_posts.create");
    if (canCreate) {
        auto *ai = new QPushButton(icons::icon(QStringLiteral("auto_awesome"), palette::violet), i18n::tr("mkt2.aiBtn"));
        ai->setObjectName(QStringLiteral("postsAi"));
        ai->setProperty("variant", QStringLiteral("text"));
        ai->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(theme::css(palette::violet)));
        connect(ai, &QPushButton::clicked, this, [this] { utils::detached(aiGenerate(), "AI post"); });
        row->addWidget(ai);
    }
    auto *exportButton = new QPushButton(icons::icon(QStringLiteral("file_download"), &T::text), i18n::tr("common.export"));
    exportButton->setObjectName(QStringLiteral("postsExport"));
    exportButton->setProperty("variant", QStringLiteral("outlined"));
    connect(exportButton, &QPushButton::clicked, this, [this] { utils::detached(exportCsv(), "posts export"); });
    row->addWidget(exportButton);
    if (canCreate) {
        auto *create = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("mkt2.createPost"));
        create->setObjectName(QStringLiteral("postsCreate"));
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "new post"); });
        row->addWidget(create);
    }
    typeButton_ = buildTypeMenu();
    row->addWidget(typeButton_);
    QToolButton *refresh = postsIconButton("postsRefresh", "refresh", i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, &MarketingScreen::refreshAll);
    row->addWidget(refresh);
    return bar;
}

QToolButton *MarketingScreen::buildTypeMenu()
{
    QToolButton *button = postsIconButton("postsTypeMenu", "filter_list", i18n::tr("common.type"));
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("postsTypeMenuPopup"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const auto add = [this, menu](const QString &label, std::optional<QString> type) {
            QAction *action = menu->addAction(label);
            action->setObjectName(QStringLiteral("postsType_") + type.value_or(QStringLiteral("all")));
            action->setCheckable(true);
            action->setChecked(type == typeFilter_);
            connect(action, &QAction::triggered, this, [this, type] { setTypeFilter(type); });
        };
        add(i18n::tr("common.all"), std::nullopt);
        for (const QString &type : marketing_posts::postTypes())
            add(type, type);
    });
    // popup(), not exec(): no nested event loop.
    connect(button, &QToolButton::clicked, menu, [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

QWidget *MarketingScreen::buildChips()
{
    QList<ChipOption> options{{QString(), i18n::tr("common.all")}};
    for (const QString &status : marketing_posts::postStatuses())
        options.append({status, marketing_posts::statusLabel(status)});
    chips_ = new ChipGroup(options, ChipGroup::Mode::choice);
    chips_->setObjectName(QStringLiteral("postsStatus"));
    chips_->setSelected({QString()});
    for (const ChipOption &option : options) {
        Chip *chip = chips_->chip(option.value);
        chip->setObjectName(QStringLiteral("postsStatus_") + (option.value.isEmpty() ? QStringLiteral("all") : option.value));
        chip->setAccessibleName(option.label);
        // Also the chip already chosen reloads.
        connect(chip, &Chip::clicked, this, [this, value = option.value] {
            setStatusFilter(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("postsStatusStrip"));
    strip->setWidget(chips_);
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(52);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(strip);
    return holder;
}

QWidget *MarketingScreen::buildBody()
{
    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("postsBody"));

    auto *listBox = new QWidget;
    auto *listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(16, 0, 16, 8);
    listColumn->setSpacing(0);
    wideHeader_ = marketing_posts::wideHeader();
    listColumn->addWidget(wideHeader_);
    list_ = new EndlessList(QStringLiteral("postsList"),
                            [this](int row) { return row < visible_.size() ? visible_.at(row).title : QString(); },
                            EndlessList::RowWidget([this](int row) { return rowWidget(row); }));
    connect(list_, &EndlessList::moreWanted, this, [this] { fetch(false); });
    connect(list_, &EndlessList::retryPressed, this, [this] { fetch(false); });
    listColumn->addWidget(list_, 1);
    body_->insertWidget(postsListPage, listBox);

    const endless_list::ErrorPage error = endless_list::errorPage(QStringLiteral("posts"));
    errorText_ = error.text;
    connect(error.retry, &QPushButton::clicked, this, &MarketingScreen::reload);
    body_->insertWidget(postsErrorPage, error.page);
    body_->insertWidget(postsEmptyPage, endless_list::emptyPage(QStringLiteral("posts"), i18n::tr("marketing.none")));
    return body_;
}

QWidget *MarketingScreen::rowWidget(int row)
{
    const MarketingPost post = visible_.value(row);
    marketing_posts::RowActions actions;
    actions.view = [this, post] { utils::detached(showDetail(post), "post detail"); };
    if (postsCan("marketing_posts.edit")) {
        actions.edit = [this, post] { utils::detached(openForm(post), "edit post"); };
        actions.publish = [this, post] { utils::detached(publish(post), "publish post"); };
    }
    if (postsCan("marketing_posts.delete"))
        actions.remove = [this, post] { utils::detached(remove(post), "delete post"); };
    const QStringList platforms = platforms_.value(post.id);
    return wide_ ? marketing_posts::wideRow(post, platforms, row, actions) : marketing_posts::cardTile(post, platforms, actions);
}

void MarketingScreen::present()
{
    // A search hides the end of the list: no further page while it is set.
    if (!loading_ && (!query_.isEmpty() || page_ >= pages_))
        list_->setTail(EndlessList::Tail::none);
    else if (error_ && !loading_)
        list_->setTail(EndlessList::Tail::failed);
    else
        list_->setTail(EndlessList::Tail::more);
    if (error_ && posts_.isEmpty() && !loading_) {
        errorText_->setText(*error_);
        body_->setCurrentIndex(postsErrorPage);
    } else if (visible_.isEmpty() && !loading_) {
        body_->setCurrentIndex(postsEmptyPage);
    } else {
        body_->setCurrentIndex(postsListPage);
    }
}

void MarketingScreen::showStats()
{
    const auto text = [this](int i) { return counters_[i] ? QString::number(*counters_[i]) : QStringLiteral("…"); };
    const QList<StatCard> cards = {{i18n::tr("post.total"), text(0), QStringLiteral("dynamic_feed"), T::accent},
                                   {i18n::tr("post.published"), text(1), QStringLiteral("check_circle"), palette::green},
                                   {i18n::tr("post.scheduled"), text(2), QStringLiteral("schedule"), palette::amber},
                                   {i18n::tr("post.draft"), text(3), QStringLiteral("edit_note"), QColor::fromRgb(0x9E9E9E)}};
    if (stats_) {
        stats_->hide();
        stats_->deleteLater();
    }
    stats_ = new StatCardsRow(cards);
    stats_->setObjectName(QStringLiteral("postsStats"));
    statsSlot_->addWidget(stats_);
}

bool MarketingScreen::isWide() const { return width() - 32 >= marketing_posts::kWideList; }

void MarketingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide();
    wideHeader_->setVisible(wide);
    if (wide != wide_) {
        wide_ = wide;
        list_->refreshRows();
    }
}
