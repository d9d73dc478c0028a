#pragma once
// The employee business cards in the page map.

void registerBusinessCardsScreens();
