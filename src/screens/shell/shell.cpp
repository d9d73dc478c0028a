/*
 * Assembles the signed-in window from the title bar, the sidebar, the page host and the overlays,
 * and holds the navigation state they show. Clicks arrive as callbacks that change the page, its
 * argument, the opened groups or the collapsed flag; syncSidebar and syncPage then bring the views
 * in line with those fields. App state and language changes go through refresh, which ends in the
 * same two calls. By window width, applyLayout moves the one sidebar between the body row and the
 * drawer, and restack keeps the stacking order.
 */
#include "screens/shell/shell.h"

#include "areas/session/team_chat_badge_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/shell/drawer.h"
#include "screens/shell/nav_row.h"
#include "screens/shell/shell_parts.h"
#include "screens/shell/sidebar.h"
#include "screens/shell/title_bar.h"
#include "services/desktop_events.h"
#include "services/realtime.h"
#include "state/app_state.h"
#include "ui/boxes.h"
#include "ui/corner.h"
#include "ui/corner_clearance.h"
#include "ui/snack_bar.h"
#include "ui/tab_order.h"
#include "utils/detached.h"
#include "widgets/ai_chat/ai_chat_overlay.h"
#include "widgets/entity_list.h"
#include "widgets/shell_hooks.h"

#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString kMainPage = QStringLiteral("main");
const QString kContactsPage = QStringLiteral("contacts-all");
const QString kTeamChatPage = QStringLiteral("team-chat");

} // namespace


AppShell::AppShell(QWidget *parent) : QWidget(parent), teamChat_(new TeamChatBadgeArea(this))
{
    setObjectName(QStringLiteral("appShell"));
    column_ = new QWidget(this);
    auto *column = ui::bareColumn(column_);

    shell::TitleBarActions bar;
    bar.menu = [this] { onMenu(); };
    bar.brand = [this] { onBrand(); };
    bar.search = [this](const QString &text) { globalSearch(text); };
    bar.searchIcon = [this] { openPage(kContactsPage); };
    bar.guide = [this] { openPage(QStringLiteral("userguide")); };
    bar.teamChat = [this] { openPage(kTeamChatPage); };
    bar.notifications = [this] { openPage(QStringLiteral("notifications")); };
    bar.avatar = [this] { openPage(QStringLiteral("settings")); };
    titleBar_ = new TitleBar(std::move(bar), column_);
    column->addWidget(titleBar_);

    body_ = new QWidget(column_);
    auto *row = ui::bareRow(body_);
    shell::SidebarActions nav;
    nav.open = [this](const QString &pageId) { openPage(pageId); };
    nav.toggle = [this](const QString &groupId) { toggleGroup(groupId); };
    nav.settings = [this] { openPage(QStringLiteral("settings")); };
    nav.signOut = [this] { shell_hooks::signOut(this); };
    sidebar_ = new Sidebar(std::move(nav), body_);
    row->addWidget(sidebar_);
    pageHost_ = new QWidget(body_);
    pageHost_->setObjectName(QStringLiteral("shellPageHost"));
    pageHost_->setProperty("kind", QStringLiteral("page"));
    pageHost_->setAttribute(Qt::WA_StyledBackground);
    auto *host = new QVBoxLayout(pageHost_);
    host->setContentsMargins(0, 0, 0, 0);
    pageHost_->installEventFilter(this);
    row->addWidget(pageHost_, 1);
    column->addWidget(body_, 1);

    // A child of the shell rather than of the column, so that it can lie over the title bar and
    // the body alike.
    drawer_ = new Drawer(this);

    connect(teamChat_, &TeamChatBadgeArea::changed, this,
            [this] { titleBar_->setTeamChatUnread(teamChat_->unread()); });

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &AppShell::refresh);
    if (L10n *l10n = L10n::instance())
        connect(l10n, &L10n::changed, this, &AppShell::refresh);

    TeamChatSocket &socket = TeamChatSocket::instance();
    socket.connectToServer();
    connect(&socket, &TeamChatSocket::eventReceived, this, &AppShell::onTeamChatEvent);

    // F6 skips between the title bar, the navigation and the page (Shift+F6 back).
    for (const bool next : {true, false}) {
        auto *skip = new QShortcut(next ? QKeySequence(Qt::Key_F6) : QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
        // The shortcut works while the focus is in the shell or one of its children, so F6 in a
        // separate dialog window does not move the focus here.
        skip->setContext(Qt::WidgetWithChildrenShortcut);
        connect(skip, &QShortcut::activated, this, [this, next] { skipToPart(next); });
    }

    // Both calls use the title bar, the sidebar, the page host and the drawer, so they come after
    // all of these are built. pageWidget_ is still null here, which makes refresh build the first
    // page.
    refresh();
    applyLayout();
    teamChat_->reload();
    followDesktop();
    addOverlay(new ai_chat::AiChatOverlay, true);
    if (QWidget *calls = shell_hooks::makeCallOverlay())
        addOverlay(calls);
}

