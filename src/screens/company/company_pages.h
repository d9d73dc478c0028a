#pragma once
// The pages of company administration.

// Registers the company administration pages with the page map.
void registerCompanyScreens();
