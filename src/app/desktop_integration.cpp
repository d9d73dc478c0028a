#include "app/desktop_integration.h"

#include "api/api_client.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/notification.h"
#include "models/readers.h"
#include "services/desktop_events.h"
#include "state/app_state.h"
#include "utils/key_value_store.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::seconds kPollInterval{30};
constexpr int kToastEachUpTo = 3;   // more new notifications than this give one summary
const QString kNotificationsPage = u"notifications"_s;
const QString kTeamChatPage = u"team-chat"_s;

DesktopIntegration *&instanceSlot()
{
    static DesktopIntegration *slot = nullptr;
    return slot;
}

Query notificationsQuery() { return Query{{u"limit"_s, u"15"_s}}; }
Query scheduledActionsQuery() { return Query{{u"type"_s, u"scheduled_action"_s}}; }

// Scheduled actions that are not read and fall in [from, until); a failed
// read counts none.
QCoro::Task<int> countDueScheduledActions(QDateTime from, QDateTime until)
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(u"/customer-interactions/communications"_s,
                                                   scheduledActionsQuery());
    } catch (...) {
        co_return 0;
    }
    const Json &data = models::member(reply, "data");
    if (!data.is_array())
        co_return 0;
    int count = 0;
    for (const Json &item : data) {
        if (!item.is_object() || models::asBool(models::member(item, "is_read")))
            continue;
        const std::optional<QDateTime> at = models::asDate(models::member(item, "scheduled_at"));
        if (at && *at >= from && *at < until)
            ++count;
    }
    co_return count;
}

// A notification's text as the desktop's notification service is handed it.
// The freedesktop services (and Qt's own balloon there) read a subset of HTML,
// so the server's text goes escaped and shows as the text it is, never as a
// link or a picture; Windows and macOS show plain text as it is.
QString noticeText(const QString &text)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return text.toHtmlEscaped();
#else
    return text;
#endif
}

// The string escapes of a desktop-entry value.
QString escapeEntryValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += u"\\\\"_s; break;
        case '\n': out += u"\\n"_s; break;
        case '\t': out += u"\\t"_s; break;
        case '\r': out += u"\\r"_s; break;
        default: out += c;
        }
    }
    return out;
}

// The entry's name stays the same when the partner's name changes, so an
// entry written under one name is never left behind; the flavors differ.
QString launchEntryId()
{
    return FlavorConfig::storageKey(u"kelo"_s);
}

#ifdef Q_OS_WIN
QSettings &runKey()
{
    static QSettings settings(u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"_s,
                              QSettings::NativeFormat);
    return settings;
}
#endif

} // namespace

DesktopIntegration::DesktopIntegration(QObject *parent)
    : QObject(parent), now_(&QDateTime::currentDateTime), trayAvailable_(&QSystemTrayIcon::isSystemTrayAvailable)
{
    instanceSlot() = this;
    pollTimer_.setInterval(kPollInterval);
    connect(&pollTimer_, &QTimer::timeout, this, &DesktopIntegration::tick);
    DesktopEvents &events = DesktopEvents::instance();
    events.reset();
    publishSwitches();
    connect(&events, &DesktopEvents::refreshAsked, this, &DesktopIntegration::refreshNow);
    connect(&events, &DesktopEvents::notificationsAsked, this, &DesktopIntegration::setNotificationsEnabled);
    connect(&events, &DesktopEvents::launchAtStartupAsked, this, &DesktopIntegration::setLaunchAtStartup);
}

DesktopIntegration::~DesktopIntegration()
{
    pollTimer_.stop();
    delete tray_;   // before the menu it shows
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
    DesktopEvents::instance().reset();
}

DesktopIntegration *DesktopIntegration::instance() { return instanceSlot(); }

QString DesktopIntegration::notificationsEnabledKey()
{
    return FlavorConfig::storageKey(u"kelo_desktop_notifications"_s);
}

