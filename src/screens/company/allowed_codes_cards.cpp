/*
 * Lets the company choose which codes are allowed and which of them is the default, with one card
 * class for both phone countries and currencies. The kind passed in supplies the texts, the
 * setting keys and the rules, so the card has no case for either. Settings flow to the rows
 * through the binding, whose callback sets every switch and star again. Clicks flow back as saves,
 * each followed by the same refresh, so rows show what the settings hold and not what was pressed.
 */
#include "screens/company/allowed_codes_cards.h"

#include "areas/company/company_settings_area.h"
#include "i18n/i18n.h"
#include "models/country_choices.h"
#include "screens/company/country_flag.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/scroll_body.h"
#include "ui/snack_bar.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace {

const QColor kStarAmber(0xF59E0B);

AllowedCodesKind countriesKind()
{
    AllowedCodesKind kind;
    kind.name = QStringLiteral("csetPc");
    kind.icon = QStringLiteral("phone");
    kind.titleKey = QStringLiteral("cset.phone_countries");
    kind.listKey = "phone_allowed_countries";
    kind.defaultKey = "phone_default_country";
    kind.minOneKey = QStringLiteral("cset.phone_countries_min_one");
    for (const country_choices::Country &country : country_choices::countries()) {
        const QString code = QString::fromLatin1(country.code);
        // A country with code DE and dial code 49 gets the label "+49 · DE". The last value is the
        // flag, which for countries is the code itself.
        kind.entries.append({code, u'+' + QString::fromLatin1(country.dial) + QStringLiteral(" · ") + code, code});
    }
    kind.matches = [](const AllowedCode &entry, const QString &search) {
        // An entry carries just its code, while the search needs the whole country, so it is
        // looked up again. One reference serves both iterators, which must come from the same
        // list. A code that is not found matches nothing.
        const auto &all = country_choices::countries();
        const auto it = std::find_if(all.cbegin(), all.cend(),
                                     [&entry](const country_choices::Country &c) { return entry.code == QLatin1String(c.code); });
        return it != all.cend() && country_choices::countryMatches(*it, search);
    };
    kind.allowed = country_choices::allowedCountries;
    kind.shownDefault = country_choices::defaultCountry;
    kind.keptDefault = country_choices::defaultCountry;
    return kind;
}

AllowedCodesKind currenciesKind()
{
    AllowedCodesKind kind;
    kind.name = QStringLiteral("csetCur");
    kind.icon = QStringLiteral("currency_exchange");
    kind.titleKey = QStringLiteral("cset.allowed_currencies");
    kind.listKey = "allowed_currencies";
    kind.defaultKey = "currency";
    kind.minOneKey = QStringLiteral("cset.currencies_min_one");
    for (const QString &currency : country_choices::currencies())
        kind.entries.append({currency, currency, country_choices::currencyFlag(currency)});
    kind.matches = [](const AllowedCode &entry, const QString &search) {
        return country_choices::currencyMatches(entry.code, search);
    };
    kind.allowed = country_choices::allowedCurrencies;
    kind.shownDefault = country_choices::defaultCurrency;
    // The two defaults differ here, unlike for countries: the star follows defaultCurrency, while
    // toggle() works from storedCurrency.
    kind.keptDefault = country_choices::storedCurrency;
    return kind;
}

} // namespace

