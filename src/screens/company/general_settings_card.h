#pragma once
// The general form of the company settings page: the currency, the rows per
// page and four switches. It edits the page's values in place; nothing is
// sent until the page's save button, and a reload discards the edits. The
// currency is the page's one (CompanySettingsArea::currency): the form shows
// it as the currencies card stores it, and its choice goes there.

#include "screens/company/settings_card.h"

class QComboBox;

namespace company_settings {
struct GeneralSettings;
}

class GeneralSettingsCard final : public SettingsCard
{
    Q_OBJECT
public:
    GeneralSettingsCard(CompanySettingsArea *area, company_settings::GeneralSettings &values, QWidget *parent = nullptr);

private:
    void showCurrency();

    CompanySettingsArea *area_;
    QComboBox *currency_;
};
