#pragma once
// Replies and services for tests that need a signed-in application state.

#include "await.h"
#include "fake_server.h"

#include "api/api_client.h"
#include "state/app_state.h"
#include "theme.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"
#include "utils/json.h"

#include <QStringList>
#include <optional>

namespace test {

inline const QString kBootstrapPath = QStringLiteral("/api/v1/app/bootstrap");

// A fake server the client talks to, with the stores of a first start: no
// settings, no credentials.
inline std::unique_ptr<FakeServer> freshClient()
{
    auto server = std::make_unique<FakeServer>();
    ApiClient::instance().setBaseUrl(server->origin());
    qputenv("KELO_API_URL", server->origin().toUtf8());
    CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>());
    auto &store = KeyValueStore::instance();
    for (const QString &key : store.allKeys())
        store.remove(key);
    return server;
}

// {"success": true, "data": data}
inline Json envelope(Json data)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = std::move(data);
    return reply;
}

// {"success": false, "error": error}
inline Json failure(const char *error)
{
    Json reply = Json::object();
    reply["success"] = false;
    reply["error"] = error;
    return reply;
}

// The data of GET "/app/bootstrap" for user 7 "Ann Bee" of company "Shop".
inline Json bootstrapData(const QString &role, const QStringList &permissions)
{
    Json user = Json::object();
    user["id"] = 7;
    user["email"] = "ann@shop.am";
    user["first_name"] = "Ann";
    user["last_name"] = "Bee";
    user["role"] = role;
    Json company = Json::object();
    company["company_name"] = "Shop";
    Json perms = Json::array();
    for (const QString &p : permissions)
        perms.push_back(p);
    Json counters = Json::object();
    counters["unread_notifications"] = 3;
    Json data = Json::object();
    data["user"] = user;
    data["company"] = company;
    data["permissions"] = perms;
    data["counters"] = counters;
    return data;
}

// The widget-side services of the application state with the real theme and
// no icon or image work.
class ThemeServices final : public AppStateServices
{
public:
    QString applyTheme(const QString &name) override
    {
        const AppThemeDef &def = theme::themeByName(name);
        T::applyNamed(def.name);
        return def.name;
    }
    void loadCachedNavIcons() override {}
    QCoro::Task<bool> refreshNavIcons() override { co_return false; }
    void clearNavIcons() override {}
    void evictImage(const QString &) override {}
};

// Leaves `token` under `key` in the credential store as a run that signed in
// does: the settings also note that a session is stored, so the next
// ApiClient::init() reads it.
inline bool storeToken(const QString &token, const QString &key = ApiClient::tokenKey())
{
    KeyValueStore::instance().setBool(ApiClient::sessionStoredKey(), true);
    return await(CredentialStore::instance().write(key, token)).ok();
}

// The client started again as on a run that finds `token` stored (none: no
// token at all), then speaking to `origin`; false when its store failed it.
[[nodiscard]] inline bool restartClientWith(const std::optional<QString> &token, const QString &origin)
{
    const bool stored = token ? storeToken(*token) : await(CredentialStore::instance().remove(ApiClient::tokenKey())).ok();
    const bool started = stored && await(ApiClient::instance().init()).ok();
    ApiClient::instance().setBaseUrl(origin);
    return started;
}

// The bootstrap data with the members of `extra` (users, statuses, ...) added
// or replaced.
inline Json bootstrapData(const QString &role, const QStringList &permissions, const Json &extra)
{
    Json data = bootstrapData(role, permissions);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data[it.key()] = it.value();
    return data;
}

// Stores a token, scripts the bootstrap reply and starts `state`; true when it
// ends signed in. The fake server must be the client's base URL already.
inline bool signIn(FakeServer &server, AppState &state, const QString &role, const QStringList &permissions,
                   const Json &extra = Json::object())
{
    server.onJson(QStringLiteral("GET"), kBootstrapPath, envelope(bootstrapData(role, permissions, extra)));
    storeToken(QStringLiteral("tok-123456"));
    const auto started = await(state.init());
    return started.ok() && state.status() == AuthStatus::signedIn;
}

} // namespace test
