/*
 * Shows the e-mail threads with a search, a mailbox filter and counters; a chosen thread opens
 * beside the list on a wide window and on a page of its own on a narrow one. The EmailArea holds
 * threads, counters, mailboxes and filter, and its signals drive the present functions. The screen
 * itself keeps the selected id, the number of tiles wanted and the last layout. The widgets are
 * built before the signals are connected and the area is started, because the present functions
 * use them unchecked.
 */
#include "screens/email/email_screen.h"

#include "i18n/i18n.h"
#include "screens/email/compose_sheet.h"
#include "screens/email/email_accounts_screen.h"
#include "screens/email/thread_tile.h"
#include "screens/email/thread_view.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/field_icons.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/page_head.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kListWidth = 400;
constexpr int kMenuTextWidth = 320;
// Stands for "no filter" inside the menu only and is turned into nullopt before it reaches the
// area; it relies on no mailbox having this id.
constexpr qint64 kAllAccounts = -1;

// The values are the page indexes in listStack_, so the pages must be inserted in this order:
// tiles at 0, the empty text at 1.
enum ListPage { tilesPage, emptyPage };

struct Counter {
    const char *label;
    // A pointer to the member, so one loop can read a different count from the same EmailStats for
    // each card.
    qint64 EmailStats::*value;
    const char *icon;
    QColor color;
};

QList<StatCard> statCards(const EmailStats &stats)
{
    const Counter counters[] = {
        {"calls.total", &EmailStats::total, "mail_outline", T::accent},
        {"email.unread", &EmailStats::unread, "mark_email_unread", palette::amber},
        {"contacts.inbound", &EmailStats::inbound, "arrow_downward", palette::green},
        {"contacts.outbound", &EmailStats::outbound, "arrow_upward", palette::violet},
    };
    QList<StatCard> cards;
    for (const Counter &c : counters)
        cards.append({i18n::tr(c.label), QString::number(stats.*c.value), QString::fromLatin1(c.icon), c.color});
    return cards;
}

// A menu entry shows server text: cut to one line, and "&" kept as itself.
QString menuText(const QString &text, const QFontMetrics &metrics)
{
    // Cut first, then doubled: the other way round the cut could split a "&&" pair, and the added
    // signs would count towards the width. "A & B" becomes "A && B", which the menu shows as "A &
    // B" instead of taking the sign as a shortcut mark.
    return metrics.elidedText(text, Qt::ElideRight, kMenuTextWidth).replace(u'&', QStringLiteral("&&"));
}

} // namespace

