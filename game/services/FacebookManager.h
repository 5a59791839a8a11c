#pragma once
// FacebookManager: initialises the social layer at start-up and reports app activation to it,
// at start-up and on every return from the background. When an initialisation completes (on a
// later frame, see engine/platform/Social.h) it reports the activation and raises Initialized,
// once per completed initialisation; a return from the background while one is still pending
// asks again, and each answer raises Initialized.
#include "engine/core/Event.h"
#include "game/core/Singleton.h"

namespace game {

class FacebookManager : public Singleton<FacebookManager> {
public:
    engine::Event<> Initialized;

    void OnApplicationPause(bool paused) override;

protected:
    void OnAwake() override;

private:
    void Activate();
};

}  // namespace game
