#pragma once

// Adds the pages of the supplier module to the page map.
void registerSuppliersScreens();
