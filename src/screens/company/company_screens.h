#pragma once
// The pages of company administration.

// Registers "company-profile" and "company-settings" with the page map.
void registerCompanyScreens();
