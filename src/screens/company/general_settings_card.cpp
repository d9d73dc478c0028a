/*
 * Fills the general card's form and writes a changed switch or page size straight into the
 * GeneralSettings object passed by reference, which must therefore outlive the card. The currency
 * takes another path: a choice goes to the area, and the area's currencyChanged signal brings the
 * value to show back through showCurrency. The combo boxes report through activated, which only a
 * user's choice emits, so filling them from code writes nothing back.
 */
#include "screens/company/general_settings_card.h"

#include "areas/company/company_settings_area.h"
#include "i18n/i18n.h"
#include "models/company_settings.h"
#include "ui/plain_label.h"
#include "ui/switch_toggle.h"
#include "widgets/form/form_frame.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

// Each choice serves as both the text and the data of its item. A current value that is not among
// the choices gives index -1, which leaves nothing selected.
void showChoices(QComboBox *box, const QStringList &choices, const QString &current)
{
    box->clear();
    for (const QString &choice : choices)
        box->addItem(choice, choice);
    box->setCurrentIndex(int(choices.indexOf(current)));
}

QComboBox *choiceBox(const QString &objectName, const QStringList &choices, const QString &current)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    showChoices(box, choices, current);
    return box;
}

// The switch keeps a reference to the flag and writes through it on each toggle. The first value
// is set before the connection is made, so it does not run the write.
SwitchToggle *flagSwitch(const QString &objectName, const char *labelKey, bool &flag)
{
    auto *toggle = new SwitchToggle(i18n::tr(labelKey));
    toggle->setObjectName(objectName);
    toggle->setChecked(flag);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [&flag](bool on) { flag = on; });
    return toggle;
}

} // namespace

GeneralSettingsCard::GeneralSettingsCard(CompanySettingsArea *area, company_settings::GeneralSettings &values,
                                         QWidget *parent)
    : SettingsCard(QStringLiteral("csetGeneralCard"), QStringLiteral("tune"), i18n::tr("cmp.generalSettings"),
                   QString(), parent),
      area_(area), currency_(new QComboBox)
{
    currency_->setObjectName(QStringLiteral("csetCurrency"));
    showCurrency();
    connect(currency_, &QComboBox::activated, this, [this] { area_->chooseCurrency(currency_->currentData().toString()); });
    connect(area, &CompanySettingsArea::currencyChanged, this, &GeneralSettingsCard::showCurrency);
    QComboBox *perPage = choiceBox(QStringLiteral("csetItemsPerPage"), company_settings::itemsPerPageChoices(),
                                   values.itemsPerPage);
    connect(perPage, &QComboBox::activated, this,
            [perPage, &values] { values.itemsPerPage = perPage->currentData().toString(); });
    body()->addWidget(form::sideBySide({ui::labeled(i18n::tr("cmp.currency"), currency_),
                                        ui::labeled(i18n::tr("cmp.itemsPerPage"), perPage)}));
    body()->addWidget(flagSwitch(QStringLiteral("csetEmailNotifications"), "cmp.emailNotifications", values.emailNotifications));
    body()->addWidget(flagSwitch(QStringLiteral("csetTaskReminders"), "cmp.taskReminders", values.taskReminders));
    body()->addWidget(flagSwitch(QStringLiteral("csetMarketingAlerts"), "cmp.marketingAlerts", values.marketingAlerts));
    body()->addWidget(flagSwitch(QStringLiteral("csetCompactMode"), "cmp.compactMode", values.compactMode));
}

// Refills the box only when the area's currency differs from the selected one, so a signal that
// follows a choice made in this very box finds them equal and stops here.
void GeneralSettingsCard::showCurrency()
{
    const QString current = area_->currency();
    if (currency_->currentData().toString() == current)
        return;
    showChoices(currency_, company_settings::currencyChoices(current), current);
}
