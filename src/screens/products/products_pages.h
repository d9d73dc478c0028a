#pragma once

// The pages of this folder, by their page ids.
// Registers "products-all" with the page map.
void registerProductsScreens();
