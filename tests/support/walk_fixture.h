#pragma once
// What the walks of the whole shell share: the texts in English, the light
// theme, every screen registered, and one demo server listening for all the
// cases (seeding it is most of what a case would cost).

#include "listening_demo.h"
#include "screen_fixture.h"

#include "app/screen_registry.h"

#include <memory>

namespace test {

class WalkFixture : public ScreenFixture
{
protected:
    std::unique_ptr<ListeningDemo> demo_;

    // Once, before the cases; false when the demo does not listen.
    [[nodiscard]] bool startWalks(QObject *owner)
    {
        useEnglishLight(owner);
        app::registerScreens();
        demo_ = std::make_unique<ListeningDemo>();
        return demo_->listening();
    }
    void endWalks() { demo_.reset(); }

    // Before a case: a fresh client, signed in to the demo.
    [[nodiscard]] bool startSignedIn()
    {
        startClient();
        return demo_->signIn(&services, state);
    }
};

} // namespace test
