#pragma once

// The pages of this folder, by their page ids.
// Registers the three pages with the page map.
void registerSendJobsScreens();