EmailScreen::EmailScreen(QWidget *parent, EmailTimings timings) : QWidget(parent), area_(new EmailArea(this, timings))
{
    setObjectName(QStringLiteral("emailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#emailScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this);
    column->addWidget(buildAppBar());

    // buildContent() sets the list, filter and detail widgets used below. A retry loads the
    // threads only, not the counters or mailboxes.
    stack_ = new StatusView(QStringLiteral("email"), buildContent(), [this] { area_->loadThreads(); });
    column->addWidget(stack_, 1);

    // Each edit starts the timer anew, so a burst of typing leads to one search, after the pause
    // given by the timings.
    searchDebounce_.setSingleShot(true);
    searchDebounce_.setInterval(timings.search);
    connect(&searchDebounce_, &QTimer::timeout, this, &EmailScreen::searchNow);

    // During a load and after an error the old tiles and detail are left alone; only the state
    // around them changes.
    connect(area_, &EmailArea::changed, this, [this] {
        present();
        // The rows are the newest once the last load has ended.
        if (!area_->isLoading() && !area_->error()) {
            presentThreads();
            presentDetail();
        }
    });
    connect(area_, &EmailArea::statsChanged, this, &EmailScreen::presentStats);
    // The detail is presented too, because an open thread view is given the list of sending
    // mailboxes.
    connect(area_, &EmailArea::accountsChanged, this, [this] {
        presentFilter();
        presentDetail();
    });
    // The calls after the start show the area's present state at once, without waiting for its
    // signals.
    area_->start();
    present();
    presentFilter();
    presentThreads();
}

EmailScreen::~EmailScreen() { searchDebounce_.stop(); }

// Measures the whole window, not this widget, so the layout does not depend on how much of the
// window the screen fills.
bool EmailScreen::isWide() const { return window()->width() >= kWideWindow; }

// The thread is looked up by its id each time, so the detail gets the newest version after a load.
// If the area gives none for the id, nothing is shown, but the id is kept and the thread is
// selected again should it come back.
std::optional<EmailThread> EmailScreen::selectedThread() const
{
    return selectedId_ ? area_->thread(*selectedId_) : std::nullopt;
}

// ---- Actions ------------------------------------------------------------------------------

void EmailScreen::searchNow()
{
    // A new search starts again with one batch, however far the former list was scrolled;
    // chooseAccount does the same for a new filter.
    tilesWanted_ = kTileBatch;
    area_->setSearch(search_->text());
}

void EmailScreen::chooseAccount(std::optional<qint64> accountId)
{
    tilesWanted_ = kTileBatch;
    area_->setAccountFilter(accountId);
    presentFilter();
    // The tiles are made again at once, as they name the mailbox only while no filter is set.
    presentThreads();
}

// On a narrow window the selection is left as it was. On a wide one a click on the selected thread
// does nothing; another click first moves the highlight, then changes the detail.
void EmailScreen::openThread(const EmailThread &thread)
{
    if (!isWide()) {
        utils::detached(openThreadPage(thread), "e-mail thread page");
        return;
    }
    if (selectedId_ == thread.threadId)
        return;
    selectedId_ = thread.threadId;
    presentThreads();
    presentDetail();
}

QCoro::Task<> EmailScreen::openThreadPage(EmailThread thread)
{
    QPointer self(this);
    QList<EmailAccount> accounts = area_->senders();
    co_await thread_screen::open(this, std::move(thread), std::move(accounts));
    // The thread may have been answered or changed on its page, so everything is refreshed once it
    // closes, if this screen still exists.
    if (self)
        area_->refreshAll();
}

QCoro::Task<> EmailScreen::compose()
{
    const QList<EmailAccount> accounts = area_->senders();
    // The sheet needs at least one sending mailbox, so without one the user gets a message instead
    // of the sheet.
    if (accounts.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("email.noAccounts"));
        co_return;
    }
    QPointer self(this);
    // Made outside the co_await: GCC 12 destroys a braced temporary there twice.
    compose_sheet::Draft draft{.accounts = accounts};
    const bool sent = co_await compose_sheet::open(this, std::move(draft));
    // A sheet closed without a send changes nothing, so it causes no refresh.
    if (self && sent)
        area_->refreshAll();
}

QCoro::Task<> EmailScreen::manageAccounts()
{
    QPointer self(this);
    co_await email_accounts_screen::open(this);
    if (!self)
        co_return;
    // Mailboxes may have been added, edited or deleted on that page, which can change both the
    // filter's entries and the threads.
    area_->loadAccounts();
    area_->loadThreads();
}

// ---- Building -------------------------------------------------------------------------------

QWidget *EmailScreen::buildAppBar()
{
    auto *head = new PageHead(QStringLiteral("email"), i18n::tr("nav.email"));
    head->setContentsMargins(20, 14, 16, 10);
    QToolButton *write = ui::iconButton(QStringLiteral("emailCompose"), QStringLiteral("edit"),
                                        i18n::tr("email.compose"));
    connect(write, &QToolButton::clicked, this, [this] { utils::detached(compose(), "e-mail compose"); });
    head->addButton(write);
    QToolButton *manage = ui::iconButton(QStringLiteral("emailManageAccounts"), QStringLiteral("manage_accounts"),
                                         i18n::tr("emailAcc.manage"));
    connect(manage, &QToolButton::clicked, this, [this] { utils::detached(manageAccounts(), "e-mail accounts page"); });
    head->addButton(manage);
    QToolButton *refresh = ui::iconButton(QStringLiteral("emailRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"));
    refresh->setToolTip(QString());
    connect(refresh, &QToolButton::clicked, area_, &EmailArea::refreshAll);
    head->addButton(refresh);
    return head;
}

// The counters over the list pane and, on wide windows, the detail beside it.
QWidget *EmailScreen::buildContent()
{
    auto *content = new QWidget;
    auto *contentColumn = ui::bareColumn(content, 6);
    // Stays empty until the counters arrive; presentStats puts its row here and takes it out
    // again.
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(16, 0, 16, 0);
    contentColumn->addLayout(statsSlot_);
    auto *panes = ui::rowIn(contentColumn, 0, 1);
    panes->addWidget(buildListPane());
    divider_ = new QFrame;
    divider_->setProperty("kind", QStringLiteral("divider"));
    divider_->setFixedWidth(1);
    panes->addWidget(divider_);
    // Holds the hint to select a thread and, while one is shown, the ThreadView that presentDetail
    // adds to the same layout.
    detail_ = new QWidget;
    detail_->setObjectName(QStringLiteral("emailDetail"));
    detail_->setAttribute(Qt::WA_StyledBackground);
    detail_->setStyleSheet(QStringLiteral("#emailDetail { background: %1; }").arg(theme::css(T::card)));
    auto *detailColumn = new QVBoxLayout(detail_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    emptyDetail_ = buildEmptyDetail();
    detailColumn->addWidget(emptyDetail_);
    // Takes all the width the list pane leaves; presentLayout fixes the width of that pane.
    panes->addWidget(detail_, 1);
    return content;
}

QWidget *EmailScreen::buildListPane()
{
    listPane_ = new QWidget;
    listPane_->setObjectName(QStringLiteral("emailListPane"));
    listPane_->setAttribute(Qt::WA_StyledBackground);
    listPane_->setStyleSheet(QStringLiteral("#emailListPane { background: %1; }").arg(theme::css(T::card)));
    auto *column = ui::bareColumn(listPane_);

    auto *top = ui::paddedRow(nullptr, {12, 10, 8, 10}, 6);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("emailSearch"));
    search_->setPlaceholderText(i18n::tr("email.searchHint"));
    search_->setAccessibleName(i18n::tr("email.searchHint"));
    ui::addLeadingIcon(search_, QStringLiteral("search"), i18n::tr("email.searchHint"));
    // textEdited comes only from the user's typing, so a text set by code would start no search.
    connect(search_, &QLineEdit::textEdited, this, [this] { searchDebounce_.start(); });
    top->addWidget(search_, 1);
    filter_ = ui::iconButton(QStringLiteral("emailAccountFilter"), QStringLiteral("filter_list"),
                             i18n::tr("email.account"));
    filter_->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(filter_);
    menu->setObjectName(QStringLiteral("emailAccountMenu"));
    // The entries are made anew each time the menu opens, so they name the mailboxes the area has
    // at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        auto *group = new QActionGroup(menu);
        const auto add = [&](const QString &text, qint64 value) {
            QAction *action = menu->addAction(menuText(text, menu->fontMetrics()));
            action->setCheckable(true);
            action->setChecked(area_->accountFilter() == value);
            group->addAction(action);
            // The value is captured by copy, because the entry is triggered after this handler and
            // its locals are gone.
            connect(action, &QAction::triggered, this, [this, value] {
                chooseAccount(value == kAllAccounts ? std::nullopt : std::optional<qint64>(value));
            });
        };
        add(i18n::tr("email.allAccounts"), kAllAccounts);
        for (const EmailAccount &account : area_->accounts())
            add(compose_sheet::accountTitle(account), account.id);
    });
    filter_->setMenu(menu);
    top->addWidget(filter_);
    column->addLayout(top);

    listStack_ = new QStackedWidget;
    auto *tilesBox = new QWidget;
    auto *tilesColumn = new QVBoxLayout(tilesBox);
    tilesColumn->setContentsMargins(0, 0, 0, 0);
    // Holds tiles and nothing else: addTiles takes its count as the index of the next thread. The
    // stretch that keeps a short list at the top therefore sits in the outer column.
    tiles_ = new QVBoxLayout;
    tiles_->setSpacing(0);
    tilesColumn->addLayout(tiles_);
    tilesColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("emailThreadList"));
    scroll->setWidget(tilesBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // More tiles as the list nears its end, and when it has room for more.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &EmailScreen::addTilesIfNeeded);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &EmailScreen::addTilesIfNeeded);
    threadList_ = scroll;
    listStack_->insertWidget(tilesPage, scroll);
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addSpacing(120);
    QLabel *none = mutedLabel(i18n::tr("email.noThreads"), 13.5);
    none->setObjectName(QStringLiteral("emailNoThreads"));
    none->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(none);
    emptyColumn->addStretch(1);
    listStack_->insertWidget(emptyPage, empty);
    column->addWidget(listStack_, 1);
    return listPane_;
}

