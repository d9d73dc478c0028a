#include "screens/calls/calls_pages.h"

#include "nav/app_nav.h"
#include "screens/calls/calls_screen.h"

void registerCallsScreens()
{
    // Recordings a previous run could not remove (it crashed or was killed).
    call_detail::removeStaleRecordingsLater();
    app_nav::registerPage(QStringLiteral("calls"), [](const auto &, QWidget *parent) -> QWidget * { return new CallsScreen(parent); });
}
