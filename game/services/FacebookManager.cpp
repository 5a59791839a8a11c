/*
 * Start-up and resume share Activate, which reports at once when initialised and otherwise from
 * the Init callback.
 */
#include "game/services/FacebookManager.h"

#include "engine/core/Ref.h"
#include "engine/platform/Social.h"

namespace game {

void FacebookManager::OnAwake() { Activate(); }

void FacebookManager::OnApplicationPause(bool paused) {
    if (!paused) Activate();
}

void FacebookManager::Activate() {
    if (engine::Social::IsInitialized()) {
        engine::Social::ActivateApp();
        return;
    }
    // The callback can outlive this component; the activation is then still reported, without the
    // event.
    engine::Ref<FacebookManager> self(this);
    engine::Social::Init([self] {
        engine::Social::ActivateApp();
        if (self) self->Initialized.Raise();
    });
}

}  // namespace game
