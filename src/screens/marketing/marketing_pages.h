#pragma once

// Registers the marketing pages with the page map ("social-accounts", "marketing-campaigns").
void registerMarketingScreens();