AppShell::~AppShell()
{
    // The card's place is kept outside the shell, so it has to be cleared here or it would outlast
    // the window.
    corner::setCardPlace(QRect());
    // Pairs with connectToServer in the constructor; the socket is a singleton and does not go
    // away with the shell.
    TeamChatSocket::instance().disconnectFromServer();
}

QString AppShell::teamChatUnreadPath() { return TeamChatBadgeArea::unreadPath(); }

int AppShell::teamChatUnread() const { return teamChat_->unread(); }

bool AppShell::isTeamChatRefreshPending() const { return teamChat_->isRefreshPending(); }

bool AppShell::isWide() const { return width() >= shell::kWideWindow; }

bool AppShell::isDrawerOpen() const { return drawer_->isVisible(); }

void AppShell::addOverlay(QWidget *overlay, bool topmost)
{
    overlay->setParent(this);
    overlay->setGeometry(rect());
    overlay->installEventFilter(this);
    // An ordinary overlay goes in just below the topmost ones. With [a, chat] and one topmost, a
    // new one lands at 2 - 1 = 1, giving [a, new, chat], while another topmost one would go to
    // index 2. A destroyed overlay leaves a null pointer in its slot, so the topmost count still
    // fits the list.
    overlays_.insert(topmost ? overlays_.size() : overlays_.size() - topmostOverlays_, overlay);
    topmostOverlays_ += topmost ? 1 : 0;
    overlay->show();
    restack();
}

void AppShell::followDesktop()
{
    DesktopEvents &desktop = DesktopEvents::instance();
    // Capturing desktop by reference is valid after this method returns, because it refers to the
    // singleton itself and not to a local object.
    const auto takeRequest = [this, &desktop] {
        if (const std::optional<QString> pageId = desktop.takeRequestedPage())
            openRequestedPage(*pageId);
    };
    connect(&desktop, &DesktopEvents::requestedPageChanged, this, takeRequest);
    connect(&desktop, &DesktopEvents::unreadBadgeChanged, this,
            [this, &desktop] { setNotificationsBadge(desktop.unreadBadge()); });
    // A signal reports only changes made after connecting, so the present value is read once by
    // hand.
    setNotificationsBadge(desktop.unreadBadge());
    takeRequest();   // asked for before the shell was there
}

void AppShell::setNotificationsBadge(std::optional<int> count)
{
    notificationsBadge_ = count;
    updateNotificationsCount();
}

void AppShell::openPage(const QString &pageId)
{
    // The drawer closes even when the gate refuses the page.
    setPage(pageId, std::nullopt);
    drawer_->hide();
}

void AppShell::globalSearch(const QString &text)
{
    const QString query = text.trimmed();
    if (query.isEmpty())
        return;
    setPage(kContactsPage, query);
}

void AppShell::openRequestedPage(const QString &pageId) { openPage(pageId); }

void AppShell::onTeamChatEvent(const QString &name, const Json &payload)
{
    const Bootstrap *bootstrap = shell::signedInBootstrap();
    // -1 stands for nobody signed in. The last argument below tells the badge whether the chat
    // page is the current one.
    const qint64 me = bootstrap ? bootstrap->user.id : -1;
    if (const std::optional<TeamChatNotice> notice = teamChat_->onEvent(name, payload, me, page_ == kTeamChatPage))
        showNewMessage(*notice);
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    column_->setGeometry(rect());
    if (drawer_->isVisible())
        drawer_->setGeometry(rect());
    for (const auto &overlay : std::as_const(overlays_)) {
        if (overlay)
            overlay->setGeometry(rect());
    }
    applyLayout();
    keepRoomForCard();
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    // The change may come from any object this filter is installed on, and the latest one wins,
    // since cornerCard_ holds a single size. A removed property reads back as an invalid QSize,
    // which counts as empty and so as no card.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == corner::kCardSizeProperty) {
        cornerCard_ = watched->property(corner::kCardSizeProperty).toSize();
        keepRoomForCard();
    } else if (watched == pageHost_ && event->type() == QEvent::Resize) {
        // The sidebar folding or unfolding changes what the page keeps beside the card.
        keepRoomForCard();
    }
    return QWidget::eventFilter(watched, event);
}

