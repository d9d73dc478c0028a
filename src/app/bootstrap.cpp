#include "app/bootstrap.h"

#include "config/flavor.h"
#include "i18n/i18n.h"
#include "utils/log_redaction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

namespace app {

namespace {

QString applicationTitle()
{
    return FlavorConfig::isPartner() ? QStringLiteral("CRM Desktop") : QStringLiteral("KELO");
}

} // namespace

int run(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelo"));
    QApplication::setApplicationDisplayName(applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(KELO_VERSION));
    log_redaction::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(applicationTitle());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);

    L10n l10n;
    l10n.init();
    return 0;
}

} // namespace app
