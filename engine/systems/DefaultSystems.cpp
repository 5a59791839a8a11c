#include "engine/systems/DefaultSystems.h"

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/RunContext.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Social.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void DefaultSystems(Scene& scene) {
    // The order is the frame's: each phase walks the systems in it (physics steps before the
    // tweens, the audio clock and the social answers after the scene's destruction).
    scene.AddSystem(std::make_unique<PhysicsWorld>(scene));
    scene.AddSystem(std::make_unique<TweenManager>());
    scene.AddSystem(std::make_unique<EventSystem>());
    AddAudioClock(scene);
    AddSocialDispatcher(scene);
}

void ResetEngineRun() { RunContext::Fresh(); }

}  // namespace engine
