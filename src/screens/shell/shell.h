#pragma once
// The main window of a signed-in user: the frameless title bar (the window's
// drag area), the sidebar navigation and the page host, with a layer above
// them for the overlays that stay up across page changes.

#include "areas/session/team_chat_badge_area.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class AppShell final : public QWidget
{
    Q_OBJECT
public:
    explicit AppShell(QWidget *parent = nullptr);
    ~AppShell() override;

    QString currentPage() const { return page_; }
    std::optional<QString> pageArgument() const { return argument_; }
    // The hosted page; replaced whenever the page, its argument, the theme or
    // the language changes.
    QWidget *page() const { return pageWidget_; }
    // At least 840 px wide: the sidebar stands beside the page, not in a drawer.
    bool isWide() const;
    bool isSidebarCollapsed() const { return collapsed_; }
    const QStringList &expandedGroups() const { return expanded_; }
    bool isDrawerOpen() const;
    int teamChatUnread() const;

    // Lays a view over the whole shell, above the ones added before (a
    // topmost one stays above every other, the open drawer and the modal routes
    // above them all). It is sized to the shell and stays
    // across page changes; an overlay masks itself to what it draws so that
    // clicks elsewhere reach the page.
    void addOverlay(QWidget *overlay, bool topmost = false);

    // The unread count of the desktop poll for the notifications badge; none
    // falls back to the bootstrap's "unread_notifications" counter.
    void setNotificationsBadge(std::optional<int> count);

    // The team-chat unread counter: the number shown on the badge, and how
    // long a burst of socket events must be quiet before it is read again.
    static QString teamChatUnreadPath();
    static constexpr int kTeamChatRefreshDelayMs = TeamChatBadgeArea::kRefreshDelayMs;
    // A read of the counter waits for the burst to go quiet.
    bool isTeamChatRefreshPending() const;

public Q_SLOTS:
    // Shows a page without argument (sidebar, title-bar buttons). Every way to
    // a page comes through the page gate: a page the user may not see is not
    // opened, and the reason is shown.
    void openPage(const QString &pageId);
    // Shows the contacts list searching for the trimmed text; blank text does nothing.
    void globalSearch(const QString &text);
    // A page asked for from outside the shell (tray, desktop notification,
    // another screen): opens as openPage does.
    void openRequestedPage(const QString &pageId);
    // One event of the team-chat socket.
    void onTeamChatEvent(const QString &name, const Json &payload);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Tab goes from the title bar to the navigation, then the page, then the
    // overlays, whichever of them was rebuilt last.
    bool focusNextPrevChild(bool next) override;
    // Follows the card an overlay shows in the corner (ui/corner.h).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TitleBar;
    class Sidebar;
    class Drawer;

    void setPage(const QString &pageId, std::optional<QString> argument);
    // The keyboard to the next (or previous) of the title bar, the navigation and the page.
    void skipToPart(bool next);
    void toggleGroup(const QString &groupId);
    void onBrand();
    void onMenu();
    void refresh();
    // Page requests and the unread badge of the desktop integration.
    void followDesktop();
    void syncSidebar();
    void syncPage();
    void applyLayout();
    void restack();
    void updateNotificationsCount();
    void showNewMessage(const TeamChatNotice &notice);
    // The page host's margins leave the corner card a column; without room for
    // one, the page's bars and lists keep clear of it (none without a card).
    void keepRoomForCard();

    QString page_ = QStringLiteral("main");
    std::optional<QString> argument_;
    bool collapsed_ = false;
    QStringList expanded_;   // group ids the user opened, in the order opened
    std::optional<int> notificationsBadge_;
    TeamChatBadgeArea *teamChat_;

    QWidget *column_;
    TitleBar *titleBar_;
    QWidget *body_;
    Sidebar *sidebar_;
    QWidget *pageHost_;
    Drawer *drawer_;
    QPointer<QWidget> pageWidget_;
    QString pageKey_;
    QList<QPointer<QWidget>> overlays_;   // in stacking order, the topmost ones last
    int topmostOverlays_ = 0;
    QSize cornerCard_;   // the card an overlay shows in the corner; empty when none
};
