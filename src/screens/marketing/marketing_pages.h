#pragma once

// Registers the marketing pages with the page map ("marketing-campaigns", "marketing-posts").
void registerMarketingScreens();
