#pragma once

// The pages of this folder, by their page ids.
// Registers "contacts-all" (its argument is the search text), "contacts-leads"
// and "contacts-customers" with the page map.
void registerContactsScreens();
