/*
 * Shows the marketing posts with counters, filters, a search and an endless list, and runs what
 * can be done with a post. PostsArea holds the loaded posts, the filters and the counters; the
 * screen asks it for changes and redraws when its signals arrive. Posts go from there into
 * visible_, narrowed by the search, and the list builds its rows from visible_ by index, so
 * visible_ has to be up to date before the list learns a new count. The actions are coroutines
 * started from clicks; after a wait they check that the screen still exists before they touch it.
 */
#include "screens/marketing/posts_screen.h"

#include "areas/marketing/ai_generation.h"
#include "areas/marketing/posts_area.h"
#include "api/api_exception.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/marketing/post_detail_sheet.h"
#include "screens/marketing/post_form.h"
#include "screens/marketing/post_rows.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/csv_writer.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_head.h"
#include "widgets/endless_list.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Asked afresh at each call: rows pick up a changed right when they are rebuilt, while the app bar
// asks only once, at construction.
bool postsCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

// An unset time becomes an empty cell, so the columns after it keep their places in the CSV line.
QString optionalIso(const std::optional<QDateTime> &at) { return at ? models::isoText(*at) : QString(); }

// Ignores case and looks in title and content only; a post without content can still match by its
// title. An empty query would match every post, so applySearch() handles that case itself.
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
    PublishChooser(const QList<SocialAccountRow> &accounts, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("postPublishChooser"));
        auto *column = ui::paddedColumn(this, {20, 18, 20, 14}, 6);
        column->addWidget(plainLabel(i18n::tr("post.choosePlatforms"), 17, QFont::Bold));
        column->addSpacing(6);
        for (const SocialAccountRow &account : accounts) {
            const qint64 id = account.id;
            // An account without a name gets a dash, so its tick box still has a label and an
            // accessible name.
            const QString name = account.accountName.isEmpty() ? i18n::kDash : account.accountName;
            auto *tick = new QCheckBox(name);
            tick->setObjectName(QStringLiteral("postPublishAccount"));
            tick->setAccessibleName(name);
            tick->setMinimumWidth(340);
            // Unticking removes the id and ticking again puts it at the end: ticking 7, then 3,
            // then 7 off and on again gives 3, 7. The id is captured by value because the loop
            // variable is gone by the time of the click.
            connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
                if (on)
                    chosen_.append(id);
                else
                    chosen_.removeAll(id);
                // publish_ is still null while this loop runs and is set further down. That works
                // because no box is ticked inside the constructor; preselecting one here would
                // need the button to be created first.
                publish_->setEnabled(!chosen_.isEmpty());
            });
            column->addWidget(tick);
            QLabel *platform = mutedLabel(account.platform, 12);
            platform->setContentsMargins(26, 0, 0, 4);
            column->addWidget(platform);
        }
        column->addSpacing(8);
        auto *buttons = ui::rowIn(column);
        buttons->addStretch();
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("postPublishCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        // Passes no ids on; publish() stops when it gets no list.
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        publish_ = new QPushButton(i18n::tr("act.publish"));
        publish_->setObjectName(QStringLiteral("postPublishConfirm"));
        publish_->setEnabled(false);
        // The variant must hold exactly QList<qint64>, the type publish() names when it awaits the
        // modal.
        connect(publish_, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, QVariant::fromValue(chosen_)); });
        buttons->addWidget(cancel);
        buttons->addWidget(publish_);
    }

private:
    // Free of duplicates, since toggled comes only when a box really changes its state.
    QList<qint64> chosen_;
    QPushButton *publish_ = nullptr;
};

} // namespace

namespace marketing_posts {

// Writes the stored type and status keys, not their translated labels, so the file does not depend
// on the interface language. The cells must stay in the order of the header line. An empty list
// gives the header alone.
QByteArray csvBytes(const QList<MarketingPost> &posts)
{
    QStringList lines{QStringLiteral("title,type,status,scheduled_at,created_at")};
    for (const MarketingPost &post : posts)
        lines.append(csv::line({post.title, post.postType, post.status, optionalIso(post.scheduledAt), optionalIso(post.createdAt)}));
    return csv::document(lines, csv::Bom::without).toUtf8();
}

// Month and day are padded to two digits, so the names sort by day.
QString exportName(const QDate &day) { return QStringLiteral("posts-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv"); }

} // namespace marketing_posts

