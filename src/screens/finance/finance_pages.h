#pragma once

// The pages of this folder, by their page ids.
// Registers the finance pages ("finance", "finance-transactions", "finance-recurring",
// "finance-taxes", "finance-salaries", "finance-employees") with the page map.
void registerFinanceScreens();
