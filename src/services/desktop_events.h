#pragma once
// Where the screens and the desktop integration (tray, desktop notifications,
// the unread poll, start at login) meet, so that screens need not know the
// application layer: the integration publishes its state here and follows
// what the screens ask for.

#include <QObject>
#include <QString>
#include <optional>

// The two desktop switches of the settings.
struct DesktopSwitches {
    bool notifications = true;
    bool launchAtStartup = false;

    bool operator==(const DesktopSwitches &) const = default;
};

class DesktopEvents final : public QObject
{
    Q_OBJECT
public:
    static DesktopEvents &instance();

    // A page asked for from outside the shell (tray, desktop notification,
    // another screen), until the shell takes it.
    std::optional<QString> requestedPage() const { return requestedPage_; }
    void setRequestedPage(const std::optional<QString> &pageId);
    std::optional<QString> takeRequestedPage();

    // Unread notifications plus scheduled actions due soon; none while the
    // desktop poll does not run.
    std::optional<int> unreadBadge() const { return unreadBadge_; }
    void setUnreadBadge(std::optional<int> count);

    // The switches as the desktop integration holds them.
    DesktopSwitches switches() const { return switches_; }
    void publishSwitches(DesktopSwitches switches) { switches_ = switches; }

    // Back to a start without integration: no request, no badge, default switches.
    void reset();

    // What a screen asks of the desktop integration.
    void askRefresh() { Q_EMIT refreshAsked(); }
    void askNotifications(bool on) { Q_EMIT notificationsAsked(on); }
    void askLaunchAtStartup(bool on) { Q_EMIT launchAtStartupAsked(on); }

Q_SIGNALS:
    void requestedPageChanged();
    void unreadBadgeChanged();
    void refreshAsked();
    void notificationsAsked(bool on);
    void launchAtStartupAsked(bool on);

private:
    std::optional<QString> requestedPage_;
    std::optional<int> unreadBadge_;
    DesktopSwitches switches_;
};
