#pragma once
// The company's choice of icon for each top-level sidebar group: names like
// "fa-truck" from the company settings, drawn as built-in Material icons, with
// a stored copy so the sidebar shows them at once on the next start.

#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class NavIcons final
{
public:
    NavIcons() = delete;

    // The Material icon to draw for a top-level entry: the company's choice
    // when it names a known icon, else `defaultIcon`.
    static QString forEntry(const std::optional<QString> &titleKey, const QString &defaultIcon);
    // The Material icon of a company icon name, or none for an unknown name.
    static std::optional<QString> material(const QString &name);
    // The company icon names on offer, in the order a picker shows them.
    static const QStringList &palette();

    // The choices in force: an object from group id to icon name.
    static const Json &overrides();
    // Reads the company settings; true when the choices changed. A failed
    // request, or a reply to a request that a newer one or clear() superseded,
    // changes nothing and gives false.
    static QCoro::Task<bool> refresh();
    // Takes the stored copy, when there is a readable one.
    static void loadCached();
    // Forgets the choices and the stored copy (the company's session ended).
    static void clear();

    static QString storeKey();
};
