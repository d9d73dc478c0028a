#pragma once
// The general form of the company settings page: the currency, the rows per
// page and four switches. It edits the page's values in place; nothing is
// sent until the page's save button, and a reload discards the edits.

#include "screens/company/settings_card.h"

namespace company_settings {
struct GeneralSettings;
}

class GeneralSettingsCard final : public SettingsCard
{
    Q_OBJECT
public:
    // `currencyChosen` turns true once the currency is picked here: until
    // then the save sends the map's currency, which a card may have changed.
    GeneralSettingsCard(company_settings::GeneralSettings &values, bool &currencyChosen, QWidget *parent = nullptr);
};
