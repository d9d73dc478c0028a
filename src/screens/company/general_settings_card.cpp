#include "screens/company/general_settings_card.h"

#include "i18n/i18n.h"
#include "models/company_settings.h"
#include "ui/plain_label.h"
#include "ui/switch_toggle.h"
#include "widgets/form/form_frame.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

QComboBox *choiceBox(const QString &objectName, const QStringList &choices, const QString &current)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    for (const QString &choice : choices)
        box->addItem(choice, choice);
    box->setCurrentIndex(int(choices.indexOf(current)));
    return box;
}

SwitchToggle *flagSwitch(const QString &objectName, const char *labelKey, bool &flag)
{
    auto *toggle = new SwitchToggle(i18n::tr(labelKey));
    toggle->setObjectName(objectName);
    toggle->setChecked(flag);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [&flag](bool on) { flag = on; });
    return toggle;
}

} // namespace

GeneralSettingsCard::GeneralSettingsCard(company_settings::GeneralSettings &values, bool &currencyChosen,
                                         QWidget *parent)
    : SettingsCard(QStringLiteral("csetGeneralCard"), QStringLiteral("tune"), i18n::tr("cmp.generalSettings"),
                   QString(), parent)
{
    QComboBox *currency = choiceBox(QStringLiteral("csetCurrency"), company_settings::currencyChoices(values.currency),
                                    values.currency);
    connect(currency, &QComboBox::activated, this, [currency, &values, &currencyChosen] {
        values.currency = currency->currentData().toString();
        currencyChosen = true;
    });
    QComboBox *perPage = choiceBox(QStringLiteral("csetItemsPerPage"), company_settings::itemsPerPageChoices(),
                                   values.itemsPerPage);
    connect(perPage, &QComboBox::activated, this,
            [perPage, &values] { values.itemsPerPage = perPage->currentData().toString(); });
    body()->addWidget(form::sideBySide({ui::labeled(i18n::tr("cmp.currency"), currency),
                                        ui::labeled(i18n::tr("cmp.itemsPerPage"), perPage)}));
    body()->addWidget(flagSwitch(QStringLiteral("csetEmailNotifications"), "cmp.emailNotifications", values.emailNotifications));
    body()->addWidget(flagSwitch(QStringLiteral("csetTaskReminders"), "cmp.taskReminders", values.taskReminders));
    body()->addWidget(flagSwitch(QStringLiteral("csetMarketingAlerts"), "cmp.marketingAlerts", values.marketingAlerts));
    body()->addWidget(flagSwitch(QStringLiteral("csetCompactMode"), "cmp.compactMode", values.compactMode));
}
