#include "app/bootstrap.h"

#include "app/desktop_integration.h"
#include "app/gui_services.h"
#include "app/kelo_app.h"
#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "utils/detached.h"
#include "utils/log_redaction.h"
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

// Runs `then` once `window` has been shown and painted for the first time.
class AfterFirstPaint final : public QObject
{
public:
    AfterFirstPaint(QWindow *window, std::function<void()> then) : QObject(window), then_(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The window paints while it handles its first expose; what waits runs after that.
        if (event->type() == QEvent::Expose && then_) {
            QTimer::singleShot(0, this, [this] {
                if (const std::function<void()> then = std::exchange(then_, nullptr))
                    then();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

namespace app {

int run(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelo"));
    QApplication::setApplicationDisplayName(KeloApp::windowTitleText());
    QApplication::setApplicationVersion(QStringLiteral(KELO_VERSION));
    log_redaction::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(KeloApp::windowTitleText());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);

    registerScreens();
    // Preview files a previous run could not remove (it crashed or was killed).
    web_preview::removeStalePreviewFolders();

    // The stored language and the company's text overrides come first: every
    // screen is built in them.
    L10n l10n;
    l10n.init();

    // The state loads alongside the first screen, which shows a spinner until then.
    GuiStateServices services;
    AppState state(&services);
    utils::detached(state.init(), "start-up");

    DesktopIntegration desktop;
    KeloApp window(state, l10n);
    desktop.setWindow(&window);
    window.setWindowIcon(QIcon(QStringLiteral(":/assets/icon/app_icon.ico")));
    window.show();
    window.raise();
    window.activateWindow();
    // The tray, the desktop notifications and the poll come once the window is
    // on screen (the tray asks the desktop over D-Bus); they follow the sign-in
    // state themselves, whether or not it has settled by then.
    new AfterFirstPaint(window.windowHandle(), [&desktop, &state, &l10n] { desktop.init(state, l10n); });
    return application.exec();
}

} // namespace app
