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
#include <QIcon>

namespace app {

int run(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);   // the web engine, loaded later, needs it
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

    // The tray, the desktop notifications and the poll follow the sign-in
    // state themselves, whether or not it has settled yet.
    DesktopIntegration desktop;
    desktop.init(state, l10n);

    KeloApp window(state, l10n);
    desktop.setWindow(&window);
    window.setWindowIcon(QIcon(QStringLiteral(":/assets/icon/app_icon.ico")));
    window.show();
    window.raise();
    window.activateWindow();
    return application.exec();
}

} // namespace app
