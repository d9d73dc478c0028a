#pragma once

namespace app {

// Registers the screen of every page id this build serves with the page map;
// called once at start-up, before the first page is built.
void registerScreens();

} // namespace app
