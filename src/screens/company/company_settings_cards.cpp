/*
 * Builds four settings cards whose switches and number field save a change as soon as the user
 * makes it. Each card gives a SettingsBinding the keys it owns and a callback, reads its starting
 * values with at(), and sends changes back through the binding. The callback copies the stored
 * values into the controls again, which is how a refused change is undone on screen. The binding
 * is therefore created before the controls that read from it, and the callbacks may run only once
 * those controls exist.
 */
#include "screens/company/company_settings_cards.h"

#include "areas/company/company_settings_area.h"
#include "i18n/i18n.h"
#include "models/company_settings.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/field_problems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A card uses its key to read the value, to name it to the binding and to save it. The three uses
// must agree, or the card would show one setting and write another.
const char *const kTabsKey = "customer_profile_tabs_hidden";
const char *const kDeleteReasonKey = "contact_delete_reason_required";
const char *const kFrequencyKey = "frequency_cap_days";

struct BuiltinTab {
    // Stored in the hidden list and also appended to "cset.tab." to find the label. Renaming a key
    // therefore loses its text and makes the row ignore entries already saved under the old key.
    const char *key;
    const char *icon;
};

// The customer card's own tabs, in the order it shows them.
constexpr BuiltinTab kBuiltinTabs[] = {
    {"requests", "assignment"},      {"orders", "shopping_cart"}, {"deliveries", "local_shipping"},
    {"transactions", "currency_exchange"}, {"records", "view_list"}, {"parts", "grid_view"},
    {"activity", "history"},
};

// The first of each key, in order (a hash of those seen, not a search per key).
QStringList withoutRepeats(QStringList keys)
{
    // For example "orders", "parts", "orders" becomes "orders", "parts". The parameter is a copy,
    // so the caller's list is not changed.
    keys.removeDuplicates();
    return keys;
}

Json textList(const QStringList &texts)
{
    // Started as an array so that an empty list is saved as an empty array and not as null, which
    // is what happens when the last hidden tab is shown again.
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text);
    return list;
}

// Runs a card's save that nobody awaits: its refusal shows itself, and a
// refused value comes back through the card's binding.
void startSave(const SettingsBinding *settings, const char *key, Json value)
{
    settings->startSave(QString::fromLatin1(key), std::move(value));
}

} // namespace

CustomerTabsCard::CustomerTabsCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetTabsCard"), QStringLiteral("tab"), i18n::tr("cset.customer_tabs"),
                   i18n::tr("cset.customer_tabs_description"), parent),
      settings_(new SettingsBinding(area, canManage, this, {QString::fromLatin1(kTabsKey)}, [this] { reread(); }))
{
    // Must be filled before the first addRow(), which sets each switch by looking its key up here.
    hidden_ = withoutRepeats(company_settings::settingList(settings_->at(kTabsKey)));
    auto *gridHolder = new QWidget;
    grid_ = ui::paddedFlow(gridHolder, {}, 10, 10);
    body()->addWidget(gridHolder);
    for (const BuiltinTab &tab : kBuiltinTabs) {
        const QString key = QString::fromLatin1(tab.key);
        addRow(key, i18n::tr(QStringLiteral("cset.tab.") + key), QString::fromLatin1(tab.icon));
    }
    // The constructor does not wait for the forms. The built-in rows are in the grid first, so the
    // form rows follow them whenever the answer comes.
    utils::detached(loadForms(area), "attachable forms");
}

QCoro::Task<> CustomerTabsCard::loadForms(CompanySettingsArea *area)
{
    // The card can be destroyed while the request runs, for instance when the user picks another
    // tab. The pointer then turns null and the coroutine ends without touching a member.
    QPointer self(this);
    const Fetched<QList<company_settings::AttachableForm>> forms = co_await area->loadAttachableForms();
    // Without the forms the card shows the built-in tabs only.
    if (!self || forms.failure)
        co_return;
    // addRow() reads hidden_ as it is now, after the wait, so a form's switch also reflects
    // changes made while the forms were loading.
    for (const company_settings::AttachableForm &form : forms.value)
        addRow(form.tabKey, form.name, QStringLiteral("view_list"));
}

