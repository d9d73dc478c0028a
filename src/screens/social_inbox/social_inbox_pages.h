#pragma once

// The pages of this folder, by their page ids.
// Registers "social-messages" with the page map.
void registerSocialInboxScreens();