QWidget *EmailScreen::buildEmptyDetail()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emailEmptyDetail"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(iconLabel(QStringLiteral("mail"), T::muted, 44), 0, Qt::AlignHCenter);
    QLabel *title = plainLabel(i18n::tr("email.selectThread"), 16, QFont::DemiBold);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel *hint = mutedLabel(i18n::tr("email.selectThreadHint"), 13);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    return box;
}

// ---- Presenting ------------------------------------------------------------------------------

void EmailScreen::resizeEvent(QResizeEvent *event)
{
    // Resizing is where a change between the wide and the narrow layout is noticed.
    QWidget::resizeEvent(event);
    presentLayout();
}

void EmailScreen::present()
{
    // The flag must be set before the body is switched, since a search box that is hidden loses
    // the focus. It stays set over repeated loading states and errors, and is used up when the
    // list is back.
    const bool loading = isLoading();
    const std::optional<QString> error = area_->error();
    const bool showsList = !loading && !error;
    // The body may replace the search box while a search runs; the typing goes on afterwards.
    if (!showsList && search_->hasFocus())
        searchHadFocus_ = true;
    stack_->present(loading, error);
    if (showsList && searchHadFocus_) {
        searchHadFocus_ = false;
        search_->setFocus();
    }
}

void EmailScreen::presentStats()
{
    // The old row is hidden at once because deleteLater waits for the event loop, and until then
    // it would be seen together with the new one. Without counters the slot stays empty.
    if (statsRow_) {
        statsRow_->hide();
        statsRow_->deleteLater();
        statsRow_ = nullptr;
    }
    const std::optional<EmailStats> &stats = area_->stats();
    if (!stats)
        return;
    statsRow_ = new StatCardsRow(statCards(*stats));
    statsRow_->setObjectName(QStringLiteral("emailStats"));
    statsSlot_->addWidget(statsRow_);
}