void AppShell::keepRoomForCard()
{
    // Mapped to shell coordinates, because the card's place is worked out from the size of the
    // whole shell.
    const QRect page(pageHost_->mapTo(this, QPoint(0, 0)), pageHost_->size());
    const QMargins room = corner::roomFor(size(), page, cornerCard_);
    if (pageHost_->layout()->contentsMargins() != room)
        pageHost_->layout()->setContentsMargins(room);
    // No column for it: the card stands over the page, whose bars and lists keep clear of it.
    const bool over = !cornerCard_.isEmpty() && room.isNull();
    // Margins and a published place exclude each other: a card that got its own column publishes
    // an empty rectangle, as does no card, and a card over the page publishes where it stands.
    corner::setCardPlace(over ? corner::cardRect(size(), cornerCard_) : QRect());
}

bool AppShell::focusNextPrevChild(bool next)
{
    QList<QWidget *> order;
    // While the drawer is open, Tab stays among its stops; the title bar, the page and the
    // overlays are left out.
    if (drawer_->isVisible()) {
        order = tab_order::stopsIn(drawer_);
    } else {
        // The shell's parts in the order they stand on screen, each in its own
        // screen order (a page's header before the list built ahead of it).
        for (QWidget *part : {static_cast<QWidget *>(titleBar_), static_cast<QWidget *>(sidebar_), pageWidget_.data()}) {
            if (part && part->isVisible())
                order += tab_order::stopsOnScreen(part);
        }
        for (const auto &overlay : std::as_const(overlays_)) {
            if (overlay && overlay->isVisible())
                order += tab_order::stopsIn(overlay);
        }
    }
    // If step does not move the focus, Qt's own tab chain decides.
    if (tab_order::step(order, window()->focusWidget(), next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void AppShell::skipToPart(bool next)
{
    const QList<QWidget *> parts{titleBar_, sidebar_, pageWidget_};
    // Where each part takes the keyboard: the sidebar at its one row, the others at their first stop.
    const auto entry = [this](QWidget *part) -> QWidget * {
        if (!part || !part->isVisible())
            return nullptr;
        // Without a visible tab stop the sidebar falls through to its first stop, like the other
        // parts.
        if (part == sidebar_) {
            if (QWidget *row = sidebar_->tabStop(); row && row->isVisible())
                return row;
        }
        const QList<QWidget *> stops = tab_order::stopsOnScreen(part);
        return stops.isEmpty() ? nullptr : stops.first();
    };
    const QWidget *focus = window()->focusWidget();
    // Stays -1 when the focus is outside all three parts, for example in an overlay.
    qsizetype at = -1;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts.at(i) && focus && parts.at(i)->isAncestorOf(focus))
            at = i;
    }
    const qsizetype count = parts.size();
    for (qsizetype step = 1; step <= count; ++step) {
        // Adding count keeps the sum from going negative before the modulo. From the sidebar (1),
        // next gives (1 + 1 + 3) % 3 = 2, the page, and back gives (1 + 2 + 3) % 3 = 0, the title
        // bar. With no part focused, next starts at 0 and back at 2. The last step returns to the
        // starting part, so parts that are hidden or have no stop are passed over.
        const qsizetype i = ((at < 0 ? (next ? -1 : 0) : at) + (next ? step : count - step) + count) % count;
        if (QWidget *target = entry(parts.at(i))) {
            target->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void AppShell::setPage(const QString &pageId, std::optional<QString> argument)
{
    // The gate comes before any field changes, so a refused page leaves the current page, its
    // argument and the sidebar as they were.
    if (!app_nav::admit(this, pageId))
        return;
    page_ = pageId;
    argument_ = std::move(argument);
    syncSidebar();
    syncPage();
}

void AppShell::toggleGroup(const QString &groupId)
{
    // removeOne returns false when the id is not in the list, so one call both closes an opened
    // group and detects a closed one.
    if (!expanded_.removeOne(groupId))
        expanded_.append(groupId);
    syncSidebar();
}

void AppShell::onBrand()
{
    // Runs on its own; going to the main page does not wait for it.
    if (AppState *state = AppState::instance())
        utils::detached(state->refreshBootstrap(), "bootstrap refresh");
    expanded_.clear();
    setPage(kMainPage, std::nullopt);
}

void AppShell::onMenu()
{
    if (!isWide()) {
        drawer_->open();
        // restack raises the drawer only if it is visible, so it has to follow open().
        restack();
        return;
    }
    collapsed_ = !collapsed_;
    // The rows take their new form at once; the width alone is animated.
    syncSidebar();
    sidebar_->setTargetWidth(collapsed_ ? shell::kSidebarCollapsedWidth : shell::kSidebarWidth, true);
}

void AppShell::refresh()
{
    // This runs on every app state change, so it has to be cheap for the page: syncPage keeps the
    // hosted widget as long as its key stays the same.
    titleBar_->refresh();
    updateNotificationsCount();
    syncSidebar();
    syncPage();
}

// The collapsed flag counts only in a wide window. In the drawer the rows are drawn in full, and
// the flag is kept for when the window grows again.
void AppShell::syncSidebar() { sidebar_->present(shell::SidebarView{page_, expanded_, collapsed_ && isWide()}); }

void AppShell::syncPage()
{
    // The key names everything that forces a rebuild. Switching away from the light theme changes
    // the "light-" prefix and replaces the page, while a state change that leaves the key equal
    // keeps the widget along with its scroll position and input.
    const QString key = shell::themeName() + QLatin1Char('-') + L10n::currentLang() + QLatin1Char('/')
                        + app_nav::pageKey(page_, argument_);
    if (pageWidget_ && key == pageKey_)
        return;
    pageKey_ = key;
    if (pageWidget_) {
        // The old page may have asked for this change from one of its own slots.
        pageHost_->layout()->removeWidget(pageWidget_);
        shell::retire(pageWidget_);
    }
    pageWidget_ = app_nav::buildPage(page_, argument_, pageHost_);
    // A reader names what a page holds (a table) by the page where it has no name of its own.
    if (pageWidget_->accessibleName().isEmpty()) {
        const AppState *state = AppState::instance();
        pageWidget_->setAccessibleName(
            app_nav::pageTitle(page_, state ? state->customFormsMenu() : QList<CustomFormMenuItem>()));
    }
    pageHost_->layout()->addWidget(pageWidget_);
    pageWidget_->show();
    // Its lists scroll their last row up clear of the assistant's corner button.
    corner::keepScrollsClear(pageWidget_);
}

void AppShell::applyLayout()
{
    const bool wide = isWide();
    const bool inDrawer = drawer_->holds(sidebar_);
    // Work is done only when the sidebar's place disagrees with the width, that is, on crossing
    // the limit. Other resizes return early and do not rebuild the rows.
    if (wide && inDrawer) {
        drawer_->hide();
        // Index 0 puts the sidebar back in front of the page host; inserting it also takes it out
        // of the drawer as its parent.
        static_cast<QHBoxLayout *>(body_->layout())->insertWidget(0, sidebar_);
    } else if (!wide && !inDrawer) {
        drawer_->hold(sidebar_);
    } else {
        return;
    }
    sidebar_->setTargetWidth(
        wide ? (collapsed_ ? shell::kSidebarCollapsedWidth : shell::kSidebarWidth) : shell::kDrawerWidth, false);
    // Changing a widget's parent hides it, so it must be shown again explicitly.
    sidebar_->setVisible(true);
    syncSidebar();
}

void AppShell::restack()
{
    // raise() puts a widget above all its siblings, so going through the list in order leaves the
    // last one on top.
    for (const auto &overlay : std::as_const(overlays_)) {
        if (overlay)
            overlay->raise();
    }
    // The open drawer is modal: its scrim covers the overlays too.
    if (drawer_->isVisible())
        drawer_->raise();
}

void AppShell::updateNotificationsCount()
{
    int count = 0;
    // A count from the desktop poll wins even when it is 0: a badge of 0 beside a bootstrap
    // counter of 5 shows 0. With neither source the count is 0.
    if (notificationsBadge_) {
        count = *notificationsBadge_;
    } else if (const Bootstrap *bootstrap = shell::signedInBootstrap()) {
        count = int(models::asInt(models::member(bootstrap->counters, "unread_notifications")));
    }
    titleBar_->setNotificationsCount(count);
}

void AppShell::showNewMessage(const TeamChatNotice &notice)
{
    // Message bars stay until dismissed, so the bar on show gives way to the newest message.
    if (SnackBar *bar = SnackBar::current(this))
        bar->dismiss();
    const QString body = notice.body.isEmpty() ? i18n::tr("tcg.newMessage") : notice.body;
    const QString name = notice.senderName.isEmpty() ? i18n::kDash : notice.senderName;
    // The bar's action may be run after the shell is gone; the QPointer is null by then and the
    // click does nothing.
    QPointer self(this);
    SnackBar::enqueue(this, name + QStringLiteral(": ") + body,
                      SnackAction{i18n::tr("tcg.open"), [self] {
                                      if (self)
                                          self->openPage(kTeamChatPage);
                                  }},
                      SnackBar::untilDismissed, SnackStyle{380, 2});
}

