#pragma once

#include <QString>

// The build flavors: the main product and the partner (white-label) build.
enum class AppFlavor { global, partner };

// Holder of the running process's flavor; only an entry point sets it.
class FlavorConfig final
{
public:
    FlavorConfig() = delete;

    static inline AppFlavor flavor = AppFlavor::global;

    static bool isPartner() { return flavor == AppFlavor::partner; }

    // The product's web domain, shown as its wordmark and window title.
    static inline const QString webDomain = QStringLiteral("kelo.am");

    // The service's own support contacts, shown in the main flavor (the
    // partner flavor shows its partner's); the numbers one a line.
    static inline const QString supportEmail = QStringLiteral("support@kelo.am");
    static inline const QString supportPhone = QStringLiteral("+374 10 510 510\n+374 99 510 510");

    // Keeps the local storage of the two flavors apart on one machine.
    static QString storageKey(const QString &key)
    {
        return isPartner() ? QStringLiteral("partner_") + key : key;
    }
};
