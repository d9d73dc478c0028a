#pragma once

// Registers the message templates pages ("templates-email", "templates-sms", "templates-viber").
void registerMessageTemplatesScreens();