// The order matters: the builders set typeButton_, chips_, list_, wideHeader_ and body_, which the
// slots use without a null check, so signals are connected and loading starts only after them.
// area_ is a child of the screen and is deleted with it.
MarketingScreen::MarketingScreen(QWidget *parent, std::chrono::milliseconds searchDelay)
    : QWidget(parent), area_(new PostsArea(this))
{
    setObjectName(QStringLiteral("postsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#postsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this, 8);
    column->addWidget(buildAppBar());
    column->addWidget(buildChips());
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(16, 0, 16, 0);
    column->addLayout(statsSlot_);
    // Fills the slot before anything is loaded; counters not known yet show as an ellipsis.
    showStats();

    search_ = ui::searchField(QStringLiteral("postsSearch"));
    ui::enableClearButton(search_);
    auto *searchRow = ui::rowIn(column);
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(search_);
    column->addWidget(buildBody(), 1);

    // Each key press restarts the timer, so the filter runs once typing pauses. With a delay of
    // 300 ms, keys at 0, 100 and 200 ms lead to one search at 500 ms.
    debounce_.setSingleShot(true);
    debounce_.setInterval(searchDelay);
    connect(&debounce_, &QTimer::timeout, this, &MarketingScreen::applySearch);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Emptied (the clear button): at once.
        if (text.isEmpty()) {
            // Without this a timer started by an earlier key would run the search a second time
            // and reset the list again.
            debounce_.stop();
            applySearch();
        } else {
            debounce_.start();
        }
    });

    // Connected before refreshAll(), so no signal of the first load can be missed.
    connect(area_, &PostsArea::changed, this, &MarketingScreen::takeRows);
    connect(area_, &PostsArea::statsChanged, this, &MarketingScreen::showStats);
    refreshAll();
}

MarketingScreen::~MarketingScreen() { debounce_.stop(); }

// The loaded posts regardless of the search; the rows on view are in visible_.
const QList<MarketingPost> &MarketingScreen::posts() const { return area_->posts(); }

// Looks through the loaded posts only. An unknown id and a post without platforms both give an
// empty list.
QStringList MarketingScreen::platformsOf(qint64 postId) const
{
    for (const MarketingPost &post : area_->posts())
        if (post.id == postId)
            return post.targetPlatforms;
    return {};
}

QList<std::optional<qint64>> MarketingScreen::counters() const { return area_->counters(); }

// ---- Loading --------------------------------------------------------------------------------

void MarketingScreen::reload() { area_->reload(); }

void MarketingScreen::refreshAll() { area_->refreshAll(); }

// Serves both the list's wish for more rows and its retry button.
void MarketingScreen::fetchNext()
{
    // A search hides the end of the list: no further page while it is set.
    if (query_.isEmpty())
        area_->fetchNext();
}

// Runs whenever the area's posts change. With a search set, the new posts have to pass the filter
// too; applySearch() reads the field again, so text still waiting for the timer takes effect here
// already.
void MarketingScreen::takeRows()
{
    if (query_.isEmpty())
        visible_ = area_->posts();
    else
        applySearch();
    present();
}

// ---- Filters and search ---------------------------------------------------------------------

void MarketingScreen::setStatusFilter(std::optional<QString> status)
{
    // Reads status before the move below, after which its value can no longer be relied on. The
    // empty string is the value of the chip for all.
    chips_->setSelected({status.value_or(QString())});
    area_->setStatusFilter(std::move(status));
}

void MarketingScreen::setTypeFilter(std::optional<QString> type)
{
    // The accent colour marks a set filter while the menu is closed. Like the chip above, this has
    // to read the filter before it is moved.
    typeButton_->setIcon(icons::icon(QStringLiteral("filter_list"), type ? &T::accent : &T::text));
    area_->setTypeFilter(std::move(type));
}

// Filters the posts already loaded, without a request. The text is trimmed, so a field holding
// only blanks counts as no search and shows everything.
void MarketingScreen::applySearch()
{
    query_ = search_->text().trimmed();
    if (query_.isEmpty()) {
        visible_ = area_->posts();
    } else {
        visible_.clear();
        for (const MarketingPost &post : area_->posts())
            if (matchesSearch(post, query_))
                visible_.append(post);
    }
    // Only now that visible_ is complete: the list asks for rows by index into it. present() then
    // settles the end of the list and the empty or error state.
    list_->resetItems(int(visible_.size()));
    present();
}

