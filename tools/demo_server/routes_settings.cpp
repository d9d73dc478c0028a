// The company profile that the settings page edits. (The server check,
// "/app/ping", is served with the session routes.)
#include "demo_server.h"

#include <memory>

namespace {

// The name comes from the company data, with a fallback when the member is absent; the other
// fields are fixed.
Json seedProfile(const Json &company)
{
    Json profile = Json::object();
    profile["id"] = 1;
    profile["company_name"] = company.value("company_name", std::string("Ararat Home Goods"));
    profile["website"] = "https://ararat-home.am";
    profile["industry"] = "Retail: household goods";
    profile["email"] = "info@ararat-home.am";
    profile["phone"] = "+374 10 545 545";
    profile["address"] = "Yerevan, Tigran Mets Ave 48";
    profile["currency"] = "AMD";
    return profile;
}

} // namespace

void registerSettingsRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    // Both handlers share this one object, so a PUT shows in the next GET. It lives in memory
    // beside the company data, not inside it.
    auto profile = std::make_shared<Json>(seedProfile(data.company));

    server.route(QStringLiteral("GET"), QStringLiteral("/company/profile"), [profile](const DemoRequest &) {
        return DemoReply::ok(*profile);
    });

    server.route(QStringLiteral("PUT"), QStringLiteral("/company/profile"), [profile, &data](const DemoRequest &r) {
        if (!r.body.is_object())
            return DemoReply::fail(400, QStringLiteral("Invalid request body"));
        // The name is required even when another field is being edited. The check precedes the
        // first write, so a refused request changes nothing.
        const auto name = r.body.find("company_name");
        if (name == r.body.end() || !name->is_string() || name->get<std::string>().empty())
            return DemoReply::fail(422, QStringLiteral("Company name is required"));
        // Other members and non-text values are ignored: {"company_name": "A", "website": 5,
        // "phone": "1"} changes the name alone.
        for (const char *key : {"company_name", "website", "industry"}) {
            const auto it = r.body.find(key);
            if (it != r.body.end() && it->is_string())
                (*profile)[key] = *it;
        }
        // The bootstrap carries the name the shell and the settings page show.
        data.company["company_name"] = (*profile)["company_name"];
        return DemoReply::ok(*profile);
    });
}