QString DesktopIntegration::lastToastedIdKey()
{
    return FlavorConfig::storageKey(u"kelo_last_toasted_notification_id"_s);
}

QString DesktopIntegration::appName()
{
    if (FlavorConfig::isPartner())
        return i18n::brandOverride().value_or(u"CRM Desktop"_s);
    return u"KELO"_s;
}

void DesktopIntegration::init(AppState &state, L10n &l10n)
{
    state_ = &state;
    const KeyValueStore &store = KeyValueStore::instance();
    notificationsEnabled_ = store.getBool(notificationsEnabledKey()).value_or(true);
    publishSwitches();
    lastToastedId_ = store.getInt(lastToastedIdKey()).value_or(0);
    baselineSet_ = store.contains(lastToastedIdKey());

    tray_ = new QSystemTrayIcon(QIcon(u":/assets/icon/app_icon.ico"_s), this);
    tray_->setObjectName(u"desktopTray"_s);
    tray_->setToolTip(appName());
    trayMenu_ = std::make_unique<QMenu>();
    trayMenu_->setObjectName(u"trayMenu"_s);
    rebuildTrayMenu();
    tray_->setContextMenu(trayMenu_.get());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            showWindow();
    });
    connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] { openFromDesktop(lastToastPage_); });
    tray_->show();

#ifndef QT_NO_SESSIONMANAGER
    // The desktop session is ending: the window's close must not hide it then.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] { quitting_ = true; });
#endif
    connect(&l10n, &L10n::changed, this, &DesktopIntegration::rebuildTrayMenu);
    connect(&state, &AppState::changed, this, &DesktopIntegration::onStateChanged);
    // The state may have settled before we listened.
    onStateChanged();
}