// The base reads kind before it is moved into kind_. The binding then takes its two keys from
// kind_, so kind_ has to be initialised before settings_.
AllowedCodesCard::AllowedCodesCard(CompanySettingsArea *area, bool canManage, AllowedCodesKind kind, QWidget *parent)
    : SettingsCard(kind.name + QStringLiteral("Card"), kind.icon, i18n::tr(kind.titleKey), QString(), parent),
      kind_(std::move(kind)),
      settings_(new SettingsBinding(area, canManage, this,
                                    {QString::fromLatin1(kind_.listKey), QString::fromLatin1(kind_.defaultKey)},
                                    [this] { present(); }))
{
    QLineEdit *search = ui::searchField(kind_.name + QStringLiteral("Search"));
    search->setFixedWidth(160);
    connect(search, &QLineEdit::textChanged, this, &AllowedCodesCard::filter);
    setTrailing(search);

    auto *grid = new QWidget;
    auto *flow = ui::paddedFlow(grid, {}, 8, 8);
    const QString starTip = i18n::tr("cset.default_currency_badge");
    for (const AllowedCode &entry : kind_.entries) {
        const QString name = kind_.name + u'_' + entry.code;
        QToolButton *star = ui::iconButton(name + QStringLiteral("Star"), QStringLiteral("star_border"), starTip, &T::muted, 15);
        star->setCheckable(true);
        AccessibleControl::attachChoice(star);
        star->setFixedSize(20, 20);
        ui::nameForRow(star, entry.code);
        auto *row = new ToggleRow(name, entry.label, false, canManage, 180, new CountryFlag(entry.flag), star);
        const QString code = entry.code;
        connect(row, &ToggleRow::toggled, this, [this, code](bool on) { toggle(code, on); });
        connect(star, &QToolButton::clicked, this, [this, code] { setDefault(code); });
        flow->addWidget(row);
        // Appended in the order of kind_.entries. filter() pairs the two lists by index, so
        // neither may be reordered or skip an entry alone.
        rows_.append({code, row, star});
    }
    // As tall as the rows, scrolling past 300 pixels.
    auto *scroll = new ScrollBody(grid);
    scroll->setObjectName(kind_.name + QStringLiteral("Scroll"));
    scroll->setMaximumHeight(300);
    body()->addWidget(scroll);
    // The rows were made switched off and unstarred; this gives them their real values.
    present();
}

QStringList AllowedCodesCard::allowed() const { return kind_.allowed(settings_->map()); }

QString AllowedCodesCard::shownDefault() const { return kind_.shownDefault(settings_->map()); }

// Updates the existing rows in place, so a search in progress keeps its hidden rows hidden. A star
// can be pressed only on an allowed code and with the right to manage.
void AllowedCodesCard::present()
{
    const QStringList on = allowed();
    const QString starred = shownDefault();
    for (const Row &row : rows_) {
        const bool allowedHere = on.contains(row.code);
        const bool isDefault = row.code == starred;
        row.row->setValue(allowedHere);
        row.star->setChecked(isDefault);
        row.star->setEnabled(settings_->canManage() && allowedHere);
        row.star->setIcon(isDefault ? icons::icon(QStringLiteral("star"), kStarAmber)
                                    : icons::icon(QStringLiteral("star_border"), &T::muted));
    }
}

// Row 3 is tested against entry 3. Hiding changes the view alone: a hidden code keeps its value
// and still counts as allowed.
void AllowedCodesCard::filter(const QString &search)
{
    for (int i = 0; i < rows_.size(); ++i)
        rows_.at(i).row->setVisible(kind_.matches(kind_.entries.at(i), search));
}

void AllowedCodesCard::toggle(const QString &code, bool on)
{
    std::optional<country_choices::Change> change =
        country_choices::toggle(allowed(), kind_.keptDefault(settings_->map()), code, on);
    // No result means the change was refused, which leaves the settings as they were. The switch
    // has already moved under the click, so present() puts it back before the message appears.
    if (!change) {
        present();
        SnackBar::enqueue(this, i18n::tr(kind_.minOneKey));
        return;
    }
    // Both settings go into one save. If DE and FR are allowed and switching DE off brings FR as
    // the new default, the values are the default FR and then the list with FR alone.
    QList<std::pair<QString, Json>> values;
    // The new default goes first: the list alone would leave the company with a default it does not allow.
    if (change->newDefault)
        values.append({QString::fromLatin1(kind_.defaultKey), *change->newDefault});
    values.append({QString::fromLatin1(kind_.listKey), Json(change->allowed)});
    settings_->startSave(std::move(values));
    present();
}

void AllowedCodesCard::setDefault(const QString &code)
{
    // The default must be one of the allowed codes; a request for another is dropped without a
    // message.
    if (!allowed().contains(code))
        return;
    settings_->startSave(QString::fromLatin1(kind_.defaultKey), code);
    // The click has flipped the checkable star by itself. Without this, pressing the current
    // default would leave it unchecked.
    present();
}

PhoneCountriesCard::PhoneCountriesCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : AllowedCodesCard(area, canManage, countriesKind(), parent)
{
}

CurrenciesCard::CurrenciesCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : AllowedCodesCard(area, canManage, currenciesKind(), parent)
{
    // The general form's choice is the page's currency too.
    connect(area, &CompanySettingsArea::currencyChanged, this, &CurrenciesCard::present);
}
