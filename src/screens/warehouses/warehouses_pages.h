#pragma once

// The pages of this folder, by their page ids.
// Registers the pages of the warehouse area with the navigation.
void registerWarehouseScreens();
