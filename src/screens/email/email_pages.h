#pragma once

// The pages of this folder, by their page ids.
// Registers "email-inbox" with the page map.
void registerEmailScreens();
