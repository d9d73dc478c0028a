#pragma once
// The client the paths that load through area objects share: one fake server,
// the texts in English, the light theme and a signed-in owner with every
// right asked for, made on first use and kept for the whole run.

#include "screen_fixture.h"

#include <QObject>
#include <QStringList>

namespace scale {

class Session : public test::ScreenFixture
{
public:
    Session()
    {
        useEnglishLight(&owner_);
        startClient();
        (void)showWindow(QSize(1200, 900));
    }

    // Signs in again as an owner holding these rights (the requests forgotten).
    bool signInWith(const QStringList &rights, const Json &extra = Json::object())
    {
        return signIn(QStringLiteral("owner"), rights, extra);
    }

    test::FakeServer &fake() { return *server; }
    QWidget *host() { return window.get(); }
    template <typename W>
    W *show(W *widget) { return place(widget); }

private:
    QObject owner_;
};

// Never destroyed: its window and server would go after the application.
inline Session &session()
{
    static auto *shared = new Session;
    return *shared;
}

} // namespace scale
