// The company settings page's cards whose cost grows with the settings map:
// the "other" tab's free keys and the customer card's hidden tabs.
#include "scale.h"
#include "scale_session.h"

#include "areas/company/company_settings_area.h"
#include "screens/company/company_settings_cards.h"
#include "screens/company/free_settings_card.h"

#include <QApplication>
#include <memory>
#include <string>

namespace {

// The map of the last load, as a reply of that many free keys would leave it.
std::shared_ptr<CompanySettingsArea> areaWith(Json map)
{
    auto area = std::make_shared<CompanySettingsArea>();
    *area->settings() = std::move(map);
    return area;
}

const bool freeKeys = scale::addPath("free settings", 2000, [](int size) {
    Json map = Json::object();
    map["currency"] = "AMD";
    for (int i = size; i > 0; --i)
        map["custom_key_" + std::to_string(i)] = i % 3 == 0 ? Json("a text value " + std::to_string(i)) : Json(i);
    const auto area = areaWith(std::move(map));
    return [area] { delete new FreeSettingsCard(area.get()); };
});

const bool hiddenTabs = scale::addPath("hidden customer tabs", 1250, [](int size) {
    scale::Session &session = scale::session();
    session.fake().onJson(QStringLiteral("GET"), QStringLiteral("/api/v1/custom-forms/attachable"),
                          test::envelope(Json::array()));
    Json hidden = Json::array();
    for (int i = 0; i < size; ++i)
        hidden.push_back("form_" + std::to_string(i));
    Json map = Json::object();
    map["customer_profile_tabs_hidden"] = hidden;
    const auto area = areaWith(std::move(map));
    QApplication::processEvents();
    return [area] { delete new CustomerTabsCard(area.get(), true); };
});

} // namespace
