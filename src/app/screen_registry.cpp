#include "app/screen_registry.h"

#include "nav/app_nav.h"

namespace app {

void registerScreens()
{
    // Each screen family adds its page ids here.
}

} // namespace app
