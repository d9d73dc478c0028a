#pragma once
// The resident-application side of the client: the tray icon and its menu,
// hiding the window on close, desktop notifications, the start at login, and
// the 30-second poll that keeps the unread badge current while signed in.

#include "utils/latest_load.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppState;
struct AppNotification;
class L10n;
class QMenu;
class QSystemTrayIcon;
class QWidget;
enum class AuthStatus;

class DesktopIntegration final : public QObject
{
    Q_OBJECT
public:
    // The start-up makes the one instance and keeps it until the process ends.
    explicit DesktopIntegration(QObject *parent = nullptr);
    ~DesktopIntegration() override;
    static DesktopIntegration *instance();

    // Reads the stored settings, sets up the tray and follows the language and
    // the sign-in state. Once.
    void init(AppState &state, L10n &l10n);
    // The top-level window: its close requests hide it into the tray.
    void setWindow(QWidget *window);

    // The page asked for and the unread badge, as published to DesktopEvents
    // (services/desktop_events.h), which the screens follow.
    std::optional<QString> requestedPage() const;
    void setRequestedPage(const std::optional<QString> &pageId);
    std::optional<int> unreadBadge() const;

    bool notificationsEnabled() const { return notificationsEnabled_; }
    void setNotificationsEnabled(bool on);
    // Held by the platform itself (the per-user Run key, an XDG autostart entry).
    void setLaunchAtStartup(bool on);
    bool isLaunchAtStartupEnabled() const;

    // The partner's name in the partner flavor ("CRM Desktop" while none is
    // known), "KELO" otherwise.
    static QString appName();
    // The Exec value of the autostart entry that starts `program`.
    static QString autostartExec(const QString &program);

    static QString notificationsEnabledKey();
    static QString lastToastedIdKey();

    // For tests: the clock of the due-today window, the poll period, and
    // whether the platform has a tray to hide the window into.
    void setClock(std::function<QDateTime()> now);
    void setPollInterval(std::chrono::milliseconds interval);
    void setTrayAvailable(std::function<bool()> available);

public Q_SLOTS:
    // One pass of the poll now; asked for while one runs, it runs right after.
    void refreshNow();
    void showWindow();
    // Stops the poll, removes the tray icon and closes the window: the
    // application ends.
    void quit();

Q_SIGNALS:
    // A desktop notification was raised (shown through the tray where there is
    // one), with its texts as the notification service is handed them.
    void toastShown(const QString &title, const QString &body, const QString &pageId);
    // A pass of the poll ended.
    void polled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTrayMenu();
    void onStateChanged();
    void startPolling();
    void stopPolling();
    void tick();
    bool mayPoll() const;
    void beginQuit();
    QCoro::Task<> poll(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> pollNotifications(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> pollTeamChat(utils::LatestLoad::Ticket ticket);
    void announce(const QList<AppNotification> &fetched);
    void announceTeamChat(qint64 total);
    void showToast(const QString &title, const QString &body, const QString &pageId);
    void openFromDesktop(const QString &pageId);
    bool shouldToast() const;
    void saveLastToastedId(qint64 id);
    void setUnreadBadge(std::optional<int> count);
    void publishSwitches();
    void writeLaunchAtStartup(bool on);
    QString autostartFile() const;

    bool notificationsEnabled_ = true;
    QPointer<AppState> state_;
    std::optional<AuthStatus> lastStatus_;
    QPointer<QWidget> window_;
    QSystemTrayIcon *tray_ = nullptr;
    std::unique_ptr<QMenu> trayMenu_;
    QTimer pollTimer_;
    // One pass at a time; a refresh asked for during one runs after it. Stopping
    // drops the running pass's replies.
    utils::LatestLoad passes_;
    bool quitting_ = false;
    qint64 lastToastedId_ = 0;
    bool baselineSet_ = false;
    std::optional<qint64> lastTeamChatCount_;
    QString lastToastPage_;    // where a click on the latest desktop notification leads
    std::function<QDateTime()> now_;
    std::function<bool()> trayAvailable_;
};
