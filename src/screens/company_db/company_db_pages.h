#pragma once

// The pages of this folder, by their page ids.
// Registers "contacts-import-leads" with the page map.
void registerCompanyDatabaseScreens();
