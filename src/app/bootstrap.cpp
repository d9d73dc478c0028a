#include "app/bootstrap.h"

#include "app/desktop_integration.h"
#include "app/gui_services.h"
#include "app/kelo_app.h"
#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "utils/detached.h"
#include "utils/log_redaction.h"
#include "utils/startup_log.h"
#include "widgets/web_preview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

namespace {

// The longest the desktop's start waits for the first screen after the window
// first painted (a stored token is checked with the server first).
constexpr int kFirstScreenWaitMs = 1000;

// Runs `then` once `window` has painted the screen that follows the start-up
// spinner, or kFirstScreenWaitMs after its first paint if that screen is still
// to come: until then the window's thread is left to the first screen (the
// credential store's answers come through its event loop).
class AfterFirstScreen final : public QObject
{
public:
    AfterFirstScreen(QWidget *window, const AppState &state, std::function<void()> then)
        : QObject(window), state_(state), then_(std::move(then))
    {
        window->installEventFilter(this);
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The window paints while it handles an expose or an update request;
        // what waits runs after that.
        const bool paints = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
        if (paints && then_) {
            if (state_.status() != AuthStatus::unknown)
                QTimer::singleShot(0, this, [this] { runOnce(); });
            else if (!waiting_) {
                waiting_ = true;
                QTimer::singleShot(kFirstScreenWaitMs, this, [this] { runOnce(); });
            }
        }
        return false;
    }

private:
    void runOnce()
    {
        if (const std::function<void()> then = std::exchange(then_, nullptr))
            then();
    }

    const AppState &state_;
    std::function<void()> then_;
    bool waiting_ = false;
};

} // namespace

namespace app {

int run(int argc, char *argv[])
{
    startup_log::mark("main");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelo"));
    QApplication::setApplicationDisplayName(KeloApp::windowTitleText());
    QApplication::setApplicationVersion(QStringLiteral(KELO_VERSION));
    log_redaction::install();
    startup_log::mark("application");

    QCommandLineParser parser;
    parser.setApplicationDescription(KeloApp::windowTitleText());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);

    registerScreens();
    icons::registerFont();

    // The stored language and the company's text overrides come first: every
    // screen is built in them.
    L10n l10n;
    l10n.init();
    startup_log::mark("language");

    // The state loads alongside the first screen, which shows a spinner until then.
    GuiStateServices services;
    AppState state(&services);
    utils::detached(state.init(), "start-up");
    startup_log::mark("state started");

    DesktopIntegration desktop;
    KeloApp window(state, l10n);
    desktop.setWindow(&window);
    window.show();
    window.raise();
    window.activateWindow();
    startup_log::mark("window shown");
    // What the first screen does not need comes once it is on screen: the icon
    // (its reader loads an image plugin), the tray, the desktop notifications
    // and the poll (the tray asks the desktop over D-Bus; they follow the
    // sign-in state themselves), and the preview files a previous run could
    // not remove (it crashed or was killed).
    new AfterFirstScreen(&window, state, [&desktop, &state, &l10n, &window] {
        startup_log::mark("first screen painted");
        window.setWindowIcon(QIcon(QStringLiteral(":/assets/icon/app_icon.ico")));
        desktop.init(state, l10n);
        web_preview::removeStalePreviewFolders();
        startup_log::mark("desktop started");
    });
    return application.exec();
}

} // namespace app