void CustomerTabsCard::addRow(const QString &key, const QString &label, const QString &icon)
{
    // The switch means "visible" while the setting lists what is hidden, hence the negation here
    // and in reread(). A key absent from the list gives a switch that is on.
    auto *row = new ToggleRow(QStringLiteral("csetTab_") + key, label, !hidden_.contains(key), settings_->canManage(),
                              250, new Glyph(icon, 16, &T::accent));
    connect(row, &ToggleRow::toggled, this, [this, key](bool visible) { toggle(key, visible); });
    grid_->addWidget(row);
    // Kept so that reread() can reach the row; a row left out here would not follow the stored
    // value.
    rows_.append({key, row});
}

void CustomerTabsCard::toggle(const QString &key, bool visible)
{
    // With "orders" and "parts" hidden, switching "orders" on leaves "parts", and switching
    // "activity" off then gives "parts", "activity". The check before appending keeps a key from
    // being listed twice.
    if (visible)
        hidden_.removeAll(key);
    else if (!hidden_.contains(key))
        hidden_.append(key);
    // The setting is one value, so the whole list is sent for a single switch. Keys without a row
    // are in hidden_ too and are written back with the rest.
    startSave(settings_, kTabsKey, textList(hidden_));
}

void CustomerTabsCard::reread()
{
    // Replaces the local list as well as the switches. Otherwise the next toggle() would build on
    // a refused change and send it again.
    hidden_ = withoutRepeats(company_settings::settingList(settings_->at(kTabsKey)));
    for (const auto &[key, row] : rows_)
        row->setValue(!hidden_.contains(key));
}

ContactToProductCard::ContactToProductCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetCtpCard"), QStringLiteral("person_add"), i18n::tr("cset.contact_to_product"),
                   i18n::tr("cset.contact_to_product_description"), parent),
      settings_(new SettingsBinding(area, canManage, this,
                                    {QStringLiteral("contact_to_product_enabled"), QStringLiteral("contact_to_product_hide")},
                                    [this] {
                                        // rows_ is empty until the constructor body adds the
                                        // switches, so the loop reads it when called and not when
                                        // the callback is made. The temporary Latin-1 bytes live
                                        // until the whole statement ends, long enough for at() to
                                        // read the key.
                                        for (const auto &[key, row] : rows_)
                                            row->setValue(company_settings::settingBool(settings_->at(key.toLatin1().constData())));
                                    }))
{
    body()->addWidget(switchFor("contact_to_product_enabled", "cset.contact_to_product_enable",
                                "cset.contact_to_product_enable_description"));
    body()->addWidget(switchFor("contact_to_product_hide", "cset.contact_to_product_hide",
                                "cset.contact_to_product_hide_description"));
}

SwitchListRow *ContactToProductCard::switchFor(const char *key, const char *titleKey, const char *descriptionKey)
{
    auto *row = new SwitchListRow(QStringLiteral("csetCtp_") + QString::fromLatin1(key), i18n::tr(titleKey),
                                  i18n::tr(descriptionKey), company_settings::settingBool(settings_->at(key)),
                                  settings_->canManage());
    // The handler keeps the bare pointer, not a copy of the text, so the key must outlive the row.
    // The callers pass string literals, which last for the whole run.
    connect(row, &SwitchListRow::toggled, this, [this, key](bool on) { startSave(settings_, key, on); });
    rows_.append({QString::fromLatin1(key), row});
    return row;
}

