#pragma once
// The page ids of the four reference lists.

void registerCatalogListScreens();