// ---- Actions --------------------------------------------------------------------------------

QCoro::Task<> MarketingScreen::openForm(std::optional<MarketingPost> post)
{
    // Of a given post only the id is used; without one the form opens for a new post.
    if (post)
        co_await editStored(post->id);
    else
        co_await openFormOn(std::nullopt);
}

QCoro::Task<> MarketingScreen::editStored(qint64 id)
{
    // The screen can be closed while the request runs. The pointer then turns null, and the
    // coroutine must end without using this.
    QPointer self(this);
    // Only the stored post is edited: the list lacks its hashtags and link, which a save would overwrite.
    const Fetched<Json> detail = co_await PostsArea::detailOf(id);
    if (!self)
        co_return;
    if (!detail.ok()) {
        SnackBar::enqueue(this, *detail.failure);
        co_return;
    }
    co_await openFormOn(detail.value);
}

// Without a detail the form starts a new post. The list is reloaded only after a save, so
// cancelling leaves it untouched.
QCoro::Task<> MarketingScreen::openFormOn(std::optional<Json> detail)
{
    QPointer self(this);
    const bool saved = co_await post_form::open(this, std::move(detail));
    if (self && saved)
        reload();
}

// Takes the post by value, as publish() and remove() do: the coroutine can outlive the row that
// started it, and a reference into that row would dangle.
QCoro::Task<> MarketingScreen::showDetail(MarketingPost post)
{
    QPointer self(this);
    // The answer is true when the user wants to go on to editing, which then loads the stored post
    // by its id.
    const bool edit = co_await post_detail::open(this, post, postsCan("marketing_posts.edit"));
    if (self && edit)
        co_await editStored(post.id);
}

