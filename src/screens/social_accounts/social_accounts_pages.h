#pragma once

// Registers the social accounts page with the page map ("social-accounts").
void registerSocialAccountsScreens();
