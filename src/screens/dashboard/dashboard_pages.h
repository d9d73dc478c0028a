#pragma once

// The pages of this folder, by their page ids.
void registerDashboardScreens();
