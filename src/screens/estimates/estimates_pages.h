#pragma once

// The page of the sales estimates, "sales-estimates".
void registerEstimatesScreens();
