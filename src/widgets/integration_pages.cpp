/*
 * Keeps one page maker per family in a map created on first use, so registering works even during
 * static initialisation.
 */
#include "widgets/integration_pages.h"

#include <QHash>

namespace integration_pages {

namespace {

QHash<int, PageMaker> &makers()
{
    static QHash<int, PageMaker> registered;
    return registered;
}

} // namespace

void setPage(Family family, PageMaker make) { makers().insert(int(family), std::move(make)); }

QWidget *makePage(Family family, QWidget *parent)
{
    // An unregistered family gives an empty function, hence null.
    const PageMaker make = makers().value(int(family));
    return make ? make(parent) : nullptr;
}

} // namespace integration_pages
