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

    // Keeps the local storage of the two flavors apart on one machine.
    static QString storageKey(const QString &key)
    {
        return isPartner() ? QStringLiteral("partner_") + key : key;
    }
};