// Runs in three steps, each of which can end it: fetch the accounts, let the user choose, send the
// choice to the area.
QCoro::Task<> MarketingScreen::publish(MarketingPost post)
{
    QPointer self(this);
    const QList<SocialAccountRow> accounts = co_await PostsArea::publishTargets();
    if (!self)
        co_return;
    if (accounts.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("common.noData"));
        co_return;
    }
    // The builder holds its own copy of the accounts, so it does not depend on this local
    // variable.
    const responsive::ContentBuilder build = [accounts](QWidget *parent) -> QWidget * { return new PublishChooser(accounts, parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 420;
    const std::optional<QList<qint64>> chosen = co_await responsive::showAppModal<QList<qint64>>(this, build, options);
    // No value means the modal was left without a choice; an empty list is treated the same, so
    // nothing is sent without an account.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    // A returned text is the reason for a failure and is shown; on success there is no message
    // here.
    const std::optional<QString> refusal = co_await area_->publish(post.id, *chosen);
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> MarketingScreen::remove(MarketingPost post)
{
    const qint64 id = post.id;
    // Hides the method of the same name from here on. It binds the area, its remove method and the
    // id into the call that the dialog helper receives.
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &PostsArea::remove, id);
    co_await app_dialog::confirmedDelete(this, post.title, remove);
}

QCoro::Task<> MarketingScreen::exportCsv()
{
    QPointer self(this);
    // Exports all loaded posts, not just the search's matches: with 40 loaded and 3 matching, the
    // file has 40 lines below the header. Built before the dialog opens, so a reload meanwhile
    // does not change it.
    const QByteArray bytes = marketing_posts::csvBytes(area_->posts());
    const QString name = marketing_posts::exportName(QDate::currentDate());
    try {
        const bool saved = co_await file_dialogs::saveBytes(this, i18n::tr("common.export"), name, bytes, QStringLiteral("CSV (*.csv)"));
        // When nothing was saved there is no message.
        if (self && saved)
            SnackBar::enqueue(this, i18n::tr("act.done"));
    } catch (const std::exception &e) {
        // Failures end as a message here instead of leaving the coroutine as an exception.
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
    const std::optional<Json> reply = co_await marketing_screens::generateWithAi(this, std::move(options));
    if (!reply || !self)
        co_return;
    // Comes before the form, so that the list takes in the new post even if the steps below stop
    // early or the form is cancelled.
    refreshAll();
    const std::optional<qint64> id = ai_generation::createdId(*reply);
    if (!id)
        co_return;
    // The new post opens in the form; when it cannot be read it is still in the list.
    const Fetched<Json> detail = co_await PostsArea::detailOf(*id);
    if (self && detail.ok())
        co_await openFormOn(detail.value);
}

// ---- Building -------------------------------------------------------------------------------

QWidget *MarketingScreen::buildAppBar()
{
    auto *bar = new QWidget;
    auto *padded = ui::paddedColumn(bar, {20, 14, 16, 0}, 0);
    auto *head = new PageHead(QStringLiteral("posts"), i18n::tr("nav.marketing.posts"));
    padded->addWidget(head);
    // Governs both the AI button and the create button. It is read once, so a right gained later
    // does not bring them in until the screen is built again.
    const bool canCreate = postsCan("marketing_posts.create");
    if (canCreate) {
        auto *ai = new QPushButton(icons::icon(QStringLiteral("auto_awesome"), palette::violet), i18n::tr("mkt2.aiBtn"));
        ai->setObjectName(QStringLiteral("postsAi"));
        ai->setProperty("variant", QStringLiteral("text"));
        ai->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(theme::css(palette::violet)));
        // A click handler cannot await, so the coroutine is handed over to run on its own; the
        // other buttons and row actions do the same.
        connect(ai, &QPushButton::clicked, this, [this] { utils::detached(aiGenerate(), "AI post"); });
        head->addButton(ai);
    }
    auto *exportButton = new QPushButton(icons::icon(QStringLiteral("file_download"), &T::text), i18n::tr("common.export"));
    exportButton->setObjectName(QStringLiteral("postsExport"));
    exportButton->setProperty("variant", QStringLiteral("outlined"));
    connect(exportButton, &QPushButton::clicked, this, [this] { utils::detached(exportCsv(), "posts export"); });
    head->addButton(exportButton);
    if (canCreate) {
        auto *create = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("mkt2.createPost"));
        create->setObjectName(QStringLiteral("postsCreate"));
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "new post"); });
        head->addButton(create);
    }
    typeButton_ = buildTypeMenu();
    head->addButton(typeButton_);
    QToolButton *refresh = ui::iconButton(QStringLiteral("postsRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, &MarketingScreen::refreshAll);
    head->addButton(refresh);
    return bar;
}

QToolButton *MarketingScreen::buildTypeMenu()
{
    QToolButton *button = ui::iconButton(QStringLiteral("postsTypeMenu"), QStringLiteral("filter_list"), i18n::tr("common.type"));
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("postsTypeMenuPopup"));
    // Rebuilt at each opening, so the tick always follows the area's current filter. clear() also
    // deletes the old actions, which the menu owns.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const auto add = [this, menu](const QString &label, std::optional<QString> type) {
            QAction *action = menu->addAction(label);
            action->setObjectName(QStringLiteral("postsType_") + type.value_or(QStringLiteral("all")));
            action->setCheckable(true);
            // Two empty optionals compare equal, so the entry for all is ticked when no filter is
            // set.
            action->setChecked(type == area_->typeFilter());
            connect(action, &QAction::triggered, this, [this, type] { setTypeFilter(type); });
        };
        add(i18n::tr("common.all"), std::nullopt);
        for (const QString &type : marketing_posts::postTypes())
            add(marketing_posts::typeLabel(type), type);
    });
    // popup(), not exec(): no nested event loop.
    connect(button, &QToolButton::clicked, menu, [button, menu] { ui::popUpUnder(menu, button); });
    return button;
}

QWidget *MarketingScreen::buildChips()
{
    // The first chip has an empty value, which stands for no filter.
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
            // The empty value becomes nullopt for the area; setStatusFilter() turns it back to
            // select the chip.
            setStatusFilter(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("postsStatusStrip"));
    strip->setWidget(chips_);
    // The chips fill the strip when there is room; once they need more width than it has, they
    // scroll sideways. The height is fixed, hence no vertical bar.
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
    auto *listBox = new QWidget;
    auto *listColumn = ui::paddedColumn(listBox, {16, 0, 16, 8}, 0);
    // Sits above the list and not in it, so it stays in place while the rows scroll. resizeEvent()
    // hides it for cards.
    wideHeader_ = marketing_posts::wideHeader();
    listColumn->addWidget(wideHeader_);
    // Guards the index, since visible_ can shrink before the list is told its new count; a row
    // past the end gets an empty text.
    list_ = new EndlessList(QStringLiteral("postsList"),
                            [this](int row) { return row < visible_.size() ? visible_.at(row).title : QString(); },
                            EndlessList::RowWidget([this](int row) { return rowWidget(row); }));
    connect(list_, &EndlessList::moreWanted, this, &MarketingScreen::fetchNext);
    connect(list_, &EndlessList::retryPressed, this, &MarketingScreen::fetchNext);
    listColumn->addWidget(list_, 1);

    StatusViewOptions options;
    options.emptyText = i18n::tr("marketing.none");
    options.contentWhileLoading = true;
    body_ = new StatusView(QStringLiteral("posts"), listBox, [this] { reload(); }, options);
    body_->setObjectName(QStringLiteral("postsBody"));
    return body_;
}

