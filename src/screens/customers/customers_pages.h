#pragma once

// The pages of this folder, by their page ids.
// Registers "customer-requests", "customer-orders", "customer-deliveries",
// "customer-transactions", "customer-activity-log" and "contacts-archive".
void registerCustomerRecordsScreens();
void registerCustomerTasksScreens();
