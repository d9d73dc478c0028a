#pragma once
// The routes and stored data of company administration the tests share (a
// settings map with keys of every kind, a profile with its story texts, a
// key list of the AI providers) and the screen fixture of the company's pages.

#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"

#include "areas/company/company_settings_area.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>

namespace test::company {

// The JSON helpers every company test reads and writes bodies with.
using test::dumped;
using test::quoted;

inline const QString kSettings = QStringLiteral("/api/v1/company/settings");
inline const QString kProfile = QStringLiteral("/api/v1/company/profile");
inline const QString kAbout = QStringLiteral("/api/v1/company/about");
inline const QString kLimits = QStringLiteral("/api/v1/company/profile/limits");
inline const QString kAiKeys = QStringLiteral("/api/v1/company/ai-keys");
inline const QString kAttachable = QStringLiteral("/api/v1/custom-forms/attachable");

// A map as a company keeps it after a while: typed keys, older forms and free keys.
inline Json settingsMap()
{
    return j(R"({
        "currency": "AMD", "email_notifications": true, "task_reminders": "yes", "marketing_alerts": 0,
        "items_per_page": "50", "compact_mode": true,
        "nav_icons": {"main": "fa-house", "finance": "fa-gem", "custom_forms": "fa-star"},
        "products_nav_icon": "fa-car",
        "customer_profile_tabs_hidden": ["orders", "form_7", "orders"],
        "contact_to_product_enabled": true, "contact_to_product_hide": "TRUE",
        "contact_delete_reason_required": false, "frequency_cap_days": 7,
        "invoice_prefix": "AHG-", "loyalty_points_rate": 5, "show_prices_with_vat": true,
        "delivery_zones": ["Yerevan"], "Zone_note": null, "helpdesk_popup": {"enabled": true}
    })");
}

inline Json profileRecord()
{
    return j(R"({
        "company_name": "Ararat Home Goods", "website": "ararat-home.am", "industry": "Retail",
        "logo_url": "", "timezone": "Asia/Yerevan", "default_language": "de",
        "ai_knowledge_base": "We sell chairs.", "subscription_status": "active",
        "company_slug": "ararat-home", "created_at": "2025-10-31T09:40:00Z"
    })");
}

inline Json aboutRecord()
{
    return j(R"({
        "about_text": "A family shop.", "mission_statement": "Warm homes.", "vision_statement": "First choice.",
        "founding_year": 2011, "founder_names": "Anahit", "company_history": "Since 2011.", "values_text": "Honesty"
    })");
}

// Keys for `providers`, in that order: each active, with a model and a date.
inline Json aiKeys(std::initializer_list<const char *> providers)
{
    Json list = Json::array();
    for (const char *provider : providers) {
        Json key = Json::object();
        key["provider"] = provider;
        key["model"] = "m";
        key["key_last4"] = "1234";
        key["is_active"] = true;
        key["updated_at"] = "2024-01-02T10:20:30Z";
        list.push_back(key);
    }
    return list;
}

// {key: value}, the body of one setting's save.
inline Json oneSetting(const char *key, Json value)
{
    Json body = Json::object();
    body[key] = std::move(value);
    return body;
}

// The server refusing a save of the settings.
inline Json settingsRefusal() { return quoted("{'success': false, 'error': 'Settings are locked'}"); }

// The server's settings over `map`, taking every save (200) or refusing it
// with that status.
inline void serveSettings(FakeServer &server, const Json &map, int putStatus = 200)
{
    server.onJson(QStringLiteral("GET"), kSettings, envelope(map));
    server.onJson(QStringLiteral("PUT"), kSettings, putStatus == 200 ? envelope(Json::object()) : settingsRefusal(),
                  putStatus);
}

// A body written with single quotes, as the JSON text it is sent as.
inline QString bodyText(const char *text) { return dumped(quoted(text)); }

// The JSON texts of the requests' bodies, in order.
inline QStringList bodyTexts(const QList<RecordedRequest> &requests)
{
    QStringList bodies;
    for (const RecordedRequest &request : requests)
        bodies.append(dumped(request.json.value_or(Json())));
    return bodies;
}

// The screen fixture with what the company's pages and areas add to it.
class PageFixture : public ScreenFixture
{
protected:
    // A fresh client, signed in as a manager of the company's settings.
    [[nodiscard]] bool startAsSettingsManager()
    {
        startClient();
        return signIn(QStringLiteral("manager"), {QStringLiteral("company.settings.manage")});
    }

    // `area`, a new settings area loaded from what the server holds.
    void loadSettings(std::unique_ptr<CompanySettingsArea> &area)
    {
        area = std::make_unique<CompanySettingsArea>();
        const Outcome<void> loaded = await(area->load());
        QVERIFY2(loaded.ok(), qPrintable(loaded.failure()));
    }

    // Waits until the client has taken every reply and `page`'s area has
    // loaded, and what the load queued has run.
    template <typename Page>
    void waitLoaded(Page *page)
    {
        QVERIFY(taken->waitForIdle());
        QTRY_VERIFY(!page->area()->isLoading());
        drainEvents();
    }
};

} // namespace test::company
