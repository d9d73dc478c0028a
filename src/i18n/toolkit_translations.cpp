/*
 * Keeps at most one toolkit translator installed, held in static state, and swaps it when the
 * language code changes.
 */
#include "i18n/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTranslator>

namespace i18n {

void followToolkitLanguage(const QString &code)
{
    // Turns null by itself if the application deletes its child translator.
    static QPointer<QTranslator> installed;
    static QString installedFor;
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application nothing is recorded, so a later call still installs. After a failed
    // load the same code is tried again.
    if (!app || (code == installedFor && installed))
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installedFor = code;
    auto *translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

} // namespace i18n
