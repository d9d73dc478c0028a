#pragma once
// The pages of billing and support.

// Registers "billing", "billing-invoices" and "billing-support" with the page map.
void registerBillingScreens();