void EmailScreen::presentThreads()
{
    // Old tiles must be gone before addTiles runs, as it goes on from the number it finds.
    // tilesWanted_ then brings back as many as the user had reached by scrolling, so a refresh
    // does not shorten the list to one batch.
    ui::clearLayout(tiles_);
    listStack_->setCurrentIndex(area_->threads().isEmpty() ? emptyPage : tilesPage);
    addTiles(tilesWanted_);
}

// Tiles are made a batch at a time, so a long list costs only what is seen.
void EmailScreen::addTiles(int count)
{
    const QList<EmailThread> &threads = area_->threads();
    const bool wide = isWide();
    // With a filter set, all threads come from the one mailbox, so naming it on every tile would
    // tell nothing new.
    const bool showAccount = !area_->accountFilter();
    // Tile i stands for thread i, so the count is the next index. With 25 tiles, 33 threads and a
    // count of 20, i runs from 25 to 32: the end is the smaller of 33 and 45.
    const int from = tiles_->count();
    const int to = int(qMin<qsizetype>(threads.size(), from + count));
    for (int i = from; i < to; ++i) {
        const EmailThread &thread = threads.at(i);
        // Marked as selected only on a wide window, where the thread is seen beside the list.
        auto *tile = new ThreadTile(thread, wide && selectedId_ == thread.threadId, showAccount);
        // The thread is copied into the handler, because the area's list may be replaced while the
        // tile lives.
        connect(tile, &ThreadTile::clicked, this, [this, thread] { openThread(thread); });
        tiles_->addWidget(tile);
        // A child added to a shown box is shown only on the next turn, and until
        // then its layout leaves it out: the range would look short enough to add more.
        tile->show();
    }
}

