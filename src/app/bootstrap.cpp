#include "app/bootstrap.h"

#include "app/after_first_screen.h"
#include "app/desktop_integration.h"
#include "app/gui_services.h"
#include "app/kelo_app.h"
#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "utils/detached.h"
#include "utils/log_redaction.h"
#include "utils/startup_log.h"
#include "widgets/web_preview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

namespace app {

int run(int argc, char *argv[])
{
    startup_log::mark("main");
    web_preview::prepareApplication();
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
