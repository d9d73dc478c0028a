#pragma once
// The seeded demo server with every area registered, listening on a local
// port, for walks of the whole shell over real requests; and the client signed
// in to it as its first user, who holds every right.
#include "await.h"
#include "demo_areas.h"
#include "demo_server.h"
#include "session_fixtures.h"

#include "api/api_client.h"
#include "state/app_state.h"

#include <memory>

namespace test {

class ListeningDemo
{
public:
    ListeningDemo()
        : server_(data_)
    {
        registerDemoAreas(server_);
        if (const quint16 port = server_.listen(0))
            origin_ = QStringLiteral("http://127.0.0.1:") + QString::number(port);
    }

    bool listening() const { return !origin_.isEmpty(); }
    DemoData &data() { return data_; }
    DemoServer &server() { return server_; }

    // Points the client at this server: a sign-in from the login screen goes here.
    void aimClient()
    {
        ApiClient::instance().setBaseUrl(origin_);
        qputenv("KELO_API_URL", origin_.toUtf8());
    }

    // A fresh application state in `state`, signed in to this server.
    bool signIn(AppStateServices *services, std::unique_ptr<AppState> &state)
    {
        aimClient();
        storeToken(data_.issueTokens(data_.users.first().id).first);
        state = std::make_unique<AppState>(services);
        const auto started = await(state->init());
        return started.ok() && state->status() == AuthStatus::signedIn;
    }

private:
    DemoData data_;
    DemoServer server_;
    QString origin_;
};

} // namespace test