void DesktopIntegration::setWindow(QWidget *window)
{
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

std::optional<QString> DesktopIntegration::requestedPage() const { return DesktopEvents::instance().requestedPage(); }

void DesktopIntegration::setRequestedPage(const std::optional<QString> &pageId)
{
    DesktopEvents::instance().setRequestedPage(pageId);
}

std::optional<int> DesktopIntegration::unreadBadge() const { return DesktopEvents::instance().unreadBadge(); }

void DesktopIntegration::setUnreadBadge(std::optional<int> count) { DesktopEvents::instance().setUnreadBadge(count); }

void DesktopIntegration::setNotificationsEnabled(bool on)
{
    notificationsEnabled_ = on;
    KeyValueStore::instance().setBool(notificationsEnabledKey(), on);
    publishSwitches();
}

void DesktopIntegration::publishSwitches()
{
    DesktopEvents::instance().publishSwitches(DesktopSwitches{notificationsEnabled_, isLaunchAtStartupEnabled()});
}

void DesktopIntegration::setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

void DesktopIntegration::setPollInterval(std::chrono::milliseconds interval) { pollTimer_.setInterval(interval); }

void DesktopIntegration::setTrayAvailable(std::function<bool()> available) { trayAvailable_ = std::move(available); }

// ---- Tray and window ---------------------------------------------------------

void DesktopIntegration::rebuildTrayMenu()
{
    if (!trayMenu_)
        return;
    trayMenu_->clear();
    QAction *open = trayMenu_->addAction(i18n::tr(u"tray.open"_s), this, &DesktopIntegration::showWindow);
    open->setObjectName(u"trayOpen"_s);
    QAction *alerts = trayMenu_->addAction(i18n::tr(u"nav.notifications"_s), this,
                                           [this] { openFromDesktop(kNotificationsPage); });
    alerts->setObjectName(u"trayNotifications"_s);
    trayMenu_->addSeparator();
    QAction *quitAction = trayMenu_->addAction(i18n::tr(u"tray.quit"_s), this, &DesktopIntegration::quit);
    quitAction->setObjectName(u"trayQuit"_s);
}

void DesktopIntegration::openFromDesktop(const QString &pageId)
{
    setRequestedPage(pageId);
    showWindow();
}

void DesktopIntegration::showWindow()
{
    if (!window_)
        return;
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool DesktopIntegration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_.data() && event->type() == QEvent::Close && !quitting_) {
        if (tray_ && trayAvailable_()) {
            event->ignore();
            // A dialog closed while the window sits in the tray must not end the application.
            QGuiApplication::setQuitOnLastWindowClosed(false);
            window_->hide();
            return true;
        }
        // With no tray to live in, a hidden window could never be reached again.
        beginQuit();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}

void DesktopIntegration::beginQuit()
{
    quitting_ = true;
    stopPolling();
    if (tray_) {
        tray_->hide();
        tray_->deleteLater();
        tray_ = nullptr;
    }
}

void DesktopIntegration::quit()
{
    if (quitting_)
        return;
    beginQuit();
    if (window_)
        window_->close();
    QCoreApplication::quit();
}

// ---- Poll --------------------------------------------------------------------

void DesktopIntegration::onStateChanged()
{
    if (!state_)
        return;
    if (tray_)
        tray_->setToolTip(appName());   // the partner's name may have arrived
    const AuthStatus status = state_->status();
    if (lastStatus_ == status)
        return;
    lastStatus_ = status;
    if (status == AuthStatus::signedIn)
        startPolling();
    else
        stopPolling();
}

void DesktopIntegration::startPolling()
{
    if (pollTimer_.isActive() || quitting_)
        return;
    pollTimer_.start();
    refreshNow();
}

void DesktopIntegration::stopPolling()
{
    pollTimer_.stop();
    passes_.cancel();
    lastTeamChatCount_.reset();
    setUnreadBadge(std::nullopt);
}

void DesktopIntegration::refreshNow()
{
    if (passes_.isRunning())
        passes_.start([this](utils::LatestLoad::Ticket ticket) { return poll(std::move(ticket)); }, "desktop poll");
    else
        tick();
}

void DesktopIntegration::tick()
{
    // A tick while a pass runs is dropped, not queued.
    if (passes_.isRunning() || !mayPoll())
        return;
    passes_.start([this](utils::LatestLoad::Ticket ticket) { return poll(std::move(ticket)); }, "desktop poll");
}

bool DesktopIntegration::mayPoll() const
{
    return !quitting_ && state_ && state_->status() == AuthStatus::signedIn;
}

QCoro::Task<> DesktopIntegration::poll(utils::LatestLoad::Ticket ticket)
{
    // A pass that waited for another one: polling may have ended meanwhile.
    if (!mayPoll())
        co_return;
    QPointer self(this);
    try {
        co_await pollNotifications(ticket);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (ticket.current()) {
        try {
            co_await pollTeamChat(ticket);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    Q_EMIT polled();
}

QCoro::Task<> DesktopIntegration::pollNotifications(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const Json reply = co_await ApiClient::instance().get(u"/notifications"_s, notificationsQuery());
    if (!self || !ticket.current())
        co_return;
    const QList<AppNotification> fetched = models::parseObjects(
        models::optionalList(reply, "data"), &AppNotification::fromJson, models::NonObjects::Skip);
    const qint64 unread = models::asInt(models::member(reply, "unread_count"));

    // Due today or tomorrow, by the calendar (a day is not always 24 hours).
    const QDate today = now_().date();
    const int due = co_await countDueScheduledActions(today.startOfDay(), today.addDays(2).startOfDay());
    if (!self || !ticket.current())
        co_return;
    setUnreadBadge(int(unread + due));
    announce(fetched);
}

void DesktopIntegration::announce(const QList<AppNotification> &fetched)
{
    const qint64 previous = lastToastedId_;
    qint64 highest = previous;
    for (const AppNotification &n : fetched)
        highest = std::max(highest, n.id);
    if (!baselineSet_) {
        // The first poll on this machine: what is there already is not news.
        baselineSet_ = true;
        saveLastToastedId(highest);
        return;
    }
    QList<AppNotification> fresh;
    for (const AppNotification &n : fetched) {
        if (n.id > previous && !n.isRead)
            fresh.append(n);
    }
    std::sort(fresh.begin(), fresh.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    // The mark moves whether or not anything is shown, so nothing is announced twice.
    if (highest != previous)
        saveLastToastedId(highest);
    if (fresh.isEmpty() || !shouldToast())
        return;
    if (fresh.size() > kToastEachUpTo) {
        showToast(appName(), i18n::trv(u"notif.toastMany"_s, {{u"n"_s, int(fresh.size())}}), kNotificationsPage);
        return;
    }
    for (const AppNotification &n : fresh)
        showToast(n.title, n.message.value_or(QString()), kNotificationsPage);
}

QCoro::Task<> DesktopIntegration::pollTeamChat(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const Json reply = co_await ApiClient::instance().get(u"/company/team-chat/unread-count"_s, Query(), true);
    if (!self || !ticket.current())
        co_return;
    announceTeamChat(models::asInt(models::member(reply, "total")));
}

void DesktopIntegration::announceTeamChat(qint64 total)
{
    // The first count after a sign-in is only the baseline.
    const std::optional<qint64> previous = std::exchange(lastTeamChatCount_, total);
    if (!previous || total <= *previous || !shouldToast())
        return;
    showToast(i18n::tr(u"nav.comms.team_chat"_s), i18n::trv(u"notif.toastChat"_s, {{u"n"_s, total - *previous}}),
              kTeamChatPage);
}

void DesktopIntegration::showToast(const QString &title, const QString &body, const QString &pageId)
{
    lastToastPage_ = pageId;
    const QString shownTitle = noticeText(title);
    const QString shownBody = noticeText(body);
    if (tray_ && tray_->isVisible() && QSystemTrayIcon::supportsMessages())
        tray_->showMessage(shownTitle, shownBody, tray_->icon());
    Q_EMIT toastShown(shownTitle, shownBody, pageId);
}

bool DesktopIntegration::shouldToast() const
{
    if (!notificationsEnabled_)
        return false;
    // Only a user who is looking at the window needs no notification.
    const bool looking = window_ && window_->isVisible() && !window_->isMinimized() && window_->isActiveWindow();
    return !looking;
}

void DesktopIntegration::saveLastToastedId(qint64 id)
{
    lastToastedId_ = id;
    KeyValueStore::instance().setInt(lastToastedIdKey(), id);
}

// ---- Launch at login -----------------------------------------------------------

QString DesktopIntegration::autostartExec(const QString &program)
{
    // Quoted as one argument: ", `, $ and \ take a backslash; % is doubled
    // (no field code); then the value's own string escapes apply.
    QString quoted = u"\""_s;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    quoted.replace(u"%"_s, u"%%"_s);
    return escapeEntryValue(quoted);
}

QString DesktopIntegration::autostartFile() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart/"_s
        + launchEntryId() + u".desktop"_s;
}

void DesktopIntegration::setLaunchAtStartup(bool on)
{
    writeLaunchAtStartup(on);
    publishSwitches();
}

void DesktopIntegration::writeLaunchAtStartup(bool on)
{
    const QString program = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    if (on)
        runKey().setValue(launchEntryId(), QString(QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"')));
    else
        runKey().remove(launchEntryId());
    runKey().sync();
#else
    const QString path = autostartFile();
    if (!on) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    const QString entry = u"[Desktop Entry]\nType=Application\nName="_s + escapeEntryValue(appName())
        + u"\nExec="_s + autostartExec(program) + u"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n"_s;
    file.write(entry.toUtf8());
    file.commit();
#endif
}

bool DesktopIntegration::isLaunchAtStartupEnabled() const
{
#ifdef Q_OS_WIN
    runKey().sync();
    return runKey().contains(launchEntryId());
#else
    QFile file(autostartFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // An entry marked hidden counts as removed.
    while (!file.atEnd()) {
        if (file.readLine().trimmed() == "Hidden=true")
            return false;
    }
    return true;
#endif
}
