#pragma once
// The website builder's pages in the page map: the hub and the pages list.

void registerWebsiteScreens();
