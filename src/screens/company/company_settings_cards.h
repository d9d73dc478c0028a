#pragma once
// The simple setting cards: which tabs of the customer card are hidden,
// products made from leads and customers, the reason a contact's delete
// asks for, and the marketing frequency cap. Each is made with the page's
// area and the edit flag; without the flag every control shows and none
// works. Each change is saved at once as its one key.

#include "screens/company/settings_card.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

class CompanySettingsArea;
class QLineEdit;
class SwitchListRow;
class ToggleRow;
class FlowLayout;

// `customer_profile_tabs_hidden`: one switch per built-in tab of the customer
// card and per attachable custom form (loaded when the card is made). Hidden
// keys that match no row (a form no longer attachable) stay hidden.
class CustomerTabsCard final : public SettingsCard
{
    Q_OBJECT
public:
    CustomerTabsCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

    // The hidden tab keys, in the order they were hidden.
    const QStringList &hidden() const { return hidden_; }

private:
    QCoro::Task<> loadForms(CompanySettingsArea *area);
    void addRow(const QString &key, const QString &label, const QString &icon);
    void toggle(const QString &key, bool visible);
    void reread();

    SettingsBinding *settings_;
    QStringList hidden_;
    FlowLayout *grid_;
    QList<std::pair<QString, ToggleRow *>> rows_;
};

// `contact_to_product_enabled` and `contact_to_product_hide`, two independent switches.
class ContactToProductCard final : public SettingsCard
{
    Q_OBJECT
public:
    ContactToProductCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

private:
    SwitchListRow *switchFor(const char *key, const char *titleKey, const char *descriptionKey);

    SettingsBinding *settings_;
    QList<std::pair<QString, SwitchListRow *>> rows_;
};

// `contact_delete_reason_required`; after each save the delete question
// anywhere in the client asks the server again.
class ContactDeleteReasonCard final : public SettingsCard
{
    Q_OBJECT
public:
    ContactDeleteReasonCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

private:
    QCoro::Task<> save(bool required);

    SettingsBinding *settings_;
    SwitchListRow *row_;
};

// `frequency_cap_days`, saved when the field is left or Enter is pressed: a
// whole number of days, 0 for no cap. Anything else is refused at the field.
class MarketingSettingsCard final : public SettingsCard
{
    Q_OBJECT
public:
    MarketingSettingsCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

private:
    void submit();

    SettingsBinding *settings_;
    QLineEdit *days_;
};