ContactDeleteReasonCard::ContactDeleteReasonCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetDelReasonCard"), QStringLiteral("delete_outline"),
                   i18n::tr("cset.delete_reason_card"), i18n::tr("cset.delete_reason_card_description"), parent),
      settings_(new SettingsBinding(area, canManage, this, {QString::fromLatin1(kDeleteReasonKey)},
                                    [this] { row_->setValue(company_settings::settingBool(settings_->at(kDeleteReasonKey))); })),
      row_(new SwitchListRow(QStringLiteral("csetDelReason"), i18n::tr("cset.delete_reason_enable"),
                             i18n::tr("cset.delete_reason_enable_description"),
                             company_settings::settingBool(settings_->at(kDeleteReasonKey)), canManage))
{
    body()->addWidget(row_);
    connect(row_, &SwitchListRow::toggled, this, [this](bool on) { utils::detached(save(on), "delete reason setting"); });
}

QCoro::Task<> ContactDeleteReasonCard::save(bool required)
{
    // The answer read before the switch moved is old news at once, and again
    // once the server has answered, whatever it answered: the next delete
    // question reads the setting afresh.
    app_dialog::resetDeleteReasonCache();
    // After this wait the coroutine uses no member of the card, only a free function, so it needs
    // no check that the card still exists.
    co_await settings_->save(QString::fromLatin1(kDeleteReasonKey), required);
    app_dialog::resetDeleteReasonCache();
}

MarketingSettingsCard::MarketingSettingsCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetMkCard"), QStringLiteral("campaign"), i18n::tr("cset.campaign_settings"),
                   QString(), parent),
      settings_(new SettingsBinding(area, canManage, this, {QString::fromLatin1(kFrequencyKey)}, [this] {
          // days_ is set after settings_ in the initialiser list, so this may run only once the
          // field exists. It overwrites what is typed with the stored number.
          days_->setText(QString::number(models::asInt(settings_->at(kFrequencyKey))));
      })),
      days_(new QLineEdit)
{
    QLabel *caption = plainLabel(i18n::tr("cset.frequency_cap_days"), 13, QFont::DemiBold);
    body()->addWidget(caption);
    auto *fieldRow = new QWidget;
    auto *line = ui::bareRow(fieldRow, 8);
    days_->setObjectName(QStringLiteral("csetFrequencyDays"));
    days_->setFixedWidth(120);
    days_->setInputMethodHints(Qt::ImhDigitsOnly);
    days_->setText(QString::number(models::asInt(settings_->at(kFrequencyKey))));
    days_->setEnabled(canManage);
    days_->setAccessibleName(caption->text());
    caption->setBuddy(days_);
    line->addWidget(days_);
    line->addWidget(mutedLabel(i18n::tr("cset.days_unit"), 12.5));
    line->addStretch(1);
    body()->addWidget(fieldRow);
    QLabel *problem = ui::errorLine(QStringLiteral("csetFrequencyDaysProblem"));
    // Ties the error line to the field: submit() names only days_ when it shows or clears a
    // problem.
    form::setProblemLine(days_, problem);
    body()->addWidget(problem);
    QLabel *hint = mutedLabel(i18n::tr("cset.frequency_cap_days_description"), 11.5);
    hint->setWordWrap(true);
    body()->addWidget(hint);
    connect(days_, &QLineEdit::editingFinished, this, &MarketingSettingsCard::submit);
}

void MarketingSettingsCard::submit()
{
    // The field is disabled without the right, and this check keeps submit() from saving by any
    // other route.
    if (!settings_->canManage())
        return;
    // One to nine digits, so the largest value is 999999999 and the conversion below cannot
    // overflow. Empty text, "-1" and "1.5" do not match, while "0" does.
    static const QRegularExpression wholeDays(QStringLiteral("^[0-9]{1,9}$"));
    const QString typed = days_->text().trimmed();
    if (!wholeDays.match(typed).hasMatch()) {
        form::showProblem(days_, i18n::tr("validate.number"));
        return;
    }
    form::clearProblem(days_);
    const qint64 days = typed.toLongLong();
    // Leaving the field also ends here when nothing was changed, so merely passing through it
    // sends no request. The numbers are compared, not the texts: "07" equals a stored 7.
    if (days == models::asInt(settings_->at(kFrequencyKey)))
        return;
    startSave(settings_, kFrequencyKey, days);
}