// Builds one row for the list. The actions keep copies of the post, so they still work on the same
// one after visible_ has changed. value() yields a default post for an index past the end.
QWidget *MarketingScreen::rowWidget(int row)
{
    const MarketingPost post = visible_.value(row);
    marketing_posts::RowActions actions;
    actions.view = [this, post] { utils::detached(showDetail(post), "post detail"); };
    // Publishing depends on the edit right too; an action without its right stays empty and is not
    // offered.
    if (postsCan("marketing_posts.edit")) {
        actions.edit = [this, post] { utils::detached(openForm(post), "edit post"); };
        actions.publish = [this, post] { utils::detached(publish(post), "publish post"); };
    }
    if (postsCan("marketing_posts.delete"))
        actions.remove = [this, post] { utils::detached(remove(post), "delete post"); };
    const QStringList &platforms = post.targetPlatforms;
    // The choice is fixed when the row is built, which is why resizeEvent() has the rows rebuilt
    // when wide_ changes.
    return wide_ ? marketing_posts::wideRow(post, platforms, row, actions) : marketing_posts::cardTile(post, platforms, actions);
}

// Brings the list's end and the surrounding status view in line with the area's loading state.
// Expects visible_ to be current.
void MarketingScreen::present()
{
    const ListLoader &list = area_->list();
    if (query_.isEmpty()) {
        list_->follow(list);
    } else {
        // The search's matches are shown as they are, without a next page.
        list_->resetItems(int(visible_.size()));
        list_->setTail(list.isLoading() ? EndlessList::Tail::more : EndlessList::Tail::none);
    }
    const bool loading = list.isLoading();
    // An error takes over the view only when no posts are loaded; if a further page fails after 20
    // posts, those stay on view. The empty text also appears when a search matches nothing, but
    // not during loading.
    body_->present(loading, area_->posts().isEmpty() ? area_->error() : std::nullopt, visible_.isEmpty() && !loading);
}

// Reads the counters by position: total, published, scheduled, draft. The area must deliver at
// least these four in this order.
void MarketingScreen::showStats()
{
    const QList<std::optional<qint64>> &counters = area_->counters();
    const auto text = [&counters](int i) { return counters[i] ? QString::number(*counters[i]) : QStringLiteral("…"); };
    const QList<StatCard> cards = {{i18n::tr("post.total"), text(0), QStringLiteral("dynamic_feed"), T::accent},
                                   {i18n::tr("post.published"), text(1), QStringLiteral("check_circle"), palette::green},
                                   {i18n::tr("post.scheduled"), text(2), QStringLiteral("schedule"), palette::amber},
                                   {i18n::tr("post.draft"), text(3), QStringLiteral("edit_note"), QColor::fromRgb(0x9E9E9E)}};
    // The returned row is kept, because the next call needs it to know what to replace.
    stats_ = StatCardsRow::replace(stats_, statsSlot_, cards, QStringLiteral("postsStats"));
}

// The 32 are the list's left and right margins of 16 each. A screen 852 wide leaves 820 and shows
// the table; at 851 it shows cards.
bool MarketingScreen::isWide() const { return width() - 32 >= marketing_posts::kWideList; }

void MarketingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide();
    wideHeader_->setVisible(wide);
    // Rows are rebuilt only when the limit is crossed: going from 851 to 852 does it, from 852 to
    // 900 does not. wide_ is set first because rowWidget() reads it during the rebuild.
    if (wide != wide_) {
        wide_ = wide;
        list_->refreshRows();
    }
}