void EmailScreen::addTilesIfNeeded()
{
    // Tiles just added are not laid out yet, so the range is not theirs: it
    // changes again once they are, and that asks again.
    const QWidget *content = threadList_->widget();
    if (content->height() < content->minimumSizeHint().height())
        return;
    const QScrollBar *bar = threadList_->verticalScrollBar();
    // More tiles come within half a list height of the end: with a height of 600 and a maximum of
    // 2000, from 1700 on. A list too short to scroll has 0 for both value and maximum, which also
    // passes, so batches follow until the view is filled or the threads run out.
    if (tiles_->count() < area_->threads().size() && bar->value() >= bar->maximum() - threadList_->height() / 2) {
        addTiles(kTileBatch);
        // Remembers the depth reached for the next presentThreads; it only grows here, and a new
        // search or filter sets it back.
        tilesWanted_ = qMax(tilesWanted_, tiles_->count());
    }
}

void EmailScreen::presentFilter()
{
    const std::optional<qint64> filter = area_->accountFilter();
    // Without mailboxes there is nothing to choose from, so the button is hidden.
    filter_->setVisible(!area_->accounts().isEmpty());
    filter_->setIcon(icons::filterIcon(filter ? 1 : 0, filter ? T::accent : T::muted, T::accent));
}

void EmailScreen::presentDetail()
{
    // A narrow window counts as having no thread: the view is removed but the selected id is kept,
    // so widening the window shows the thread again.
    const std::optional<EmailThread> thread = isWide() ? selectedThread() : std::nullopt;
    if (view_ && (!thread || view_->thread().threadId != thread->threadId)) {
        // Hidden at once but deleted later, since a refresh asked for by the view itself can lead
        // here while its own code is still running.
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
    }
    emptyDetail_->setVisible(!thread);
    if (!thread)
        return;
    if (view_) {
        // The same thread keeps its view and only gets the new data, so a refresh does not replace
        // the widget the user is working in.
        view_->setThread(*thread, area_->senders());
        return;
    }
    view_ = new ThreadView(*thread, area_->senders(), [this] { area_->refreshAll(); }, detail_);
    detail_->layout()->addWidget(view_);
}

void EmailScreen::presentLayout()
{
    const bool wide = isWide();
    // Ends here unless the layout changes, so dragging the window's edge does not make all tiles
    // anew at each step.
    if (wide_ == wide)
        return;
    wide_ = wide;
    // An equal minimum and maximum fix the pane at 400 on a wide window; 0 and QWIDGETSIZE_MAX
    // lift both limits, so on a narrow one it fills the width.
    listPane_->setMinimumWidth(wide ? kListWidth : 0);
    listPane_->setMaximumWidth(wide ? kListWidth : QWIDGETSIZE_MAX);
    divider_->setVisible(wide);
    detail_->setVisible(wide);
    // The highlight on the tiles and the presence of the detail both depend on the width, so both
    // are presented again.
    presentThreads();
    presentDetail();
}
